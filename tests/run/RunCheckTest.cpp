// The checks before a run, RUN itself and the messages of the run window:
// which step refuses, with which text, and what a refused or successful RUN
// leaves in the case and in the window.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordingListener.h"
#include "case/Utils.h"
#include "files/WeightsFile.h"
#include "run/RunDlg.h"
#include "run/RunFields.h"
#include "support/CaseBuilder.h"
#include "support/GeneratedStudy.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CaseBuilder;
using test::RecordingListener;
using test::TwoExpertsTwoSeedsBuilder;

// A case that passed the Calculate check, and its run window.
struct RunFixture {
  std::unique_ptr<TCase> c;
  TViewState view;
  RecordingListener listener;
  // Declared last, so it is destroyed first: the run window is built from the case, the view and
  // the listener above, which must outlive it.
  std::unique_ptr<TRunDlg> dlg;

  // The check reports to the same listener, and for a usable case that adds a "run window" effect,
  // hence the clearing before the window is made. What Activate adds afterwards stays in the list,
  // so a test that compares effects has to clear them itself. The code is tested with EXPECT
  // because gtest's ASSERT macros can't be used in a constructor.
  explicit RunFixture(const CaseBuilder& b = TwoExpertsTwoSeedsBuilder()) : c(b.build()) {
    const Int16 code = CalculateCheck(*c, &listener);
    EXPECT_TRUE(CalculateCheckPassed(code)) << code;
    listener.effects.clear();
    dlg = std::make_unique<TRunDlg>(*c, view, &listener);
    dlg->Activate();
  }
  // Both steps are needed: the window starts with DM optimisation on, and RUN refuses equal
  // weights as long as it is. Effects of the two changes are dropped, messages are kept.
  void UseEqualWeights() {
    dlg->NewWeight(WeightEqual);
    dlg->SetDmOptimisation(false);
    listener.effects.clear();
  }
  // Decision makers follow the experts directly and the newest comes first, pushing older ones up:
  // with two experts it is in slot 3, the one before it in slot 4. If RUN sets an expert aside,
  // ExpertCount falls and the slot moves down with it. Null if there is no decision maker.
  TExpertRec* Newest() { return c->Experts[c->ExpertCount + 1].get(); }
};

struct RefusalCase {
  const char* name;
  // Applied to a fresh fixture just before RUN, so each row starts from global weights with
  // optimisation on and changes what it needs.
  std::function<void(RunFixture&)> setup;
  const char* message;
  TRunCode code;
};

// The number rows sit just outside the accepted ranges, such as 0.09 and 1.01 for a calibration
// power of 0.1 to 1. The two optimisation rows change the method alone and rely on the window
// starting with optimisation on.
const RefusalCase kRefusals[] = {
    {"calibration power below 0.1", [](RunFixture& f) { f.dlg->CalPowerText = "0.09"; },
     "Illegal Calibration Power parameter", RunRefusedCalPower},
    {"calibration power above 1", [](RunFixture& f) { f.dlg->CalPowerText = "1.01"; },
     "Illegal Calibration Power parameter", RunRefusedCalPower},
    {"calibration power letters", [](RunFixture& f) { f.dlg->CalPowerText = "one"; },
     "Illegal Calibration Power parameter", RunRefusedCalPower},
    {"calibration power empty", [](RunFixture& f) { f.dlg->CalPowerText = ""; },
     "Illegal Calibration Power parameter", RunRefusedCalPower},
    {"intrinsic range below 0.01", [](RunFixture& f) { f.dlg->IntRangeText = "0.0099"; },
     "Illegal Intrinsic Range parameter", RunRefusedIntRange},
    {"global weights without realisations",
     [](RunFixture& f) {
       for (int i = 1; f.c->Items[i]; ++i) f.c->Items[i]->HasRealization = false;
       // Changing the flags does not touch the counts in the settings; CheckAll counts the seed
       // items again, so that RUN meets a case without realisations.
       CheckAll(*f.c);
     },
     "Global and Item Weights require non-empty set of realisations", RunRefusedNoRealisations},
    {"item weights with an expert without valid assessments",
     [](RunFixture& f) {
       // Item weights may be combined with optimisation, so the default box can stay ticked and
       // does not cause a refusal of its own.
       f.dlg->NewWeight(WeightItem);
       TExpertRec& b = *f.c->Experts[2];
       // Without its second quantile no assessment of B is valid, while A stays usable. There is
       // no CheckAll after this: RUN has to find the expert itself.
       for (int i = 1; b.Assess[i]; ++i) b.Assess[i]->Values[2] = MissingValue;
     },
     "Expert `B` has negative or non-increasing assessments or no realisations for them",
     RunRefusedExpert},
    {"equal weights with optimisation", [](RunFixture& f) { f.dlg->NewWeight(WeightEqual); },
     "DM optimization can be performed with the Global and Item Weights only",
     RunRefusedOptimisation},
    {"user weights with optimisation", [](RunFixture& f) { f.dlg->NewWeight(WeightUser); },
     "DM optimization can be performed with the Global and Item Weights only",
     RunRefusedOptimisation},
    {"every expert filtered",
     [](RunFixture& f) {
       // With equal weights and optimisation off this case would run, which leaves the two filters
       // as the reason for the refusal.
       f.UseEqualWeights();
       f.c->Experts[1]->Filtered = true;
       f.c->Experts[2]->Filtered = true;
     },
     "Empty ExpertsData list or no active experts found", RunRefusedNoActiveExperts},
};

