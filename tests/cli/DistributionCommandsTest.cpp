// The batch commands distribution and fit, run as the built program: the
// quantiles and fitted parameters they print, the families' messages and the
// exit codes. Expected numbers were worked by hand or with mpmath.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/CliRunner.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CliRun;
using test::ReadFileBytes;
using test::RunCli;
using test::ScratchDir;

// Each test walks a table of command lines, runs the program once for each row and judges its exit
// code and both streams. Accepted commands must leave stderr empty and print numbers, which are
// parsed back and compared within a relative tolerance. Refused ones must print nothing on stdout
// and say something on stderr. No row depends on another.
std::vector<double> Numbers(const std::string& out) {
  std::vector<double> values;
  std::istringstream lines(out);
  // A line that does not start with a number makes stod throw and fails the test; text after a
  // number would be ignored.
  std::string line;
  while (std::getline(lines, line)) values.push_back(std::stod(line));
  return values;
}

// Used only to label a failing row; an argument with a space in it, such as Log Normal, looks like
// two here.
std::string Joined(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += a + " ";
  return s;
}

TEST(DistributionCommands, PrintOneNumberALine) {
  struct Case {
    std::vector<std::string> args;
    std::vector<double> expected;
    // Zero demands exact equality, as for the Constant rows.
    double tolerance;  // relative
  };
  // Without --levels the levels are 5, 50 and 95 %: in the second row the median is ln 2 / 100 =
  // 0.00693147181. The Uniform fit spans 9 between 5 % and 95 %, which is 0.9 of the width, so the
  // bounds are 10 and 20. In the Log Uniform fit 25 % to 75 % covers two decades, half of the
  // range, so four decades centred on 0.1 give 0.001 to 10.
  const Case cases[] = {
      {{"distribution", "Log Normal", "1", "2"}, {0.5, 1, 2}, 1e-7},
      {{"distribution", "5", "100", "0"}, {0.000512932952, 0.00693147181, 0.0299573204}, 1e-8},
      // Weibull in the dialog's order: shape 2, scale 3, location 1: 1 + 3 sqrt(ln 2).
      {{"distribution", "Weibull", "2", "3", "1", "--levels", "50"}, {3.49766383347}, 1e-10},
      // Triangular a = 0, m = 0.25, b = 1 at 50 %: 1 - sqrt(0.75 * 0.5).
      {{"distribution", "triangular", "0", "0.25", "1", "--levels", "50"}, {0.387627564304}, 1e-10},
      // The levels are singles, as in a case: 97.5 % is 0.97500002384.
      {{"distribution", "Normal", "0", "1", "--levels", "2.5,97.5"},
       {-1.95996397817, 1.95996439248},
       1e-8},
      {{"distribution", "Constant", "-4"}, {-4, -4, -4}, 0},
      {{"fit", "Uniform", "10.5", "15", "19.5"}, {10, 20}, 1e-6},
      {{"fit", "log normal", "0.5", "1", "2"}, {1, 2}, 1e-7},
      {{"fit", "3", "1", "5", "9"}, {5, 4 / 1.6449}, 1e-12},
      {{"fit", "Log Uniform", "0.01", "0.1", "1", "--levels", "25,50,75"}, {0.001, 10}, 1e-6},
      {{"fit", "Constant", "7", "8", "9"}, {7}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const CliRun run = RunCli(c.args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<double> got = Numbers(run.out);
    // The count must match before the loop indexes both lists together.
    ASSERT_EQ(got.size(), c.expected.size()) << run.out;
    for (std::size_t k = 0; k < got.size(); ++k) {
      // fabs keeps the margin positive for negative expectations such as -1.96.
      EXPECT_NEAR(got[k], c.expected[k], c.tolerance * std::fabs(c.expected[k])) << k;
    }
  }
}

TEST(DistributionCommands, RefusalsGiveTheFamilysMessageOrTheUsage) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;  // a line of stderr
  };
  const Case cases[] = {
      {{"distribution", "Gamma", "10", "0", "0"}, 1, "  Shape > 0, Scale > 0, Location >= 0"},
      {{"distribution", "8", "2", "2", "1", "1"}, 1, "  alpha > 0, beta > 0, Upper Bound > a"},
      {{"distribution", "Triangular", "1", "1", "1"}, 1, "        a <= m < b or a < m <= b "},
      {{"distribution", "Normal", "0", "1", "2"},
       2,
       "Normal takes 2 parameters (Mean, Deviation), not 3"},
      {{"distribution", "Normal", "0", "one"}, 2, "Not a number: \"one\""},
      {{"distribution", "LogNormal", "1", "2"}, 2, ""},
      {{"distribution", "10", "1"}, 2, ""},
      {{"distribution", "Normal", "0", "1", "--levels", "0,50"}, 2, ""},
      {{"distribution", "Normal", "0", "1", "--levels", "5,100"}, 2, ""},
      {{"distribution", "Normal", "0", "1", "--levels", "50,5"}, 2, ""},
      {{"distribution", "Normal", "0", "1", "--levels", "5,,95"}, 2, ""},
      {{"distribution", "Normal", "0", "1", "--levels",
        "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26"},
       2,
       ""},
      {{"fit", "Log Uniform", "-1", "2", "3"}, 1, ""},
      {{"fit", "Uniform", "1", "--levels", "50"}, 1, ""},
      {{"fit", "Gamma", "1", "2", "3"}, 2, ""},
      {{"fit", "Normal", "1", "2"}, 2, "Give one quantile value for each of the 3 levels, not 2"},
      // What a run refuses in an assessment is refused here in its words.
      {{"fit", "3", "3", "2", "1"}, 1, "Non-increasing or empty quantiles found"},
      {{"fit", "Normal", "1", "1", "1"}, 1, "Non-increasing or empty quantiles found"},
      {{"fit", "Log Normal", "1", "2", "2"}, 1, "Non-increasing or empty quantiles found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
    if (!c.message.empty()) {
      EXPECT_NE(run.err.find(c.message + "\n"), std::string::npos) << run.err;
    }
  }
  // The parameters' check shows the dialog's heading line first.
  EXPECT_EQ(RunCli({"distribution", "Gamma", "10", "0", "0"}).err,
            "Invalid Parameter !  Make\n  Shape > 0, Scale > 0, Location >= 0\n");
}

}  // namespace
}  // namespace orvane
