// Replacing a file: the old contents survive every failure, and no temporary
// file is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/SafeWrite.h"
#include "support/FileSizeLimit.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScratchDir;
using test::WriteFileBytes;

// Counts everything directly in the folder, hidden names included, so a temporary file left behind
// shows as one entry too many.
int EntriesIn(const fs::path& dir) {
  return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(SafeWrite, ReplacesTheFileAndLeavesNoTemporary) {
  ScratchDir dir;
  const std::string target = dir / "case.dtt";
  WriteFileBytes(target, "old contents\r\n");
  const TWriteResult r = ReplaceFileContents(target, "new\r\n");
  EXPECT_TRUE(r.Ok) << r.Message;
  EXPECT_EQ(ReadFileBytes(target), "new\r\n");
  EXPECT_EQ(EntriesIn(dir.path()), 1);
}

TEST(SafeWrite, LargeContentsArriveWhole) {
  // More than one block of the writer, fed in pieces of odd sizes.
  ScratchDir dir;
  const std::string target = dir / "big.txt";
  std::string expected;
  // The target takes on its new contents only at Commit; until then the pieces are gathered
  // elsewhere.
  SafeFileWriter w(target);
  for (int i = 0; i < 300000; ++i) {
    // The pieces are 2 to 8 bytes long, so they do not line up with the ends of the writer's
    // blocks.
    const std::string piece = std::to_string(i) + (i % 7 == 0 ? "\r\n" : " ");
    expected += piece;
    // Every third piece goes in byte by byte. Put and Write have to share one buffer, or the
    // pieces would arrive out of order.
    if (i % 3 == 0) {
      for (char ch : piece) w.Put(ch);
    } else {
      w.Write(piece);
    }
  }
  w.Write(std::string(3 << 20, 'x'));  // a single piece larger than a block
  expected += std::string(3 << 20, 'x');
  ASSERT_TRUE(w.Commit().Ok);
  EXPECT_EQ(ReadFileBytes(target), expected);
}

TEST(SafeWrite, AFullDiskKeepsTheOldFile) {
  ScratchDir dir;
  const std::string target = dir / "case.rls";
  const std::string old = "the old case, which must survive\r\n";
  WriteFileBytes(target, old);
  TWriteResult r;
  {
    // A limit on the file size stands in for the full disk: 64 KiB cannot fit in 4096 bytes, so
    // the write fails partway. The inner block ends the limit before the checks.
    test::FileSizeLimit limit(4096);
    r = ReplaceFileContents(target, std::string(64 * 1024, 'n'));
  }
  EXPECT_FALSE(r.Ok);
  // The message must name the target that the user knows, not the temporary file on which the
  // write failed.
  EXPECT_NE(r.Message.find(target), std::string::npos) << r.Message;
  EXPECT_NE(r.Message.find("File too large"), std::string::npos) << r.Message;
  EXPECT_EQ(ReadFileBytes(target), old);
  EXPECT_EQ(EntriesIn(dir.path()), 1);  // the temporary file is gone
}

// The three targets fail for different reasons, and the system's own text must come through for
// each.
TEST(SafeWrite, FailuresReportTheSystemMessageAndChangeNothing) {
  ScratchDir dir;
  fs::create_directory(dir / "sub");
  WriteFileBytes(dir / "sub" / "keep.txt", "kept");
  WriteFileBytes(dir / "plainfile", "a file, not a folder");
  struct Row {
    const char* name;
    std::string target;
    const char* systemText;
  };
  const Row rows[] = {
      {"folder does not exist", dir / "missing" / "case.dtt", "No such file or directory"},
      {"folder is a file", dir / "plainfile" / "case.dtt", "Not a directory"},
      {"target is a folder", dir / "sub", "Is a directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TWriteResult r = ReplaceFileContents(row.target, "new contents");
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Message.find(row.target), std::string::npos) << r.Message;
    EXPECT_NE(r.Message.find(row.systemText), std::string::npos) << r.Message;
  }
  EXPECT_EQ(ReadFileBytes(dir / "plainfile"), "a file, not a folder");
  EXPECT_EQ(ReadFileBytes(dir / "sub" / "keep.txt"), "kept");
  // Still only sub and plainfile: the folder named "missing" was not created on the way.
  EXPECT_EQ(EntriesIn(dir.path()), 2);
  EXPECT_EQ(EntriesIn(dir / "sub"), 1);
}

TEST(SafeWrite, AWriterDroppedWithoutCommitLeavesTheOldFile) {
  ScratchDir dir;
  const std::string target = dir / "case.dtt";
  WriteFileBytes(target, "old");
  {
    // The writer goes out of scope without Commit. Its destructor has to remove the temporary
    // file, and the target is not touched.
    SafeFileWriter w(target);
    w.Write("half of the new contents");
  }
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(EntriesIn(dir.path()), 1);
}

TEST(SafeWrite, AReplacedFileKeepsItsPermissions) {
  ScratchDir dir;
  const std::string target = dir / "case.dtt";
  WriteFileBytes(target, "old");
  // Set with chmod and not left to the default, because the umask would decide the mode of a fresh
  // file.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  // A rename puts a new file in the place of the old one, and its mode comes with it, so the
  // writer has to copy the old mode over.
  ASSERT_TRUE(ReplaceFileContents(target, "new").Ok);
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // The mask strips the file type, which st_mode holds in its upper bits.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(SafeWrite, ASymbolicLinkStaysALinkToTheReplacedFile) {
  ScratchDir dir;
  fs::create_directory(dir / "data");
  WriteFileBytes(dir / "data" / "real.dtt", "old");
  fs::create_symlink(dir / "data" / "real.dtt", dir / "link.dtt");
  // The link has to be followed first: a rename onto the link's own name would replace the link
  // and leave real.dtt with the old contents.
  ASSERT_TRUE(ReplaceFileContents(dir / "link.dtt", "new").Ok);
  EXPECT_TRUE(fs::is_symlink(dir / "link.dtt"));
  EXPECT_EQ(ReadFileBytes(dir / "data" / "real.dtt"), "new");
  // The temporary file of the write is gone from the folder of the real file too.
  EXPECT_EQ(EntriesIn(dir / "data"), 1);
}

// The names in the folder, sorted: what a failed write must leave unchanged.
std::vector<std::string> NamesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  // A folder is listed in no fixed order, so the names are sorted to make two lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SafeWrite, AFileItsOwnerMadeReadOnlyIsNotReplaced) {
  // rename ignores the target's mode, and root may write any file: the mode
  // is checked before anything is written.
  ScratchDir dir;
  const std::string target = dir / "case.dtt";
  WriteFileBytes(target, "read-only contents");
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  const TWriteResult r = ReplaceFileContents(target, "new");
  EXPECT_FALSE(r.Ok);
  // Exists is meant for a name that is taken when replacing is refused. A lack of permission must
  // not set it, although the file is there.
  EXPECT_FALSE(r.Exists);
  EXPECT_EQ(r.Message, "Cannot replace " + target + ": Permission denied");
  EXPECT_EQ(ReadFileBytes(target), "read-only contents");
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"case.dtt"});
  // Through a link the file it points to counts.
  fs::create_symlink(target, dir / "link.dtt");
  EXPECT_FALSE(ReplaceFileContents(dir / "link.dtt", "new").Ok);
  EXPECT_EQ(ReadFileBytes(target), "read-only contents");
}