// A refusal has to show its text once, keep the same text and the code in the window, and leave
// the case as it was: no decision maker, the same counter, no result command enabled and no result
// area.
TEST(RunCheck, EachRefusalShowsItsMessageAndLeavesNoDecisionMaker) {
  for (const auto& rc : kRefusals) {
    SCOPED_TRACE(rc.name);
    RunFixture f;
    rc.setup(f);
    // Setting up a row may already have shown messages; the comparison below is for the exact list
    // that RUN produces.
    f.listener.messages.clear();
    const Int16 counter = f.c->DmCounter;
    EXPECT_FALSE(f.dlg->RunCase());
    EXPECT_EQ(f.listener.messages, std::vector<std::string>{rc.message});
    EXPECT_EQ(f.dlg->LastCode, rc.code);
    EXPECT_EQ(f.dlg->LastMessage, rc.message);
    EXPECT_EQ(f.c->DmCounter, counter);
    // Slot 3 follows the two experts and is where a decision maker would have been put.
    EXPECT_EQ(f.c->Experts[3], nullptr);
    for (int cmd = 0; cmd < ResultCommandCount; ++cmd) EXPECT_FALSE(f.dlg->Enabled[cmd]) << cmd;
    EXPECT_FALSE(f.dlg->ResultAreaShown);
  }
}

// The window starts with global weights, under which RUN examines the experts. It stops at B,
// notes it in CheckedExpert and, as the experts sheet is open, moves the view to B's assessment.
TEST(RunCheck, RefusedExpertIsShownInTheOpenExpertsWindow) {
  RunFixture f;
  f.view.Flags.ExpertsSheetOpen = true;
  TExpertRec& b = *f.c->Experts[2];
  for (int i = 1; b.Assess[i]; ++i) b.Assess[i]->Values[1] = MissingValue;
  f.listener.effects.clear();
  EXPECT_FALSE(f.dlg->RunCase());
  EXPECT_EQ(f.c->CheckedExpert, 2);
  // The effect reads expert/item. All three assessments of B are blank, and the position shown is
  // the third one, not the first that failed.
  EXPECT_TRUE(f.listener.Has("assessment 2/3")) << "the last slot checked";
}

// B would fail an examination, yet RUN succeeds because B is filtered. Filtered records leave the
// working lists and are kept under their old index in the lists set aside: B at 2, T1 at 3.
TEST(RunCheck, FilteredExpertIsNotExaminedAndFilteredRecordsStayAside) {
  RunFixture f(TwoExpertsTwoSeedsBuilder().filteredExpert("B").filteredItem("T1"));
  // The reference stays good across RUN because the record itself changes lists and is not copied;
  // the address comparison below depends on that.
  TExpertRec& b = *f.c->Experts[2];
  for (int i = 1; b.Assess[i]; ++i) b.Assess[i]->Values[1] = MissingValue;
  f.UseEqualWeights();
  ASSERT_TRUE(f.dlg->RunCase()) << f.dlg->LastMessage;
  EXPECT_EQ(f.c->ExpertCount, 1);
  EXPECT_EQ(f.c->Experts[1]->Id, "A");
  EXPECT_EQ(f.c->ExpertsSetAside[2].get(), &b);
  EXPECT_EQ(f.c->Items[3], nullptr);
  ASSERT_TRUE(f.c->ItemsSetAside[3]);
  EXPECT_EQ(f.c->ItemsSetAside[3]->Id, "T1");
  // ExpertCount is now 1, so the decision maker is in slot 2, which B had before the run.
  EXPECT_EQ(f.Newest()->Id, "DMaker 1");
}

TEST(RunCheck, SuccessfulRunMakesTheDecisionMakerAndEnablesTheResults) {
  RunFixture f;
  f.view.Flags.ExpertsSheetOpen = true;
  f.UseEqualWeights();
  // The blanks around the number are deliberate: the text must be read as 0.5, as the decision
  // maker's settings show below.
  f.dlg->CalPowerText = " 0.5 ";
  f.dlg->DiscrBox = true;
  ASSERT_TRUE(f.dlg->RunCase()) << f.dlg->LastMessage;
  EXPECT_TRUE(f.listener.messages.empty());
  EXPECT_EQ(f.dlg->LastCode, 0);
  ASSERT_NE(f.Newest(), nullptr);
  EXPECT_EQ(f.c->ExpertCount, 2);
  EXPECT_EQ(f.Newest()->Id, "DMaker 1");
  // The decision maker carries the settings of its own run, so later changes in the window can be
  // told apart from what produced it.
  const TDmSettings& s = f.Newest()->DmSettings;
  EXPECT_EQ(s.WeightMethod, WeightEqual);
  EXPECT_FALSE(s.DmOptimisation);
  EXPECT_TRUE(s.Discrepancy);
  EXPECT_FALSE(s.RobustnessDone);
  EXPECT_EQ(s.CalibrationPower, 0.5f);
  // The range edit was not touched, so this is the value the window started with.
  EXPECT_EQ(s.IntrinsicRange, 0.1f);
  using C = TResultCommand;
  for (C cmd : {C::Solution, C::ExpertScores, C::BilinearLoss, C::RangeExperts, C::RangeItems})
    EXPECT_TRUE(f.dlg->IsEnabled(cmd));
  // The run made no robustness analysis (RobustnessDone is false above), so there is nothing for
  // this command to show.
  EXPECT_FALSE(f.dlg->IsEnabled(C::Robustness));
  EXPECT_TRUE(f.dlg->ResultAreaShown);
  // Marks range graphs of an earlier run as outdated; the next range command then makes a new
  // graph instead of reusing one.
  EXPECT_TRUE(f.dlg->RangeGraphsStale);
  EXPECT_EQ(f.view.ResultMode, ResultData);
  EXPECT_EQ(f.view.ExpertsView, ExpertsScoresView);
  EXPECT_EQ(f.view.CurrentExpert, f.Newest()) << "the scores view makes the newest DM current";
}

