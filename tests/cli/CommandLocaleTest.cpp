// The batch program sets the user's locale at start, as the desktop program
// does. Every command on the example case gives the same exit code, output,
// messages and files under a comma-decimal locale as under "C", byte for
// byte (the report's date is kept in the "C" form here: it is the user's
// short date on purpose).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/CliRunner.h"
#include "support/CommaLocale.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CliRun;

// Decimal points in every option that takes one, every command and a write
// that fails with a system message.
const char* const kCommands[] = {
    "check reactor",
    "run reactor",
    "run reactor.rls --alpha 0.0005 --no-optimisation --power 0.75 --overshoot 0.25",
    "run reactor --alpha 0.95 --no-optimisation",
    ("run reactor --weights user --no-optimisation --user-weight AHansen=0.25 "
     "--user-weight BOkafor=1.5"),
    "run reactor --weights item --discrepancy --report report.txt",
    "run reactor --robustness items --report report.txt --format f --width 12 --decimals 6",
    "run reactor --robustness experts --report - --format e --decimals 8",
    "run reactor --bayes --overshoot 1.5",
    "run reactor --overshoot 0,5",
    "convert reactor copy",
    "convert reactor missing/copy",
    "distribution 3 1.5 0.25 --levels 2.5,50,97.5",
    "distribution 6 2.5 0.5 0.125",
    "distribution 1 0,5 2",
    "fit 4 1.25 2.5 5.75",
    "questionnaire reactor questions --levels 2.5,50,97.5",
    "export quantiles reactor --out quantiles --format f --decimals 3",
    "export distributions reactor --out distributions --overshoot 0.15",
    "export distributions reactor --experts AHansen --items PumpFailRate,WeldCrack --per-pair",
    "rangegraph items reactor --out items",
    "rangegraph experts reactor --out experts --overshoot 0.2",
};

struct Outcome {
  CliRun run;
  std::map<std::string, std::string> files;  // every file the folder holds after the command
};

std::vector<std::string> Words(const std::string& args) {
  std::vector<std::string> words;
  std::istringstream in(args);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Where two texts first differ, for a short failure message; "" when equal.
std::string FirstDifference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "from byte " + std::to_string(at) + ": \"" + a.substr(from, 100) + "\" against \"" +
         b.substr(from, 100) + "\"";
}

std::vector<std::string> Names(const std::map<std::string, std::string>& files) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  return names;
}

// Runs every command in turn in a fresh copy of the example case.
std::vector<Outcome> RunAll(const std::string& environment) {
  const test::ScratchDir dir;
  for (const char* name : {"reactor.dtt", "reactor.rls"})
    std::filesystem::copy_file(test::SourceDir() / "examples" / name, dir / name);
  std::vector<Outcome> outcomes;
  for (const char* command : kCommands) {
    Outcome o;
    o.run = test::RunCliWithEnvironment(environment, dir.path(), Words(command));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      o.files[entry.path().filename().string()] = test::ReadFileBytes(entry.path());
    outcomes.push_back(o);
  }
  return outcomes;
}

TEST(BatchProgramLocale, EveryOutputIsTheSameUnderACommaDecimalLocale) {
  ASSERT_TRUE(test::CommaLocaleInstalled());
  const std::vector<Outcome> inC = RunAll("env -u LANG LC_ALL=C ");
  const std::vector<Outcome> comma = RunAll(test::kCommaLocaleEnvironment);
  ASSERT_EQ(comma.size(), inC.size());
  for (std::size_t k = 0; k < inC.size(); ++k) {
    SCOPED_TRACE(kCommands[k]);
    EXPECT_EQ(comma[k].run.exitCode, inC[k].run.exitCode);
    EXPECT_EQ(FirstDifference(comma[k].run.out, inC[k].run.out), "");
    EXPECT_EQ(comma[k].run.err, inC[k].run.err);
    ASSERT_EQ(Names(comma[k].files), Names(inC[k].files));
    for (const auto& [name, bytes] : inC[k].files)
      EXPECT_EQ(FirstDifference(comma[k].files.at(name), bytes), "") << name;
  }
  // The commands did what they are there for: runs ran, the refusals were
  // refused, the failed write names the system's reason.
  EXPECT_EQ(inC[1].run.exitCode, 0) << inC[1].run.err;
  EXPECT_EQ(inC[2].run.exitCode, 0) << inC[2].run.err;
  EXPECT_NE(inC[3].run.exitCode, 0);
  EXPECT_EQ(inC[8].run.exitCode, 0) << inC[8].run.err;
  EXPECT_NE(inC[9].run.exitCode, 0);
  EXPECT_NE(inC[11].run.err.find("No such file or directory"), std::string::npos)
      << inC[11].run.err;
  EXPECT_EQ(inC[13].run.exitCode, 0) << inC[13].run.err;
  EXPECT_NE(inC[14].run.exitCode, 0);
  EXPECT_EQ(inC[19].run.exitCode, 0) << inC[19].run.err;
  EXPECT_EQ(inC.back().run.exitCode, 0) << inC.back().run.err;
  EXPECT_EQ(inC.back().files.count("report.txt"), 1u);
}

}  // namespace
}  // namespace orvane
