// RUN and the robustness analyses done on a worker thread over a working copy:
// finished, they leave the case, the view, the run window and the window
// effects exactly as the command done directly; cancelled, they leave all of
// it as it was before the command; they report each left-out record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RecordingListener.h"
#include "case/CaseCopy.h"
#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "run/RunWork.h"
#include "support/CaseCompare.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CaseDifferences;
using test::DifferenceText;
using test::RecordingListener;

std::unique_ptr<TCase> LoadReactor() {
  auto c = std::make_unique<TCase>();
  const LoadResult r = LoadCasePair(*c, (test::SourceDir() / "examples" / "reactor").string());
  EXPECT_TRUE(r.ok()) << r.Message;
  return c;
}

// A case that passed the Calculate check, with its run window, after one RUN
// (so that a command has decision makers to drop and sheets to close).
struct Session {
  std::unique_ptr<TCase> c;
  TViewState view;
  RecordingListener listener;
  std::unique_ptr<TRunDlg> dlg;

  explicit Session(std::unique_ptr<TCase> loaded) : c(std::move(loaded)) {
    view.Flags.ExpertsSheetOpen = true;
    EXPECT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
    dlg = std::make_unique<TRunDlg>(*c, view, &listener);
    dlg->Engine().WriteWeightsFile = false;
    dlg->Activate();
    EXPECT_TRUE(dlg->RunButtonClick()) << dlg->LastMessage;
    listener = RecordingListener();
  }
};

bool Direct(TRunDlg& dlg, TRunCommand cmd) {
  switch (cmd) {
    case TRunCommand::Run:
      return dlg.RunButtonClick();
    case TRunCommand::RobustnessItems:
      return dlg.RobItemsButtonClick();
    case TRunCommand::RobustnessExperts:
      return dlg.RobExpertsButtonClick();
  }
  return false;
}

// The work on its own thread, as the run window does it.
void ExecuteOnWorker(TRunWork& work) {
  std::thread t([&] { work.Execute(); });
  t.join();
}

void ExpectSameControls(const TRunControls& a, const TRunControls& b) {
  EXPECT_EQ(a.Enabled, b.Enabled);
  EXPECT_EQ(a.ResultAreaShown, b.ResultAreaShown);
  EXPECT_EQ(a.LastCode, b.LastCode);
  EXPECT_EQ(a.LastMessage, b.LastMessage);
  EXPECT_EQ(a.Caption, b.Caption);
  EXPECT_EQ(a.BLossCaption, b.BLossCaption);
  EXPECT_EQ(a.RobustnessCaption, b.RobustnessCaption);
  EXPECT_EQ(a.DiscrBox, b.DiscrBox);
  EXPECT_EQ(a.DmNameText, b.DmNameText);
  EXPECT_EQ(a.NextDmName, b.NextDmName);
  EXPECT_EQ(a.CurrentDmName, b.CurrentDmName);
  EXPECT_EQ(a.RangeGraphsStale, b.RangeGraphsStale);
  EXPECT_EQ(a.CalPowerValid, b.CalPowerValid);
  EXPECT_EQ(a.SignLevelText, b.SignLevelText);
}

void ExpectSameView(const TViewState& a, const TViewState& b) {
  EXPECT_EQ(a.ResultMode, b.ResultMode);
  EXPECT_EQ(a.LayoutResultMode, b.LayoutResultMode);
  EXPECT_EQ(a.ExpertsView, b.ExpertsView);
  EXPECT_EQ(a.LayoutExpertsView, b.LayoutExpertsView);
  ASSERT_EQ(a.CurrentExpert == nullptr, b.CurrentExpert == nullptr);
  if (a.CurrentExpert) {
    EXPECT_EQ(a.CurrentExpert->Id.str(), b.CurrentExpert->Id.str());
  }
}

struct CommandCase {
  const char* name;
  TRunCommand cmd;
  void (*setup)(TRunDlg&);
};

const CommandCase kCommands[] = {
    {"RUN", TRunCommand::Run, [](TRunDlg&) {}},
    {"RUN named Alpha with discrepancy", TRunCommand::Run,
     [](TRunDlg& d) {
       d.DmNameText = "Alpha";
       d.DiscrBox = true;
     }},
    {"RUN refused: calibration power", TRunCommand::Run,
     [](TRunDlg& d) { d.CalPowerText = "0.09"; }},
    {"RUN refused: equal weights with optimisation", TRunCommand::Run,
     [](TRunDlg& d) { d.NewWeight(WeightEqual); }},
    {"robustness on items", TRunCommand::RobustnessItems, [](TRunDlg&) {}},
    {"robustness on items refused: user weights", TRunCommand::RobustnessItems,
     [](TRunDlg& d) {
       d.NewWeight(WeightUser);
       d.SetDmOptimisation(false);
     }},
    {"robustness on experts", TRunCommand::RobustnessExperts, [](TRunDlg&) {}},
    {"robustness on experts without optimisation", TRunCommand::RobustnessExperts,
     [](TRunDlg& d) { d.SetDmOptimisation(false); }},
};

