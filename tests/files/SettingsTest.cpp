// The settings file: where it lives, what it holds, and the fallback folder
// when the program's folder cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "files/Settings.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

TEST(Settings, TheProgramFolderIsThePathWithoutTheFileName) {
  struct Row {
    const char* path;
    const char* folder;
  };
  // The program's name also occurring earlier in the path must not cut it there.
  const Row rows[] = {{"/opt/orvane/bin/orvane", "/opt/orvane/bin"},
                      {"/home/orvane/orvane/orvane", "/home/orvane/orvane"},
                      {"/orvane", "/"},
                      {"orvane", "."}};
  for (const Row& r : rows) EXPECT_EQ(ProgramFolderOf(r.path), r.folder) << r.path;
}

TEST(Settings, FirstStartHasNoNameAndClosingWritesTheLastCase) {
  test::ScratchDir dir;
  const TSettingsFile settings(dir.path().string(), (dir / "config").string());
  EXPECT_EQ(settings.Restore(), std::nullopt);
  EXPECT_TRUE(settings.Save("/data/case1.dtt"));
  EXPECT_EQ(test::ReadFileBytes(dir / "orvane.ini"), "/data/case1.dtt\r\n");
  EXPECT_EQ(settings.Restore(), "/data/case1.dtt");
  EXPECT_FALSE(fs::exists(dir / "config"));
}

TEST(Settings, OnlyTheFirstLineCountsAndAnEmptyCaseFileWritesAnEmptyLine) {
  test::ScratchDir dir;
  const TSettingsFile settings(dir.path().string(), "");
  test::WriteFileBytes(dir / "orvane.ini", "/gone/case.rls\r\nsomething else\r\n");
  EXPECT_EQ(settings.Restore(), "/gone/case.rls");
  EXPECT_TRUE(settings.Save(""));
  EXPECT_EQ(test::ReadFileBytes(dir / "orvane.ini"), "\r\n");
  EXPECT_EQ(settings.Restore(), "");
}

TEST(Settings, AReadOnlyProgramFolderKeepsTheFileInTheConfigurationFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  test::ScratchDir dir;
  fs::create_directory(dir / "bin");
  test::WriteFileBytes(dir / "bin" / "orvane.ini", "/shipped/example.rls\r\n");
  fs::permissions(dir / "bin", fs::perms::owner_read | fs::perms::owner_exec);
  const TSettingsFile settings((dir / "bin").string(), (dir / "config" / "Orvane").string());
  // Before the first save the file beside the program still gives the name.
  EXPECT_EQ(settings.Restore(), "/shipped/example.rls");
  EXPECT_TRUE(settings.Save("/data/case2.dtt"));
  EXPECT_EQ(test::ReadFileBytes(dir / "config" / "Orvane" / "orvane.ini"), "/data/case2.dtt\r\n");
  EXPECT_EQ(test::ReadFileBytes(dir / "bin" / "orvane.ini"), "/shipped/example.rls\r\n");
  EXPECT_EQ(settings.Restore(), "/data/case2.dtt");
  fs::permissions(dir / "bin", fs::perms::owner_all);
}

// What no user, the superuser included, can write into: a folder under a file.
TEST(Settings, AProgramFolderThatCannotHoldTheFileFallsBackToTheConfigurationFolder) {
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "file", "");
  const TSettingsFile settings((dir / "file" / "bin").string(), (dir / "config").string());
  EXPECT_TRUE(settings.Save("/data/case3.rls"));
  EXPECT_EQ(test::ReadFileBytes(dir / "config" / "orvane.ini"), "/data/case3.rls\r\n");
  EXPECT_EQ(settings.Restore(), "/data/case3.rls");
}

TEST(Settings, NeitherPlaceWritableIsIgnored) {
  const TSettingsFile settings("/proc/no-such-folder", "");
  EXPECT_EQ(settings.Restore(), std::nullopt);
  EXPECT_FALSE(settings.Save("/data/case.dtt"));
}

}  // namespace
}  // namespace orvane
