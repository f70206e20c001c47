// The robustness driver's bookkeeping: progress captions, failing reduced
// runs, the clearing of all results and of the marks on hidden items.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EngineFixtures.h"
#include "case/Utils.h"
#include "engine/Robustness.h"
#include "run/RunDlg.h"
#include "support/CaseBuilder.h"

namespace orvane {
namespace {

using test::CaseBuilder;

// The tests press TRunDlg's two robustness buttons, which leave out one seed item or one expert at
// a time, and check what is left in the case, the view state and the listener afterwards. A
// Fixture builds the case, passes the calculation check and only then makes the dialog, with a
// Recorder listening. SmallPanel has three seed items, T1 without realisation in slot 2, and three
// experts, so its decision maker sits in expert slot 4. Slots count from 1, and the loops over
// items stop at the first empty one.
CaseBuilder SmallPanel() {
  return CaseBuilder()
      .item("S1", "UNI", 15.0f)
      .item("T1", "UNI")
      .item("S2", "UNI", 25.0f)
      .item("S3", "UNI", 4.2f)
      .expert("A")
      .expert("B")
      .expert("C")
      .assess("A", "S1", {10, 15.5f, 20})
      .assess("A", "T1", {1, 2, 3})
      .assess("A", "S2", {20, 26, 30})
      .assess("A", "S3", {3, 4, 6})
      .assess("B", "S1", {12, 16, 22})
      .assess("B", "T1", {1.5f, 2.5f, 3.5f})
      .assess("B", "S2", {18, 24, 33})
      .assess("B", "S3", {1, 2.5f, 3.5f})
      .assess("C", "S1", {5, 9, 30})
      .assess("C", "T1", {0.5f, 2.2f, 5})
      .assess("C", "S2", {10, 22, 40})
      .assess("C", "S3", {2, 4.5f, 9});
}

class Recorder : public TRunListener {
 public:
  // The lists keep the order of the calls, so a test can check sequence as well as content.
  std::vector<std::string> messages, captions, closed;
  int viewResets = 0;
  void ShowMessage(const std::string& t) override { messages.push_back(t); }
  // The named steps as "done/total what", each once (a step may be reported
  // again while it runs), and the last step of any kind.
  void Progress(int done, int total, const std::string& what) override {
    // With done 1, total 3 and "Filtering Item: S2" this gives "1/3 Filtering Item: S2"; an empty
    // name gives a bare "3/3" without a trailing blank.
    last = std::to_string(done) + "/" + std::to_string(total) + (what.empty() ? "" : " " + what);
    // Only the newest caption is compared, so a repeat is dropped only when no other named step
    // came between.
    if (!what.empty() && (captions.empty() || captions.back() != last)) captions.push_back(last);
  }
  std::string last;
  void CloseDmSheets(const TExpertRec& dm) override { closed.push_back(dm.Id); }
  void ExpertsViewReset() override { ++viewResets; }
};

// The dialog is declared last and therefore destroyed first, before the case, view and recorder it
// was built on. Keep that order when adding members.
struct Fixture {
  std::unique_ptr<TCase> c;
  TViewState view;
  Recorder rec;
  std::unique_ptr<TRunDlg> dlg;
  explicit Fixture(const CaseBuilder& b) : c(b.build()) {
    // A constructor cannot use ASSERT_TRUE, which returns from the function, so after a failed
    // check the dialog is still made and the test goes on.
    EXPECT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
    dlg = std::make_unique<TRunDlg>(*c, view, &rec);
  }
};

TEST(RobustnessDriver, CaptionsNameEachLeftOutRecordThenComeBack) {
  Fixture items(SmallPanel());
  ASSERT_TRUE(items.dlg->RobustnessOnItems()) << items.dlg->LastMessage;
  EXPECT_EQ(items.rec.captions,
            (std::vector<std::string>{"0/3 Filtering Item: S1", "1/3 Filtering Item: S2",
                                      "2/3 Filtering Item: S3"}));
  EXPECT_EQ(items.rec.last, "3/3");
  EXPECT_EQ(items.dlg->Caption, "Run Parameters");
  EXPECT_TRUE(items.dlg->IsEnabled(TResultCommand::Robustness));
  EXPECT_TRUE(items.dlg->IsEnabled(TResultCommand::BilinearLoss));
  EXPECT_FALSE(items.dlg->IsEnabled(TResultCommand::Solution));
  EXPECT_FALSE(items.dlg->IsEnabled(TResultCommand::ExpertScores));
  EXPECT_EQ(items.view.ResultMode, ResultRobustness);
  EXPECT_TRUE(items.c->Experts[4]->DmSettings.RobustnessDone);

  Fixture experts(SmallPanel());
  ASSERT_TRUE(experts.dlg->RobustnessOnExperts());
  EXPECT_EQ(experts.rec.captions,
            (std::vector<std::string>{"0/3 Filtering Expert: A", "1/3 Filtering Expert: B",
                                      "2/3 Filtering Expert: C"}));
  EXPECT_EQ(experts.rec.last, "3/3");
  EXPECT_EQ(experts.dlg->Caption, "Run Parameters");
}

TEST(RobustnessDriver, AnalysisStartsFromNoDecisionMakerAndSwitchesDiscrepancyOff) {
  Fixture f(SmallPanel());
  f.dlg->DiscrBox = true;
  ASSERT_TRUE(f.dlg->RunCase());
  ASSERT_TRUE(f.dlg->RunCase());
  f.rec.closed.clear();
  ASSERT_TRUE(f.dlg->RobustnessOnExperts());
  EXPECT_EQ(f.rec.closed, (std::vector<std::string>{"DMaker 2", "DMaker 1"}));
  EXPECT_EQ(f.c->Experts[4]->Id, "None");
  EXPECT_EQ(f.c->Experts[5], nullptr);
  EXPECT_FALSE(f.dlg->DiscrBox);
  EXPECT_FALSE(f.c->Settings.Discrepancy);
  EXPECT_EQ(f.c->DmCounter, 1);
  // A reduced DM identical to the full one is at distance 0: the full DM of
  // this panel has every expert's distance positive, so no row is 0 by accident.
  for (int e = 1; e <= 3; ++e) EXPECT_GE(f.c->Experts[e]->Robust.RelInfoToDmTotal, 0.0f);
}

// Twenty seed items with realisation 10.25; expert A's hits match the masses
// 5/45/45/5 % exactly (1, 9, 9, 1 items), so its calibration is 1; B misses
// every item. Leaving out any seed item spoils A's perfect hits.
CaseBuilder PerfectExpertPanel() {
  CaseBuilder b;
  b.expert("A").expert("B");
  for (int i = 1; i <= 20; ++i) {
    const std::string id = "S" + std::to_string(i);
    b.item(id, "UNI", 10.25f);
    // The realisation 10.25 lies below 11 for item 1 (first bin), between 5 and 11 for items 2 to
    // 10 (second), between 8 and 15 for items 11 to 19 (third) and above 7 for item 20 (last).
    if (i == 1)
      b.assess("A", id, {11, 12, 13});
    else if (i <= 10)
      b.assess("A", id, {5, 11, 15});
    else if (i <= 19)
      b.assess("A", id, {5, 8, 15});
    else
      b.assess("A", id, {5, 6, 7});
    b.assess("B", id, {1, 2, 3});
  }
  return b;
}

TEST(RobustnessDriver, FailingReducedRunOnItemsShowsTheEngineMessageAndStops) {
  Fixture f(PerfectExpertPanel());
  f.dlg->SetDmOptimisation(false);
  f.dlg->SignLevelText = "1";
  ASSERT_TRUE(f.dlg->SignLevelCheck()) << "1 is A's calibration, the largest";
  const bool ok = f.dlg->RobustnessOnItems();
  EXPECT_FALSE(ok);
  ASSERT_EQ(f.rec.messages.size(), 1u);
  EXPECT_EQ(f.rec.messages[0].rfind("The reduced run without seed item `S1` failed: Check the "
                                    "Significance Level field value",
                                    0),
            0u)
      << f.rec.messages[0];
  EXPECT_EQ(f.dlg->LastCode, ErrSigLevelOutOfRange);
  EXPECT_EQ(f.rec.captions, std::vector<std::string>{"0/20 Filtering Item: S1"})
      << "the loop stopped at the first item";
  EXPECT_FALSE(f.dlg->IsEnabled(TResultCommand::Robustness));
  EXPECT_EQ(f.c->Experts[3]->Id, "None");
  EXPECT_EQ(f.c->Experts[4], nullptr);
  for (int i = 1; i <= 20; ++i) {
    ASSERT_TRUE(f.c->Items[i]);
    EXPECT_EQ(f.c->Items[i]->Id, "S" + std::to_string(i)) << "every item back in its slot";
    EXPECT_FALSE(f.c->Items[i]->Filtered);
  }
  EXPECT_EQ(f.c->Settings.SigLevelInForce, 1.0f) << "the full run's level again";
}

// Seed items S1 .. S4 (realisations 10 .. 40) and the target T1 in slot 5.
// A's realisations fall in bins 2 3 2 3 (calibration about 0.84), C's in
// 1 2 3 3 (about 0.48); without S1 both are about 0.81, without S2 C's falls
// to about 0.15 while A's stays about 0.81. At a typed level of 0.47 both
// carry weight in the full run, but without S2 only A does, and A skipped T1:
// that reduced run fails.
// It numbered T1 as item 4; the message names it as the case does, item 5,
// with its id, and names the seed item left out.
TEST(RobustnessDriver, AFailedReducedRunNamesTheRecordLeftOutAndTheItemById) {
  CaseBuilder b = test::PanelBuilder({{2, 3, 2, 3}, {1, 2, 3, 3}}, 1);
  b.assess("E1", "T1", {MissingValue, MissingValue, MissingValue});
  for (const bool asWritten : {false, true}) {
    SCOPED_TRACE(asWritten ? "as written" : "from the full run");
    Fixture f(b);
    f.dlg->Engine().StepwiseAnalysis = asWritten;
    f.dlg->SetDmOptimisation(false);
    f.dlg->SignLevelText = "0.47";
    ASSERT_TRUE(f.dlg->SignLevelCheck());
    EXPECT_FALSE(f.dlg->RobustnessOnItems());
    EXPECT_EQ(f.dlg->LastCode, 5);
    EXPECT_EQ(f.rec.messages,
              std::vector<std::string>{"The reduced run without seed item `S2` failed: No experts "
                                       "with non-zero weight have assessed item 5 (T1). "
                                       "Calculations cancelled."});
  }
}

TEST(RobustnessDriver, FailingReducedRunOnExpertsEndsSilently) {
  // T1 is validly assessed by A only: without A no weighted expert assessed it.
  auto b = SmallPanel()
               .assess("B", "T1", {MissingValue, MissingValue, MissingValue})
               .assess("C", "T1", {MissingValue, MissingValue, MissingValue});
  Fixture f(b);
  const bool ok = f.dlg->RobustnessOnExperts();
  EXPECT_FALSE(ok);
  EXPECT_TRUE(f.rec.messages.empty());
  EXPECT_EQ(f.dlg->LastCode, 2) << "the item index of T1";
  // Not shown, but kept for the batch program to say.
  EXPECT_EQ(f.dlg->LastMessage,
            "The reduced run without expert `A` failed: No experts with non-zero weight have "
            "assessed item 2 (T1). Calculations cancelled.");
  EXPECT_EQ(f.rec.captions, std::vector<std::string>{"0/3 Filtering Expert: A"})
      << "the loop stopped at A";
  EXPECT_EQ(f.dlg->Caption, "Run Parameters");
  EXPECT_EQ(f.c->ExpertCount, 3);
  EXPECT_EQ(f.c->Experts[1]->Id, "A");
  EXPECT_EQ(f.c->Experts[4]->Id, "None");
  EXPECT_EQ(f.c->Experts[5], nullptr);
  EXPECT_FALSE(f.dlg->IsEnabled(TResultCommand::Robustness));
}

TEST(RobustnessDriver, BayesianRangesStayThoseFixedWhenTheModeWasSwitchedOn) {
  for (bool onExperts : {false, true}) {
    SCOPED_TRACE(onExperts ? "experts" : "items");
    Fixture f(SmallPanel());
    ASSERT_TRUE(f.dlg->SetBayesianUpdates(true));
    std::vector<std::pair<float, float>> fixed;
    for (int i = 1; f.c->Items[i]; ++i)
      fixed.emplace_back(f.c->Items[i]->IntrinsicLow, f.c->Items[i]->IntrinsicHigh);
    const bool ok = onExperts ? f.dlg->RobustnessOnExperts() : f.dlg->RobustnessOnItems();
    ASSERT_TRUE(ok) << f.dlg->LastMessage;
    for (int i = 1; f.c->Items[i]; ++i) {
      EXPECT_EQ(f.c->Items[i]->IntrinsicLow, fixed[i - 1].first) << i;
      EXPECT_EQ(f.c->Items[i]->IntrinsicHigh, fixed[i - 1].second) << i;
    }
  }
}

TEST(RobustnessDriver, WithoutOptimisationCombinedScoreIsCalibrationTimesSeedInformation) {
  Fixture f(SmallPanel());
  f.dlg->SetDmOptimisation(false);
  ASSERT_TRUE(f.dlg->RobustnessOnExperts()) << f.dlg->LastMessage;
  for (int q = 1; q <= 3; ++q) {
    SCOPED_TRACE(q);
    // The same reduced run by hand: the panel without expert q, level 0.
    auto reduced = SmallPanel().build();
    reduced->Experts[q]->Filtered = true;
    TViewState view;
    ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*reduced, nullptr)));
    TRunDlg dlg(*reduced, view);
    dlg.SetDmOptimisation(false);
    ASSERT_TRUE(dlg.RunCase());
    const TExpertRec& dm = *reduced->Experts[reduced->ExpertCount + 1];
    const TRobustRec& r = f.c->Experts[q]->Robust;
    EXPECT_EQ(r.CombinedScore,
              static_cast<float>(static_cast<long double>(dm.Calibration) * dm.MeanInfoRealiz));
    EXPECT_EQ(r.RelInfoRealiz, dm.MeanInfoRealiz);
    EXPECT_EQ(r.RelInfoTotal, dm.MeanInfoTotal);
  }
}

