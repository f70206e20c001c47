// The batch program's report commands, run as a user runs them on a copy of
// the worked example case.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "files/RFiles.h"
#include "support/CaseBuilder.h"
#include "support/CliRunner.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CliRun;

// Each test gets a new fixture object, and so its own scratch folder with a fresh copy of the
// case. Tests may write, append and replace files there without seeing each other's results.
class ReportCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"reactor.dtt", "reactor.rls"})
      std::filesystem::copy_file(test::SourceDir() / "examples" / name, dir / name);
  }

  // Runs orvane-cli in the scratch folder with the blank-separated arguments.
  CliRun Run(const std::string& args) {
    // Splitting at white space knows no quoting, so an argument that holds a blank cannot be
    // passed this way.
    std::vector<std::string> words;
    std::istringstream in(args);
    for (std::string w; in >> w;) words.push_back(w);
    return test::RunCliIn(dir.path(), words);
  }

  // Lives as long as the fixture object, so the files one command writes are there for the next
  // command of the same test.
  test::ScratchDir dir;
};

// Counts matches by starting each search one character after the last hit, so overlapping ones
// count as well: "aa" is found twice in "aaa".
int CountOf(const std::string& text, const std::string& piece) {
  int n = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST_F(ReportCommands, QuestionnaireIsWrittenOnceAndReplacedOnlyWithOverwrite) {
  // The case is named with an extension here and without one below, and the output name the other
  // way round: "q" becomes q.txt, "q.txt" stays as it is.
  const CliRun first = Run("questionnaire reactor.rls q");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, "q.txt\n");
  const std::string text = test::ReadFileBytes(dir / "q.txt");
  // rfind with position 0 can match at the start only, so a result of 0 means "begins with". The
  // tests below use the same idiom.
  EXPECT_EQ(text.rfind("Please fill in your  5%, 50% and 95% quantiles for the following uncertain "
                       "values\r\n\r\n 1. Failure probability of an emergency feedwater pump",
                       0),
            0u);
  // All 14 items of the example have a wording: 14 questions, numbered 1 to
  // 14, each with its answer line.
  EXPECT_EQ(CountOf(text, ":\r\n\r\n    5%_______   50%_______   95%_______\r\n\r\n"), 14);
  EXPECT_NE(text.find("\r\n14. "), std::string::npos);

  // Known content in place of the questionnaire makes both outcomes visible: the refused command
  // must leave "keep", and the overwriting one must bring back the whole first text with nothing
  // of "keep" in it.
  test::WriteFileBytes(dir / "q.txt", "keep");
  const CliRun refused = Run("questionnaire reactor q.txt");
  EXPECT_EQ(refused.exitCode, 4);
  EXPECT_EQ(refused.err, "q.txt already exists; use --overwrite to replace it\n");
  EXPECT_EQ(test::ReadFileBytes(dir / "q.txt"), "keep");
  EXPECT_EQ(Run("questionnaire reactor q.txt --overwrite").exitCode, 0);
  EXPECT_EQ(test::ReadFileBytes(dir / "q.txt"), text);
}

// A case whose items have no wording gets a questionnaire by item id, and
// the command says so.
TEST_F(ReportCommands, QuestionnaireOfItemsWithoutWordingAsksByIdAndSaysSo) {
  auto c = test::CaseBuilder().item("S1", "UNI", 2.0f).item("T1").expert("A").build();
  ASSERT_TRUE(WriteAssessmentsFile(*c, (dir / "bare.dtt").string()).Ok);
  ASSERT_TRUE(WriteRealisationsFile(*c, (dir / "bare.rls").string()).Ok);
  const CliRun r = Run("questionnaire bare q");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err,
            "Warning: no item has a full name, the wording of its question: the questionnaire "
            "asks for every item by its id\n");
  const std::string text = test::ReadFileBytes(dir / "q.txt");
  EXPECT_NE(text.find("\r\n 1. S1:\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n 2. T1:\r\n"), std::string::npos) << text;
}