// A typed name serves one run. RUN empties both the edit and the name held for the next run, so
// the second run falls back to an automatic name.
TEST(RunCheck, TypedDecisionMakerNameThenAutomaticNames) {
  RunFixture f;
  f.UseEqualWeights();
  f.dlg->DmNameText = "Alpha";
  f.dlg->DMnameExit();
  ASSERT_TRUE(f.dlg->RunCase());
  EXPECT_EQ(f.Newest()->Id, "Alpha");
  EXPECT_EQ(f.dlg->CurrentDmName, "Alpha");
  EXPECT_EQ(f.dlg->Engine().DmName, "Alpha");
  EXPECT_TRUE(f.dlg->DmNameText.empty());
  EXPECT_TRUE(f.dlg->NextDmName.empty());
  ASSERT_TRUE(f.dlg->RunCase());
  // The counter also counted the run with the typed name: Alpha took it from 0 to 1, so the first
  // automatic name is number 2. Alpha has moved up to slot 4.
  EXPECT_EQ(f.c->Experts[3]->Id, "DMaker 2");
  EXPECT_EQ(f.c->Experts[4]->Id, "Alpha");
  EXPECT_EQ(f.c->DmCounter, 2);
}

// The engine takes the mark from the name of the current run, so the setting must not stick: the
// second run has an automatic name and the nudge is on again.
TEST(RunCheck, NudgeMarkInTheTypedNameSwitchesTheNudgeOffForThatRun) {
  RunFixture f;
  f.UseEqualWeights();
  f.dlg->DmNameText = "a vorpx";
  f.dlg->DMnameExit();
  ASSERT_TRUE(f.dlg->RunCase());
  EXPECT_FALSE(f.dlg->Engine().NudgeOn());
  ASSERT_TRUE(f.dlg->RunCase());
  EXPECT_TRUE(f.dlg->Engine().NudgeOn()) << "the name edit was emptied by the first run";
}

TEST(RunCheck, DecisionMakerCounterIsCappedBeforeEachNewOne) {
  RunFixture f;
  f.UseEqualWeights();
  ASSERT_TRUE(f.dlg->RunCase());
  // The counter is put beyond the cap: the next run has to give 32, not 41. Numbers take two
  // places in the name, hence "DMaker 1" with a blank and "DMaker32" without.
  f.c->DmCounter = 40;
  ASSERT_TRUE(f.dlg->RunCase());
  EXPECT_EQ(f.Newest()->Id, "DMaker32");
  EXPECT_EQ(f.c->DmCounter, 32);
}

// Optimisation is still on here, and RUN would refuse these methods for that reason. The buttons
// must answer with their own message about the method, before any decision maker is made. Equal
// weights appear for items alone.
TEST(RunWindow, RobustnessButtonsRefuseEqualAndUserWeights) {
  struct Case {
    Int16 method;
    bool onItems;
    const char* message;
    TRunCode code;
  };
  const Case cases[] = {
      {WeightEqual, true, "Can`t run robustness/items with equal weights", RobRefusedItemsEqual},
      {WeightUser, true, "Can`t run robustness/items with user weights", RobRefusedItemsUser},
      {WeightUser, false, "Can`t run robustness/experts with user weights", RobRefusedExpertsUser},
  };
  for (const auto& rc : cases) {
    SCOPED_TRACE(rc.message);
    RunFixture f;
    f.dlg->NewWeight(rc.method);
    f.listener.messages.clear();
    const bool ok = rc.onItems ? f.dlg->RobustnessOnItems() : f.dlg->RobustnessOnExperts();
    EXPECT_FALSE(ok);
    EXPECT_EQ(f.listener.messages, std::vector<std::string>{rc.message});
    EXPECT_EQ(f.dlg->LastCode, rc.code);
    // A refused analysis must not count as done, or the case would claim robustness results it
    // does not have.
    EXPECT_FALSE(f.c->Settings.RobustnessDone);
    EXPECT_EQ(f.c->Experts[3], nullptr);
  }
}

