// Several batch programs at work on the same files at once, as scripts run
// them in parallel: reports appended to one file arrive whole and none takes
// another's away; the files written together (a case pair, the CSV tables of
// export-csv and of run --csv) are all of one program's making. Each race is
// run a counted number of times, within a bound of time, and the locks that
// keep the programs apart are shown to hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "files/RFiles.h"
#include "support/CliRunner.h"
#include "support/GeneratedStudy.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Reads the pipe until its text holds `text` (true) or the program ends.
bool WaitFor(int err, const std::string& text, std::string& seen) {
  char buf[4096];
  for (;;) {
    const ssize_t got = read(err, buf, sizeof buf);
    if (got <= 0) return false;
    seen.append(buf, static_cast<std::size_t>(got));
    if (seen.find(text) != std::string::npos) return true;
  }
}

// The exit code of a program that ended, -1 when it did not end normally.
int ExitCodeOf(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Starts every command at once in `dir` and waits for all of them; their
// exit codes.
std::vector<int> RunTogether(const fs::path& dir,
                             const std::vector<std::vector<std::string>>& all) {
  std::vector<pid_t> pids;
  for (const auto& args : all) pids.push_back(test::SpawnCli(dir, args, "/dev/null", nullptr));
  std::vector<int> codes;
  for (const pid_t pid : pids) codes.push_back(pid > 0 ? ExitCodeOf(pid) : -1);
  return codes;
}

// Where two texts part, said briefly: a report is too long to print whole.
std::string Difference(const std::string& got, const std::string& expected) {
  if (got == expected) return "";
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return "the file has " + std::to_string(got.size()) + " bytes where " +
         std::to_string(expected.size()) + " were expected, and they part at byte " +
         std::to_string(at);
}

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder))
    files[e.path().filename().string()] = test::ReadFileBytes(e.path());
  return files;
}

class SharedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"reactor.dtt", "reactor.rls"})
      fs::copy_file(test::SourceDir() / "examples" / name, dir / name);
    // A second case of the same shape but other values.
    auto other = test::GeneratedStudy(6, 14);
    ASSERT_TRUE(WriteCaseFiles(*other, DeriveCaseFileNames((dir / "other").string())).Ok);
  }

  // What one run alone appends to an empty report file.
  std::string OneReport(const std::string& caseName) {
    const fs::path alone = dir / ("alone-" + caseName + ".txt");
    EXPECT_EQ(test::RunCliIn(dir.path(), {"run", caseName, "--report", alone.string()}).exitCode,
              0);
    return test::ReadFileBytes(alone);
  }

  test::ScratchDir dir;
};

// Six runs append to one report at once, round after round: the file is six
// whole reports, none cut into another.
TEST_F(SharedFiles, ReportsAppendedAtOnceArriveWhole) {
  const std::string report = OneReport("reactor");
  ASSERT_FALSE(report.empty());
  const auto until = Clock::now() + std::chrono::seconds(20);
  int rounds = 0;
  for (; rounds < 15 && Clock::now() < until; ++rounds) {
    fs::remove(dir / "shared.txt");
    const std::vector<std::vector<std::string>> runs(6,
                                                     {"run", "reactor", "--report", "shared.txt"});
    for (const int code : RunTogether(dir.path(), runs)) ASSERT_EQ(code, 0);
    std::string six;
    for (int k = 0; k < 6; ++k) six += report;
    ASSERT_EQ(Difference(test::ReadFileBytes(dir / "shared.txt"), six), "")
        << "round " << rounds + 1;
  }
  EXPECT_GE(rounds, 3);
}

