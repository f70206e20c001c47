// orvane-cli run: the JSON document, the exit codes and the options, on small
// cases written with the case writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "files/RFiles.h"
#include "support/CaseBuilder.h"
#include "support/CliRunner.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CaseBuilder;
using test::CliRun;
using test::ScratchDir;

// The ordered type keeps the keys as they stand in the text, where plain nlohmann::json would sort
// them by name. Output that is not one JSON document makes parse throw, which fails the test, so
// call this only for runs that print a document: exit codes 0 and 1, not 2 or 3.
nlohmann::ordered_json JsonOf(const CliRun& r) { return nlohmann::ordered_json::parse(r.out); }

// The program runs with the scratch folder as its place of work, so "panel" and "report.txt" in
// the argument lists are names inside that folder.
CliRun RunCli(const ScratchDir& dir, const std::vector<std::string>& args) {
  return test::RunCliIn(dir.path(), args);
}

// Writes the case of the builder as NAME.dtt and NAME.rls in the folder.
void WriteCase(const ScratchDir& dir, const std::string& name, const CaseBuilder& b) {
  // ASSERT_TRUE needs a function that returns void, and a failure leaves only this function. The
  // calling test is then marked as failed but still goes on to its run.
  auto c = b.build();
  ASSERT_TRUE(WriteAssessmentsFile(*c, (dir / (name + ".dtt")).string()).Ok);
  ASSERT_TRUE(WriteRealisationsFile(*c, (dir / (name + ".rls")).string()).Ok);
}

// Three experts, four seed items and two target items on the UNI scale.
CaseBuilder PanelBuilder() {
  // The order of the calls fixes the slots that the tests rely on. The items S1 to S4 take 1 to 4,
  // T1 takes 5 and T2 takes 6; the experts A, B and C take 1 to 3. Each call builds a new panel,
  // so a test can chain more calls onto it: a second assess for the same expert and item takes the
  // place of the values given here. The third argument of item is the realisation, and it is what
  // makes an item a seed item.
  return CaseBuilder()
      .item("S1", "UNI", 15.0f)
      .item("S2", "UNI", 25.0f)
      .item("S3", "UNI", 4.2f)
      .item("S4", "UNI", 70.0f)
      .item("T1", "UNI")
      .item("T2", "UNI")
      .expert("A")
      .expert("B")
      .expert("C")
      .assess("A", "S1", {10, 15.5f, 20})
      .assess("A", "S2", {20, 26, 30})
      .assess("A", "S3", {3, 4, 6})
      .assess("A", "S4", {50, 65, 80})
      .assess("A", "T1", {1, 2, 3})
      .assess("A", "T2", {100, 150, 300})
      .assess("B", "S1", {12, 16, 22})
      .assess("B", "S2", {18, 24, 33})
      .assess("B", "S3", {1, 2.5f, 3.5f})
      .assess("B", "S4", {60, 72, 90})
      .assess("B", "T1", {1.5f, 2.5f, 3.5f})
      .assess("B", "T2", {120, 160, 250})
      .assess("C", "S1", {5, 9, 30})
      .assess("C", "S2", {10, 22, 40})
      .assess("C", "S3", {2, 4.5f, 9})
      .assess("C", "S4", {40, 75, 100})
      .assess("C", "T1", {0.5f, 2.2f, 5})
      .assess("C", "T2", {90, 200, 400});
}

// The keys of one expert record in document order. The decision maker's record starts with the
// same keys and adds two at its end, so a change here touches both checks.
const char* const kRecordKeys[] = {"slot",
                                   "id",
                                   "name",
                                   "calibration",
                                   "mean_info_total",
                                   "mean_info_realization",
                                   "seed_count",
                                   "calibration_seed_count",
                                   "bin_counts",
                                   "unnormalized_weight",
                                   "normalized_weight_without_dm",
                                   "normalized_weight_with_dm",
                                   "rel_info_to_dm_total",
                                   "rel_info_to_dm_realization"};

