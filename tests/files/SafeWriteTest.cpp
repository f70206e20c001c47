// Replacing a file: the old contents survive every failure, and no temporary
// file is left behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "files/SafeWrite.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScratchDir;
using test::WriteFileBytes;

int EntriesIn(const fs::path& dir) {
  return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Limits the size of files this process may write, the way a full disk stops
// a write half-way; restores the old limit afterwards.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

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
  SafeFileWriter w(target);
  for (int i = 0; i < 300000; ++i) {
    const std::string piece = std::to_string(i) + (i % 7 == 0 ? "\r\n" : " ");
    expected += piece;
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
    FileSizeLimit limit(4096);
    r = ReplaceFileContents(target, std::string(64 * 1024, 'n'));
  }
  EXPECT_FALSE(r.Ok);
  EXPECT_NE(r.Message.find(target), std::string::npos) << r.Message;
  EXPECT_NE(r.Message.find("File too large"), std::string::npos) << r.Message;
  EXPECT_EQ(ReadFileBytes(target), old);
  EXPECT_EQ(EntriesIn(dir.path()), 1);  // the temporary file is gone
}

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
  EXPECT_EQ(EntriesIn(dir.path()), 2);
  EXPECT_EQ(EntriesIn(dir / "sub"), 1);
}

TEST(SafeWrite, AWriterDroppedWithoutCommitLeavesTheOldFile) {
  ScratchDir dir;
  const std::string target = dir / "case.dtt";
  WriteFileBytes(target, "old");
  {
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
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceFileContents(target, "new").Ok);
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(SafeWrite, ASymbolicLinkStaysALinkToTheReplacedFile) {
  ScratchDir dir;
  fs::create_directory(dir / "data");
  WriteFileBytes(dir / "data" / "real.dtt", "old");
  fs::create_symlink(dir / "data" / "real.dtt", dir / "link.dtt");
  ASSERT_TRUE(ReplaceFileContents(dir / "link.dtt", "new").Ok);
  EXPECT_TRUE(fs::is_symlink(dir / "link.dtt"));
  EXPECT_EQ(ReadFileBytes(dir / "data" / "real.dtt"), "new");
  EXPECT_EQ(EntriesIn(dir / "data"), 1);
}

}  // namespace
}  // namespace orvane
