// Ctrl+C during a robustness analysis of the batch program: the program ends
// at once with 130, writes no results to stdout, appends nothing to the
// report file and writes no weights file. And the progress line on stderr
// names the reduced runs as they go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/RFiles.h"
#include "support/CliRunner.h"
#include "support/GeneratedStudy.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// orvane-cli in the folder, stdout to a file there, stderr to a pipe whose
// reading end comes back in `err`.
pid_t Spawn(const test::ScratchDir& dir, const std::vector<std::string>& args, int& err) {
  std::vector<std::string> all = {test::CliPath().string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = (dir / "stdout.txt").string();
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  const std::string cwd = dir.path().string();
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // Ctrl+C as a terminal gives it, whatever the test runner ignores.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(pipeEnds[1]);
  err = pipeEnds[0];
  return pid;
}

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
  const pid_t pid = Spawn(dir,
                          {"run", "big", "--robustness", "experts", "--threads", "1", "--progress",
                           "--report", "report.txt", "--weights-file", "weights.dat"},
                          err);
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
  EXPECT_EQ(ReadAll(dir / "stdout.txt"), "");
  EXPECT_EQ(ReadAll(dir / "report.txt"), "an earlier report\r\n");
  EXPECT_FALSE(fs::exists(dir / "weights.dat"));
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string().rfind(".orv", 0), 0u) << "a temporary file is left";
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