TEST(SafeWrite, CreatingWithoutReplacingRefusesAnyFileOfThatName) {
  ScratchDir dir;
  WriteFileBytes(dir / "there.txt", "first");
  // A link to nothing is a case of its own: a test that follows links would find no file, yet the
  // name is taken.
  fs::create_symlink(dir / "nowhere", dir / "dangling.txt");
  fs::create_directory(dir / "folder.txt");
  const struct {
    const char* name;
    std::string target;
  } rows[] = {
      {"a file", dir / "there.txt"},
      {"a link to nothing", dir / "dangling.txt"},
      {"a folder", dir / "folder.txt"},
  };
  // Taken after the three entries are made, so that a leftover temporary file is the only thing
  // that could change the list.
  const std::vector<std::string> before = NamesIn(dir.path());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The target is not followed or opened here; the name alone decides, so all three kinds give
    // the same message.
    const TWriteResult r = ReplaceFileContents(row.target, "second", TReplace::Refused);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Exists);
    EXPECT_EQ(r.Path, row.target);
    EXPECT_EQ(r.Message, "Cannot create " + row.target + ": File exists");
  }
  EXPECT_EQ(ReadFileBytes(dir / "there.txt"), "first");
  EXPECT_EQ(NamesIn(dir.path()), before);
  // A new name is created.
  EXPECT_TRUE(ReplaceFileContents(dir / "new.txt", "made", TReplace::Refused).Ok);
  EXPECT_EQ(ReadFileBytes(dir / "new.txt"), "made");
}

