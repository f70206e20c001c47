// The batch program's report commands, run as a user runs them on a copy of
// the worked example case.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/TestPaths.h"

namespace orvane {
namespace {

struct CliRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class ReportCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"reactor.dtt", "reactor.rls"})
      std::filesystem::copy_file(test::SourceDir() / "examples" / name, dir / name);
  }

  // Runs orvane-cli in the scratch folder with the arguments (already quoted).
  CliRun Run(const std::string& args) {
    const std::string errFile = (dir / "stderr.txt").string();
    const std::string command = "cd '" + dir.path().string() + "' && '" + test::CliPath().string() +
                                "' " + args + " 2>'" + errFile + "'";
    CliRun r;
    FILE* pipe = popen(command.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = test::ReadFileBytes(errFile);
    return r;
  }

  test::ScratchDir dir;
};

int CountOf(const std::string& text, const std::string& piece) {
  int n = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST_F(ReportCommands, QuestionnaireIsWrittenOnceAndReplacedOnlyWithOverwrite) {
  const CliRun first = Run("questionnaire reactor.rls q");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, "q.txt\n");
  const std::string text = test::ReadFileBytes(dir / "q.txt");
  EXPECT_EQ(text.rfind("Please fill in your  5%, 50% and 95% quantiles for the following uncertain "
                       "values\r\n\r\n 1. Failure probability of an emergency feedwater pump",
                       0),
            0u);
  // All 14 items of the example have a wording: 14 questions, numbered 1 to
  // 14, each with its answer line.
  EXPECT_EQ(CountOf(text, ":\r\n\r\n    5%_______   50%_______   95%_______\r\n\r\n"), 14);
  EXPECT_NE(text.find("\r\n14. "), std::string::npos);

  test::WriteFileBytes(dir / "q.txt", "keep");
  const CliRun refused = Run("questionnaire reactor q.txt");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("Output file Q.TXT already exists. Overwrite?"), std::string::npos);
  EXPECT_EQ(test::ReadFileBytes(dir / "q.txt"), "keep");
  EXPECT_EQ(Run("questionnaire reactor q.txt --overwrite").exitCode, 0);
  EXPECT_EQ(test::ReadFileBytes(dir / "q.txt"), text);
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

TEST_F(ReportCommands, PerPairDistributionFilesGrowWithEveryExport) {
  for (int n = 0; n < 2; ++n) {
    const CliRun r =
        Run("export distributions reactor.dtt --experts AHansen --items WeldCrack "
            "--per-pair");
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  const std::string text = test::ReadFileBytes(dir / "AHansen_WeldCrack.dis");
  EXPECT_EQ(CountOf(text, "\r\n"), 202);
  // Point 5 is the 5 % quantile, 4.59, point 50 the median 6.56.
  EXPECT_NE(text.find("\r\n 5.00\t         4.59\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n50.00\t         6.56\r\n"), std::string::npos);
  EXPECT_EQ(text.rfind(" 0.25\t", 0), 0u);
}

TEST_F(ReportCommands, BadChoicesAreUsageErrors) {
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"export quantiles reactor --experts Nobody --out -",
       "The case has no expert with the id \"Nobody\""},
      {"export quantiles reactor --items Nothing --out -",
       "The case has no item with the id \"Nothing\""},
      {"export quantiles reactor --per-pair", "--per-pair is for the distributions export only"},
      {"export distributions reactor --per-pair --out x", "Give either --out FILE"},
      {"export distributions reactor --out - --overshoot 0", "--overshoot needs a number"},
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

TEST_F(ReportCommands, MissingCaseFailsToLoad) {
  EXPECT_EQ(Run("questionnaire nosuchcase q").exitCode, 3);
  EXPECT_FALSE(std::filesystem::exists(dir / "q.txt"));
}

}  // namespace
}  // namespace orvane
