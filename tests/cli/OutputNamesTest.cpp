// What the batch commands refuse to write to: a file the command reads (by
// its name, through a link, or as a second name of the same file), which
// would spoil the input, and an output base without a file name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/CliRunner.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Sets up a folder in which one input can be reached under several names, then runs commands whose
// output would land on an input or has no usable name. Files() takes a picture of the folder
// before the commands, and comparing it after a command shows a changed, added or removed entry.
// An output that is an input ends with 1 even under --overwrite, while a base without a file name
// is a usage error and ends with 2.
class OutputNames : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"reactor.dtt", "reactor.rls"})
      fs::copy_file(test::SourceDir() / "examples" / name, dir / name);
    fs::copy_file(dir / "reactor.dtt", dir / "solo.dtt");  // a case without its .rls
    // The target is relative and is resolved from the folder of the link, so it means the
    // reactor.rls beside it.
    fs::create_symlink("reactor.rls", dir / "link.txt");
    // A hard link has no target to follow: both names are equal entries for one file, so comparing
    // names or resolving links cannot reveal it. If the link cannot be made, the fatal check keeps
    // the test body from running.
    ASSERT_EQ(::link((dir / "reactor.dtt").c_str(), (dir / "hard.txt").c_str()), 0);
    test::WriteFileBytes(dir / "a.csv", "expert,item,5%,50%,95%\r\nA,S1,1,2,3\r\n");
    test::WriteFileBytes(dir / "r.csv", "item,realisation,scale\r\nS1,2,UNI\r\n");
    // With the base name out, import writes to out.rls, which leads through this link to its own
    // input r.csv.
    fs::create_symlink("r.csv", dir / "out.rls");
  }

  // Each file of the folder with its size and a hash of its bytes (a link
  // with its target), short enough to print when they differ.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      // Links must be sorted out first, because is_regular_file follows them. Recording the target
      // also shows a link that was replaced by a plain file.
      if (fs::is_symlink(e.path())) {
        files[e.path().filename().string()] = "-> " + fs::read_symlink(e.path()).string();
        continue;
      }
      // A directory counts as empty text and is not searched, so a file created inside it would
      // not show up here.
      const std::string bytes = fs::is_regular_file(e.path()) ? test::ReadFileBytes(e.path()) : "";
      // The hash is compared only within one run of the test program, which is as far as std::hash
      // promises equal results.
      files[e.path().filename().string()] = std::to_string(bytes.size()) + " bytes, " +
                                            std::to_string(std::hash<std::string>{}(bytes));
    }
    return files;
  }

  test::ScratchDir dir;
};

TEST_F(OutputNames, AnOutputThatIsAnInputIsRefusedAndTheInputStays) {
  // Several rows pass --overwrite to show that it does not lift the refusal. The solo row names a
  // solo.rls that does not exist: the command counts it among its inputs all the same.
  const struct {
    std::vector<std::string> args;
    std::string message;  // the line on stderr
  } rows[] = {
      {{"run", "reactor", "--report", "reactor.dtt"},
       "Cannot write reactor.dtt: the command reads this file; give another name"},
      {{"run", "reactor", "--report", "link.txt"},
       "Cannot write link.txt: it is the same file as reactor.rls, which the command reads; give "
       "another name"},
      {{"run", "reactor", "--report", "hard.txt", "--overwrite"},
       "Cannot write hard.txt: it is the same file as reactor.dtt, which the command reads; give "
       "another name"},
      {{"run", "solo", "--report", "solo.rls"},
       "Cannot write solo.rls: the command reads this file; give another name"},
      {{"run", "reactor", "--weights-file", "reactor.rls", "--overwrite"},
       "Cannot write reactor.rls: the command reads this file; give another name"},
      {{"convert", "reactor", "reactor", "--overwrite"},
       "Cannot write reactor.dtt: the command reads this file; give another name"},
      {{"export", "quantiles", "reactor", "--out", "reactor.dtt", "--overwrite"},
       "Cannot write reactor.dtt: the command reads this file; give another name"},
      {{"questionnaire", "reactor", "reactor.rls", "--overwrite"},
       "Cannot write reactor.rls: the command reads this file; give another name"},
      {{"rangegraph", "items", "reactor", "--out", "hard.txt", "--overwrite"},
       "Cannot write hard.txt: it is the same file as reactor.dtt, which the command reads; give "
       "another name"},
      {{"crossval", "reactor", "--report", "reactor.dtt", "--quiet"},
       "Cannot write reactor.dtt: the command reads this file; give another name"},
      {{"compare", "reactor", "--report", "link.txt", "--quiet"},
       "Cannot write link.txt: it is the same file as reactor.rls, which the command reads; give "
       "another name"},
      {{"import", "a.csv", "r.csv", "out", "--overwrite"},
       "Cannot write out.rls: it is the same file as r.csv, which the command reads; give "
       "another name"},
  };
  // Taken once before the loop, so the folder must still be in its first state after the last row.
  const std::map<std::string, std::string> before = Files();
  for (const auto& row : rows) {
    std::string line;
    for (const std::string& a : row.args) line += a + " ";
    SCOPED_TRACE(line);
    const test::CliRun r = test::RunCliIn(dir.path(), row.args);
    EXPECT_EQ(r.exitCode, 1);
    // Other text may stand around the message, but the line break pins its end.
    EXPECT_NE(r.err.find(row.message + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(Files(), before) << "an input changed";
  }
}

TEST_F(OutputNames, AnOutputBaseWithoutAFileNameIsAUsageError) {
  // Must exist before the picture is taken, or the comparison at the end would report it as new.
  fs::create_directory(dir / "sub");
  const std::map<std::string, std::string> before = Files();
  // Some of these are folders and some are a bare extension, which leaves no name once it is taken
  // off.
  for (const char* base : {"", "sub/", ".", "..", ".dtt", "sub/.rls"}) {
    SCOPED_TRACE(base);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"convert", "reactor", base},
          std::vector<std::string>{"import", "a.csv", "r.csv", base}}) {
      const test::CliRun r = test::RunCliIn(dir.path(), args);
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_EQ(r.err, "OUTBASE \"" + std::string(base) +
                           "\" has no file name: give the base name of the case, such as "
                           "folder/name\n");
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_EQ(Files(), before);
  // Looks inside the folder itself, since Files() would miss an output written there.
  EXPECT_TRUE(fs::is_empty(dir / "sub"));
}

}  // namespace
}  // namespace orvane
