/*
 * Checks how report text gets to a file or the clipboard through a TOutputChannel. A file is
 * opened either by OpenOutputFile, which takes the path and the overwrite answer from a
 * TFixedPrompts, or by the channel's own OpenFile. OutputLine and WriteFile then supply text that
 * shows up in the target file when CloseFile succeeds, so several tests read the file on both
 * sides of that call. Refused, abandoned and failed outputs must leave the target as it was; they
 * are provoked with prompt answers, a size limit, file rights and an absent folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "reports/OutputChannel.h"
#include "support/FileSizeLimit.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

TEST(WithDefaultExtension, AddedWhenTheLastFourCharactersHoldNoDot) {
  struct Case {
    const char* name;
    const char* expected;
  };
  // Just the last four characters count, so a folder's dot does not pass for an extension:
  // "dir.d/out" ends in "/out" and gets ".txt".
  const Case cases[] = {
      {"rep", "rep.txt"},          // shorter than 4
      {"report", "report.txt"},    //
      {"a.txt", "a.txt"},          //
      {"x.md", "x.md"},            // dot within the last 4
      {"ab.c", "ab.c"},            //
      {"my.file", "my.file.txt"},  // the dot lies before the last 4
      {"dir.d/out", "dir.d/out.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithDefaultExtension(c.name, ".txt"), c.expected);
  }
}

TEST(OverwriteQuestion, NamesTheFileWithoutFolderUpperCasedWithTheDefaultExtension) {
  EXPECT_EQ(OverwriteQuestion("/tmp/some.dir/out.txt", ".txt"),
            "Output file OUT.TXT already exists. Overwrite?");
  EXPECT_EQ(OverwriteQuestion("graphs/Reactor.dat", ".rge"),
            "Output file REACTOR.RGE already exists. Overwrite?");
}

class OpenOutputFileTest : public ::testing::Test {
 protected:
  // dir must stay declared before path, since members are initialised in that order and path is
  // built from dir.
  test::ScratchDir dir;
  std::string path = (dir / "out.txt").string();
};

TEST_F(OpenOutputFileTest, RefusedOverwriteLeavesTheFileAlone) {
  test::WriteFileBytes(path, "old");
  // The prompt returns "out" without an extension, so the question about OUT.TXT shows that the
  // extension is added before the check for an existing file.
  TFixedPrompts prompts((dir / "out").string(), false);
  TOutputChannel out;
  EXPECT_FALSE(OpenOutputFile(out, prompts, "case", ".txt", "f", false));
  ASSERT_EQ(prompts.Asked.size(), 1u);
  EXPECT_EQ(prompts.Asked[0], "Output file OUT.TXT already exists. Overwrite?");
  EXPECT_EQ(test::ReadFileBytes(path), "old");
}

TEST_F(OpenOutputFileTest, AcceptedOverwriteReplacesTheFileOnlyWhenClosed) {
  test::WriteFileBytes(path, "old");
  TFixedPrompts prompts(path, true);
  TOutputChannel out;
  // With LineEnds set, OutputLine ends its text with a carriage return and line feed. Its last
  // argument picks the target: true for the file, false for the clipboard.
  out.LineEnds = true;
  ASSERT_TRUE(OpenOutputFile(out, prompts, "case", ".txt", "f", false));
  OutputLine(out, "new", true);
  EXPECT_EQ(test::ReadFileBytes(path), "old");
  EXPECT_TRUE(out.CloseFile());
  EXPECT_EQ(test::ReadFileBytes(path), "new\r\n");
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(OpenOutputFileTest, AbandonedReplacementKeepsTheOldFile) {
  test::WriteFileBytes(path, "old");
  {
    TFixedPrompts prompts(path, true);
    // The channel goes out of scope without CloseFile, which must discard the new text and its
    // temporary file; the single directory entry counted below is the old file.
    TOutputChannel out;
    ASSERT_TRUE(OpenOutputFile(out, prompts, "case", ".txt", "f", false));
    OutputLine(out, "partial", true);
  }
  EXPECT_EQ(test::ReadFileBytes(path), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(OpenOutputFileTest, AppendingNeverAsksAndKeepsWhatWasThere) {
  test::WriteFileBytes(path, "old\r\n");
  // The overwrite answer is false, so a question would make the opening fail; appending has to
  // succeed without one.
  TFixedPrompts prompts(path, false);
  TOutputChannel out;
  out.LineEnds = true;
  ASSERT_TRUE(OpenOutputFile(out, prompts, "case", ".txt", "f", true));
  OutputLine(out, "", true);  // an empty text still ends a line
  OutputLine(out, "more", true);
  EXPECT_TRUE(prompts.Asked.empty());
  // The text arrives in one piece when the channel closes.
  EXPECT_EQ(test::ReadFileBytes(path), "old\r\n");
  EXPECT_TRUE(out.CloseFile());
  EXPECT_EQ(test::ReadFileBytes(path), "old\r\n\r\nmore\r\n");
}

TEST_F(OpenOutputFileTest, CancelledDialogOrUnopenableFileGiveFalse) {
  TOutputChannel out;
  // A path of nullopt plays the cancelled dialog. The second prompt names a folder that does not
  // exist, which must fail for appending and for replacing alike.
  TFixedPrompts cancelled(std::nullopt, true);
  EXPECT_FALSE(OpenOutputFile(out, cancelled, "case", ".txt", "f", true));
  TFixedPrompts noFolder((dir / "missing" / "out.txt").string(), true);
  EXPECT_FALSE(OpenOutputFile(out, noFolder, "case", ".txt", "f", true));
  EXPECT_FALSE(OpenOutputFile(out, noFolder, "case", ".txt", "f", false));
  EXPECT_FALSE(out.IsFileOpen());
}

TEST_F(OpenOutputFileTest, AFailedAppendLeavesTheFileExactlyAsItWas) {
  // The disk fills after part of a piece: the file would end mid-line.
  const std::string old = "an earlier report\r\n\f\r\n";
  test::WriteFileBytes(path, old);
  TOutputChannel out;
  out.LineEnds = true;
  {
    // The old 22 bytes and the first line's 30 fit under the limit, but the 8000 underscores do
    // not. The failure is reported by CloseFile, after a further line was accepted.
    test::FileSizeLimit limit(4096);
    ASSERT_TRUE(out.OpenFile(path, true));
    OutputLine(out, "first line of the new report", true);
    OutputLine(out, std::string(8000, '_'), true);
    OutputLine(out, "after the failure", true);
    EXPECT_FALSE(out.CloseFile());
  }
  EXPECT_EQ(out.ErrorText(), "Cannot write " + path + ": File too large");
  EXPECT_EQ(test::ReadFileBytes(path), old);
}

// A file that the channel made for its text and could not fill is not left
// behind empty; one that was there stays, also when it was empty.
TEST_F(OpenOutputFileTest, AFailedAppendLeavesNoFileItMade) {
  const struct {
    const char* name;
    bool there;
  } rows[] = {{"made by the channel", false}, {"there before, empty", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(path);
    if (row.there) test::WriteFileBytes(path, "");
    TOutputChannel out;
    {
      test::FileSizeLimit limit(1024);
      ASSERT_TRUE(out.OpenFile(path, true));
      // Opening for append must not create the file yet: in the first row it is still absent here.
      EXPECT_EQ(std::filesystem::exists(path), row.there);
      out.WriteFile(std::string(4000, 'x'));
      EXPECT_FALSE(out.CloseFile());
    }
    EXPECT_EQ(std::filesystem::exists(path), row.there);
    if (row.there) EXPECT_EQ(test::ReadFileBytes(path), "");
  }
}

TEST_F(OpenOutputFileTest, AFileItsOwnerMadeReadOnlyIsNeitherAppendedToNorReplaced) {
  test::WriteFileBytes(path, "kept");
  // Renaming a temporary file over the target needs rights on the folder, not on the file, so the
  // replacing case does not fail by itself as the appending one does.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  for (bool append : {true, false}) {
    SCOPED_TRACE(append ? "append" : "replace");
    TOutputChannel out;
    EXPECT_FALSE(out.OpenFile(path, append));
    EXPECT_NE(out.ErrorText().find("Permission denied"), std::string::npos) << out.ErrorText();
  }
  EXPECT_EQ(test::ReadFileBytes(path), "kept");
}

TEST_F(OpenOutputFileTest, AFileNobodyWasAskedAboutIsNotReplaced) {
  // No question was asked since there was no file; one that appears before
  // the channel closes is left alone.
  TFixedPrompts prompts(path, false);
  TOutputChannel out;
  ASSERT_TRUE(OpenOutputFile(out, prompts, "case", ".txt", "f", false));
  out.WriteFile("ours");
  test::WriteFileBytes(path, "theirs");
  EXPECT_FALSE(out.CloseFile());
  // TargetExists tells the caller that the close failed because a file had appeared under the
  // name.
  EXPECT_TRUE(out.TargetExists());
  EXPECT_EQ(test::ReadFileBytes(path), "theirs");
  EXPECT_TRUE(prompts.Asked.empty());
}

TEST(OutputLine, ClipboardTextGrowsPieceByPiece) {
  TTextClipboard clip;
  clip.SetText("a");
  TOutputChannel out;
  out.Clipboard = &clip;
  // LineEnds is still off for "b", so it joins "a" directly; "c" then gets a line end and the
  // empty text adds another.
  OutputLine(out, "b", false);
  out.LineEnds = true;
  OutputLine(out, "c", false);
  OutputLine(out, "", false);
  EXPECT_EQ(clip.GetText(), "abc\r\n\r\n");
}

}  // namespace
}  // namespace orvane