// A run that has its report file open while another run appends to it, and
// that then stops (interrupted, or its own append fails on a full disk),
// takes back nothing but what it wrote itself: the other's report stays.
TEST_F(SharedFiles, ARunThatStopsTakesBackOnlyItsOwnBytes) {
  auto big = test::GeneratedStudy(150, 200);
  ASSERT_TRUE(WriteCaseFiles(*big, DeriveCaseFileNames((dir / "big").string())).Ok);
  auto middle = test::GeneratedStudy(60, 120);
  ASSERT_TRUE(WriteCaseFiles(*middle, DeriveCaseFileNames((dir / "middle").string())).Ok);
  const std::string earlier = "an earlier report\r\n";
  const std::string other = OneReport("reactor");
  const struct {
    const char* name;
    const char* slowCase;
    bool interrupt;  // else its append runs into a file size limit
  } rows[] = {{"interrupted", "big", true}, {"a full disk", "middle", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (int attempt = 1; attempt <= 3; ++attempt) {
      SCOPED_TRACE(attempt);
      test::WriteFileBytes(dir / "shared.txt", earlier);
      const std::vector<std::string> slow = {"run",        row.slowCase, "--robustness", "experts",
                                             "--threads",  "1",          "--progress",   "--report",
                                             "shared.txt", "--quiet"};
      int err = -1;
      pid_t pid = -1;
      std::thread limited;
      test::CliRun failed;
      std::string seen;
      if (row.interrupt) {
        std::vector<std::string> args = slow;
        args.pop_back();  // the progress line tells when the run is under way
        pid = test::SpawnCli(dir.path(), args, "/dev/null", &err);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitFor(err, "Filtering Expert: ", seen)) << seen;
      } else {
        // The limit leaves room for the other's report and a little more.
        const std::size_t blocks = (earlier.size() + other.size() + 2048) / 512;
        limited = std::thread([&] {
          failed = test::RunCliShell(dir.path(),
                                     "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + ";",
                                     slow, "/dev/null");
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      }
      ASSERT_EQ(test::RunCliIn(dir.path(), {"run", "reactor", "--report", "shared.txt"}).exitCode,
                0);
      if (row.interrupt) {
        kill(pid, SIGINT);
        EXPECT_EQ(ExitCodeOf(pid), 130);
        close(err);
      } else {
        limited.join();
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_EQ(failed.err, "Cannot write shared.txt: File too large\n");
      }
      EXPECT_EQ(Difference(test::ReadFileBytes(dir / "shared.txt"), earlier + other), "");
    }
  }
}

// While another program holds the report file locked, a run waits for it,
// says so, and appends once the lock is let go.
TEST_F(SharedFiles, ARunWaitsForTheLockOfTheReportFile) {
  const std::string report = OneReport("reactor");
  test::WriteFileBytes(dir / "held.txt", "");
  const int held = open((dir / "held.txt").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  int err = -1;
  const pid_t pid =
      test::SpawnCli(dir.path(), {"run", "reactor", "--report", "held.txt"}, "/dev/null", &err);
  ASSERT_GT(pid, 0);
  std::string seen;
  EXPECT_TRUE(WaitFor(err, "held.txt is locked by another program; waiting", seen)) << seen;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the run did not wait";
  EXPECT_EQ(test::ReadFileBytes(dir / "held.txt"), "");
  close(held);
  EXPECT_EQ(ExitCodeOf(pid), 0);
  close(err);
  EXPECT_EQ(Difference(test::ReadFileBytes(dir / "held.txt"), report), "");
}

// Six commands write the same files at once from two cases, round after
// round: every time all the files come from one of them.
TEST_F(SharedFiles, FilesWrittenTogetherAreAllOfOneCommand) {
  const struct {
    const char* name;
    std::vector<std::string> args;   // {CASE} stands for the case
    std::vector<std::string> files;  // written to "out" (a base, or a folder)
  } rows[] = {
      {"convert --overwrite", {"convert", "{CASE}", "out", "--overwrite"}, {"out.dtt", "out.rls"}},
      {"export-csv --overwrite",
       {"export-csv", "{CASE}", "out", "--overwrite"},
       {"out/assessments.csv", "out/realisations.csv"}},
      {"run --csv --overwrite",
       {"run", "{CASE}", "--csv", "out", "--overwrite", "--weights", "equal"},
       {"out/experts.csv", "out/dm_quantiles.csv", "out/items.csv", "out/settings.csv"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // What each case makes alone.
    std::map<std::string, std::vector<std::string>> made;
    for (const char* name : {"reactor", "other"}) {
      std::vector<std::string> args = row.args;
      for (std::string& a : args) {
        if (a == "{CASE}") a = name;
      }
      fs::remove_all(dir / "out");
      for (const char* ext : {".dtt", ".rls"}) fs::remove(dir / ("out" + std::string(ext)));
      ASSERT_EQ(test::RunCliIn(dir.path(), args).exitCode, 0);
      for (const std::string& f : row.files) made[name].push_back(test::ReadFileBytes(dir / f));
    }
    const auto until = Clock::now() + std::chrono::seconds(10);
    int rounds = 0;
    for (; rounds < 60 && Clock::now() < until; ++rounds) {
      std::vector<std::vector<std::string>> all;
      for (int k = 0; k < 6; ++k) {
        std::vector<std::string> args = row.args;
        for (std::string& a : args) {
          if (a == "{CASE}") a = k % 2 == 0 ? "reactor" : "other";
        }
        all.push_back(args);
      }
      for (const int code : RunTogether(dir.path(), all)) ASSERT_EQ(code, 0);
      std::vector<std::string> now;
      for (const std::string& f : row.files) now.push_back(test::ReadFileBytes(dir / f));
      ASSERT_TRUE(now == made["reactor"] || now == made["other"])
          << "round " << rounds + 1 << ": the files are of two commands";
    }
    EXPECT_GE(rounds, 3);
    const std::map<std::string, std::string> left =
        FolderFiles(row.files[0].find('/') == std::string::npos ? dir.path() : dir / "out");
    for (const auto& [name, bytes] : left)
      EXPECT_NE(name.rfind(".orv", 0), 0u) << "a temporary file is left: " << name;
  }
}

// While another program holds the folder of a case locked, a convert into it
// waits for the lock, says so, and writes the pair once the lock is let go.
TEST_F(SharedFiles, FilesWrittenTogetherWaitForTheLockOfTheirFolder) {
  fs::create_directory(dir / "into");
  const int held = open((dir / "into").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  int err = -1;
  const pid_t pid =
      test::SpawnCli(dir.path(), {"convert", "reactor", "into/copy"}, "/dev/null", &err);
  ASSERT_GT(pid, 0);
  std::string seen;
  EXPECT_TRUE(WaitFor(err, "into is locked by another program; waiting", seen)) << seen;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the convert did not wait";
  EXPECT_FALSE(fs::exists(dir / "into" / "copy.dtt"));
  close(held);
  EXPECT_EQ(ExitCodeOf(pid), 0);
  close(err);
  EXPECT_EQ(test::ReadFileBytes(dir / "into" / "copy.dtt"),
            test::ReadFileBytes(dir / "reactor.dtt"));
  EXPECT_EQ(test::ReadFileBytes(dir / "into" / "copy.rls"),
            test::ReadFileBytes(dir / "reactor.rls"));
}

}  // namespace
}  // namespace orvane
