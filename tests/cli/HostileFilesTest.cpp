// The batch program against files a hostile or unlucky user gives it: a file
// that cannot be replaced, a read-only file, a full disk under an appended
// report, two per-pair exports with one file name, a FIFO or a folder given as
// a case file, a side file in the working folder, an interrupt while a file is
// written. Every row checks the exit code, the message and the bytes of every
// file in the folder afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "files/RFiles.h"
#include "support/CaseBuilder.h"
#include "support/CaseFileText.h"
#include "support/CliRunner.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::ReadFileBytes;
using test::ScratchDir;
using test::WriteFileBytes;

// Every entry under the folder with its bytes ("<folder>" for a folder,
// "<fifo>" for a FIFO), by path relative to it.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_directory())
      files[name] = "<folder>";
    else if (e.is_fifo())
      files[name] = "<fifo>";
    else
      files[name] = ReadFileBytes(e.path());
  }
  return files;
}

void CopyExample(const ScratchDir& dir) {
  for (const char* name : {"reactor.dtt", "reactor.rls"})
    fs::copy_file(test::SourceDir() / "examples" / name, dir / name);
}

// Expert "A_B" with item "C" and expert "A" with item "B_C": both pairs have
// the usual per-pair file name A_B_C.dis.
void WriteClashingCase(const ScratchDir& dir) {
  using test::DttLine;
  WriteFileBytes(
      dir / "clash.dtt",
      test::CrLf({test::kDefaultHeader, DttLine(1, "A_B", 1, "C", "UNI", {"1", "2", "3"}),
                  DttLine(1, "A_B", 2, "B_C", "UNI", {"10", "20", "30"}),
                  DttLine(2, "A", 1, "C", "UNI", {"1.5", "2.5", "3.5"}),
                  DttLine(2, "A", 2, "B_C", "UNI", {"12", "22", "32"})}));
  WriteFileBytes(dir / "clash.rls", test::CrLf({test::RlsLine(1, "C", "2.2", "UNI"),
                                                test::RlsLine(2, "B_C", "21", "UNI")}));
}

struct HostileRow {
  const char* name;
  std::function<void(const ScratchDir&)> setup;  // files beside the example case
  std::string shell;                             // shell text before the program
  std::vector<std::string> args;
  int exitCode;
  std::string err;
  // Files that change: their bytes afterwards ("" when the file must be
  // gone); every other file keeps its bytes.
  std::map<std::string, std::string> changed;
};

const std::string kOldDtt = "old assessments\r\n";
const std::string kOldRls = "old items\r\n";
const std::string kOldReport = "an earlier report\r\n\f\r\n";

