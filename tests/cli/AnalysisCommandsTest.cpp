// orvane-cli crossval and compare: their JSON against the batch program's own
// plain runs, the training-size options, the boxed report, the CSV tables and
// the exit codes, on the bundled example case and a small written case.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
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
using test::ScratchDir;
using Json = nlohmann::ordered_json;

// The path carries no extension, the same form as the "twelve" path further down, where one stem
// stands for twelve.dtt and twelve.rls. The literal counts in these tests (10 seed items, 6
// experts) belong to this case, so changing the example means recounting them.
std::string Example() { return (test::SourceDir() / "examples" / "reactor").string(); }

// Json::parse throws when stdout is not JSON, which ends the test with an exception instead of a
// readable failure. Tests that expect success therefore mostly assert the exit code first, with
// stderr as the message. An ordered_json object also compares its keys in order, so equality of
// two objects below includes the order in which they were printed.
Json JsonOf(const CliRun& r) { return Json::parse(r.out); }

// Blank lines are kept and a final newline adds no element: "a\r\n\r\nb\r\n" gives "a", "" and
// "b". The sizes checked below are therefore exactly the header plus the data rows.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The CSV tables end their lines with CR LF. Without this step every comparison with a whole
    // line, such as a header, would fail on the trailing CR. The empty() test comes first because
    // back() on an empty string is undefined.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Each row of compare equals the decision maker of `orvane-cli run` with that