TEST(RunWindow, EngineErrorMessages) {
  struct Case {
    int code;  // the numbers the message table lists
    const char* message;
  };
  // Positive codes are item numbers, so 3 and 117 end up in the text itself. Negative codes have
  // fixed texts, with -7 also quoting the two level bounds passed in: 0.5678 appears as
  // 5.678E-0001. Codes without a text give an empty string.
  const Case cases[] = {
      {-11, "Sum of the User Weights can`t exceed 1.0"},
      {-10, "User Weights outside of 0.0 .. 1.0: not allowed"},
      {-9, "No User Weights specified"},
      {-8, "User Weight with 1.0 value: not allowed"},
      {-7,
       " Check the Significance Level field value (must be non-empty and between  0.0E+0000 "
       "and  5.678E-0001)"},
      {-1, "All weights are zero. Calculations cancelled."},
      {3, " No experts with non-zero weight have assessed item 3. Calculations cancelled."},
      {117, " No experts with non-zero weight have assessed item 117. Calculations cancelled."},
      {-5, ""},
      {-2, ""},
  };
  for (const auto& rc : cases) {
    SCOPED_TRACE(rc.code);
    EXPECT_EQ(EngineErrorMessage(static_cast<TRunCode>(rc.code), 0.0f, 0.5678f), rc.message);
  }
  // The engine's record of the failed weights names the item by id too.
  struct Named {
    TRunCode code;
    TWeightsFailure failure;
    const char* message;
  };
  // The failure record is used if it belongs to the code. In the last row the code is for item 3
  // but the record for item 15, so the text names item 3 without an id. With all weights zero,
  // item 0 in the record means that no particular item is to blame, and the general text appears.
  const Named named[] = {
      {ItemCode(15),
       {ItemCode(15), 0.15f, 15, "T03"},
       " No experts with non-zero weight have assessed item 15 (T03). Calculations cancelled."},
      {ErrAllWeightsZero,
       {ErrAllWeightsZero, 0.0f, 2, "S02"},
       "All weights are zero on item 2 (S02). Calculations cancelled."},
      {ErrAllWeightsZero,
       {ErrAllWeightsZero, 0.0f, 0, ""},
       "All weights are zero. Calculations cancelled."},
      {ItemCode(3),
       {ItemCode(15), 0.15f, 15, "T03"},
       " No experts with non-zero weight have assessed item 3. Calculations cancelled."},
  };
  for (const Named& n : named) {
    SCOPED_TRACE(n.message);
    // The fourth argument is the precision problem, which these codes do not use; the failure
    // record comes after it.
    EXPECT_EQ(EngineErrorMessage(n.code, 0.0f, 1.0f, nullptr, &n.failure), n.message);
  }
}

TEST(RunWindow, DisplayErrorOfTheLevelCodeTurnsTheLevelEditRed) {
  RunFixture f;
  // The bounds in the message come from the case settings, so they are set by hand to make the
  // text predictable.
  f.c->Settings.SigLevelLow = 0;
  f.c->Settings.SigLevelHigh = 0.5678f;
  f.dlg->DisplayError(ErrSigLevelOutOfRange);
  EXPECT_FALSE(f.dlg->SignLevelValid);
  ASSERT_EQ(f.listener.messages.size(), 1u);
  EXPECT_EQ(f.listener.messages[0],
            " Check the Significance Level field value (must be non-empty and between  "
            "0.0E+0000 and  5.678E-0001)");
  f.listener.messages.clear();
  f.dlg->DisplayError(static_cast<TRunCode>(-4));
  EXPECT_TRUE(f.listener.messages.empty()) << "a code without a message shows nothing";
}

// The level can be typed if the method is Global or Item and optimisation is off; each of the two
// conditions is enough to hide the controls.
TEST(RunWindow, SignificanceLevelControlsShowOnlyForGlobalAndItemWithoutOptimisation) {
  struct Case {
    Int16 method;
    bool optimise;
    bool visible;
  };
  const Case cases[] = {
      {WeightGlobal, false, true}, {WeightItem, false, true},   {WeightEqual, false, false},
      {WeightUser, false, false},  {WeightGlobal, true, false}, {WeightItem, true, false},
  };
  for (const auto& rc : cases) {
    SCOPED_TRACE(testing::Message() << "method " << rc.method << " opt " << rc.optimise);
    RunFixture f;
    f.dlg->SetDmOptimisation(rc.optimise);
    f.dlg->NewWeight(rc.method);
    EXPECT_EQ(f.dlg->SignLevelVisible, rc.visible);
    if (rc.visible) {
      EXPECT_EQ(f.dlg->SignLevelLabelMin, "0.0 <=");
      EXPECT_EQ(f.c->Settings.SignificanceLevel, 0.0f) << "an empty edit sets the level to 0";
    }
  }
}

// An edit holding blanks counts as empty. While it is visible, RUN writes "0.0" into it and takes
// 0 as the level; whether the run then succeeds is not the point here, so its result is not looked
// at.
TEST(RunWindow, EmptyVisibleLevelBecomesZeroAtRun) {
  RunFixture f;
  f.dlg->SetDmOptimisation(false);
  ASSERT_TRUE(f.dlg->SignLevelVisible);
  f.dlg->SignLevelText = "  ";
  f.dlg->RunCase();
  EXPECT_EQ(f.dlg->SignLevelText, "0.0");
  EXPECT_EQ(f.c->Settings.SignificanceLevel, 0.0f);
}