TEST_F(ReportCommands, QuantilesExportToStandardOutput) {
  const CliRun r = Run("export quantiles reactor --experts AHansen --items PumpFailRate --out -");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // One pair: no tabs in the header rows. The values are those of the
  // assessments file (4.28E-4, 1.88E-3, 8.27E-3), in the default format with
  // the width of the longest id of the case (13, "CableIgnition").
  EXPECT_EQ(r.out, "   " + std::string(6, ' ') + "AHansen\r\n" + "   " + std::string(1, ' ') +
                       "PumpFailRate\r\n" +
                       "05%\t     0.000428\r\n"
                       "50%\t      0.00188\r\n"
                       "95%\t      0.00827\r\n");
}

// The long form: a row per expert, item and level, the level a fraction, a
// missing value an empty cell (not the marker -999.6 as data).
TEST_F(ReportCommands, QuantilesInLongFormHaveARowPerExpertItemAndLevel) {
  std::string dtt = test::ReadFileBytes(dir / "reactor.dtt");
  const auto at = dtt.find("  4.59000E+0000");
  ASSERT_NE(at, std::string::npos);
  dtt.replace(at, 15, " -9.99600E+0002");
  test::WriteFileBytes(dir / "reactor.dtt", dtt);
  const CliRun r =
      Run("export quantiles reactor --long --experts AHansen,BOkafor --items WeldCrack --out -");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "expert,item,level,value\r\n"
            "AHansen,WeldCrack,0.05,\r\n"
            "AHansen,WeldCrack,0.5,6.56\r\n"
            "AHansen,WeldCrack,0.95,8.54\r\n"
            "BOkafor,WeldCrack,0.05,5.28\r\n"
            "BOkafor,WeldCrack,0.5,5.77\r\n"
            "BOkafor,WeldCrack,0.95,6.27\r\n");
  const CliRun file = Run("export quantiles reactor --long --out q.csv");
  ASSERT_EQ(file.exitCode, 0) << file.err;
  // Six experts, fourteen items, three levels, and the header.
  EXPECT_EQ(CountOf(test::ReadFileBytes(dir / "q.csv"), "\r\n"), 6 * 14 * 3 + 1);
  EXPECT_EQ(Run("export quantiles reactor --long --out q.csv").exitCode, 4);
  EXPECT_EQ(Run("export distributions reactor --long --out -").exitCode, 2);
}

// After a run the decision maker is one of the records an export can name:
// naming it runs the case first, with the run options.
TEST_F(ReportCommands, DistributionsOfTheDecisionMakerAfterARun) {
  const CliRun dm =
      test::RunCliIn(dir.path(), {"export", "distributions", "reactor", "--experts", "Panel",
                                  "--items", "WeldCrack", "--dm-name", "Panel", "--out", "-"});
  ASSERT_EQ(dm.exitCode, 0) << dm.err;
  const std::string header = dm.out.substr(0, dm.out.find_first_of("\r\n"));
  EXPECT_EQ(header.substr(header.find_first_not_of(' ')), "Panel");
  EXPECT_EQ(CountOf(dm.out, "\n"), 2 + 101);
  // The same points as the run's document gives the DM.
  const CliRun run = Run("run reactor --dm-name Panel");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("\"id\": \"Panel\""), std::string::npos);
  const CliRun unknown = test::RunCliIn(
      dir.path(), {"export", "distributions", "reactor", "--experts", "Nobody", "--out", "-"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_EQ(unknown.err, "The case has no expert `Nobody`\n");
}

TEST_F(ReportCommands, PerPairDistributionFilesGrowWithEveryExport) {
  // The second round finds the file of the first and must still end with 0. Unlike the
  // questionnaire, this export needs no --overwrite, because it adds to the file.
  for (int n = 0; n < 2; ++n) {
    const CliRun r =
        Run("export distributions reactor.dtt --experts AHansen --items WeldCrack "
            "--per-pair");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "AHansen_WeldCrack.dis\n");  // beside the case file
  }
  const std::string text = test::ReadFileBytes(dir / "AHansen_WeldCrack.dis");
  // Two equal exports, so 101 lines each.
  EXPECT_EQ(CountOf(text, "\r\n"), 202);
  // Point 5 is the 5 % quantile, 4.59, point 50 the median 6.56.
  EXPECT_NE(text.find("\r\n 5.00\t         4.59\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n50.00\t         6.56\r\n"), std::string::npos);
  // The file opens with the row of its first point; no heading comes before it.
  EXPECT_EQ(text.rfind(" 0.25\t", 0), 0u);
}