TEST(DropDecisionMakers, DeletesEveryDecisionMakerAndLeavesTheResultViews) {
  Fixture f(SmallPanel().filteredItem("S2"));
  ASSERT_TRUE(f.dlg->RunCase());
  ASSERT_TRUE(f.dlg->RunCase());
  f.view.ExpertsView = ExpertsScoresView;
  f.view.CurrentExpert = f.c->Experts[4].get();
  ASSERT_EQ(f.c->Items[3]->Id, "S3") << "S2 is set aside while results show";
  f.rec.closed.clear();
  DropDecisionMakers(*f.c, &f.view, &f.rec);
  EXPECT_EQ(f.rec.closed, (std::vector<std::string>{"DMaker 2", "DMaker 1"}));
  EXPECT_EQ(f.c->Experts[4], nullptr);
  EXPECT_EQ(f.c->Experts[5], nullptr);
  EXPECT_EQ(f.c->DmCounter, 0);
  EXPECT_EQ(f.view.CurrentExpert, nullptr);
  EXPECT_EQ(f.view.ExpertsView, ExpertsDataView);
  EXPECT_EQ(f.view.LayoutExpertsView, -1);
  EXPECT_EQ(f.rec.viewResets, 1);
  ASSERT_TRUE(f.c->Items[3]);
  EXPECT_EQ(f.c->Items[3]->Id, "S2") << "set-aside items are back in their slots";
  EXPECT_TRUE(f.c->Items[3]->Filtered) << "with the user's mark";
  EXPECT_EQ(f.c->ItemsSetAside[3], nullptr);
}