// Each edit is first given a good value and then a bad one, so that a setting overwritten by the
// bad text would show: 0.5 must survive the typed 5, and 2.5 the typed 0.001.
TEST(RunWindow, InvalidFieldsLeaveTheirSettingsAndTurnRed) {
  RunFixture f;
  f.dlg->CalPowerText = "0.5";
  EXPECT_TRUE(f.dlg->CalPowerCheck());
  f.dlg->CalPowerText = "5";
  EXPECT_FALSE(f.dlg->CalPowerCheck());
  EXPECT_FALSE(f.dlg->CalPowerValid);
  EXPECT_EQ(f.c->Settings.CalibrationPower, 0.5f);
  f.dlg->IntRangeText = "2.5";
  EXPECT_TRUE(f.dlg->IntRangeCheck());
  f.dlg->IntRangeText = "0.001";
  EXPECT_FALSE(f.dlg->IntRangeCheck());
  EXPECT_EQ(f.c->Settings.IntrinsicRange, 2.5f);
  f.c->Settings.SignificanceLevel = 0.25f;
  // A negative level is rejected and 0.25 stays. This differs from a level above the upper bound,
  // which is also marked invalid but still stored.
  f.dlg->SignLevelText = "-0.1";
  EXPECT_FALSE(f.dlg->SignLevelCheck());
  EXPECT_EQ(f.c->Settings.SignificanceLevel, 0.25f);
  // Checking an empty level passes without storing anything; the replacement by 0 belongs to RUN
  // and to the choice of a method with a visible level.
  f.dlg->SignLevelText = "";
  EXPECT_TRUE(f.dlg->SignLevelCheck());
  EXPECT_EQ(f.c->Settings.SignificanceLevel, 0.25f) << "an empty text changes nothing";
}

// User weights are entered per expert, so switching to or from that method brings up the data
// view. With the sheet closed it is opened; with the sheet open it is refreshed with expert 1 as
// the current row. A change from Item to Global leaves the windows alone.
TEST(RunWindow, ChoosingOrLeavingUserWeightsShowsTheExpertsDataView) {
  RunFixture f;
  // Starting from the scores view makes the switch to the data view visible.
  f.view.ExpertsView = ExpertsScoresView;
  f.dlg->NewWeight(WeightUser);
  EXPECT_EQ(f.view.ExpertsView, ExpertsDataView);
  EXPECT_TRUE(f.listener.Has("open experts"));
  f.listener.effects.clear();
  f.view.Flags.ExpertsSheetOpen = true;
  f.dlg->NewWeight(WeightItem);
  EXPECT_TRUE(f.listener.Has("refresh experts front row 1")) << "expert 1 becomes current";
  f.listener.effects.clear();
  f.dlg->NewWeight(WeightGlobal);
  EXPECT_TRUE(f.listener.effects.empty()) << "neither method is User";
}

// Method, optimisation, discrepancy and chi-square choice are all moved off their defaults first,
// so a setting that reset forgets would show. Two runs are made because every decision maker must
// go, each with its window, and not the newest alone.
TEST(RunWindow, ResetDropsResultsAndRestoresNewCaseSettings) {
  RunFixture f;
  f.view.Flags.ExpertsSheetOpen = true;
  f.UseEqualWeights();
  f.dlg->DiscrBox = true;
  f.dlg->SetChi2New(false);
  ASSERT_TRUE(f.dlg->RunCase());
  ASSERT_TRUE(f.dlg->RunCase());
  f.listener.effects.clear();
  f.dlg->ResetRunDialog();
  EXPECT_EQ(f.c->Experts[3], nullptr);
  EXPECT_EQ(f.c->Experts[4], nullptr);
  EXPECT_TRUE(f.listener.Has("close DMaker 1"));
  EXPECT_TRUE(f.listener.Has("close DMaker 2"));
  EXPECT_TRUE(f.listener.Has("close range graphs"));
  EXPECT_EQ(f.c->DmCounter, 0);
  EXPECT_EQ(f.c->Settings.WeightMethod, WeightGlobal);
  EXPECT_TRUE(f.c->Settings.DmOptimisation);
  EXPECT_TRUE(f.c->Settings.ChiSquareNew);
  EXPECT_TRUE(f.dlg->DmOptBox);
  EXPECT_FALSE(f.dlg->DiscrBox);
  EXPECT_EQ(f.dlg->WeightChoice, WeightGlobal);
  EXPECT_TRUE(f.dlg->Chi2New);
  // Follows from optimisation being on again, which hides the level.
  EXPECT_FALSE(f.dlg->SignLevelVisible);
  EXPECT_FALSE(f.dlg->ResultAreaShown);
  EXPECT_EQ(f.view.ExpertsView, ExpertsDataView);
}

// The first range command after a run closes the old graphs and makes a new one; repeating it
// reuses that graph. After the second run the graph is outdated again, so the items command closes
// and makes one anew. The number in the effect is 1 for experts and 0 for items.
TEST(RunWindow, RangeGraphReusedUntilTheNextRun) {
  RunFixture f;
  f.view.Flags.ExpertsSheetOpen = true;
  f.UseEqualWeights();
  ASSERT_TRUE(f.dlg->RunCase());
  f.listener.effects.clear();
  f.dlg->ResultCommand(TResultCommand::RangeExperts);
  f.dlg->ResultCommand(TResultCommand::RangeExperts);
  ASSERT_TRUE(f.dlg->RunCase());
  f.dlg->ResultCommand(TResultCommand::RangeItems);
  const std::vector<std::string> rangeEffects = {"close range graphs", "range graph 1 new",
                                                 "range graph 1 reuse", "close range graphs",
                                                 "range graph 0 new"};
  std::vector<std::string> seen;
  // RUN and the views add other effects in between; those starting with "range" and the closing
  // are picked out, in their order.
  for (const auto& e : f.listener.effects)
    if (e.rfind("range", 0) == 0 || e == "close range graphs") seen.push_back(e);
  EXPECT_EQ(seen, rangeEffects);
}