TEST(SafeWrite, OfTwoWritersCreatingOneFileExactlyOneWins) {
  // Both looked before either wrote: the second one's commit finds the file
  // of the first and leaves it alone.
  ScratchDir dir;
  const std::string target = dir / "out.txt";
  // Both writers are made while the target does not exist, so both start out fine. A check at the
  // start is therefore not enough, and Commit has to test the name again.
  SafeFileWriter first(target, TReplace::Refused);
  SafeFileWriter second(target, TReplace::Refused);
  ASSERT_TRUE(first.ok() && second.ok());
  first.Write("from the first");
  second.Write("from the second");
  EXPECT_TRUE(first.Commit().Ok);
  // The loser must report Exists and not a general failure, so that the caller can tell a taken
  // name from a broken disk.
  const TWriteResult r = second.Commit();
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Exists);
  EXPECT_EQ(ReadFileBytes(target), "from the first");
  // The temporary file of the second writer is removed even though its commit failed.
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(SafeWrite, ANameAtTheLengthLimitLeavesRoomForTheTemporaryFile) {
  ScratchDir dir;
  // A temporary name made by adding something to this one would be too long for the file system,
  // so it has to be formed in another way.
  const std::string name(255, 'n');  // NAME_MAX of the usual file systems
  ASSERT_TRUE(ReplaceFileContents(dir / name, "one").Ok);
  // The first call creates the file and the second replaces it, so both ways are tried at this
  // length.
  ASSERT_TRUE(ReplaceFileContents(dir / name, "two").Ok);
  EXPECT_EQ(ReadFileBytes(dir / name), "two");
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{name});
}

TEST(CommitTogether, WhenOneFileCannotTakeItsPlaceNoneChanges) {
  // The second target is a folder that a file cannot be renamed over, or a
  // name that appeared while the files were written: the first file, already
  // in place, is put back as it was.
  struct Row {
    const char* name;
    bool firstExists;
    TReplace replace;
    bool secondAppears;  // made after the writers looked; else a folder from the start
  };
  const Row rows[] = {
      {"old first file restored", true, TReplace::Allowed, false},
      {"new first file removed", false, TReplace::Allowed, false},
      {"second file appeared meanwhile", false, TReplace::Refused, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchDir dir;
    if (row.firstExists) WriteFileBytes(dir / "case.dtt", "old assessments");
    if (!row.secondAppears) {
      // The folder cannot give way to a file, but this shows only when the file is moved into
      // place. The file inside proves that the folder was not emptied to make room.
      fs::create_directory(dir / "case.rls");
      WriteFileBytes(dir / "case.rls" / "inside", "kept");
    }
    const std::vector<std::string> before = NamesIn(dir.path());
    SafeFileWriter a((dir / "case.dtt").string(), row.replace);
    SafeFileWriter b((dir / "case.rls").string(), row.replace);
    // Both writers must be in order at this point, or the test would not reach the commit whose
    // undoing it is about.
    ASSERT_TRUE(a.ok() && b.ok());
    a.Write("new assessments");
    b.Write("new items");
    // Written between the making of the writers and the commit, so only the commit can come upon
    // it.
    if (row.secondAppears) WriteFileBytes(dir / "case.rls", "someone else's");
    // The order in the list matters for the test: case.dtt is moved first and succeeds, then
    // case.rls fails, so there is something to undo.
    const TWriteResult r = CommitTogether({&a, &b});
    EXPECT_FALSE(r.Ok);
    // The path is that of the file that failed, not of the first one, which was put back.
    EXPECT_EQ(r.Path, (dir / "case.rls").string());
    if (row.firstExists) {
      EXPECT_EQ(ReadFileBytes(dir / "case.dtt"), "old assessments");
    } else {
      EXPECT_FALSE(fs::exists(dir / "case.dtt"));
    }
    if (row.secondAppears) {
      EXPECT_EQ(ReadFileBytes(dir / "case.rls"), "someone else's");
      // The names from before cannot be used here: the folder was empty then, and the other file
      // has been added since.
      EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"case.rls"});
    } else {
      EXPECT_EQ(ReadFileBytes(dir / "case.rls" / "inside"), "kept");
      EXPECT_EQ(NamesIn(dir.path()), before);
    }
  }
}