// The keys come back in document order, so comparing two lists fails on a moved key as well as on
// a missing or an added one.
std::vector<std::string> KeysOf(const nlohmann::ordered_json& j) {
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST(RunCommand, DocumentHasTheKeysInOrder) {
  ScratchDir dir;
  WriteCase(dir, "panel", PanelBuilder());
  // Here the case is named by its .dtt file, elsewhere by its .rls file or by the bare name. All
  // three forms are accepted, and the "case" field holds the name without the extension.
  const CliRun r = RunCli(dir, {"run", "panel.dtt"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(r.out);
  // The fields read further down must all be present, even where their value is null. The document
  // is const, so [] cannot add a missing key, and nlohmann::json makes the key's presence a
  // precondition.
  EXPECT_EQ(KeysOf(j), (std::vector<std::string>{"orvane", "command", "case", "inputs", "settings",
                                                 "error", "message", "levels", "significance_level",
                                                 "optimisation_stop", "experts", "decision_maker",
                                                 "items", "assessments", "robustness"}));
  EXPECT_EQ(j["orvane"]["version"], "1.0");
  EXPECT_EQ(j["orvane"]["schema"], "run/1.1");
  EXPECT_EQ(j["command"], "run");
  // The levels as the case holds them (singles), and the settings of the run.
  EXPECT_EQ(j["levels"].size(), 3u);
  // The number is narrowed to float before the comparison. A JSON 0.05 is read as a double, and
  // that double differs from 0.05f widened to double, so comparing without get<float>() could fail
  // on a right value.
  EXPECT_EQ(j["levels"][0].get<float>(), 0.05f);
  EXPECT_EQ(j["levels"][1].get<float>(), 0.5f);
  EXPECT_EQ(j["levels"][2].get<float>(), 0.95f);
  EXPECT_EQ(
      KeysOf(j["settings"]),
      (std::vector<std::string>{"weights", "optimisation", "alpha", "power", "overshoot", "chi2",
                                "info", "dm_name", "discrepancy", "bayes", "user_weights",
                                "robustness", "leave_out", "max_splits", "seed"}));
  EXPECT_EQ(j["settings"]["weights"], "global");
  EXPECT_EQ(j["settings"]["optimisation"], true);
  EXPECT_EQ(j["settings"]["power"].get<float>(), 1.0f);
  EXPECT_EQ(j["settings"]["overshoot"].get<float>(), 0.1f);
  EXPECT_EQ(j["settings"]["chi2"], "new");
  // No --robustness option was given, so both the setting and the result below are null, with
  // their keys still in place.
  EXPECT_TRUE(j["settings"]["robustness"].is_null());
  EXPECT_EQ(j["case"], "panel");
  EXPECT_EQ(j["error"], 0);
  EXPECT_EQ(j["message"], "");
  EXPECT_TRUE(j["robustness"].is_null());
  ASSERT_EQ(j["experts"].size(), 3u);
  std::vector<std::string> recordKeys(std::begin(kRecordKeys), std::end(kRecordKeys));
  for (const auto& e : j["experts"]) EXPECT_EQ(KeysOf(e), recordKeys);
  // Slots count from 1 while JSON arrays count from 0, so index 1 is slot 2, expert B.
  EXPECT_EQ(j["experts"][1]["slot"], 2);
  EXPECT_EQ(j["experts"][1]["id"], "B");
  EXPECT_EQ(j["experts"][1]["seed_count"], 4);
  const auto& dm = j["decision_maker"];
  // From here on the list describes the decision maker's record, so the check of the experts has
  // to come before these two lines.
  recordKeys.push_back("quantiles");
  recordKeys.push_back("distribution_percents");
  EXPECT_EQ(KeysOf(dm), recordKeys);
  EXPECT_EQ(dm["id"], "DMaker 1");
  // The decision maker takes the slot after the three experts.
  EXPECT_EQ(dm["slot"], 4);
  // The decision maker has no weight in a set that leaves the decision maker out, so the value is
  // null and not 0.
  EXPECT_TRUE(dm["normalized_weight_without_dm"].is_null());
  // There is one entry per item, seed and target alike: 4 + 2 = 6. Index 4 is therefore T1, the
  // first target item, and it has one value for each of the three levels.
  ASSERT_EQ(dm["quantiles"].size(), 6u);
  EXPECT_EQ(dm["quantiles"][4]["item"], "T1");
  EXPECT_EQ(dm["quantiles"][4]["values"].size(), 3u);
  ASSERT_EQ(j["items"].size(), 6u);
  std::vector<std::string> itemKeys;
  for (auto it = j["items"][0].begin(); it != j["items"][0].end(); ++it)
    itemKeys.push_back(it.key());
  EXPECT_EQ(itemKeys, (std::vector<std::string>{"slot", "id", "name", "scale", "seed",
                                                "realization", "intrinsic_low", "intrinsic_high"}));
  // 15.0 is exact in both float and double, so this comparison needs no narrowing. A realisation
  // such as the 4.2 of S3 would need it.
  EXPECT_EQ(j["items"][0]["realization"], 15.0);
  EXPECT_TRUE(j["items"][4]["realization"].is_null()) << "a target item has no realisation";
  // Without the discrepancy option the tables show "N/A".
  EXPECT_TRUE(j["experts"][0]["rel_info_to_dm_total"].is_null());
}

// One refused command line and what it must give. Exit 1 is a run that was refused and still
// prints its document, 2 is a wrong use of the options, and 3 is a case that could not be loaded.
struct ExitCase {
  const char* name;
  std::vector<std::string> args;
  int exit;
  // Without the newline that ends it on stderr. A null pointer leaves stderr unchecked and is for
  // rows with exit 2 or 3 only, because the exit 1 branch compares the JSON message with this text
  // and does not test for null.
  const char* message;  // on stderr; also in the JSON for exit 1
  int code;             // JSON error for exit 1
};

// The line between exit 2 and exit 1 runs between reading an option and running with it. "abc" is
// no number and -0.1 is below 0, so --alpha itself rejects them with 2; 1.5 is a readable number
// for --power, and it is the run that refuses it, with error -101. An unknown expert in
// --user-weight counts as wrong use too, although it takes the loaded case to notice it.
const ExitCase kExitCases[] = {
    {"unknown weight method", {"run", "panel", "--weights", "best"}, 2, nullptr, 0},
    {"level that is no number",
     {"run", "panel", "--alpha", "abc"},
     2,
     "--alpha: expected a number of 0 or more, got \"abc\"",
     0},
    {"negative level",
     {"run", "panel", "--alpha", "-0.1"},
     2,
     "--alpha: expected a number of 0 or more, got \"-0.1\"",
     0},
    {"user weight without =",
     {"run", "panel", "--user-weight", "A"},
     2,
     "--user-weight: expected ID=W with a number W, got \"A\"",
     0},
    {"user weight of an unknown expert",
     {"run", "panel", "--weights", "user", "--no-optimisation", "--user-weight", "Z=0.2"},
     2,
     "The case has no expert `Z`",
     0},
    {"no case", {"run"}, 2, nullptr, 0},
    {"unknown robustness kind", {"run", "panel", "--robustness", "seeds"}, 2, nullptr, 0},
    {"missing case files", {"run", "nosuchcase"}, 3, nullptr, 0},
    {"illegal power",
     {"run", "panel", "--power", "1.5"},
     1,
     "Illegal Calibration Power parameter",
     -101},
    {"illegal overshoot",
     {"run", "panel", "--overshoot", "0.001"},
     1,
     "Illegal Intrinsic Range parameter",
     -102},
    {"no user weights",
     {"run", "panel", "--weights", "user", "--no-optimisation"},
     1,
     "No User Weights specified",
     -9},
    {"user weight of 1",
     {"run", "panel", "--weights", "user", "--no-optimisation", "--user-weight", "B=1"},
     1,
     "User Weight with 1.0 value: not allowed",
     -8},
    {"robustness on experts with user weights",
     {"run", "panel", "--weights", "user", "--no-optimisation", "--user-weight", "A=0.5",
      "--robustness", "experts"},
     1,
     "Can`t run robustness/experts with user weights",
     -303},
};

TEST(RunCommand, ExitCodesMessagesAndErrorCodes) {
  ScratchDir dir;
  WriteCase(dir, "panel", PanelBuilder());
  for (const auto& ec : kExitCases) {
    // The rows share one test and one folder, so the trace is what tells which row a failure
    // belongs to.
    SCOPED_TRACE(ec.name);
    const CliRun r = RunCli(dir, ec.args);
    EXPECT_EQ(r.exitCode, ec.exit) << r.err;
    if (ec.message) {
      EXPECT_EQ(r.err, std::string(ec.message) + "\n");
    }
    if (ec.exit == 1) {
      const auto j = JsonOf(r);
      EXPECT_EQ(j["error"], ec.code);
      EXPECT_EQ(j["message"], ec.message);
      // A refused run keeps the key and sets it to null, so a reader can tell refusal from a
      // result without looking for missing keys.
      EXPECT_TRUE(j["decision_maker"].is_null());
    } else {
      EXPECT_TRUE(r.out.empty()) << "no document for usage and load errors";
    }
  }
}

TEST(RunCommand, CheckRefusalIsReportedWithTheCheckMessage) {
  ScratchDir dir;
  // The new values replace B's 18, 24, 33 for S2. 30 is above 24, so the quantiles do not
  // increase. Writing the files still succeeds; the refusal comes from the run.
  WriteCase(dir, "bad", PanelBuilder().assess("B", "S2", {30, 24, 33}));
  const CliRun r = RunCli(dir, {"run", "bad.rls"});
  EXPECT_EQ(r.exitCode, 1);
  const std::string message = "Non-increasing or empty quantiles found, expert `B`, item `S2`";
  EXPECT_EQ(r.err, message + "\n");
  const auto j = JsonOf(r);
  EXPECT_EQ(j["error"], -204);
  EXPECT_EQ(j["message"], message);
  EXPECT_EQ(j["experts"].size(), 0u) << "the experts were not counted";
  // The items are listed even though the check stopped the run, unlike the experts above.
  EXPECT_EQ(j["items"].size(), 6u);
}

TEST(RunCommand, EveryWeightMethodRuns) {
  ScratchDir dir;
  WriteCase(dir, "panel", PanelBuilder());
  // The user weight run has to stay last: the check after the loop takes it with runs.back().
  const std::vector<std::vector<std::string>> runs = {
      {"run", "panel"},
      {"run", "panel", "--weights", "global", "--no-optimisation", "--alpha", "0"},
      {"run", "panel", "--weights", "item"},
      {"run", "panel", "--weights", "equal", "--no-optimisation"},
      {"run", "panel", "--weights", "user", "--no-optimisation", "--user-weight", "A=0.6"},
  };
  for (const auto& args : runs) {
    // In the lists that name a method, args[3] is the word after --weights.
    SCOPED_TRACE(args.size() > 3 ? args[3] : "default");
    const CliRun r = RunCli(dir, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto j = JsonOf(r);
    EXPECT_EQ(j["error"], 0);
    EXPECT_FALSE(j["decision_maker"].is_null());
    EXPECT_EQ(j["decision_maker"]["quantiles"].size(), 6u);
  }
  // User weights: A's weight as given, the rest shared by B and C.
  const auto j = JsonOf(RunCli(dir, runs.back()));
  EXPECT_EQ(j["experts"][0]["normalized_weight_without_dm"].get<float>(), 0.6f);
  // B and C share what A leaves. The sum has to follow this path and not use the literal 0.2f:
  // 0.6f is slightly above 0.6, so (1 - 0.6f) / 2 rounds to 0.19999999, one float step below 0.2f,
  // and the exact comparison would fail.
  const float share = static_cast<float>((1.0L - 0.6f) / 2);
  EXPECT_EQ(j["experts"][1]["normalized_weight_without_dm"].get<float>(), share);
  EXPECT_EQ(j["experts"][2]["normalized_weight_without_dm"].get<float>(), share);
}

TEST(RunCommand, RobustnessRowsAreTheRecordsThatTookPart) {
  ScratchDir dir;
  // S2 and expert C are filtered out of the run.
  WriteCase(dir, "panel", PanelBuilder().filteredItem("S2").filteredExpert("C"));
  const CliRun items = RunCli(dir, {"run", "panel", "--robustness", "items"});
  ASSERT_EQ(items.exitCode, 0) << items.err;
  const auto ji = JsonOf(items);
  EXPECT_EQ(ji["robustness"]["on"], "items");
  std::vector<std::string> ids;
  for (const auto& row : ji["robustness"]["rows"]) ids.push_back(row["id"]);
  // T1 and T2 are missing because they have no realisation to score, and S2 because it is filtered
  // out. That leaves three of the six items, in case order.
  EXPECT_EQ(ids, (std::vector<std::string>{"S1", "S3", "S4"}));
  // After a robustness run the record has the id "None" in place of the default "DMaker 1".
  EXPECT_EQ(ji["decision_maker"]["id"], "None");
  // A filtered expert is left out of the expert records as well, not only out of the rows.
  EXPECT_EQ(ji["experts"].size(), 2u);
  for (const auto& row : ji["robustness"]["rows"]) {
    std::vector<std::string> keys;
    for (auto it = row.begin(); it != row.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "set", "id", "left_out", "error", "message", "rel_info_total",
                        "rel_info_realization", "combined_score", "calibration",
                        "rel_info_to_dm_total", "rel_info_to_dm_realization"}));
  }

  const CliRun experts = RunCli(dir, {"run", "panel", "--robustness", "experts"});
  ASSERT_EQ(experts.exitCode, 0) << experts.err;
  const auto je = JsonOf(experts);
  EXPECT_EQ(je["robustness"]["on"], "experts");
  ids.clear();
  for (const auto& row : je["robustness"]["rows"]) ids.push_back(row["id"]);
  // One row for each expert that took part, so C has none.
  EXPECT_EQ(ids, (std::vector<std::string>{"A", "B"}));
}

TEST(RunCommand, NameAndDiscrepancyOptions) {
  ScratchDir dir;
  WriteCase(dir, "panel", PanelBuilder());
  // "Alpha" has 5 characters, within the 8 that --dm-name keeps, so it comes back whole.
  const CliRun r = RunCli(dir, {"run", "panel", "--dm-name", "Alpha", "--discrepancy"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto j = JsonOf(r);
  EXPECT_EQ(j["decision_maker"]["id"], "Alpha");
  EXPECT_EQ(j["decision_maker"]["rel_info_to_dm_total"], 0.0) << "the newest DM's own";
  // Without --discrepancy these fields are null, so being a number shows that the option took
  // effect.
  for (const auto& e : j["experts"]) EXPECT_TRUE(e["rel_info_to_dm_total"].is_number());
}

TEST(RunCommand, BayesianUpdatesGiveTheValuesWorkedByHand) {
  // tests/reference/bayes_fixture.py: the ranges stay those of the quantiles
  // before the update; both experts then catch one realisation in bin 2 and
  // one in bin 3.
  ScratchDir dir;
  WriteCase(dir, "hand", test::BayesHandFixtureBuilder());
  const CliRun r = RunCli(dir, {"run", "hand", "--bayes"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto j = JsonOf(r);
  // Low and high bound per item. They fit the default overshoot of 0.1: for the first item a span
  // of 12, from 10.5 to 22.5, is widened by 1.2 on each side to 9.3 and 23.7.
  const double ranges[3][2] = {{9.3, 23.7}, {17.0, 35.0}, {0.95, 4.55}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Both bounds use a tolerance scaled by the upper one, which is 2.37e-5 for the first item.
    EXPECT_NEAR(j["items"][i]["intrinsic_low"], ranges[i][0], 1e-6 * ranges[i][1]);
    EXPECT_NEAR(j["items"][i]["intrinsic_high"], ranges[i][1], 1e-6 * ranges[i][1]);
  }
  // The columns are calibration, information on the realisations and information in total. The
  // document lists the total before the realisation value, so do not copy the order from there.
  // Both experts have the same bin counts, hence the same calibration.
  const double scores[2][3] = {{0.9357783, 0.248459, 0.2844844},
                               {0.9357783, 0.1010704, 0.07536151}};
  for (std::size_t e = 0; e < 2; ++e) {
    SCOPED_TRACE(e);
    const auto& x = j["experts"][e];
    EXPECT_NEAR(x["calibration"], scores[e][0], 1e-5 * scores[e][0]);
    EXPECT_NEAR(x["mean_info_realization"], scores[e][1], 1e-5 * scores[e][1]);
    EXPECT_NEAR(x["mean_info_total"], scores[e][2], 1e-5 * scores[e][2]);
  }
}

TEST(RunCommand, ExampleCaseRunsWithEveryMethodAndBothRobustnessKinds) {
  ScratchDir dir;
  // A path without an extension, outside the scratch folder. The document must still name the case
  // by the last part alone.
  const auto example = test::SourceDir() / "examples" / "reactor";
  const std::vector<std::vector<std::string>> option_sets = {
      {},
      {"--weights", "global", "--no-optimisation", "--alpha", "0.01"},
      {"--weights", "item"},
      {"--weights", "equal", "--no-optimisation"},
      {"--weights", "user", "--no-optimisation", "--user-weight", "AHansen=0.3"},
      {"--robustness", "items"},
      {"--weights", "item", "--robustness", "items"},
      {"--robustness", "experts"},
      {"--weights", "equal", "--no-optimisation", "--robustness", "experts"},
      {"--bayes"},
      {"--bayes", "--robustness", "items"},
      {"--bayes", "--robustness", "experts"},
  };
  for (const auto& opts : option_sets) {
    std::vector<std::string> args = {"run", example.string()};
    args.insert(args.end(), opts.begin(), opts.end());
    std::string name;
    for (const auto& o : opts) name += o + " ";
    SCOPED_TRACE(name);
    const CliRun r = RunCli(dir, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto j = JsonOf(r);
    EXPECT_EQ(j["case"], "reactor");
    // The next lines read inside this record, so a null has to end the test here.
    ASSERT_FALSE(j["decision_maker"].is_null());
    EXPECT_EQ(j["decision_maker"]["quantiles"].size(), j["items"].size());
    // Only items with a realisation can be left out in an analysis on items, so their number is
    // the number of rows to expect there.
    std::size_t seeds = 0;
    for (const auto& item : j["items"]) seeds += item["realization"].is_null() ? 0 : 1;
    if (j["robustness"].is_null()) {
      // A null result is right only when the analysis was not asked for. Without this check a run
      // that dropped the option would pass unnoticed.
      EXPECT_TRUE(std::find(opts.begin(), opts.end(), "--robustness") == opts.end());
      continue;
    }
    const bool onItems = j["robustness"]["on"] == "items";
    EXPECT_EQ(j["decision_maker"]["id"], "None");
    EXPECT_EQ(j["robustness"]["rows"].size(), onItems ? seeds : j["experts"].size());
  }
}

// The window ends the analysis on experts silently; the batch program says
// which reduced run failed and why, in the JSON and on stderr.
TEST(RunCommand, AFailedReducedRunOnExpertsSaysWhatFailed) {
  ScratchDir dir;
  // T1 is validly assessed by A only: without A no weighted expert assessed it.
  WriteCase(dir, "panel",
            PanelBuilder()
                .assess("B", "T1", {MissingValue, MissingValue, MissingValue})
                .assess("C", "T1", {MissingValue, MissingValue, MissingValue}));
  const CliRun r = RunCli(dir, {"run", "panel", "--robustness", "experts"});
  EXPECT_EQ(r.exitCode, 1);
  const auto j = JsonOf(r);
  // Run errors such as -204 are negative, while a positive code is the slot of the item that
  // stopped the calculation. T1 comes after the four seed items, so it is 5.
  EXPECT_EQ(j["error"], 5) << "the item index of T1";
  const std::string message =
      "The reduced run without expert `A` failed: No experts with non-zero weight have "
      "assessed item 5 (T1). Calculations cancelled.";
  EXPECT_EQ(j["message"], message);
  EXPECT_EQ(r.err, message + "\n");
  // No rows are kept from the reduced runs once one of them has failed.
  EXPECT_TRUE(j["robustness"].is_null());
}

// A and C, the best calibrated experts of the panel (bins 0 2 2 0), skipped
// T2: at their level nobody with weight answered T2. The default run keeps
// the best level below it and says where the search stopped, in the JSON and
// on stderr.
TEST(RunCommand, AStudyWhoseBestExpertsSkippedAQuestionRuns) {
  ScratchDir dir;
  WriteCase(dir, "panel", PanelBuilder());
  // This run on the full panel only measures the calibrations. They stay valid for the second
  // case, because T2 is a target item and leaving it out does not change how the seed items are
  // scored. For A the realisations 15 and 25 fall between the first and second quantile, 4.2 and
  // 70 between the second and third, which gives 0 2 2 0.
  const auto plain = JsonOf(RunCli(dir, {"run", "panel", "--no-optimisation"}));
  const double top = plain["experts"][0]["calibration"].get<double>();
  ASSERT_EQ(plain["experts"][2]["calibration"].get<double>(), top);
  // B lands in bins 2, 3, 4 and 2 for S1 to S4, because 4.2 is above the 3.5 given for S3. The
  // counts 0 2 1 1 are less even, so the calibration is lower. If an edit to the panel broke this
  // order, the rest of the test would prove nothing, hence the assertions.
  ASSERT_LT(plain["experts"][1]["calibration"].get<double>(), top);
  WriteCase(dir, "skipped",
            PanelBuilder()
                .assess("A", "T2", {MissingValue, MissingValue, MissingValue})
                .assess("C", "T2", {MissingValue, MissingValue, MissingValue}));
  const CliRun r = RunCli(dir, {"run", "skipped"});
  // A stopped search is a success with a note, not a refusal: the level below it still gives a
  // decision maker.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto j = JsonOf(r);
  const auto& stop = j["optimisation_stop"];
  ASSERT_TRUE(stop.is_object()) << j.dump();
  EXPECT_EQ(stop["error"], 6);
  EXPECT_EQ(stop["item"], "T2");
  // The stop names the level that failed, which only A and C reach. The level the run used has to
  // be lower, so that B, who did assess T2, has weight.
  EXPECT_EQ(stop["level"].get<double>(), top);
  EXPECT_LT(j["significance_level"].get<double>(), top);
  const std::string message = stop["message"];
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with these words.
  EXPECT_EQ(message.rfind("The DM optimisation stopped at significance level ", 0), 0u);
  EXPECT_NE(message.find("no expert with weight there assessed item 6 (T2)"), std::string::npos);
  EXPECT_EQ(r.err, "Note: " + message + "\n");
  // A run that tries every level has no stop.
  EXPECT_TRUE(JsonOf(RunCli(dir, {"run", "panel"}))["optimisation_stop"].is_null());
}

// A refused run writes no report: a report file it would have made is not
// there afterwards, and one that was there keeps its bytes, appended to or
// to be replaced.
TEST(RunCommand, ARefusedRunLeavesTheReportFileAsItWas) {
  ScratchDir dir;
  WriteCase(dir, "panel", PanelBuilder());
  // The text ends in CR LF so that the byte comparison also notices a changed line end.
  const std::string kept = "an earlier report\r\n";
  const struct {
    const char* name;
    bool exists;
    std::vector<std::string> more;
  } rows[] = {{"a new file", false, {}},
              {"a file to append to", true, {}},
              {"a file to replace", true, {"--overwrite"}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto path = dir / "report.txt";
    // Each row starts without the file that the row before may have left. Removing a file that is
    // not there is no error.
    std::filesystem::remove(path);
    if (row.exists) test::WriteFileBytes(path, kept);
    // The level 0.99 with the optimisation switched off is what gets the run refused. If the panel
    // changed so that this level was accepted, the test would no longer cover a refusal.
    std::vector<std::string> args = {"run",  "panel",    "--no-optimisation", "--alpha",
                                     "0.99", "--report", "report.txt"};
    args.insert(args.end(), row.more.begin(), row.more.end());
    const CliRun r = RunCli(dir, args);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(std::filesystem::exists(path), row.exists);
    if (row.exists) EXPECT_EQ(test::ReadFileBytes(path), kept);
  }
}

// Options that have no effect say so, and the options that switch each
// other say what they did.
TEST(RunCommand, OptionsSayWhatTheyDo) {
  ScratchDir dir;
  WriteCase(dir, "panel", PanelBuilder());
  // err is the whole of stderr. Left empty, it means "nothing printed" for exit 0 but "not
  // checked" for any other exit code.
  const struct {
    const char* name;
    std::vector<std::string> args;
    int exit;
    std::string err;
  } rows[] = {
      {"equal weights run without optimisation by themselves",
       {"run", "panel", "--weights", "equal"},
       0,
       ""},
      {"user weights too", {"run", "panel", "--weights", "user", "--user-weight", "A=0.5"}, 0, ""},
      {"optimisation asked for with equal weights is refused with a hint",
       {"run", "panel", "--weights", "equal", "--optimisation"},
       1,
       "DM optimization can be performed with the Global and Item Weights only\n"
       "Equal and user weights run without DM optimisation: leave out --optimisation, or "
       "choose --weights global or item\n"},
      {"both optimisation switches",
       {"run", "panel", "--optimisation", "--no-optimisation"},
       2,
       ""},
      {"--alpha while optimisation is on",
       {"run", "panel", "--alpha", "0.01"},
       0,
       "Warning: --alpha has no effect while DM optimisation is on (the optimisation chooses the "
       "level); add --no-optimisation to run at it\n"},
      {"--alpha with equal weights",
       {"run", "panel", "--weights", "equal", "--alpha", "0.01"},
       0,
       "Warning: --alpha has no effect with equal or user weights, which use no significance "
       "level\n"},
      {"--alpha without optimisation is used",
       {"run", "panel", "--no-optimisation", "--alpha", "0"},
       0,
       ""},
      {"--user-weight without user weights",
       {"run", "panel", "--user-weight", "A=0.5"},
       0,
       "Warning: --user-weight has no effect without --weights user\n"},
      {"an expert given twice",
       {"run", "panel", "--weights", "user", "--user-weight", "A=0.5", "--user-weight", "a=0.2"},
       0,
       "Warning: --user-weight gives expert `a` more than once; the last one counts\n"},
      {"a DM name that is cut",
       {"run", "panel", "--dm-name", "Consensus"},
       0,
       "Warning: --dm-name is cut to 8 characters: `Consensu`\n"},
      {"a DM name that is an expert's id",
       {"run", "panel", "--dm-name", "b"},
       0,
       "Warning: --dm-name `b` is the id of an expert too: the decision maker and the expert "
       "will share it\n"},
      {"a run message without its leading blank",
       {"run", "panel", "--no-optimisation", "--alpha", "0.99"},
       1,
       ""},  // checked below
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CliRun r = RunCli(dir, row.args);
    EXPECT_EQ(r.exitCode, row.exit) << r.err;
    if (!row.err.empty() || row.exit == 0) {
      EXPECT_EQ(r.err, row.err);
    }
    // Wrong use of the options prints no document, so parsing the output would throw.
    if (row.exit != 2) {
      EXPECT_FALSE(JsonOf(r).is_null());
    }
  }
  // The message goes on with the limits, so only its beginning is compared.
  const CliRun level = RunCli(dir, {"run", "panel", "--no-optimisation", "--alpha", "0.99"});
  EXPECT_EQ(level.err.rfind("Check the Significance Level field value (must be non-empty and "
                            "between ",
                            0),
            0u)
      << level.err;
  EXPECT_EQ(JsonOf(level)["message"].get<std::string>().front(), 'C');
  // The user weight given twice: the last one is the one used.
  const auto twice = JsonOf(RunCli(dir, rows[8].args));
  EXPECT_EQ(twice["experts"][0]["normalized_weight_without_dm"].get<float>(), 0.2f);
}

TEST(BatchProgram, VersionAndHelpSayWhatTheProgramDoes) {
  const CliRun version = test::RunCli({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("orvane-cli ", 0), 0u) << version.out;
  EXPECT_EQ(version.out.back(), '\n');
  // Every command's help lists the exit codes and names no window; numeric
  // options show as numbers.
  for (const char* command : {"check", "convert", "import", "export-csv", "run", "distribution",
                              "fit", "questionnaire", "export", "rangegraph"}) {
    SCOPED_TRACE(command);
    const CliRun help = test::RunCli({command, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Exit codes: 0 success"), std::string::npos);
    EXPECT_NE(help.out.find("4 an existing file was not replaced"), std::string::npos);
    // The search covers the whole text, so an option description that uses one of these words,
    // even inside a longer word, fails too.
    for (const char* word : {"window", "dialog"})
      EXPECT_EQ(help.out.find(word), std::string::npos) << word;
  }
  const CliRun run = test::RunCli({"run", "--help"});
  // The word after the option shows the kind of value it takes, and it has to match to the letter.
  for (const char* option : {"--alpha NUMBER", "--power NUMBER", "--overshoot NUMBER",
                             "--width INT", "--decimals INT", "--weights-file FILE", "--csv DIR"})
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace orvane
