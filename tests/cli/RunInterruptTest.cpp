// Ctrl+C during a robustness analysis of the batch program: the program ends
// at once with 130, writes no results to stdout, appends nothing to the
// report file and writes no weights file. And the progress line on stderr
// names the reduced runs as they go.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/RFiles.h"
#include "support/CliRunner.h"
#include "support/GeneratedStudy.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Reads stderr until a line holds `text` (true) or the program ends (false).
bool WaitFor(int err, const std::string& text, std::string& seen) {
  char buf[4096];
  for (;;) {
    const ssize_t got = read(err, buf, sizeof buf);
    if (got <= 0) return false;
    seen.append(buf, static_cast<std::size_t>(got));
    if (seen.find(text) != std::string::npos) return true;
  }
}

TEST(RunInterrupt, CtrlCDuringARobustnessAnalysisEndsWith130AndWritesNothing) {
  test::ScratchDir dir;
  auto c = test::GeneratedStudy(150, 200);
  ASSERT_TRUE(WriteCaseFiles(*c, DeriveCaseFileNames((dir / "big").string())).Ok);
  {
    std::ofstream report(dir / "report.txt", std::ios::binary);
    report << "an earlier report\r\n";
  }
  int err = -1;
  const pid_t pid =
      test::SpawnCli(dir.path(),
                     {"run", "big", "--robustness", "experts", "--threads", "1", "--progress",
                      "--report", "report.txt", "--weights-file", "weights.dat"},
                     (dir / "stdout.txt").string(), &err);
  ASSERT_GT(pid, 0);
  std::string seen;
  const bool reached = WaitFor(err, "Filtering Expert: ", seen);
  if (reached) kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  close(err);
  ASSERT_TRUE(reached) << "the analysis ended before a reduced run was reported:\n" << seen;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(test::ReadFileBytes(dir / "stdout.txt"), "");
  EXPECT_EQ(test::ReadFileBytes(dir / "report.txt"), "an earlier report\r\n");
  EXPECT_FALSE(fs::exists(dir / "weights.dat"));
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string().rfind(".orv", 0), 0u) << "a temporary file is left";
}

// Ctrl+C during a per-pair distributions export: it ends with 130 and says
// how many of the files it wrote, which are whole; no file is left half
// written or empty.
TEST(RunInterrupt, AnInterruptedPerPairExportSaysWhichFilesItWrote) {
  test::ScratchDir dir;
  auto c = test::GeneratedStudy(150, 200);
  ASSERT_TRUE(WriteCaseFiles(*c, DeriveCaseFileNames((dir / "big").string())).Ok);
  int err = -1;
  const pid_t pid = test::SpawnCli(dir.path(), {"export", "distributions", "big", "--per-pair"},
                                   (dir / "stdout.txt").string(), &err);
  ASSERT_GT(pid, 0);
  const auto dis = [&dir] {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().extension() == ".dis") files.push_back(e.path());
    return files;
  };
  for (int wait = 0; wait < 2000 && dis().size() < 50; ++wait) usleep(5000);
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  std::string seen;
  WaitFor(err, "\n", seen);
  close(err);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const std::vector<fs::path> files = dis();
  ASSERT_GE(files.size(), 50u) << seen;
  ASSERT_LT(files.size(), 30000u) << "the export ended before the interrupt";
  EXPECT_EQ(
      seen.rfind(
          "Interrupted: the export wrote " + std::to_string(files.size()) + " of 30000 files, ", 0),
      0u)
      << seen;
  EXPECT_NE(seen.find("; the others were not written\n"), std::string::npos) << seen;
  for (const fs::path& f : files) {
    const std::string text = test::ReadFileBytes(f);
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 101) << f;
  }
}

TEST(RunInterrupt, ProgressLineNamesTheReducedRunsAndQuietSilencesIt) {
  test::ScratchDir dir;
  auto c = test::GeneratedStudy(8, 12);
  ASSERT_TRUE(WriteCaseFiles(*c, DeriveCaseFileNames((dir / "small").string())).Ok);
  const test::CliRun shown = test::RunCliIn(
      dir.path(), {"run", "small", "--robustness", "items", "--threads", "3", "--progress"});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  // Off a terminal the line comes a line per report: the first step, and the
  // last one always.
  EXPECT_EQ(shown.err.rfind("RUN: 0 of ", 0), 0u) << shown.err;
  EXPECT_NE(shown.err.find("Filtering Item: "), std::string::npos) << shown.err;
  const test::CliRun quiet = test::RunCliIn(
      dir.path(), {"run", "small", "--robustness", "items", "--progress", "--quiet"});
  ASSERT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.err, "");
  // Off a terminal and without --progress there is no line either, and the
  // results are the same whatever the number of threads.
  const test::CliRun plain =
      test::RunCliIn(dir.path(), {"run", "small", "--robustness", "items", "--threads", "1"});
  ASSERT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.err, "");
  EXPECT_EQ(plain.out, shown.out);
  EXPECT_EQ(plain.out, quiet.out);
}

TEST(RunInterrupt, ThreadsMustBeANumberOfZeroOrMore) {
  const test::CliRun r = test::RunCli({"run", "nowhere", "--threads", "-2"});
  EXPECT_EQ(r.exitCode, 2);
}

}  // namespace
}  // namespace orvane