std::vector<HostileRow> HostileRows() {
  return {
      {"convert: the realisations file cannot be replaced, so neither is",
       [](const ScratchDir& d) {
         WriteFileBytes(d / "out.dtt", kOldDtt);
         fs::create_directory(d / "out.rls");
         WriteFileBytes(d / "out.rls" / "inside", "kept");
       },
       "",
       {"convert", "reactor", "out", "--overwrite"},
       1,
       "Cannot replace out.rls: Is a directory\n",
       {}},
      {"convert: a file its owner made read-only is not replaced",
       [](const ScratchDir& d) {
         WriteFileBytes(d / "out.dtt", kOldDtt);
         WriteFileBytes(d / "out.rls", kOldRls);
         chmod((d / "out.rls").c_str(), 0444);
       },
       "",
       {"convert", "reactor", "out", "--overwrite"},
       1,
       "Cannot replace out.rls: Permission denied\n",
       {}},
      {"convert: without --overwrite an existing file is refused with its own code",
       [](const ScratchDir& d) { WriteFileBytes(d / "out.rls", kOldRls); },
       "",
       {"convert", "reactor", "out"},
       4,
       "out.rls already exists; use --overwrite to replace it\n",
       {}},
      {"questionnaire: a read-only file is kept even with --overwrite",
       [](const ScratchDir& d) {
         WriteFileBytes(d / "q.txt", "answers");
         chmod((d / "q.txt").c_str(), 0444);
       },
       "",
       {"questionnaire", "reactor", "q.txt", "--overwrite"},
       1,
       "Cannot replace q.txt: Permission denied\n",
       {}},
      {"run --report: a full disk leaves the report file as it was",
       [](const ScratchDir& d) { WriteFileBytes(d / "r.txt", kOldReport); },
       "trap '' XFSZ; ulimit -f 2;",
       {"run", "reactor", "--report", "r.txt"},
       1,
       "Cannot write r.txt: File too large\n",
       {}},
      {"run --report: a read-only report file is not appended to",
       [](const ScratchDir& d) {
         WriteFileBytes(d / "r.txt", kOldReport);
         chmod((d / "r.txt").c_str(), 0444);
       },
       "",
       {"run", "reactor", "--report", "r.txt"},
       1,
       "Cannot open r.txt: Permission denied\n",
       {}},
      {"export --per-pair: a full disk leaves the pair's file as it was",
       [](const ScratchDir& d) { WriteFileBytes(d / "AHansen_WeldCrack.dis", kOldReport); },
       "trap '' XFSZ; ulimit -f 1;",
       {"export", "distributions", "reactor", "--experts", "AHansen", "--items", "WeldCrack",
        "--per-pair"},
       1,
       "Cannot write AHansen_WeldCrack.dis: File too large\n",
       {}},
      {"check: a FIFO is not a case file, and is not waited for",
       [](const ScratchDir& d) { mkfifo((d / "pipe.dtt").c_str(), 0644); },
       "timeout 20",
       {"check", "pipe.dtt"},
       3,
       "Cannot open pipe.dtt: Not a regular file\n",
       {}},
      {"check: a folder is not taken for a missing file",
       [](const ScratchDir& d) { fs::create_directory(d / "folder.dtt"); },
       "",
       {"check", "folder.dtt"},
       3,
       "Cannot read folder.dtt: Is a directory\n",
       {}},
      {"run: no side file is written into the working folder",
       [](const ScratchDir& d) { WriteFileBytes(d / "weightsw.dat", "the user's own file"); },
       "",
       {"run", "reactor"},
       0,
       "",
       {}},
      {"run --weights-file: an existing file is refused before the run",
       [](const ScratchDir& d) { WriteFileBytes(d / "w.dat", "kept"); },
       "",
       {"run", "reactor", "--weights-file", "w.dat"},
       4,
       "w.dat already exists; use --overwrite to replace it\n",
       {}},
  };
}

TEST(HostileFiles, NothingIsLostAndEveryFailureIsSaid) {
  for (const HostileRow& row : HostileRows()) {
    SCOPED_TRACE(row.name);
    ScratchDir dir;
    CopyExample(dir);
    row.setup(dir);
    std::map<std::string, std::string> expected = Snapshot(dir.path());
    for (const auto& [name, bytes] : row.changed) {
      if (bytes.empty())
        expected.erase(name);
      else
        expected[name] = bytes;
    }
    const CliRun r = test::RunCliShell(dir.path(), row.shell, row.args, "/dev/null");
    EXPECT_EQ(r.exitCode, row.exitCode);
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(Snapshot(dir.path()), expected);
  }
}