// With two decision makers present the command has to pick the second run's, in slot 3, and cause
// no other window effect.
TEST(RunWindow, SolutionCommandShowsTheNewestDecisionMaker) {
  RunFixture f;
  f.UseEqualWeights();
  ASSERT_TRUE(f.dlg->RunCase());
  ASSERT_TRUE(f.dlg->RunCase());
  f.listener.effects.clear();
  f.dlg->ResultCommand(TResultCommand::Solution);
  EXPECT_EQ(f.view.ResultMode, ResultSolution);
  EXPECT_EQ(f.view.CurrentExpert, f.Newest());
  EXPECT_EQ(f.listener.effects, std::vector<std::string>{"solution DMaker 2"});
}

// Flattens the quantiles of every record up to the first empty slot, decision makers included. Two
// results can therefore be compared only between states with the same records. The index limits
// are tested before the slot is read, so a full list is not read past its end.
std::vector<float> AllQuantiles(const TCase& c) {
  std::vector<float> v;
  for (int e = 1; e <= MaxExperts && c.Experts[e]; ++e)
    for (int i = 1; i <= MaxAssessments && c.Experts[e]->Assess[i]; ++i)
      for (int k = 1; k <= c.Quantiles.Count; ++k) v.push_back(c.Experts[e]->Assess[i]->Values[k]);
  return v;
}

// The update changes the experts' own quantiles, so it must happen once per tick of the box and be
// reversible. The test takes the quantiles before, after the update, after opening a second window
// and after the reset.
TEST(RunWindow, BayesianUpdatesBoxUpdatesOnceAndResetRestoresEveryQuantile) {
  RunFixture f;
  // A current expert and the solution mode are set beforehand to show that the update returns the
  // view to the items data.
  f.view.CurrentExpert = f.c->Experts[1].get();
  f.view.ResultMode = ResultSolution;
  const std::vector<float> before = AllQuantiles(*f.c);
  ASSERT_TRUE(f.dlg->SetBayesianUpdates(true));
  EXPECT_TRUE(f.dlg->BayUpdBox);
  EXPECT_TRUE(f.c->Settings.BayesianUpdates);
  EXPECT_EQ(f.view.CurrentExpert, nullptr);
  EXPECT_EQ(f.view.ResultMode, ResultData);
  EXPECT_TRUE(f.view.Flags.ItemsSheetActive);
  EXPECT_TRUE(f.listener.Has("items data"));
  const std::vector<float> updated = AllQuantiles(*f.c);
  EXPECT_NE(updated, before) << "the seed hits move the quantiles";

  // A new run window shows the box ticked without updating again.
  TRunDlg again(*f.c, f.view, &f.listener);
  EXPECT_TRUE(again.BayUpdBox);
  EXPECT_EQ(AllQuantiles(*f.c), updated);

  f.UseEqualWeights();
  ASSERT_TRUE(f.dlg->RunCase());
  EXPECT_TRUE(f.Newest()->DmSettings.BayesianUpdates);
  f.dlg->ResetRunDialog();
  EXPECT_FALSE(f.c->Settings.BayesianUpdates);
  EXPECT_FALSE(f.dlg->BayUpdBox);
  // The reset has removed the decision maker, so both lists have the same length. Floats are
  // compared exactly: a value that is merely close to the old one fails.
  EXPECT_EQ(AllQuantiles(*f.c), before);
}

// Unlike the refusals in the table above, this one comes from the engine, after the window's own
// checks have passed. The record made for the run and its number must both be taken back, or the
// next decision maker would be DMaker 2.
TEST(RunWindow, EngineRefusalRemovesTheNewDecisionMakerAgain) {
  RunFixture f;
  f.dlg->NewWeight(WeightUser);
  f.dlg->SetDmOptimisation(false);
  f.listener.messages.clear();
  EXPECT_FALSE(f.dlg->RunCase());
  EXPECT_EQ(f.listener.messages, std::vector<std::string>{"No User Weights specified"});
  EXPECT_EQ(f.c->Experts[3], nullptr);
  EXPECT_EQ(f.c->DmCounter, 0);
  // One expert with a weight is enough, and the weights need not add up to 1.
  f.c->Experts[1]->UserWeight = 0.25f;
  ASSERT_TRUE(f.dlg->RunCase()) << f.dlg->LastMessage;
  EXPECT_EQ(f.Newest()->Id, "DMaker 1") << "the failed run's counter was given back";
}