// Files written together take their places only under the lock of their
// folder, as the desktop program's save and the batch commands write them:
// while another program holds it, nothing changes, and once it lets go both
// files come.
TEST(CommitTogether, WaitsForTheLockOfTheFolderThatAnotherProgramHolds) {
  ScratchDir dir;
  const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::atomic<bool> done{false};
  TWriteResult result;
  std::thread writer([&] {
    SafeFileWriter a((dir / "case.dtt").string());
    SafeFileWriter b((dir / "case.rls").string());
    a.Write("assessments\r\n");
    b.Write("items\r\n");
    result = CommitTogether({&a, &b});
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(done.load());
  EXPECT_FALSE(fs::exists(dir / "case.dtt"));
  EXPECT_FALSE(fs::exists(dir / "case.rls"));
  ::close(held);
  writer.join();
  EXPECT_TRUE(result.Ok) << result.Message;
  EXPECT_EQ(ReadFileBytes(dir / "case.dtt"), "assessments\r\n");
  EXPECT_EQ(ReadFileBytes(dir / "case.rls"), "items\r\n");
}

TEST(CommitTogether, AllFilesTakeTheirPlaces) {
  ScratchDir dir;
  // Only case.dtt exists beforehand, so one commit covers a replaced file and a new one.
  WriteFileBytes(dir / "case.dtt", "old");
  SafeFileWriter a((dir / "case.dtt").string());
  SafeFileWriter b((dir / "case.rls").string());
  a.Write("assessments");
  b.Write("items");
  ASSERT_TRUE(CommitTogether({&a, &b}).Ok);
  EXPECT_EQ(ReadFileBytes(dir / "case.dtt"), "assessments");
  EXPECT_EQ(ReadFileBytes(dir / "case.rls"), "items");
  // Checks that a copy of the old file, if one was set aside for putting back, is not left in the
  // folder either.
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"case.dtt", "case.rls"}));
}

TEST(UnfinishedWrites, AreTakenBackOnAnInterrupt) {
  // What the batch program's signal handler does: temporaries removed,
  // appended files cut back to their old length.
  ScratchDir dir;
  WriteFileBytes(dir / "report.txt", "old report\r\n");
  WriteFileBytes(dir / "case.dtt", "old case");
  SafeFileWriter w((dir / "case.dtt").string());
  // Written but not committed, so the writer has a temporary file open when the undo comes.
  w.Write(std::string(5000, 'x'));
  const int fd = ::open((dir / "report.txt").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  {
    // 12 is the length of the old report, 10 letters and spaces and the line end of 2 bytes. The
    // entry stays listed as long as the object lives.
    AppendUndo undo(fd, 12);
    // The file is now 12 + 9 = 21 bytes long, and the undo has to cut it back to 12.
    ASSERT_EQ(::write(fd, "half a li", 9), 9);
    // Called while both are unfinished, so one call has to deal with the temporary file and with
    // the append.
    UndoUnfinishedWrites();
  }
  ::close(fd);
  EXPECT_EQ(ReadFileBytes(dir / "report.txt"), "old report\r\n");
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"case.dtt", "report.txt"}));
  EXPECT_FALSE(w.Commit().Ok) << "its temporary file is gone";
  EXPECT_EQ(ReadFileBytes(dir / "case.dtt"), "old case");
  // A finished append is no longer listed.
  const int fd2 = ::open((dir / "report.txt").c_str(), O_WRONLY | O_APPEND);
  { AppendUndo undo(fd2, 0); }
  // The entry before this had a length of 0. Were it still listed after its block, this call would
  // empty the report.
  UndoUnfinishedWrites();
  ::close(fd2);
  EXPECT_EQ(ReadFileBytes(dir / "report.txt"), "old report\r\n");
}

// The temporary files in a folder, by name.
std::vector<std::string> TemporariesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".orv", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A writer of `target` in a child process that is killed before it commits,
// as SIGKILL or a power cut leaves one: its temporary file stays behind.
void KilledWhileWriting(const std::string& target) {
  const pid_t child = ::fork();
  if (child == 0) {
    SafeFileWriter w(target);
    w.Write(std::string(3 << 20, 'x'));
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
}

// The next write of a target removes the temporary files a killed writer of
// it left; those of a writer at work and of other targets stay.
TEST(SafeWrite, TheNextWriteOfATargetRemovesWhatAKilledWriterLeft) {
  ScratchDir dir;
  const std::string target = dir / "case.dtt";
  const std::string other = dir / "other.dtt";
  WriteFileBytes(target, "old\r\n");
  KilledWhileWriting(target);
  KilledWhileWriting(other);
  ASSERT_EQ(TemporariesIn(dir.path()).size(), 2u);
  SafeFileWriter atWork(target);
  atWork.Write("at work\r\n");
  const std::vector<std::string> before = TemporariesIn(dir.path());
  ASSERT_EQ(before.size(), 3u);

  ASSERT_TRUE(ReplaceFileContents(target, "new\r\n").Ok);
  EXPECT_EQ(ReadFileBytes(target), "new\r\n");
  const std::vector<std::string> after = TemporariesIn(dir.path());
  EXPECT_EQ(after.size(), 2u) << "the killed writer's temporary file of case.dtt is gone";
  ASSERT_TRUE(atWork.Commit().Ok);
  EXPECT_EQ(ReadFileBytes(target), "at work\r\n");
  ASSERT_TRUE(ReplaceFileContents(other, "other\r\n").Ok);
  EXPECT_EQ(TemporariesIn(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace orvane