TEST(HostileFiles, TwoPairsWithOneFileNameGetTwoFiles) {
  ScratchDir dir;
  WriteClashingCase(dir);
  const CliRun r = test::RunCliIn(dir.path(), {"export", "distributions", "clash", "--per-pair"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Pairs by expert, then by item: A_B/C, A_B/B_C, A/C, A/B_C.
  EXPECT_EQ(r.out, "A_B_C.dis\nA_B_B_C.dis\nA_C.dis\nA_B_C~2.dis\n");
  EXPECT_EQ(r.err,
            "Expert `A` and item `B_C` share the file name A_B_C.dis with expert `A_B` and item "
            "`C`: written to A_B_C~2.dis\n");
  // Each file holds its own pair's 101 values, the same values as the
  // single-file export of that pair shows.
  const auto valuesOf = [](const std::string& text) {
    std::vector<std::string> values;
    std::size_t at = 0;
    while ((at = text.find('\t', at)) != std::string::npos) {
      const std::size_t end = text.find('\r', at);
      values.push_back(text.substr(at + 1, end - at - 1));
      at = end;
    }
    return values;
  };
  const struct {
    const char* file;
    const char* expert;
    const char* item;
  } pairs[] = {{"A_B_C.dis", "A_B", "C"}, {"A_B_C~2.dis", "A", "B_C"}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.file);
    const CliRun single =
        test::RunCliIn(dir.path(), {"export", "distributions", "clash", "--experts", p.expert,
                                    "--items", p.item, "--out", "-"});
    ASSERT_EQ(single.exitCode, 0) << single.err;
    const std::vector<std::string> fromFile = valuesOf(ReadFileBytes(dir / p.file));
    EXPECT_EQ(fromFile.size(), 101u);
    // A single pair's header rows have no tab: the rows that do are the values.
    EXPECT_EQ(fromFile, valuesOf(single.out));
  }
}

TEST(HostileFiles, TheSideFileIsWrittenOnlyWhereAsked) {
  ScratchDir dir;
  CopyExample(dir);
  const CliRun r = test::RunCliIn(dir.path(), {"run", "reactor", "--weights-file", "w.dat"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir / "weightsw.dat"));
  // Index in 2, ": ", the unnormalised weight with 10 decimals in 14.
  const auto j = nlohmann::json::parse(r.out);
  std::string expected;
  for (const auto& e : j["experts"]) {
    char line[64];
    std::snprintf(line, sizeof line, "%2d: %14.10f\r\n", e["slot"].get<int>(),
                  static_cast<double>(e["unnormalized_weight"].get<float>()));
    expected += line;
  }
  EXPECT_EQ(ReadFileBytes(dir / "w.dat"), expected);
  // After a robustness analysis (also leaving out two at a time) the file
  // holds its full run's weights, as after a plain run.
  for (const char* on : {"items", "experts"}) {
    for (const char* k : {"1", "2"}) {
      SCOPED_TRACE(std::string(on) + " " + k);
      fs::remove(dir / "r.dat");
      const CliRun rob = test::RunCliIn(dir.path(), {"run", "reactor", "--robustness", on,
                                                     "--leave-out", k, "--weights-file", "r.dat"});
      ASSERT_EQ(rob.exitCode, 0) << rob.err;
      EXPECT_EQ(ReadFileBytes(dir / "r.dat"), expected);
    }
  }

  // Weights that are not global ones give no side file, and say so.
  const CliRun equal = test::RunCliIn(dir.path(), {"run", "reactor", "--weights", "equal",
                                                   "--no-optimisation", "--weights-file", "e.dat"});
  EXPECT_EQ(equal.exitCode, 0);
  EXPECT_EQ(equal.err,
            "--weights-file has no effect: the run computed no global weights; e.dat was not "
            "written\n");
  EXPECT_FALSE(fs::exists(dir / "e.dat"));
}

bool HasTemporary(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(".orv", 0) == 0) return true;
  return false;
}

TEST(HostileFiles, AnInterruptWhileACaseIsWrittenLeavesNoTemporaryFile) {
  // A case large enough that writing it takes a while: the program is
  // stopped once its temporary file is there, then interrupted.
  ScratchDir dir;
  test::CaseBuilder b;
  for (int i = 1; i <= 400; ++i) b.item(test::NumberedId("I", i), "UNI", static_cast<float>(i));
  for (int e = 1; e <= 150; ++e) {
    b.expert(test::NumberedId("E", e));
    for (int i = 1; i <= 400; ++i) {
      const float x = static_cast<float>(i);
      b.assess(test::NumberedId("E", e), test::NumberedId("I", i), {x, 2.0f * x, 3.0f * x});
    }
  }
  auto c = b.build();
  ASSERT_TRUE(WriteCaseFiles(*c, DeriveCaseFileNames((dir / "big").string())).Ok);
  const auto before = Snapshot(dir.path());
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
    bool caught = false;
    for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
      const pid_t pid = test::SpawnCli(dir.path(), {"convert", "big", "copy", "--overwrite"},
                                       "/dev/null", nullptr);
      ASSERT_GT(pid, 0);
      const auto start = std::chrono::steady_clock::now();
      int status = 0;
      bool ended = false;
      while (!HasTemporary(dir.path())) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
          ended = true;
          break;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) break;
      }
      if (!ended) {
        kill(pid, SIGSTOP);
        // Still writing when stopped: the temporary file is there now.
        caught = HasTemporary(dir.path());
        kill(pid, sig);
        kill(pid, SIGCONT);
        waitpid(pid, &status, 0);
      }
      if (caught) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
      }
      // Whatever the moment, nothing but whole files is left, both or none.
      EXPECT_FALSE(HasTemporary(dir.path()));
      EXPECT_EQ(fs::exists(dir / "copy.dtt"), fs::exists(dir / "copy.rls"));
      for (const char* name : {"copy.dtt", "copy.rls"}) {
        const auto it = before.find("big" + std::string(name).substr(4));
        if (fs::exists(dir / name)) {
          EXPECT_EQ(ReadFileBytes(dir / name), it->second);
        }
      }
      fs::remove(dir / "copy.dtt");
      fs::remove(dir / "copy.rls");
    }
    EXPECT_TRUE(caught) << "the program never was stopped while writing";
  }
}

}  // namespace
}  // namespace orvane