TEST(RunWindow, LevelAboveTheLargestCalibrationIsRedAndRefusedAtRun) {
  RunFixture f;
  f.dlg->SetDmOptimisation(false);
  ASSERT_TRUE(f.dlg->SignLevelVisible);
  const float largest = f.c->Settings.SigLevelHigh;
  // Guards for the rest of the test: with a largest score of 0 or above 0.999, the typed 0.999
  // would not test the upper bound as meant.
  ASSERT_GT(largest, 0.0f);
  ASSERT_LT(largest, 0.999f);
  EXPECT_EQ(f.dlg->SignLevelLabelMax, "<= " + FixedBoundText(largest, 5, 3, true));
  f.dlg->SignLevelText = "0.999";
  EXPECT_FALSE(f.dlg->SignLevelCheck());
  EXPECT_FALSE(f.dlg->SignLevelValid);
  EXPECT_EQ(f.c->Settings.SignificanceLevel, 0.999f) << "the level is taken all the same";
  f.listener.messages.clear();
  // As the excessive level was stored, the check of the edit has not stopped anything; RUN must
  // refuse it and quote the bounds.
  EXPECT_FALSE(f.dlg->RunCase());
  ASSERT_EQ(f.listener.messages.size(), 1u);
  EXPECT_EQ(f.listener.messages[0],
            " Check the Significance Level field value (must be non-empty and between  0.0E+0000 "
            "and " +
                BoundText(largest, true) + ")");
  EXPECT_EQ(f.c->Experts[3], nullptr);
  // The bounds shown, typed back, are accepted: the caption's and the message's.
  for (const std::string& shown : {f.dlg->SignLevelLabelMax.substr(3), BoundText(largest, true)}) {
    SCOPED_TRACE(shown);
    f.dlg->SignLevelText = shown;
    EXPECT_TRUE(f.dlg->SignLevelCheck());
  }
  // The largest score itself is accepted.
  char text[32];
  // Nine significant digits are enough to read a float back unchanged, so the text stands for
  // exactly the largest score and tests that the bound is inclusive.
  std::snprintf(text, sizeof text, "%.9g", largest);
  f.dlg->SignLevelText = text;
  EXPECT_TRUE(f.dlg->SignLevelCheck());
  EXPECT_TRUE(f.dlg->RunCase()) << f.dlg->LastMessage;
}

TEST(RunWindow, ResultCommandsSetTheViews) {
  struct Case {
    const char* name;
    Int16 expertsView;
    // Chooses who is current before the command: expert A if true, otherwise the newest decision
    // maker.
    bool currentIsExpert;
    TResultCommand cmd;
    Int16 resultMode;
    Int16 expertsViewAfter;
    std::vector<std::string> effects;
  };
  // Losses are shown in the data view, so the first row must leave the scores view before it draws
  // the decision maker's. In the second row the view is right already and A's losses are drawn.
  // The solution row shows the decision maker although A is current, and keeps the experts view.
  const Case cases[] = {
      {"losses from the scores view show the DM's",
       ExpertsScoresView,
       false,
       TResultCommand::BilinearLoss,
       ResultBilinearLoss,
       ExpertsDataView,
       {"refresh experts front", "solution DMaker 1"}},
      {"losses of the current expert",
       ExpertsDataView,
       true,
       TResultCommand::BilinearLoss,
       ResultBilinearLoss,
       ExpertsDataView,
       {"expert losses"}},
      {"expert scores",
       ExpertsDataView,
       true,
       TResultCommand::ExpertScores,
       ResultData,
       ExpertsScoresView,
       {"refresh experts front"}},
      {"solution",
       ExpertsScoresView,
       true,
       TResultCommand::Solution,
       ResultSolution,
       ExpertsScoresView,
       {"solution DMaker 1"}},
  };
  for (const auto& rc : cases) {
    SCOPED_TRACE(rc.name);
    RunFixture f;
    f.view.Flags.ExpertsSheetOpen = true;
    f.UseEqualWeights();
    ASSERT_TRUE(f.dlg->RunCase());
    // Set after the run, because a successful RUN changes the experts view, the current expert and
    // the result mode itself.
    f.view.ExpertsView = rc.expertsView;
    f.view.CurrentExpert = rc.currentIsExpert ? f.c->Experts[1].get() : f.Newest();
    f.view.ResultMode = ResultData;
    f.listener.effects.clear();
    f.dlg->ResultCommand(rc.cmd);
    EXPECT_EQ(f.view.ResultMode, rc.resultMode);
    EXPECT_EQ(f.view.ExpertsView, rc.expertsViewAfter);
    EXPECT_EQ(f.listener.effects, rc.effects);
    if (rc.cmd == TResultCommand::BilinearLoss) {
      EXPECT_EQ(f.view.LayoutResultMode, ResultData);
    }
  }
}

// --- The Calculate command of the main window --------------------------------------

struct CalculateCase {
  const char* name;
  // Changes the built case before the check; doing nothing gives the usable case.
  std::function<void(TCase&)> spoil;
  Int16 code;
  const char* message;
  const char* effect;  // window effect after the message, "" for none
};