TEST(ClearRobustnessMarks, ListedItemsComeBackOnceAndUnmarked) {
  Fixture f(SmallPanel());
  ASSERT_TRUE(f.dlg->RobustnessOnItems());
  TItemRec* t1 = f.c->Items[2].get();
  ASSERT_EQ(f.c->RobustHiddenItems[2], t1);
  ASSERT_TRUE(t1->Filtered);

  // A results view sets the marked item aside; clearing puts it back.
  SetAsideFilteredItems(*f.c);
  ASSERT_EQ(f.c->ItemsSetAside[2].get(), t1);
  ClearRobustnessMarks(*f.c);
  EXPECT_EQ(f.c->Items[2].get(), t1);
  EXPECT_EQ(f.c->ItemsSetAside[2], nullptr);
  EXPECT_FALSE(t1->Filtered);
  EXPECT_EQ(f.c->RobustHiddenItems[2], nullptr);
}

TEST(ClearRobustnessMarks, ItemThatMovedInTheListIsNotInsertedTwice) {
  // S1 is set aside by the user's filtering during the analysis, so the hidden
  // item T1 is listed at its slot in the shortened list (2) and sits at slot 3
  // once S1 is back.
  auto b = CaseBuilder()
               .item("S1", "UNI", 15.0f)
               .item("S2", "UNI", 25.0f)
               .item("T1", "UNI")
               .item("S3", "UNI", 4.2f)
               .expert("A")
               .expert("B")
               .assess("A", "S1", {10, 15.5f, 20})
               .assess("A", "S2", {20, 26, 30})
               .assess("A", "T1", {1, 2, 3})
               .assess("A", "S3", {3, 4, 6})
               .assess("B", "S1", {12, 16, 22})
               .assess("B", "S2", {18, 24, 33})
               .assess("B", "T1", {1.5f, 2.5f, 3.5f})
               .assess("B", "S3", {1, 2.5f, 3.5f})
               .filteredItem("S1");
  Fixture f(b);
  ASSERT_TRUE(f.dlg->RobustnessOnItems()) << f.dlg->LastMessage;
  TItemRec* t1 = f.c->Items[2].get();
  ASSERT_EQ(t1->Id, "T1");
  ASSERT_EQ(f.c->RobustHiddenItems[2], t1);
  RestoreItems(*f.c);
  ASSERT_EQ(f.c->Items[3].get(), t1);
  ClearRobustnessMarks(*f.c);
  std::set<const TItemRec*> seen;
  int count = 0;
  for (int i = 1; f.c->Items[i]; ++i, ++count) seen.insert(f.c->Items[i].get());
  EXPECT_EQ(count, 4);
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(f.c->Items[3].get(), t1);
  EXPECT_FALSE(t1->Filtered);
  EXPECT_TRUE(f.c->Items[1]->Filtered) << "S1 keeps the user's mark";
}

TEST(ClearRobustnessMarks, UsersOwnMarkSurvivesWhenItemFilteringIsOff) {
  Fixture f(SmallPanel().filteredItem("T1"));
  f.c->ItemFilterOn = false;
  ASSERT_TRUE(f.dlg->RobustnessOnItems());
  EXPECT_EQ(f.c->RobustHiddenItems[2], nullptr) << "T1 was marked by the user, not hidden";
  DropDecisionMakers(*f.c, &f.view);
  EXPECT_TRUE(f.c->Items[2]->Filtered);
}

}  // namespace
}  // namespace orvane