TEST(RunWork, FinishedWorkLeavesWhatTheCommandDoneDirectlyLeaves) {
  for (const CommandCase& k : kCommands) {
    SCOPED_TRACE(k.name);
    Session direct(LoadReactor());
    Session worked(LoadReactor());
    k.setup(*direct.dlg);
    k.setup(*worked.dlg);
    direct.listener = RecordingListener();
    worked.listener = RecordingListener();
    const bool ok = Direct(*direct.dlg, k.cmd);

    TRunWork work(*worked.c, worked.view, *worked.dlg, k.cmd);
    ExecuteOnWorker(work);
    EXPECT_TRUE(worked.listener.effects.empty()) << "nothing reaches the windows while it works";
    EXPECT_TRUE(work.Finish(worked.listener));
    EXPECT_EQ(work.Succeeded(), ok);

    const auto diff = CaseDifferences(*worked.c, *direct.c);
    EXPECT_TRUE(diff.empty()) << DifferenceText(diff);
    ExpectSameControls(worked.dlg->Controls(), direct.dlg->Controls());
    ExpectSameView(worked.view, direct.view);
    EXPECT_EQ(worked.listener.messages, direct.listener.messages);
    EXPECT_EQ(worked.listener.effects, direct.listener.effects);
    // The caption's last word is the window's own again.
    ASSERT_EQ(worked.listener.captions.empty(), direct.listener.captions.empty());
    if (!direct.listener.captions.empty()) {
      EXPECT_EQ(worked.listener.captions.back(), direct.listener.captions.back());
    }
  }
}

TEST(RunWork, ReportsEachLeftOutRecordWithItsNameAndTheCount) {
  struct ProgressCase {
    const char* name;
    TRunCommand cmd;
    std::vector<std::string> texts;  // the example case's experts and seed items, in slot order
  };
  const ProgressCase cases[] = {
      {"experts",
       TRunCommand::RobustnessExperts,
       {"Filtering Expert: AHansen", "Filtering Expert: BOkafor", "Filtering Expert: CMoreau",
        "Filtering Expert: DTanaka", "Filtering Expert: EVargas", "Filtering Expert: FBrandt"}},
      {"items", TRunCommand::RobustnessItems, {}},  // the ten seed items, read from the case
  };
  for (const ProgressCase& k : cases) {
    SCOPED_TRACE(k.name);
    Session s(LoadReactor());
    std::vector<std::string> expected = k.texts;
    if (expected.empty())
      for (int i = 1; i <= MaxItems && s.c->Items[i]; ++i)
        if (IsSeedItem(*s.c->Items[i]))
          expected.push_back("Filtering Item: " + s.c->Items[i]->Id.str());
    ASSERT_EQ(expected.size(), k.cmd == TRunCommand::RobustnessItems ? 10u : 6u);
    TRunWork work(*s.c, s.view, *s.dlg, k.cmd);
    std::vector<TWorkProgress> seen;
    work.OnProgress = [&](const TWorkProgress& p) { seen.push_back(p); };
    ExecuteOnWorker(work);
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].Done, static_cast<int>(i) + 1);
      EXPECT_EQ(seen[i].Total, static_cast<int>(expected.size()));
      EXPECT_EQ(seen[i].Text, expected[i]);
    }
    EXPECT_EQ(work.Progress().Text, expected.back());
    EXPECT_TRUE(work.Finish(s.listener));
    EXPECT_TRUE(work.Succeeded());
  }
}

struct CancelCase {
  const char* name;
  TRunCommand cmd;
  int cancelAt;  // 0: after the command ended
};

const CancelCase kCancels[] = {
    {"robustness on experts at the third expert", TRunCommand::RobustnessExperts, 3},
    {"robustness on items at the first seed item", TRunCommand::RobustnessItems, 1},
    {"robustness on items at the last seed item", TRunCommand::RobustnessItems, 20},
    {"RUN, cancelled as it ended", TRunCommand::Run, 0},
};

TEST(RunWork, CancelledWorkLeavesCaseViewAndControlsAsBeforeAndALaterRunAsOnAFreshLoad) {
  for (const CancelCase& k : kCancels) {
    SCOPED_TRACE(k.name);
    Session s(test::GeneratedStudy(24, 40));
    s.view.CurrentExpert = s.c->Experts[2].get();
    s.view.ResultMode = ResultSolution;
    const TCaseCopy before = CopyCase(*s.c);
    const TViewState viewBefore = s.view;
    const TRunControls controlsBefore = s.dlg->Controls();

    TRunWork work(*s.c, s.view, *s.dlg, k.cmd);
    int reports = 0;
    work.OnProgress = [&](const TWorkProgress& p) {
      ++reports;
      if (p.Done == k.cancelAt) work.RequestCancel();
    };
    ExecuteOnWorker(work);
    if (k.cancelAt == 0) work.RequestCancel();
    if (k.cancelAt > 0) {
      EXPECT_EQ(reports, k.cancelAt) << "stops at the report where it was asked";
    }
    EXPECT_FALSE(work.Finish(s.listener));
    EXPECT_TRUE(work.Cancelled());

    const auto diff = CaseDifferences(*s.c, *before.Copy);
    EXPECT_TRUE(diff.empty()) << DifferenceText(diff);
    EXPECT_EQ(s.view.CurrentExpert, viewBefore.CurrentExpert);
    ExpectSameView(s.view, viewBefore);
    ExpectSameControls(s.dlg->Controls(), controlsBefore);
    EXPECT_TRUE(s.listener.effects.empty());
    EXPECT_TRUE(s.listener.messages.empty());

    // A RUN afterwards gives what a RUN gives after a fresh load.
    Session fresh(test::GeneratedStudy(24, 40));
    ASSERT_TRUE(fresh.dlg->RunButtonClick());
    TRunWork again(*s.c, s.view, *s.dlg, TRunCommand::Run);
    ExecuteOnWorker(again);
    ASSERT_TRUE(again.Finish(s.listener));
    EXPECT_TRUE(again.Succeeded());
    const auto runDiff = CaseDifferences(*s.c, *fresh.c);
    EXPECT_TRUE(runDiff.empty()) << DifferenceText(runDiff);
  }
}

}  // namespace
}  // namespace orvane