TEST_F(ReportCommands, BadChoicesAreUsageErrors) {
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"export quantiles reactor --experts Nobody --out -", "The case has no expert `Nobody`"},
      {"export quantiles reactor --items Nothing --out -", "The case has no item `Nothing`"},
      {"export quantiles reactor --per-pair", "--per-pair is for the distributions export only"},
      {"export distributions reactor --per-pair --out x", "Give either --out FILE"},
      {"questionnaire reactor q --levels 50,5", "--levels needs increasing percentages"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const CliRun r = Run(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

// The distributions export takes the overshoot of the intrinsic ranges a run
// takes, and refuses what a run refuses, in the same words.
TEST_F(ReportCommands, TheDistributionsExportRefusesTheOvershootARunRefuses) {
  for (const char* k : {"nan", "inf", "0", "0.001", "1000", "abc", "1,5"}) {
    SCOPED_TRACE(k);
    const CliRun run = Run(std::string("run reactor --overshoot ") + k);
    const CliRun exported =
        Run(std::string("export distributions reactor --out - --overshoot ") + k);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Illegal Intrinsic Range parameter\n");
    EXPECT_EQ(exported.exitCode, run.exitCode);
    EXPECT_EQ(exported.err, run.err);
    EXPECT_EQ(exported.out, "");
  }
  const CliRun taken = Run("export distributions reactor --out - --overshoot 100");
  EXPECT_EQ(taken.exitCode, 0) << taken.err;
  EXPECT_EQ(CountOf(taken.out, "\n"), 103);  // two header rows and 101 points
}

// The reports of one run: the scores and the solution, each ending with the
// 80-character rule and the form-feed line.
std::vector<std::string> SplitReports(const std::string& text) {
  const std::string end = std::string(80, '_') + "\r\n\f\r\n";
  std::vector<std::string> reports;
  std::size_t start = 0;
  // Each search starts behind the last terminator, so every piece keeps its own rule and form feed
  // and the pieces put together give the text again.
  for (auto at = text.find(end); at != std::string::npos; at = text.find(end, start)) {
    reports.push_back(text.substr(start, at + end.size() - start));
    start = at + end.size();
  }
  // Text behind the last terminator is kept as a piece of its own. Stray output therefore raises
  // the number of reports and fails the size checks of the callers.
  if (start < text.size()) reports.push_back(text.substr(start));
  return reports;
}

TEST_F(ReportCommands, RunReportsAreAppendedToTheReportFile) {
  for (int n = 0; n < 2; ++n) {
    const CliRun r = Run("run reactor --report out.txt");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{", 0), 0u);  // the JSON still goes to stdout
  }
  const auto reports = SplitReports(test::ReadFileBytes(dir / "out.txt"));
  // Two runs with two reports each. The second run's pair must follow the first and equal it byte
  // for byte, which is why 0 is compared with 2 and 1 with 3.
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0], reports[2]);
  EXPECT_EQ(reports[1], reports[3]);
  for (const auto& report : reports) EXPECT_EQ(report.rfind(" Case name : reactor ", 0), 0u);
  EXPECT_NE(reports[0].find("\r\nResults of scoring experts\r\n"), std::string::npos);
  // Six experts and the decision maker.
  EXPECT_NE(reports[0].find("\r\n     6|FBrandt |"), std::string::npos);
  // The decision maker takes the number after the last expert: 6 + 1.
  EXPECT_NE(reports[0].find("\r\n     7|DMaker 1|"), std::string::npos);
  EXPECT_NE(reports[1].find("\r\nResulting solution (combined DM distribution of values "
                            "assessed by experts)\r\n"),
            std::string::npos);
  EXPECT_NE(reports[1].find("\r\n  14|PowerRecovery |LOG  |"), std::string::npos);
}

// A scripted rerun with --overwrite replaces the report file with this run's
// reports, for run and for the analyses; without it they pile up.
TEST_F(ReportCommands, OverwriteReplacesTheReportFileInsteadOfAppending) {
  const struct {
    const char* command;
    std::size_t reportsPerRun;
  } rows[] = {{"run reactor", 2},
              {"compare reactor --quiet", 1},
              {"crossval reactor --train 9 --quiet", 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    const std::string base = std::string(row.command) + " --report rep.txt";
    std::filesystem::remove(dir / "rep.txt");
    ASSERT_EQ(Run(base).exitCode, 0);
    ASSERT_EQ(Run(base).exitCode, 0);
    EXPECT_EQ(SplitReports(test::ReadFileBytes(dir / "rep.txt")).size(), 2 * row.reportsPerRun);
    const CliRun replaced = Run(base + " --overwrite");
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    const auto reports = SplitReports(test::ReadFileBytes(dir / "rep.txt"));
    EXPECT_EQ(reports.size(), row.reportsPerRun);
  }
}

TEST_F(ReportCommands, ReportToStandardOutputReplacesTheJson) {
  const CliRun r = Run("run reactor --report - --bilinear");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto reports = SplitReports(r.out);
  // The two reports of a plain run and, through --bilinear, the losses table.
  ASSERT_EQ(reports.size(), 3u);
  // Standard output opens with a report, where the JSON document would open with a brace.
  EXPECT_EQ(r.out.rfind(" Case name : reactor ", 0), 0u);
  // The losses table has no header information lines; ten seed items, then
  // the total row.
  EXPECT_EQ(reports[2].find("Resulting solution"), std::string::npos);
  EXPECT_NE(reports[2].find("\r\n  11|---- Total ---|"), std::string::npos);
}

TEST_F(ReportCommands, RobustnessRunAddsItsTableAfterThePlainRunsReports) {
  // The plain run gives the reference for the comparison below. It has its own file, since a
  // shared one would be appended to and hold five reports.
  ASSERT_EQ(Run("run reactor --report plain.txt").exitCode, 0);
  const CliRun r = Run("run reactor --robustness items --report rob.txt");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto plain = SplitReports(test::ReadFileBytes(dir / "plain.txt"));
  const auto rob = SplitReports(test::ReadFileBytes(dir / "rob.txt"));
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(rob.size(), 3u);
  // The robustness analysis must not change the reports of the run it starts from, so both are
  // compared in full and only the third is new.
  EXPECT_EQ(rob[0], plain[0]);
  EXPECT_EQ(rob[1], plain[1]);
  EXPECT_NE(rob[2].find("\r\nRobustness analysis on seed Items\r\n"), std::string::npos);
  EXPECT_NE(rob[2].find("|None"), std::string::npos);
}

TEST_F(ReportCommands, NumberFormatOptionsShapeTheReportColumns) {
  const CliRun r = Run("run reactor --report - --format f --width 12 --decimals 3");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto reports = SplitReports(r.out);
  ASSERT_EQ(reports.size(), 2u);
  // Six columns of 12 characters, one of 4 and the 6- and 8-character ones,
  // with their 8 separators: rules of 6 + 8 + 6 * 12 + 4 + 8 = 98 characters.
  EXPECT_NE(reports[0].find("\r\n" + std::string(98, '_') + "\r\n"), std::string::npos);
  // With width 12 and 3 decimals a score such as 0.123 takes 5 characters and gets 7 blanks before
  // it. The pattern asks for 5 or more, which leaves room for up to three digits before the point.
  EXPECT_TRUE(std::regex_search(reports[0],
                                std::regex("\r\n     1\\|AHansen \\| {5,}[0-9]+\\.[0-9]{3}\\|")));
}

TEST_F(ReportCommands, ReportFileThatCannotBeOpenedStopsTheRun) {
  const CliRun r = Run("run reactor --report missing/out.txt");
  EXPECT_EQ(r.exitCode, 1);
  // No JSON either: a report file that cannot be opened ends the command before it prints any
  // result. The folder "missing" is not made for it.
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find("Cannot open missing/out.txt"), std::string::npos);
}

// Cuts the text into lines without their CR LF. An unfinished last line is not returned but fails
// the check at the end, within the calling test. An empty text passes that check and gives no
// lines, so callers must look before they take the first one.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 2;
  }
  EXPECT_EQ(start, text.size()) << "the text does not end with CR LF";
  return lines;
}