// method's options.
TEST(CompareCommand, EachRowIsThePlainRunOfItsMethod) {
  const CliRun r = test::RunCli({"compare", Example(), "--quiet"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json j = JsonOf(r);
  EXPECT_EQ(j["error"], 0);
  // This has to stop the test: the loop indexes the array with 0 to 4, and reading a const Json
  // array out of range is undefined.
  ASSERT_EQ(j["decision_makers"].size(), 5u);
  struct Row {
    const char* method;
    std::vector<std::string> options;
  };
  // The order must be that of decision_makers, as the two are matched by index. In each row the
  // options start with "--weights" and its value, because the count of weighted experts below
  // reads options[1] as the method.
  const Row rows[] = {
      {"Equal", {"--weights", "equal", "--no-optimisation"}},
      {"Global", {"--weights", "global", "--no-optimisation"}},
      {"Global, optimised", {"--weights", "global"}},
      {"Item", {"--weights", "item", "--no-optimisation"}},
      {"Item, optimised", {"--weights", "item"}},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(rows[i].method);
    const Json& d = j["decision_makers"][i];
    EXPECT_EQ(d["method"], rows[i].method);
    std::vector<std::string> args = {"run", Example()};
    args.insert(args.end(), rows[i].options.begin(), rows[i].options.end());
    const CliRun plain = test::RunCli(args);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const Json p = JsonOf(plain);
    const Json& dm = p["decision_maker"];
    EXPECT_EQ(d["calibration"], dm["calibration"]);
    EXPECT_EQ(d["mean_info_total"], dm["mean_info_total"]);
    EXPECT_EQ(d["mean_info_realization"], dm["mean_info_realization"]);
    // The same quantity has two names: compare calls it combined_score, while run lists it as the
    // decision maker's unnormalized_weight.
    EXPECT_EQ(d["combined_score"], dm["unnormalized_weight"]);
    EXPECT_EQ(d["significance_level"], p["significance_level"]);
    // The experts with weight, counted from the run's experts.
    int weighted = 0;
    for (const Json& e : p["experts"]) {
      // For item weights the count rests on calibration: an expert counts at or above the
      // significance level. The extra test against 0 matters when the level is 0, since a
      // calibration of 0 would otherwise pass.
      const Json& w = e[rows[i].options[1] == "item" ? "calibration" : "unnormalized_weight"];
      if (rows[i].options[1] == "item") {
        const Json level = p["significance_level"];
        weighted += w.get<double>() >= level.get<double>() && w.get<double>() > 0;
      } else if (rows[i].options[1] == "equal") {
        weighted += 1;
      } else {
        // The null test must come first, because get<double>() throws on a JSON null. An expert
        // without a weight then counts as 0.
        weighted += !w.is_null() && w.get<double>() > 0;
      }
    }
    EXPECT_EQ(d["experts_with_weight"], weighted);
    EXPECT_EQ(d["experts"], 6);
  }
}

TEST(CompareCommand, TheTypedLevelGoesToTheRunsWithoutOptimisation) {
  const CliRun r = test::RunCli({"compare", Example(), "--alpha", "0.04", "--quiet"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json j = JsonOf(r);
  // No --weights is given, so the default method of run is what the second row of compare, global
  // weights without optimisation, has to equal.
  const CliRun plain = test::RunCli({"run", Example(), "--no-optimisation", "--alpha", "0.04"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(j["decision_makers"][1]["significance_level"], JsonOf(plain)["significance_level"]);
  EXPECT_EQ(j["decision_makers"][1]["calibration"], JsonOf(plain)["decision_maker"]["calibration"]);
  // The equal-weights row keeps level 0 although 0.04 was typed, so the option does not reach
  // every row that runs without optimisation.
  EXPECT_EQ(j["decision_makers"][0]["significance_level"], 0.0);
}

TEST(CrossValCommand, PrintsEverySplitAndTheTotals) {
  const CliRun r = test::RunCli({"crossval", Example(), "--train", "8", "--quiet"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json j = JsonOf(r);
  EXPECT_EQ(j["error"], 0);
  EXPECT_EQ(j["settings"]["weights"], "global");
  EXPECT_EQ(j["settings"]["optimisation"], true);
  EXPECT_EQ(j["settings"]["train"], Json::array({8}));
  ASSERT_EQ(j["seed_items"].size(), 10u);
  ASSERT_EQ(j["train_sizes"].size(), 1u);
  const Json& s = j["train_sizes"][0];
  EXPECT_EQ(s["train"], 8);
  EXPECT_EQ(s["test"], 2);
  // Testing on 2 of 10 items allows 10 * 9 / 2 = 45 splits. That is few enough to run them all
  // here, hence sampled is false and the seed is null.
  EXPECT_EQ(s["possible_splits"], 45.0);
  EXPECT_EQ(s["sampled"], false);
  EXPECT_TRUE(s["seed"].is_null());
  ASSERT_EQ(s["splits"].size(), 45u);
  // The inner set drops the order within a pair, so {a, b} and {b, a} collapse into one element.
  // Reaching 45 distinct elements from 45 splits shows that no pair was tested twice.
  std::set<std::set<std::string>> tests;
  int higher = 0;
  for (const Json& split : s["splits"]) {
    ASSERT_EQ(split["test_items"].size(), 2u);
    tests.insert(
        {split["test_items"][0].get<std::string>(), split["test_items"][1].get<std::string>()});
    // The comparison is strict, so a split with equal scores counts for neither side. Both scores
    // must be numbers: a null would throw here, so each split of the example has to be scored.
    higher +=
        split["performance"]["combined"].get<double>() > split["equal"]["combined"].get<double>();
  }
  EXPECT_EQ(tests.size(), 45u);  // every pair once
  EXPECT_EQ(s["totals"]["performance_higher"], higher);
  EXPECT_EQ(s["totals"]["combined_ratio"]["count"], 45);
  // The whole case's run is the plain run.
  const Json plain = JsonOf(test::RunCli({"run", Example()}));
  EXPECT_EQ(j["full_run"]["significance_level"], plain["significance_level"]);
  EXPECT_EQ(j["full_run"]["calibration"], plain["decision_maker"]["calibration"]);
}

TEST(CrossValCommand, TrainingSizesFromTheOptions) {
  struct Row {
    const char* name;
    std::vector<std::string> options;
    std::vector<int> sizes;
  };
  // N is 10 here. 0.55 of 10 is 5.5 and gives 5, so the fraction is cut and not rounded up.
  // "7..N-1" expands to 7, 8, 9. A list keeps the order it was typed in: "3,9,N-2" gives 3, 9, 8,
  // not a sorted list.
  const Row rows[] = {
      {"default 0.8 of 10", {}, {8}},
      {"fraction 0.55", {"--train-fraction", "0.55"}, {5}},
      {"range to N-1", {"--train", "7..N-1"}, {7, 8, 9}},
      {"list", {"--train", "3,9,N-2"}, {3, 9, 8}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Only the sizes are checked, so three splits for each size keep the runs short; training on 5
    // of 10 alone would allow 252.
    std::vector<std::string> args = {"crossval", Example(), "--max-splits", "3", "--quiet"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const CliRun r = test::RunCli(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json j = JsonOf(r);
    std::vector<int> sizes;
    for (const Json& s : j["train_sizes"]) sizes.push_back(s["train"]);
    EXPECT_EQ(sizes, row.sizes);
  }
}

TEST(CrossValCommand, SampledSplitsRepeatWithTheirSeed) {
  // A cap of 20 lies below the 252 ways to choose 5 of 10 items, which forces sampling and makes
  // the seed matter.
  auto run = [](const char* seed) {
    return JsonOf(test::RunCli(
        {"crossval", Example(), "--train", "5", "--max-splits", "20", "--seed", seed, "--quiet"}));
  };
  const Json a = run("7"), b = run("7"), c = run("8");
  const Json& sa = a["train_sizes"][0];
  EXPECT_EQ(sa["sampled"], true);
  EXPECT_EQ(sa["seed"], 7);
  EXPECT_EQ(sa["possible_splits"], 252.0);
  EXPECT_EQ(sa["splits"].size(), 20u);
  EXPECT_EQ(sa, b["train_sizes"][0]);
  // Only the splits are compared here. The whole objects would differ anyway through their seed
  // field, even if both seeds had drawn the same splits.
  EXPECT_NE(sa["splits"], c["train_sizes"][0]["splits"]);
}

TEST(CrossValCommand, RefusalsAndUsageErrors) {
  struct Row {
    const char* name;
    std::vector<std::string> options;
    int exitCode;
    const char* message;  // the start of the first line on stderr
  };
  // Exit code 2 is for options that are wrong by themselves, such as "eight" or a size given
  // together with a fraction. Exit code 1 is for those refused against the case or the other
  // settings: "10" is a valid size, but not with 10 seed items, and "N-1..3" becomes 9..3, which
  // holds no size.
  const Row rows[] = {
      {"training size beyond N-1",
       {"--train", "10"},
       1,
       "A training size of 10 is outside 1 .. 9 for 10 seed items"},
      {"empty range", {"--train", "N-1..3"}, 1, "The training sizes N-1..3 are 9..3"},
      {"not a size", {"--train", "eight"}, 2, "--train: expected a training size K"},
      {"equal weights",
       {"--weights", "equal", "--no-optimisation"},
       1,
       "Cross-validation compares global or item weights"},
      {"Bayesian updates", {"--bayes"}, 1, "Cross-validation needs Bayesian updates off"},
      // The refusals of cross-validation come before any run, so before a
      // refusal of the full run and before an error of its engine.
      {"equal weights with optimisation",
       {"--weights", "equal", "--optimisation"},
       1,
       "Cross-validation compares global or item weights"},
      {"Bayesian updates and a level the full run refuses",
       {"--bayes", "--no-optimisation", "--alpha", "0.9"},
       1,
       "Cross-validation needs Bayesian updates off"},
      {"training size 0 and a level the full run refuses",
       {"--train", "0", "--no-optimisation", "--alpha", "0.9"},
       1,
       "A training size of 0 is outside 1 .. 9 for 10 seed items"},
      {"refused by RUN", {"--power", "5"}, 1, "Illegal Calibration Power parameter"},
      {"fraction and size", {"--train", "3", "--train-fraction", "0.5"}, 2, nullptr},
      {"no splits", {"--max-splits", "0"}, 2, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args = {"crossval", Example(), "--quiet"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const CliRun r = test::RunCli(args);
    EXPECT_EQ(r.exitCode, row.exitCode) << r.err;
    if (row.message) {
      // rfind with position 0 tries only the start of the text, so this tests a prefix. Rows with
      // a null message check the exit code alone.
      EXPECT_EQ(r.err.rfind(row.message, 0), 0u) << r.err;
    }
    // A refusal still prints JSON with a nonzero error on stdout. For exit code 2 stdout is not
    // parsed, since JsonOf would throw on anything that is not JSON.
    if (row.exitCode == 1) {
      EXPECT_NE(JsonOf(r)["error"], 0);
    }
  }
}

// A typed level above every expert's calibration in the whole case fails the
// full run, but training sets on which some expert reaches it do not: each
// split is a training run of its own, and the full run's error is in
// full_run.
TEST(CrossValCommand, SplitsRunWhenTheFullRunFails) {
  ScratchDir dir;
  // The failure of the full run must not reach the exit code or the top-level error: both stay 0,
  // and the -7 appears only under full_run.
  const CliRun r = test::RunCli({"crossval", Example(), "--no-optimisation", "--alpha", "0.6",
                                 "--train", "8", "--csv", (dir / "cv").string(), "--quiet"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json j = JsonOf(r);
  EXPECT_EQ(j["error"], 0);
  EXPECT_EQ(j["full_run"]["error"], -7);
  const std::string message = j["full_run"]["message"];
  EXPECT_EQ(message.rfind("Check the Significance Level field value", 0), 0u) << message;
  EXPECT_TRUE(j["full_run"]["calibration"].is_null());
  // The whole of stderr is compared, so the warning must be the only output there, and it must
  // appear despite --quiet.
  EXPECT_EQ(r.err, "Warning: the full run failed (" + message +
                       "); every split was run as a training run of its own\n");
  const Json& size = j["train_sizes"][0];
  EXPECT_EQ(size["splits_run"], 45);
  const int failed = size["failed"];
  EXPECT_GT(failed, 0);
  EXPECT_LT(failed, 45) << "some training sets admit the level";
  // Failed splits count as run, so splits_run stays 45, but they have no ratio. If 10 failed, the
  // totals would cover 35.
  EXPECT_EQ(size["totals"]["combined_ratio"]["count"], 45 - failed);
  const auto full = Lines(test::ReadFileBytes(dir / "cv" / "crossval_full_run.csv"));
  ASSERT_EQ(full.size(), 2u);
  EXPECT_EQ(full[0], "significance_level,calibration,information,combined,error,message");
  // The four numeric columns before error stay empty, which leaves four commas in front of -7. A 0
  // in their place would read as a real score.
  EXPECT_EQ(full[1].rfind(",,,,-7,", 0), 0u) << full[1];
}

// Twelve seed items; E1 is well calibrated and skipped S12, E2 and E3 miss
// every realisation. Trained on S1 .. S11, E1 carries the whole weight within
// single precision, so the performance DM copies it and has no quantiles for
// S12: that split has no score, keeps its row and is counted apart.
TEST(CrossValCommand, ASplitWithoutAScoredTestItemIsCountedApart) {
  // The quantiles around realisation r that put r in bin b (1 .. 4).
  auto around = [](float r, int b) -> std::vector<float> {
    // Row 0 is a filler so that bins can be numbered from 1. Adding 0.125 to an offset never
    // changes its sign, so r stays in its bin: r = 10 in bin 2 gives 9.625, 11.625 and 12.625,
    // with 10 between the first two.
    static const float kOffsets[5][3] = {{0, 0, 0},
                                         {0.5f, 1.5f, 2.5f},
                                         {-0.5f, 1.5f, 2.5f},
                                         {-1.5f, -0.5f, 2.5f},
                                         {-2.5f, -1.5f, -0.5f}};
    return {r + kOffsets[b][0] + 0.125f, r + kOffsets[b][1] + 0.125f, r + kOffsets[b][2] + 0.125f};
  };
  // E1's bins by item: one in bin 1, five in bin 2, five in bin 3. The last entry, bin 4, is not
  // read, because E1 gets missing values for S12.
  const int good[12] = {1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4};
  test::CaseBuilder b;
  b.expert("E1").expert("E2").expert("E3");
  for (int i = 1; i <= 12; ++i) {
    const std::string id = "S" + std::to_string(i);
    // Realisations lie 10 apart while the quantiles stay within 2.625 of them, so the assessments
    // of neighbouring items do not overlap.
    const float r = 10.0f * static_cast<float>(i);
    b.item(id, "UNI", r);
    if (i < 12)
      b.assess("E1", id, around(r, good[i - 1]));
    else
      b.assess("E1", id, {MissingValue, MissingValue, MissingValue});
    // E2 and E3 give identical answers: the realisation is below all their quantiles for S1 to S6
    // and above them all for S7 to S12. It never falls in an inner bin, which leaves E1 as the
    // only well calibrated expert.
    b.assess("E2", id, around(r, i <= 6 ? 1 : 4));
    b.assess("E3", id, around(r, i <= 6 ? 1 : 4));
  }
  // T1 has no realisation, so it does not count as a seed item. Training on 11 of the 12 that have
  // one leaves a single test item and therefore 12 splits.
  b.item("T1", "UNI");
  for (const char* e : {"E1", "E2", "E3"}) b.assess(e, "T1", {1.5f, 2.5f, 3.5f});
  ScratchDir dir;
  auto c = b.build();
  ASSERT_TRUE(WriteAssessmentsFile(*c, (dir / "twelve.dtt").string()).Ok);
  ASSERT_TRUE(WriteRealisationsFile(*c, (dir / "twelve.rls").string()).Ok);
  const CliRun r =
      test::RunCli({"crossval", (dir / "twelve").string(), "--train", "11", "--quiet"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json size = JsonOf(r)["train_sizes"][0];
  EXPECT_EQ(size["failed"], 0);
  // The 12 splits divide into 11 with a ratio and 1 without a score. None has failed: a missing
  // score is not an error of the run.
  EXPECT_EQ(size["unscored"], 1);
  EXPECT_EQ(size["totals"]["combined_ratio"]["count"], 11);
  int unscored = 0;
  for (const Json& split : size["splits"]) {
    if (split["scored"]) {
      EXPECT_EQ(split["performance"]["scored_items"], 1);
      continue;
    }
    ++unscored;
    EXPECT_EQ(split["test_items"], Json::array({"S12"}));
    EXPECT_EQ(split["performance"]["scored_items"], 0);
    EXPECT_TRUE(split["performance"]["calibration"].is_null());
    // The equal-weights decision maker still has quantiles for S12, because E2 and E3 assessed it.
    // Only the performance side is empty, and that is enough to make the ratio null.
    EXPECT_EQ(split["equal"]["scored_items"], 1);
    EXPECT_FALSE(split["equal"]["calibration"].is_null());
    EXPECT_TRUE(split["ratios"]["combined"].is_null());
  }
  // Without this count the test would also pass if no split took the unscored branch and its
  // checks never ran.
  EXPECT_EQ(unscored, 1);
}

TEST(CrossValCommand, TheReportHasTheTableBySizeAndTheSplits) {
  const CliRun r =
      test::RunCli({"crossval", Example(), "--train", "8..9", "--report", "-", "--quiet"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = Lines(r.out);
  // A split row is recognised by a bar at index 6 with a digit just before it, as in "    12|".
  // Summary rows such as "  Mean|" have their bar in the same place but a letter before it, so
  // they are not counted.
  int reports = 0, splitRows = 0;
  for (const std::string& line : lines) {
    reports += line == "\f";
    // A split row starts with its number right-aligned in 6 and a bar.
    if (line.size() > 7 && line[6] == '|' && line.find_first_not_of(' ') < 6 &&
        std::isdigit(static_cast<unsigned char>(line[5])))
      ++splitRows;
  }
  EXPECT_EQ(reports, 3);  // by size, then 8 and 9
  // Training on 8 leaves 45 possible pairs, and training on 9 leaves 10 single test items.
  EXPECT_EQ(splitRows, 45 + 10);
  EXPECT_NE(r.out.find("Cross-validation: training on 9 and testing on 1 of 10 seed items, all "
                       "10 splits"),
            std::string::npos);
  for (const char* label : {"  Mean|", "Median|", "    Sd|", "   Min|", "   Max|"})
    EXPECT_NE(r.out.find(label), std::string::npos) << label;
}

TEST(CrossValCommand, CsvTablesOneRowPerSplitAndNoSilentReplace) {
  ScratchDir dir;
  const std::string csv = (dir / "out").string();
  const CliRun r =
      test::RunCli({"crossval", Example(), "--train", "8..9", "--csv", csv, "--quiet"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto splits = Lines(test::ReadFileBytes(dir / "out" / "crossval_splits.csv"));
  ASSERT_EQ(splits.size(), 1u + 45 + 10);
  EXPECT_EQ(splits[0],
            "train,split,test_items,error,message,significance_level,experts_with_weight,"
            "performance_calibration,performance_information,performance_combined,"
            "equal_calibration,equal_information,equal_combined,calibration_ratio,"
            "information_ratio,combined_ratio,performance_scored_items,equal_scored_items");
  // The first split's row holds the numbers of the JSON.
  const Json j = JsonOf(test::RunCli({"crossval", Example(), "--train", "8", "--quiet"}));
  // A second run can stand in for the first because size 8 runs all 45 splits: nothing is drawn at
  // random, so the first split is the same one in both.
  const Json& first = j["train_sizes"][0]["splits"][0];
  // The two test items share one CSV field, separated by a space. The row goes on with error 0 and
  // an empty message, which gives ",0,,".
  std::stringstream expected;
  expected << "8,1," << first["test_items"][0].get<std::string>() << ' '
           << first["test_items"][1].get<std::string>() << ",0,,";
  EXPECT_EQ(splits[1].rfind(expected.str(), 0), 0u) << splits[1];
  // Lines() strips the CR, so the line ending can only be checked on the raw bytes.
  EXPECT_EQ(
      test::ReadFileBytes(dir / "out" / "crossval_splits.csv").find("\r\n") != std::string::npos,
      true);
  const auto sizes = Lines(test::ReadFileBytes(dir / "out" / "crossval_sizes.csv"));
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_EQ(sizes[1].rfind("8,2,45,45,false,,0,", 0), 0u) << sizes[1];
  const auto totals = Lines(test::ReadFileBytes(dir / "out" / "crossval_totals.csv"));
  // The header, then nine rows for each of the two training sizes.
  EXPECT_EQ(totals.size(), 1u + 2 * 9);
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "crossval_full_run.csv"));
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "settings.csv"));

  // Again without --overwrite: refused, nothing replaced.
  const std::string before = test::ReadFileBytes(dir / "out" / "crossval_splits.csv");
  // Training on 3 would write quite different rows, so unchanged bytes below prove that the
  // refusal came before anything was written to this table.
  const CliRun again =
      test::RunCli({"crossval", Example(), "--train", "3", "--csv", csv, "--quiet"});
  EXPECT_EQ(again.exitCode, 4);
  EXPECT_NE(again.err.find("already exists; use --overwrite to replace it"), std::string::npos);
  EXPECT_EQ(test::ReadFileBytes(dir / "out" / "crossval_splits.csv"), before);
  // The cap of 4 splits makes the new table 5 lines long with its header. The old one had 56, so a
  // table that was appended to or only partly overwritten would show.
  const CliRun replaced = test::RunCli({"crossval", Example(), "--train", "3", "--csv", csv,
                                        "--overwrite", "--max-splits", "4", "--quiet"});
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_EQ(Lines(test::ReadFileBytes(dir / "out" / "crossval_splits.csv")).size(), 5u);
}

// Options that have no effect on an analysis say so, each by its own name,
// and those that have one say nothing.
TEST(AnalysisCommands, OptionsWithoutEffectWarn) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  // The first element of args is the command, and the example path is put in after it when the
  // test runs. The expected text is all of stderr. In the first row --alpha does have an effect,
  // so only --no-optimisation may be named. The last row stays silent only if the full run also
  // succeeds at 0.01, since its failure would print a warning.
  const Row rows[] = {
      {"compare takes --alpha for its rows without optimisation",
       {"compare", "--no-optimisation", "--alpha", "0.4"},
       "Warning: --no-optimisation has no effect: compare runs global and item weights with and "
       "without DM optimisation\n"},
      {"compare, --weights",
       {"compare", "--weights", "item"},
       "Warning: --weights has no effect: compare runs every weight method\n"},
      {"compare, --weights-file",
       {"compare", "--weights-file", "w.dat"},
       "Warning: --weights-file has no effect: compare writes no weights file\n"},
      {"compare, --discrepancy",
       {"compare", "--discrepancy"},
       "Warning: --discrepancy has no effect: compare shows no discrepancies\n"},
      {"crossval, --discrepancy",
       {"crossval", "--discrepancy", "--train", "9"},
       "Warning: --discrepancy has no effect: crossval shows no discrepancies\n"},
      {"crossval, --weights-file",
       {"crossval", "--weights-file", "w.dat", "--train", "9"},
       "Warning: --weights-file has no effect: crossval writes no weights file\n"},
      {"crossval, --alpha while optimising",
       {"crossval", "--alpha", "0.1", "--train", "9"},
       "Warning: --alpha has no effect while DM optimisation is on (the optimisation chooses the "
       "level); add --no-optimisation to run at it\n"},
      {"crossval, nothing to say",
       {"crossval", "--no-optimisation", "--alpha", "0.01", "--train", "9"},
       ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ScratchDir dir;
    std::vector<std::string> args = {r.args[0], Example(), "--quiet"};
    args.insert(args.end(), r.args.begin() + 1, r.args.end());
    // The run starts in the scratch directory, so a relative "w.dat" would land there, where the
    // last check looks for it.
    const CliRun run = test::RunCliIn(dir.path(), args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, r.err);
    EXPECT_FALSE(std::filesystem::exists(dir / "w.dat"));
  }
}

// A refused analysis writes no report, and leaves no report file it made.
TEST(AnalysisCommands, ARefusedAnalysisLeavesNoReportFile) {
  // The first element names its type because the element type of a braced list cannot be deduced
  // from nested braces alone. The second one then converts to it.
  for (const std::vector<std::string>& refused : {std::vector<std::string>{"crossval", "--bayes"},
                                                  {"compare", "--user-weight", "Nobody=0.5"}}) {
    SCOPED_TRACE(refused[0]);
    ScratchDir dir;
    std::vector<std::string> args = {refused[0], Example(), "--quiet", "--report", "r.txt"};
    args.insert(args.end(), refused.begin() + 1, refused.end());
    const CliRun r = test::RunCliIn(dir.path(), args);
    EXPECT_NE(r.exitCode, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "r.txt"));
  }
}

TEST(CompareCommand, CsvAndReport) {
  ScratchDir dir;
  const CliRun r = test::RunCli(
      {"compare", Example(), "--csv", (dir / "c").string(), "--report", "-", "--quiet"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto rows = Lines(test::ReadFileBytes(dir / "c" / "compare.csv"));
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0],
            "method,weights,optimisation,error,message,calibration,mean_info_total,"
            "mean_info_realization,combined_score,significance_level,experts_with_weight,"
            "experts");
  // Index 3 is the third method, after the header. Its name contains a comma, so the CSV field has
  // to be quoted; otherwise every later column would shift by one.
  EXPECT_EQ(rows[3].rfind("\"Global, optimised\",global,true,0,,", 0), 0u) << rows[3];
  EXPECT_NE(r.out.find("Comparison of weight methods"), std::string::npos);
  EXPECT_NE(r.out.find("     3|Global, optimised |"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// The exit code and stderr are stored before the output is parsed, and either pointer may be null.
// Parsing happens whatever the exit code, so this helper suits only runs that print JSON, which
// refused runs do as well.
Json RunJson(const std::vector<std::string>& options, int* exitCode = nullptr,
             std::string* err = nullptr) {
  std::vector<std::string> args = {"run", Example(), "--quiet"};
  args.insert(args.end(), options.begin(), options.end());
  const CliRun r = test::RunCli(args);
  if (exitCode) *exitCode = r.exitCode;
  if (err) *err = r.err;
  return JsonOf(r);
}

TEST(RunLeaveOut, OneAtATimeIsTheRobustnessAnalysis) {
  for (const char* on : {"items", "experts"}) {
    SCOPED_TRACE(on);
    const Json plain = RunJson({"--robustness", on});
    const Json one = RunJson({"--robustness", on, "--leave-out", "1"});
    EXPECT_EQ(one["robustness"], plain["robustness"]);
    EXPECT_EQ(one["decision_maker"], plain["decision_maker"]);
  }
}

TEST(RunLeaveOut, TwoAtATimeGivesARowPerPairAndTheTotals) {
  int rc = -1;
  const Json j = RunJson({"--robustness", "experts", "--leave-out", "2"}, &rc);
  ASSERT_EQ(rc, 0);
  const Json& r = j["robustness"];
  EXPECT_EQ(r["on"], "experts");
  EXPECT_EQ(r["leave_out"], 2);
  EXPECT_EQ(r["possible_sets"], 15.0);
  EXPECT_EQ(r["sampled"], false);
  // Six experts give 6 * 5 / 2 = 15 pairs. The ids of a pair are joined with "+", and the rows
  // start with the first two experts.
  ASSERT_EQ(r["rows"].size(), 15u);
  EXPECT_EQ(r["rows"][0]["id"], "AHansen+BOkafor");
  EXPECT_EQ(r["rows"][0]["left_out"], (Json::array({"AHansen", "BOkafor"})));
  EXPECT_EQ(j["settings"]["leave_out"], 2);
  // The worst combined score is the smallest of the rows'.
  double least = 1e30;
  // A failed set has a null score, on which get<double>() would throw, so this also requires that
  // all 15 pairs succeed.
  for (const Json& row : r["rows"]) least = std::min(least, row["combined_score"].get<double>());
  EXPECT_EQ(r["totals"]["worst"]["combined_score"].get<double>(), least);
  EXPECT_EQ(r["totals"]["count"], 15);
  // The decision maker is that of a plain run with the same options.
  EXPECT_EQ(j["decision_maker"]["calibration"], RunJson({})["decision_maker"]["calibration"]);

  const Json sampled =
      RunJson({"--robustness", "items", "--leave-out", "3", "--max-splits", "7", "--seed", "4"});
  EXPECT_EQ(sampled["robustness"]["sampled"], true);
  EXPECT_EQ(sampled["robustness"]["seed"], 4);
  // There are 120 ways to leave out 3 of 10 items, well above the cap of 7, so the sets are
  // sampled and the seed is reported. The repeated run below must give the same object, rows and
  // totals included.
  EXPECT_EQ(sampled["robustness"]["possible_sets"], 120.0);
  EXPECT_EQ(sampled["robustness"]["rows"].size(), 7u);
  EXPECT_EQ(RunJson({"--robustness", "items", "--leave-out", "3", "--max-splits", "7", "--seed",
                     "4"})["robustness"],
            sampled["robustness"]);
}

// At the largest calibration of the case as the typed level, every pair that
// leaves out its best calibrated expert fails: the level is above each
// expert's calibration that remains. The row says so with the bound of that
// reduced run, in the JSON and in robustness.csv.
TEST(RunLeaveOut, AFailedSetSaysWhatFailedInTheJsonAndTheCsv) {
  const Json plain = RunJson({"--no-optimisation"});
  double top = 0;
  for (const Json& e : plain["experts"]) top = std::max(top, e["calibration"].get<double>());
  // The default precision of six digits could round the level up past the largest calibration, and
  // then sets that keep the best expert would fail too. Nine significant digits are enough to give
  // back any single-precision value.
  std::ostringstream typed;
  typed.precision(9);
  typed << top;
  ScratchDir dir;
  int rc = -1;
  const Json j = RunJson({"--robustness", "experts", "--leave-out", "2", "--no-optimisation",
                          "--alpha", typed.str(), "--csv", (dir / "csv").string()},
                         &rc);
  ASSERT_EQ(rc, 0);
  const Json& rows = j["robustness"]["rows"];
  // The text stops right before the upper bound, so the rest of the message starts with that
  // number and std::stod can read it. The prefix is asserted first because cutting a different
  // message at this length would give nonsense or throw.
  const std::string prefix =
      "Check the Significance Level field value (must be non-empty and between  0.0E+0000 and ";
  int failed = 0;
  for (const Json& row : rows) {
    if (row["error"] == 0) {
      EXPECT_EQ(row["message"], "");
      continue;
    }
    ++failed;
    EXPECT_EQ(row["error"], -7);
    const std::string message = row["message"];
    ASSERT_EQ(message.rfind(prefix, 0), 0u) << message;
    // The bound is that of the reduced run, below the typed level.
    EXPECT_LT(std::stod(message.substr(prefix.size())), top) << message;
    EXPECT_TRUE(row["combined_score"].is_null());
  }
  // The best calibrated expert forms a pair with each of the other five. The remaining 10 of the
  // 15 pairs keep that expert, and the typed level stays within reach.
  EXPECT_EQ(failed, 5) << "the pairs with the best expert";
  EXPECT_EQ(j["robustness"]["failed"], 5);
  const auto csv = Lines(test::ReadFileBytes(dir / "csv" / "robustness.csv"));
  ASSERT_EQ(csv.size(), rows.size() + 1);
  EXPECT_EQ(csv[0].rfind("on,leave_out,set,id,left_out,error,message,", 0), 0u) << csv[0];
  int csvFailed = 0;
  // The search spans two columns: the message must directly follow its error code, so a -7 or a
  // message standing alone elsewhere in the row does not count.
  for (const std::string& line : csv)
    if (line.find(",-7," + prefix) != std::string::npos) ++csvFailed;
  EXPECT_EQ(csvFailed, 5);
}

TEST(RunLeaveOut, RefusalsWarningsAndTheReport) {
  int rc = -1;
  std::string err;
  // At least one expert has to remain, so with 6 experts at most 5 can be left out. The returned
  // JSON is not used here; only the exit code and stderr matter.
  RunJson({"--robustness", "experts", "--leave-out", "6"}, &rc, &err);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(err.rfind("Leaving out 6 of 6 experts is not possible: at least 1 and at most 5", 0),
            0u)
      << err;
  // The backtick in the expected text below is how the program spells the message, so it must be
  // matched as it stands.
  RunJson({"--robustness", "items", "--leave-out", "2", "--weights", "equal"}, &rc, &err);
  EXPECT_EQ(rc, 1);
  EXPECT_NE(err.find("Can`t run robustness/items with equal weights"), std::string::npos) << err;
  // Unlike the two refusals above, an option without effect only warns: the run goes on and ends
  // with 0.
  RunJson({"--leave-out", "2"}, &rc, &err);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(err.find("--leave-out has no effect without --robustness items or experts"),
            std::string::npos)
      << err;

  const CliRun report = test::RunCli(
      {"run", Example(), "--robustness", "items", "--leave-out", "2", "--report", "-", "--quiet"});
  ASSERT_EQ(report.exitCode, 0) << report.err;
  EXPECT_NE(report.out.find("Robustness analysis on seed Items, leaving out 2 at a time"),
            std::string::npos);
  // The ordinary scoring table must still be there, as the robustness table is added to the report
  // of the run and does not replace it.
  EXPECT_NE(report.out.find("Results of scoring experts"), std::string::npos);
  EXPECT_NE(report.out.find("|PumpFailRate+ReliefLeak"), std::string::npos);
  EXPECT_NE(report.out.find("Worst |"), std::string::npos);
}

}  // namespace
}  // namespace orvane
