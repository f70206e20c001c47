// The batch commands check and convert, run as the built program: their
// output, messages and exit codes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "files/RFiles.h"
#include "support/CaseFileText.h"
#include "support/CliRunner.h"
#include "support/LargeCase.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CliRun;
using test::CrLf;
using test::DttLine;
using test::kDefaultHeader;
using test::ReadFileBytes;
using test::RlsLine;
using test::RunCli;
using test::ScratchDir;
using test::WriteFileBytes;

// An assessment line of expert n for item i on the UNI scale.
std::string Line(int n, const std::string& expert, int i, const std::string& item,
                 const std::vector<std::string>& values = {"1", "2", "3"}) {
  return DttLine(n, expert, i, item, "UNI", values);
}

std::string Rls(const std::string& id, const std::string& value) {
  return RlsLine(1, id, value, "UNI");
}

const std::string kExample = (test::SourceDir() / "examples" / "reactor").string();

TEST(CheckCommand, PrintsTheCountsOfARunnableCase) {
  for (const std::string& arg : {kExample, kExample + ".dtt", kExample + ".rls"}) {
    SCOPED_TRACE(arg);
    const CliRun run = RunCli({"check", arg});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // 6 experts x 14 items, all valid; 10 seed items assessed by all 6.
    EXPECT_EQ(run.out,
              "Experts: 6\nItems: 14\nSeed items: 10\nValid assessments: 84\n"
              "Seed assessments: 60\nCalibration seed count: 10\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST(CheckCommand, CountsTheSeedAssessmentsOfTheFullSizeCase) {
  // 1000 experts x 1000 items, 500 of them seeds: 500000 seed assessments,
  // which 16 bits held as -24288.
  ScratchDir dir;
  auto c = test::LargePanel(1000, 500, 500);
  const std::string base = (dir / "full").string();
  ASSERT_TRUE(WriteAssessmentsFile(*c, base + ".dtt").Ok);
  ASSERT_TRUE(WriteRealisationsFile(*c, base + ".rls").Ok);
  // The check ends with the run: with equal weights, which the panel's
  // calibrations cannot refuse.
  const CliRun run = RunCli({"check", base, "--weights", "equal"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "Experts: 1000\nItems: 1000\nSeed items: 500\nValid assessments: 1000000\n"
            "Seed assessments: 500000\nCalibration seed count: 500\n");
}

TEST(CheckCommand, ExitCodesFollowTheOutcome) {
  ScratchDir dir;
  const std::string good = CrLf({kDefaultHeader, Line(1, "Ann", 1, "S1"), Line(1, "Ann", 2, "S2"),
                                 Line(2, "Bob", 1, "S1"), Line(2, "Bob", 2, "S2")});
  const std::string seeds = CrLf({Rls("S1", "2"), Rls("S2", "2")});
  WriteFileBytes(dir / "ok.dtt", good);
  WriteFileBytes(dir / "ok.rls", seeds);
  WriteFileBytes(dir / "flat.dtt",
                 CrLf({kDefaultHeader, Line(1, "Ann", 1, "S1"),
                       Line(1, "Ann", 2, "S2", {"1", "1", "3"}), Line(2, "Bob", 1, "S1")}));
  WriteFileBytes(dir / "flat.rls", seeds);
  WriteFileBytes(dir / "oneseed.dtt", good);
  WriteFileBytes(dir / "oneseed.rls", CrLf({Rls("S1", "2")}));
  WriteFileBytes(dir / "broken.dtt", good + CrLf({"", "  x"}));
  WriteFileBytes(dir / "itemsonly.rls", seeds);
  const struct {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // expected start of a line of stderr (the readers' warnings come first)
  } rows[] = {
      {"runnable", {"check", dir / "ok"}, 0, ""},
      {"refused by the check",
       {"check", dir / "flat.rls"},
       1,
       "Non-increasing or empty quantiles found, expert `Ann`, item `S2`\n"},
      {"one seed item only: runs with a warning", {"check", dir / "oneseed"}, 0, "Warning: 1 seed"},
      {"no experts",
       {"check", dir / "itemsonly"},
       3,
       "Cannot open " + (dir / "itemsonly.dtt").string() + ": No such file or directory\n"},
      {"bad line",
       {"check", dir / "broken.dtt"},
       3,
       "Failed to load Experts file " + (dir / "broken.dtt").string() +
           ". Check if this file exists and has proper format, at line 7: the line has no item "
           "number after the expert id\n"},
      {"no such case", {"check", dir / "none"}, 3, "Case "},
      {"no case given", {"check"}, 2, ""},
      {"two cases given", {"check", dir / "ok", dir / "flat"}, 2, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CliRun run = RunCli(row.args);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
    EXPECT_NE(("\n" + run.err).find("\n" + row.err), std::string::npos) << run.err;
    if (row.exitCode != 0) {
      EXPECT_EQ(run.out, "");
    }
  }
}

// A case of one file: the missing .rls is said by every command; a missing
// .dtt fails the commands that need the experts as any file that cannot be
// read, while those that carry the case as it is say it and go on.
TEST(CaseCommands, TheMissingHalfOfAPairIsSaid) {
  ScratchDir dir;
  std::filesystem::copy_file(kExample + ".dtt", dir / "solo.dtt");
  std::filesystem::copy_file(kExample + ".rls", dir / "items.rls");
  const std::string noRls = "Warning: " + (dir / "solo.rls").string() +
                            ": no such file; the case is read without realisations, so it has "
                            "no seed items\n";
  const std::string noDtt =
      "Cannot open " + (dir / "items.dtt").string() + ": No such file or directory\n";
  const std::string saidDtt = "Warning: " + (dir / "items.dtt").string() +
                              ": no such file; the case is read without experts\n";
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // the start of stderr
  } rows[] = {
      {{"check", dir / "solo"}, 1, noRls},
      {{"run", dir / "solo", "--weights", "equal"}, 0, noRls},
      {{"check", dir / "items"}, 3, noDtt},
      {{"run", dir / "items"}, 3, noDtt},
      {{"crossval", dir / "items", "--quiet"}, 3, noDtt},
      {{"compare", dir / "items", "--quiet"}, 3, noDtt},
      {{"export", "quantiles", dir / "items", "--out", "-"}, 3, noDtt},
      {{"rangegraph", "items", dir / "items"}, 3, noDtt},
      {{"convert", dir / "items", dir / "copy"}, 0, saidDtt},
      {{"questionnaire", dir / "items", dir / "q"}, 0, saidDtt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args[0]);
    const CliRun run = RunCli(row.args);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
    EXPECT_EQ(run.err.substr(0, row.err.size()), row.err);
    if (row.exitCode == 3) EXPECT_EQ(run.err, row.err);
  }
}

// An ESC in an id of a case file is said when the case is read, and reaches
// a terminal only as \x1B: always on stderr, on stdout when it is a
// terminal. Into a pipe or a file the bytes stay as they are.
TEST(CaseCommands, ControlCharactersOfACaseNeverReachATerminalRaw) {
  ScratchDir dir;
  std::string dtt = test::ReadFileBytes(kExample + ".dtt");
  for (auto at = dtt.find("AHansen"); at != std::string::npos; at = dtt.find("AHansen"))
    dtt.replace(at, 7, "AH\x1B[31m");
  WriteFileBytes(dir / "esc.dtt", dtt);
  std::filesystem::copy_file(kExample + ".rls", dir / "esc.rls");
  const CliRun check = RunCli({"check", dir / "esc"});
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(check.err, "Warning: " + (dir / "esc.dtt").string() +
                           ": the expert id \"AH\\x1B[31m\" holds a control character, which "
                           "import refuses and a terminal may take for a command\n");
  const CliRun piped = RunCli({"run", dir / "esc", "--report", "-"});
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_NE(piped.out.find("AH\x1B[31m"), std::string::npos) << "a pipe gets the bytes";
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  const std::string onTerminal = (dir / "terminal.txt").string();
  const std::string command =
      "script -qec " +
      test::ShellQuoted(test::ShellQuoted(test::CliPath().string()) + " run " +
                        test::ShellQuoted(dir / "esc") + " --report - --quiet") +
      " /dev/null >" + test::ShellQuoted(onTerminal) + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string shown = test::ReadFileBytes(onTerminal);
  EXPECT_EQ(shown.find('\x1B'), std::string::npos);
  EXPECT_NE(shown.find("AH\\x1B[31m"), std::string::npos);
}

TEST(ConvertCommand, WritesTheSameCaseUnderTheNewName) {
  ScratchDir dir;
  const CliRun run = RunCli({"convert", kExample + ".rls", dir / "copy"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, (dir / "copy.dtt").string() + "\n" + (dir / "copy.rls").string() + "\n");
  EXPECT_EQ(ReadFileBytes(dir / "copy.dtt"), ReadFileBytes(kExample + ".dtt"));
  EXPECT_EQ(ReadFileBytes(dir / "copy.rls"), ReadFileBytes(kExample + ".rls"));
}

TEST(ConvertCommand, NormalisesAHandWrittenCase) {
  // LF line ends, values spaced freely, a lower-case header: written back
  // in the fixed columns with CR LF.
  ScratchDir dir;
  WriteFileBytes(dir / "hand.dtt",
                 "* nq=   3   qu=   5  50  95\n 1 Ann      1             S1 UNI 1   2.0e0 +3\n");
  const CliRun run = RunCli({"convert", dir / "hand.dtt", dir / "fixed.dtt"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(dir / "fixed.dtt"),
            "* nq=   3   qu=   5  50  95\r\n"
            "    1      Ann    1             S1 UNI  1.00000E+0000  2.00000E+0000  3.00000E+0000 "
            "\r\n");
  // The item, met only in the assessments, gets its line without realisation.
  EXPECT_EQ(ReadFileBytes(dir / "fixed.rls"),
            "    1             S1 -9.99600E+0002 UNI " + std::string(173, ' ') + " \r\n");
}

TEST(ConvertCommand, KeepsExistingFilesUnlessToldToOverwrite) {
  ScratchDir dir;
  WriteFileBytes(dir / "old.rls", "old items\r\n");
  const CliRun refused = RunCli({"convert", kExample, dir / "old"});
  EXPECT_EQ(refused.exitCode, 4);
  EXPECT_EQ(refused.err,
            (dir / "old.rls").string() + " already exists; use --overwrite to replace it\n");
  EXPECT_EQ(ReadFileBytes(dir / "old.rls"), "old items\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "old.dtt"));

  const CliRun forced = RunCli({"convert", "--overwrite", kExample, dir / "old"});
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_EQ(ReadFileBytes(dir / "old.rls"), ReadFileBytes(kExample + ".rls"));
}

TEST(ConvertCommand, ReportsFailuresWithoutWritingAnything) {
  ScratchDir dir;
  WriteFileBytes(dir / "bad.rls", "    1\r\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string errPart;
  } rows[] = {
      {"unreadable case", {"convert", dir / "bad", dir / "out"}, 3, "at line 1"},
      {"folder does not exist",
       {"convert", kExample, dir / "no" / "out"},
       1,
       "No such file or directory"},
      {"missing output name", {"convert", kExample}, 2, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CliRun run = RunCli(row.args);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
    EXPECT_NE(run.err.find(row.errPart), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.dtt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.rls"));
}

TEST(CaseCommands, ValuesReadAsMissingAreSaidByEveryCommandThatReads) {
  // "2,5" and "1e39" read as missing, as the files define; check, convert
  // and run each say so, and the values still read as missing.
  ScratchDir dir;
  WriteFileBytes(
      dir / "case.dtt",
      CrLf({kDefaultHeader, Line(1, "Ann", 1, "S1"), Line(1, "Ann", 2, "S2", {"1", "2,5", "3"}),
            Line(2, "Bob", 1, "S1", {"1", "2", "1e39"}), Line(2, "Bob", 2, "S2")}));
  WriteFileBytes(dir / "case.rls", CrLf({Rls("S1", "2"), RlsLine(2, "S2", "2", "UNI")}));
  const std::string partial =
      " quantiles are given; a run leaves the whole assessment out, and on a seed item that "
      "lowers the seed count that the calibration of every expert uses\n";
  const std::string warnings =
      "Warning: case.dtt, line 3, value 2: \"2,5\" is not a number (the decimal separator is "
      "\".\"); read as missing\n"
      "Warning: case.dtt, line 3: expert `Ann`, item `S2`: only 2 of 3" +
      partial +
      "Warning: case.dtt, line 4, value 3: \"1e39\" is beyond the range of a stored value; read "
      "as missing\n"
      "Warning: case.dtt, line 4: expert `Bob`, item `S1`: only 2 of 3" +
      partial;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check", "case"}, {"convert", "case", "copy"}, {"run", "case"}}) {
    SCOPED_TRACE(args[0]);
    const CliRun run = test::RunCliIn(dir.path(), args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.substr(0, warnings.size()), warnings);
  }
  const std::string copy = ReadFileBytes(dir / "copy.dtt");
  EXPECT_NE(copy.find(" Ann    2             S2 UNI  1.00000E+0000 -9.99600E+0002"),
            std::string::npos)
      << copy;
}

// A case check passes is not refused by a run with the default options for
// a reason check could have named: check refuses what every run refuses,
// with the run's message, and warns about what global weights refuse.
TEST(CheckCommand, AgreesWithRun) {
  ScratchDir dir;
  const std::vector<std::string> good = {kDefaultHeader, Line(1, "Ann", 1, "S1"),
                                         Line(1, "Ann", 2, "S2"), Line(2, "Bob", 1, "S1"),
                                         Line(2, "Bob", 2, "S2")};
  const std::string seeds = CrLf({Rls("S1", "2"), RlsLine(2, "S2", "2", "UNI")});
  const std::string noSeeds =
      CrLf({Rls("S1", "-9.99600E+0002"), RlsLine(2, "S2", "-9.99600E+0002", "UNI")});
  const std::string missing = "-9.99600E+0002";
  const struct {
    const char* name;
    std::vector<std::string> dtt;
    std::string rls;
    int checkExit;
    std::string runMessage;  // what a run with global weights says; "" when it succeeds
    bool warned;             // check passes and names the refusal in a warning
    std::vector<std::string> options = {};  // of check and run
  } rows[] = {
      {"a sound case", good, seeds, 0, "", false},
      {"every expert filtered out",
       {kDefaultHeader,
        DttLine(1, "Ann", 1, "S1", "UNI", {"1", "2", "3"}, test::DttTail("", "", true)),
        Line(1, "Ann", 2, "S2"),
        DttLine(2, "Bob", 1, "S1", "UNI", {"1", "2", "3"}, test::DttTail("", "", true)),
        Line(2, "Bob", 2, "S2")},
       seeds,
       1,
       "Empty ExpertsData list or no active experts found",
       false},
      // What the run with these options refuses, the check refuses too.
      {"no seed items", good, noSeeds, 1,
       "Global and Item Weights require non-empty set of realisations", false},
      {"an expert without a valid assessment",
       {kDefaultHeader, Line(1, "Ann", 1, "S1"), Line(1, "Ann", 2, "S2"),
        Line(2, "Bob", 1, "S1", {missing, missing, missing}),
        Line(2, "Bob", 2, "S2", {missing, missing, missing})},
       seeds,
       1,
       "Expert `Bob` has negative or non-increasing assessments or no realisations for them",
       false},
      // With equal weights the run works; the check names in a warning what
      // global and item weights would refuse.
      {"no seed items, equal weights",
       good,
       noSeeds,
       0,
       "Global and Item Weights require non-empty set of realisations",
       true,
       {"--weights", "equal"}},
      {"quantiles that do not increase",
       {kDefaultHeader, Line(1, "Ann", 1, "S1"), Line(1, "Ann", 2, "S2", {"3", "2", "1"}),
        Line(2, "Bob", 1, "S1"), Line(2, "Bob", 2, "S2")},
       seeds,
       1,
       "Non-increasing or empty quantiles found, expert `Ann`, item `S2`",
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFileBytes(dir / "c.dtt", CrLf(row.dtt));
    WriteFileBytes(dir / "c.rls", row.rls);
    std::vector<std::string> checkArgs = {"check", (dir / "c").string()};
    std::vector<std::string> runArgs = {"run", (dir / "c").string()};
    checkArgs.insert(checkArgs.end(), row.options.begin(), row.options.end());
    runArgs.insert(runArgs.end(), row.options.begin(), row.options.end());
    const CliRun check = RunCli(checkArgs);
    const CliRun run = RunCli(runArgs);
    EXPECT_EQ(check.exitCode, row.checkExit) << check.err;
    // A case check passes is never refused by the run with the same options.
    EXPECT_EQ(run.exitCode, row.checkExit) << run.err;
    if (row.runMessage.empty()) continue;
    if (!row.warned) EXPECT_EQ(run.err, row.runMessage + "\n");
    if (row.warned)
      EXPECT_NE(check.err.find("Warning: a run with global or item weights (the default) is "
                               "refused: " +
                               row.runMessage + "\n"),
                std::string::npos)
          << check.err;
    else
      EXPECT_EQ(check.err, row.runMessage + "\n");
  }
}

// The check ends with the run that run makes with the same options, so that
// a case check passes is never refused by that run: what the run refuses (a
// LOG realisation of 0, a typed level above every calibration) fails the
// check with the run's message, where it used to pass with a warning.
TEST(CheckCommand, EndsWithTheRunThatRunMakesWithTheSameOptions) {
  ScratchDir dir;
  const std::string dtt = ReadFileBytes(kExample + ".dtt");
  const std::string rls = ReadFileBytes(kExample + ".rls");
  WriteFileBytes(dir / "zero.dtt", dtt);
  std::string zero = rls;
  const std::string pump = "    1   PumpFailRate  3.20000E-0003 LOG";
  ASSERT_NE(zero.find(pump), std::string::npos);
  zero.replace(zero.find(pump), pump.size(), "    1   PumpFailRate  0.00000E+0000 LOG");
  WriteFileBytes(dir / "zero.rls", zero);
  const struct {
    const char* name;
    std::string base;
    std::vector<std::string> options;
    int exit;
    TRunCode code;
    std::string message;
  } rows[] = {
      {"a runnable case", kExample, {}, 0, RunOk, ""},
      {"a LOG realisation of 0",
       (dir / "zero").string(),
       {},
       1,
       ErrNotComputable,
       "Item `PumpFailRate`: a realisation at or below 1E-13 can`t be scored on the LOG scale. "
       "Calculations cancelled."},
      {"a level above every calibration",
       kExample,
       {"--no-optimisation", "--alpha", "0.9"},
       1,
       ErrSigLevelOutOfRange,
       "Check the Significance Level field value (must be non-empty and between  0.0E+0000 and  "
       "5.504E-0001)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args = {"check", row.base, "--json"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const CliRun check = RunCli(args);
    std::vector<std::string> runArgs = {"run", row.base};
    runArgs.insert(runArgs.end(), row.options.begin(), row.options.end());
    const CliRun run = RunCli(runArgs);
    EXPECT_EQ(check.exitCode, row.exit) << check.err;
    EXPECT_EQ(run.exitCode, row.exit) << run.err;
    const auto j = nlohmann::ordered_json::parse(check.out);
    EXPECT_EQ(j["passed"], row.exit == 0);
    EXPECT_EQ(j["error"], row.code);
    EXPECT_EQ(j["message"], row.message);
    ASSERT_TRUE(j["run"].is_object());
    EXPECT_EQ(j["run"]["error"], row.code);
    EXPECT_EQ(j["counts"]["experts"], 6) << "the counts stay";
    EXPECT_EQ(j["settings"]["alpha"].is_null(), row.options.empty());
    if (row.exit != 0)
      EXPECT_EQ(check.err.substr(check.err.size() - row.message.size() - 1), row.message + "\n");
  }
}

// An assessment with only some of its quantiles is said when the case is
// read: a run leaves it out, which lowers the seed count that every
// expert's calibration uses; the check says that count, and counts as seed
// assessments only those a run scores.
TEST(CheckCommand, SaysWhatAPartialAssessmentDoesToTheCalibration) {
  ScratchDir dir;
  std::string dtt = ReadFileBytes(kExample + ".dtt");
  // AHansen's ReliefLeak (a seed item) without its 50 % value.
  const std::string relief = "1.03000E-0005  5.36000E-0005  2.77000E-0004";
  ASSERT_NE(dtt.find(relief), std::string::npos);
  dtt.replace(dtt.find(relief), relief.size(), "1.03000E-0005                2.77000E-0004");
  WriteFileBytes(dir / "part.dtt", dtt);
  WriteFileBytes(dir / "part.rls", ReadFileBytes(kExample + ".rls"));
  const CliRun check = RunCli({"check", dir / "part"});
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_NE(check.err.find("part.dtt, line 3: expert `AHansen`, item `ReliefLeak`: only 2 of 3 "
                           "quantiles are given; a run leaves the whole assessment out, and on a "
                           "seed item that lowers the seed count that the calibration of every "
                           "expert uses\n"),
            std::string::npos)
      << check.err;
  EXPECT_EQ(check.out,
            "Experts: 6\nItems: 14\nSeed items: 10\nValid assessments: 83\n"
            "Seed assessments: 59\nCalibration seed count: 9\n");
  // The run's JSON says the same N for every expert.
  const auto j = nlohmann::ordered_json::parse(RunCli({"run", dir / "part"}).out);
  for (const auto& e : j["experts"]) EXPECT_EQ(e["calibration_seed_count"], 9);
}

TEST(CheckCommand, StrictTurnsAnyWarningIntoAFailure) {
  ScratchDir dir;
  const std::string seeds = CrLf({Rls("S1", "2"), RlsLine(2, "S2", "2", "UNI")});
  WriteFileBytes(dir / "clean.dtt",
                 CrLf({kDefaultHeader, Line(1, "Ann", 1, "S1"), Line(1, "Ann", 2, "S2"),
                       Line(2, "Bob", 1, "S1"), Line(2, "Bob", 2, "S2")}));
  WriteFileBytes(dir / "clean.rls", seeds);
  WriteFileBytes(dir / "comma.dtt", CrLf({kDefaultHeader, Line(1, "Ann", 1, "S1"),
                                          Line(1, "Ann", 2, "S2", {"1", "2,5", "3"}),
                                          Line(2, "Bob", 1, "S1"), Line(2, "Bob", 2, "S2")}));
  WriteFileBytes(dir / "comma.rls", seeds);
  WriteFileBytes(dir / "oneseed.dtt", ReadFileBytes(dir / "clean.dtt"));
  WriteFileBytes(dir / "oneseed.rls",
                 CrLf({Rls("S1", "2"), RlsLine(2, "S2", "-9.99600E+0002", "UNI")}));
  const std::string counts =
      "Experts: 2\nItems: 2\nSeed items: 2\nValid assessments: 4\nSeed assessments: 4\n"
      "Calibration seed count: 2\n";
  const struct {
    const char* name;
    std::string base;
    int plain, strict;
    std::string lastErr;  // the last line of stderr under --strict
    std::size_t warnings;
  } rows[] = {
      {"no warning", "clean", 0, 0, "", 0},
      // The value read as missing, and what the run makes of the assessment.
      {"a value read as missing", "comma", 0, 1, "Refused by --strict: 2 warnings\n", 2},
      {"one seed item", "oneseed", 0, 1, "Refused by --strict: 1 warning\n", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CliRun plain = RunCli({"check", dir / row.base});
    const CliRun strict = RunCli({"check", "--strict", dir / row.base});
    EXPECT_EQ(plain.exitCode, row.plain) << plain.err;
    EXPECT_EQ(strict.exitCode, row.strict) << strict.err;
    EXPECT_EQ(strict.out, plain.out) << "the counts are printed all the same";
    if (row.lastErr.empty()) {
      EXPECT_EQ(strict.err, "");
      EXPECT_EQ(strict.out, counts);
    } else {
      EXPECT_EQ(strict.err, plain.err + row.lastErr);
    }
    // --json says the same: the exit code, the counts, every warning.
    const CliRun json = RunCli({"check", "--strict", "--json", dir / row.base});
    EXPECT_EQ(json.exitCode, row.strict);
    const auto j = nlohmann::ordered_json::parse(json.out);
    EXPECT_EQ(j["passed"], row.strict == 0);
    EXPECT_EQ(j["settings"]["strict"], true);
    EXPECT_NE(plain.out.find("Seed assessments: " +
                             std::to_string(j["counts"]["seed_assessments"].get<int>()) + "\n"),
              std::string::npos);
    ASSERT_EQ(j["warnings"].size(), row.warnings);
    std::string lines;
    for (const auto& w : j["warnings"]) lines += w["line_text"].get<std::string>() + "\n";
    EXPECT_EQ(plain.err, lines);
  }
}

}  // namespace
}  // namespace orvane