TEST_F(ReportCommands, RangeGraphsAfterARun) {
  const CliRun items = Run("rangegraph items reactor");
  ASSERT_EQ(items.exitCode, 0) << items.err;
  const auto itemLines = CrLfLines(items.out);
  int blocks = 0, dmLines = 0, seedLines = 0;
  for (std::size_t n = 0; n < itemLines.size(); ++n) {
    // The length is taken without the line end, so 79 characters of text are allowed.
    EXPECT_LE(itemLines[n].size(), 79u);
    // The comparison adds 1 or 0. Each kind of line is known by how it begins, so the same words
    // further along a line do not count.
    blocks += itemLines[n].rfind("Item no.: ", 0) == 0;
    dmLines += itemLines[n].rfind("DMaker", 0) == 0;
    if (itemLines[n].rfind("Real", 0) == 0) ++seedLines;
  }
  EXPECT_EQ(blocks, 14);
  EXPECT_EQ(dmLines, 14);    // the decision maker's id over the start of its lines
  EXPECT_EQ(seedLines, 10);  // ten seed items; the other four get a line of "~"

  // The graph goes to a file this time, and the name gets the extension .rge. Without --out, as
  // above, the lines go to standard output.
  const CliRun experts = Run("rangegraph experts reactor --out graph");
  ASSERT_EQ(experts.exitCode, 0) << experts.err;
  EXPECT_EQ(experts.out, "graph.rge\n");
  const auto expertLines = CrLfLines(test::ReadFileBytes(dir / "graph.rge"));
  // Stops the test here if there are no lines, as taking the first one would then read outside the
  // vector.
  ASSERT_FALSE(expertLines.empty());
  EXPECT_EQ(expertLines[0], "                          Range graph of input data");
  int expertBlocks = 0, realLines = 0;
  for (const auto& line : expertLines) {
    expertBlocks += line.rfind("Expert no. :  ", 0) == 0;
    realLines += line.rfind("Real   :", 0) == 0;
  }
  EXPECT_EQ(expertBlocks, 7);    // six experts and the decision maker
  EXPECT_EQ(realLines, 7 * 10);  // only the seed items
  EXPECT_NE(
      test::ReadFileBytes(dir / "graph.rge").find("Expert no. :  DM      Expert name:  DMaker 1"),
      std::string::npos);

  // The full file name meets the file just written as "graph", so the refusal also shows that both
  // spellings mean the same file.
  const CliRun again = Run("rangegraph experts reactor --out graph.rge");
  EXPECT_EQ(again.exitCode, 4);
  EXPECT_EQ(again.err, "graph.rge already exists; use --overwrite to replace it\n");
  EXPECT_EQ(Run("rangegraph experts reactor --out graph.rge --overwrite").exitCode, 0);
}

TEST_F(ReportCommands, MissingCaseFailsToLoad) {
  EXPECT_EQ(Run("questionnaire nosuchcase q").exitCode, 3);
  // The name is checked with the extension the command would have added; looking for "q" would
  // prove nothing.
  EXPECT_FALSE(std::filesystem::exists(dir / "q.txt"));
}

}  // namespace
}  // namespace orvane
