// The number options of the batch program: one check and one message for
// each, whichever command takes it, and a training size beyond the seed items
// refused at once however wide the range.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/CliRunner.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Runs the batch program in a scratch folder that holds a copy of the example case, and checks
// exit code, stderr and stdout. The first test crosses the bad values of an option with commands
// that take it, building the expected message from one template per option. The second checks that
// training sizes the case rules out are refused quickly. A value that breaks the option's own
// format or range ends with 2, a size that does not fit the case with 1.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class OptionChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"reactor.dtt", "reactor.rls"})
      fs::copy_file(test::SourceDir() / "examples" / name, dir / name);
  }
  // The list must not be empty, since its first word decides whether --quiet is added. It comes by
  // value, so the caller's list stays as it was.
  test::CliRun Run(std::vector<std::string> args) {
    if (args[0] != "plot") args.push_back("--quiet");
    return test::RunCliIn(dir.path(), args);
  }
  test::ScratchDir dir;
};

TEST_F(OptionChecks, EachNumberOptionHasOneCheckAndOneMessageInEveryCommand) {
  // Already holds a valid --leave-out 2, so in the --leave-out row the option stands twice and the
  // message must name the bad value appended last.
  const std::vector<std::string> run = {"run",   "reactor",     "--robustness",
                                        "items", "--leave-out", "2"};
  const std::vector<std::string> crossval = {"crossval", "reactor"};
#ifdef ORVANE_PLOTS
  const std::vector<std::string> plot = {"plot", "robustness", "reactor", "--out", "p.svg"};
  const std::vector<std::string> curve = {"plot", "crossval", "reactor", "--out", "p.svg"};
#else
  // Without plots these fall back to the other two commands, so the rows below keep one shape and
  // merely repeat a command.
  const std::vector<std::string> plot = run;
  const std::vector<std::string> curve = crossval;
#endif
  const struct {
    const char* option;
    std::vector<const char*> values;
    std::string expected;  // the message after "{option}: ", {} standing for the value
    std::vector<std::vector<std::string>> commands;
  } rows[] = {
      {"--threads",
       {"-1", "1.5", "abc", "1025"},
       "expected a whole number from 0 (the machine's cores) to 1024, got \"{}\"",
       {run, crossval}},
      {"--max-splits",
       {"0", "1000000000000", "x"},
       "expected a whole number from 1 to 2147483647, got \"{}\"",
       {run, crossval, plot}},
      {"--leave-out",
       {"0", "-1", "1001"},
       "expected a whole number from 1 to 1000, got \"{}\"",
       {run, plot}},
      {"--seed",
       {"-5", "x", "18446744073709551616"},
       "expected a whole number from 0 to 18446744073709551615, got \"{}\"",
       {run, crossval, plot}},
      {"--width",
       {"3", "21", "ten"},
       "expected a whole number from 5 to 20, got \"{}\"",
       {run, crossval}},
      {"--decimals",
       {"1", "9"},
       "expected a whole number from 2 to 8, got \"{}\"",
       {run, crossval}},
      {"--train-fraction",
       {"2", "-0.1", "x"},
       "expected a number from 0 to 1, got \"{}\"",
       {crossval}},
      {"--train",
       {"abc", "1..", "2..N+"},
       "expected a training size K, a range A..B or a list of them (N stands for the number "
       "of seed items: 2..N-1), got \"{}\"",
       {crossval, curve}},
  };
  for (const auto& row : rows) {
    for (const char* value : row.values) {
      std::string expected = std::string(row.option) + ": " + row.expected;
      // The 2 is the length of {}: --width with 3 ends in got "3". A row without {} would make
      // replace throw.
      expected.replace(expected.find("{}"), 2, value);
      for (const auto& command : row.commands) {
        std::vector<std::string> args = command;
        args.push_back(row.option);
        args.push_back(value);
        SCOPED_TRACE(args[0] + " " + row.option + " " + value);
        const test::CliRun r = Run(args);
        EXPECT_EQ(r.exitCode, 2);
        // Further lines on stderr do not matter here.
        EXPECT_EQ(FirstLine(r.err), expected);
        EXPECT_EQ(r.out, "");
      }
    }
  }
  // What one command takes, the others take too: 0 threads are the cores.
  for (const auto& command : {run, crossval}) {
    std::vector<std::string> args = command;
    for (const char* a : {"--threads", "0", "--max-splits", "5", "--seed", "7"}) args.push_back(a);
    const test::CliRun r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << args[0] << ": " << r.err;
  }
}

// A training size outside 1..N-1 is refused at once, in the words of the
// cross-validation, however far a range reaches beyond it.
TEST_F(OptionChecks, ATrainingSizeBeyondTheSeedItemsIsRefusedAtOnce) {
  // The message names the first size outside 1 .. 9: for 1..99999999 that is 10, since 1 to 9 are
  // allowed, and for 0..5 it is 0. With ten seed items N stands for 10, one too many.
  const struct {
    const char* train;
    const char* message;
  } rows[] = {
      {"1..99999999", "A training size of 10 is outside 1 .. 9 for 10 seed items"},
      {"99999990..99999999", "A training size of 99999990 is outside 1 .. 9 for 10 seed items"},
      {"0..5", "A training size of 0 is outside 1 .. 9 for 10 seed items"},
      {"2,N", "A training size of 10 is outside 1 .. 9 for 10 seed items"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.train);
    const auto start = std::chrono::steady_clock::now();
    // Bypasses the fixture's Run, hence the --quiet given by hand. The 60 seconds are a backstop
    // against a command that walks the whole range; the 10 second check below is the stricter one.
    const test::CliRun r = test::RunCliShell(
        dir.path(), "timeout 60", {"crossval", "reactor", "--train", row.train, "--quiet"},
        (dir / "out.json").string());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, std::string(row.message) + "\n");
    EXPECT_LT(took, std::chrono::seconds(10));
  }
}

}  // namespace
}  // namespace orvane