// A negative code is not by itself a refusal: with a single seed item the code is -5, yet no
// message appears and the run window opens. Conversely 0, no usable expert, is refused with a
// message. Where a quantile is at fault, the effect leads to it as expert/item, so "assessment
// 2/2" is B on S2.
const CalculateCase kCalculateCases[] = {
    {"usable case", [](TCase&) {}, 2, "", "run window"},
    {"one seed item only", [](TCase& c) { c.Items[2]->HasRealization = false; }, -5, "",
     "run window"},
    {"no experts",
     [](TCase& c) {
       for (int e = 1; c.Experts[e]; ++e) c.Experts[e].reset();
     },
     CalculateNoExperts, "Can`t run without experts data", ""},
    {"expert without id", [](TCase& c) { c.Experts[2]->Id = ""; }, -1,
     "Some Expert IDs are not defined", ""},
    {"item without id", [](TCase& c) { c.Items[2]->Id = ""; }, -2,
     "Some Item IDs are not defined for the expert `A`", ""},
    {"non-increasing quantiles", [](TCase& c) { c.Experts[2]->Assess[2]->Values[2] = 18; }, -4,
     "Non-increasing or empty quantiles found, expert `B`, item `S2`", "assessment 2/2"},
    {"zero on a LOG item",
     [](TCase& c) {
       // Both changes are needed: it is the LOG scale that makes a zero quantile illegal.
       c.Items[1]->Scale = "LOG";
       c.Experts[1]->Assess[1]->Values[1] = 0;
     },
     -8, "Negative or zero quantiles are illegal for the LOG scale, expert `A`, item `S1`",
     "assessment 1/1"},
    {"no valid assessment at all",
     [](TCase& c) {
       // Taking the third quantile from all six assessments leaves neither expert with a valid
       // one.
       for (int e = 1; e <= 2; ++e)
         for (int i = 1; i <= 3; ++i) c.Experts[e]->Assess[i]->Values[3] = MissingValue;
     },
     0, "Empty ExpertsData list or no active experts found", ""},
};

// The text must arrive twice, through the out parameter and at the listener, and an empty text
// must not reach the listener as a blank message.
TEST(CalculateCommand, CodesMessagesAndWindowEffects) {
  for (const auto& cc : kCalculateCases) {
    SCOPED_TRACE(cc.name);
    auto c = TwoExpertsTwoSeedsBuilder().build();
    cc.spoil(*c);
    RecordingListener l;
    std::string message;
    const Int16 code = CalculateCheck(*c, &l, &message);
    EXPECT_EQ(code, cc.code);
    EXPECT_EQ(message, cc.message);
    if (*cc.message)
      EXPECT_EQ(l.messages, std::vector<std::string>{cc.message});
    else
      EXPECT_TRUE(l.messages.empty());
    if (*cc.effect)
      EXPECT_EQ(l.effects, std::vector<std::string>{cc.effect});
    else
      EXPECT_TRUE(l.effects.empty());
  }
}

TEST(SideFile, WrittenWhereTheRunControlIsToldAndNowhereElse) {
  // The engine hands the weights over; the run control writes them only to
  // SideFilePath, once the command has ended.
  const struct {
    const char* name;
    Int16 method;
    bool asked;
    bool written;
  } rows[] = {
      {"global weights, file asked for", WeightGlobal, true, true},
      {"global weights, no file asked for", WeightGlobal, false, false},
      {"equal weights compute no global weights", WeightEqual, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new directory per row, so a file written for an earlier row can't be mistaken for this
    // row's.
    test::ScratchDir dir;
    RunFixture f;
    if (row.method == WeightEqual) f.UseEqualWeights();
    const std::string path = (dir / WeightsFileName).string();
    if (row.asked) f.dlg->SideFilePath = path;
    // RUN succeeds in all three rows: that equal weights leave no file behind is not an error.
    ASSERT_TRUE(f.dlg->RunCase()) << f.dlg->LastMessage;
    ASSERT_EQ(std::filesystem::exists(path), row.written);
    if (row.written) {
      EXPECT_EQ(test::ReadFileBytes(path), WeightsFileText(*f.c));
    }
  }
}

// The side file holds the global weights of a run of the case: after a
// robustness analysis those of its full run, not of its last reduced run,
// whether the reduced runs are made from the full run or on the case one by
// one (as the desktop and the batch program may make them).
TEST(SideFile, AfterARobustnessAnalysisHoldsTheFullRunsWeights) {
  auto text = [](const std::string& path) { return test::ReadFileBytes(path); };
  test::ScratchDir dir;
  const std::string path = (dir / WeightsFileName).string();
  std::string full;
  {
    // The reference is the file of a plain run, read into memory before the analyses below use the
    // same path.
    auto c = test::GeneratedStudy(5, 9);
    ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
    TViewState view;
    TRunDlg dlg(*c, view);
    dlg.SetDmOptimisation(false);  // every expert weighted
    dlg.SideFilePath = path;
    ASSERT_TRUE(dlg.RunCase());
    full = text(path);
  }
  for (const bool onExperts : {false, true}) {
    for (const bool asWritten : {false, true}) {
      SCOPED_TRACE(std::string(onExperts ? "experts" : "items") +
                   (asWritten ? ", one by one" : ", from the full run"));
      // Without this the file of the preceding run would still be there, and an analysis that
      // wrote nothing would pass.
      std::filesystem::remove(path);
      // Built anew with the same arguments and run with the same settings as the reference, so
      // that the texts can be compared byte for byte.
      auto c = test::GeneratedStudy(5, 9);
      ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
      TViewState view;
      TRunDlg dlg(*c, view);
      dlg.SetDmOptimisation(false);
      dlg.SideFilePath = path;
      // True makes the reduced runs on the case one after the other, false derives them from the
      // full run. In the first way the case last holds a reduced run's weights, which is where a
      // file written too late would differ.
      dlg.Engine().StepwiseAnalysis = asWritten;
      ASSERT_TRUE(onExperts ? dlg.RobustnessOnExperts() : dlg.RobustnessOnItems());
      EXPECT_EQ(text(path), full);
    }
  }
}

}  // namespace
}  // namespace orvane
