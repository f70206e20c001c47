// Cancelling RUN and the robustness analyses: at whatever step the request
// comes (a candidate level of the full run, before a reduced run, after the
// last), the command stops without a message and the case, the view state
// and the run window's controls are as they were before it, field by field;
// the next command gives what it gives on a case that was never cancelled.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "case/Utils.h"
#include "engine/EngineFixtures.h"
#include "run/RunDlg.h"
#include "support/CaseDump.h"

namespace orvane {
namespace {

using test::Hits;

// Six experts of different calibrations on ten seed items and two targets, so
// that the optimisation tries several levels; expert E6 and seed item S10 are
// marked filtered, so that RUN sets records aside.
std::unique_ptr<TCase> Panel() {
  const std::vector<std::vector<int>> hits = {Hits(1, 4, 4, 1), Hits(0, 5, 5, 0), Hits(3, 3, 3, 1),
                                              Hits(2, 3, 4, 1), Hits(5, 0, 0, 5), Hits(1, 5, 3, 1)};
  return test::PanelBuilder(hits, 2).filteredExpert("E6").filteredItem("S10").build();
}

enum class TCommand { Run, RobItems, RobExperts };

bool Perform(TRunDlg& dlg, TCommand cmd) {
  switch (cmd) {
    case TCommand::Run:
      return dlg.RunCase();
    case TCommand::RobItems:
      return dlg.RobustnessOnItems();
    case TCommand::RobExperts:
      return dlg.RobustnessOnExperts();
  }
  return false;
}

// Records the messages and progress steps; asks for a cancel at the step
// named `cancelAt`: "step N" for the N-th step without a name (a step of an
// optimisation), a caption for the reduced run it names, "the end" for the
// last step of an analysis.
class CancellingListener : public TRunListener {
 public:
  TRunDlg* dlg = nullptr;
  std::string cancelAt;
  int steps = 0;
  int unnamed = 0;
  std::vector<std::string> messages;
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void Progress(int done, int total, const std::string& what) override {
    ++steps;
    if (what.empty() && done != total) ++unnamed;
    // Only the end of an analysis reports done == total.
    const std::string here = done == total  ? "the end"
                             : what.empty() ? "step " + std::to_string(unnamed)
                                            : what;
    if (!cancelAt.empty() && here == cancelAt && !asked) {
      dlg->RequestCancel();
      asked = true;
    }
  }
  bool asked = false;
};

// Builds what a user has before the command: nothing, two earlier RUNs, or a
// finished robustness analysis on items (marks on the items without
// realisation, the robustness flag set).
enum class TBefore { Fresh, TwoRuns, AfterRobustness, Bayesian };

struct Session {
  std::unique_ptr<TCase> c = Panel();
  TViewState view;
  CancellingListener listener;
  std::unique_ptr<TRunDlg> dlg;

  explicit Session(TBefore before) {
    EXPECT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
    view.Flags.ExpertsSheetOpen = true;
    dlg = std::make_unique<TRunDlg>(*c, view, &listener);
    listener.dlg = dlg.get();
    switch (before) {
      case TBefore::Fresh:
        break;
      case TBefore::TwoRuns:
        EXPECT_TRUE(dlg->RunCase());
        EXPECT_TRUE(dlg->RunCase());
        break;
      case TBefore::AfterRobustness:
        EXPECT_TRUE(dlg->RobustnessOnItems());
        break;
      case TBefore::Bayesian:
        EXPECT_TRUE(dlg->SetBayesianUpdates(true));
        EXPECT_TRUE(dlg->RunCase());
        break;
    }
    listener.steps = 0;
    listener.unnamed = 0;
    listener.messages.clear();
  }
};

// What the run window shows, as one text.
std::string Controls(const TRunDlg& d) {
  std::string s = d.CalPowerText + "|" + d.IntRangeText + "|" + d.SignLevelText + "|" +
                  d.DmNameText + "|" + d.Caption + "|" + d.NextDmName + "|" + d.CurrentDmName +
                  "|" + d.BLossCaption + "|" + d.RobustnessCaption + "|" + d.EScoresCaption;
  for (bool on : d.Enabled) s += on ? "1" : "0";
  s += d.ResultAreaShown ? "A" : "a";
  s += d.DiscrBox ? "D" : "d";
  s += d.RangeGraphsStale ? "S" : "s";
  return s;
}

std::string View(const TViewState& v, const TCase& c) {
  std::string where = "none";
  for (int e = 1; e <= MaxExpertSlots; ++e)
    if (v.CurrentExpert && c.Experts[e].get() == v.CurrentExpert) where = std::to_string(e);
  return std::to_string(v.ResultMode) + "/" + std::to_string(v.LayoutResultMode) + "/" +
         std::to_string(v.ExpertsView) + "/" + std::to_string(v.LayoutExpertsView) + "/" + where;
}

struct CancelCase {
  const char* name;
  TBefore before;
  TCommand command;
  const char* at;  // the step at which the cancel is asked
};

const CancelCase kCancelCases[] = {
    {"RUN at its first step", TBefore::Fresh, TCommand::Run, "step 1"},
    {"RUN at its third step", TBefore::TwoRuns, TCommand::Run, "step 3"},
    {"RUN in Bayesian mode", TBefore::Bayesian, TCommand::Run, "step 2"},
    {"items during the full run", TBefore::Fresh, TCommand::RobItems, "step 2"},
    {"items before a reduced run", TBefore::TwoRuns, TCommand::RobItems, "Filtering Item: S3"},
    {"items after the last reduced run", TBefore::AfterRobustness, TCommand::RobItems, "the end"},
    {"experts during the full run", TBefore::AfterRobustness, TCommand::RobExperts, "step 1"},
    {"experts before a reduced run", TBefore::Fresh, TCommand::RobExperts, "Filtering Expert: E2"},
    {"experts after the last reduced run", TBefore::Bayesian, TCommand::RobExperts, "the end"},
};

TEST(Cancel, LeavesCaseViewAndControlsAsBeforeTheCommand) {
  for (const CancelCase& k : kCancelCases) {
    SCOPED_TRACE(k.name);
    Session s(k.before);
    const auto before = test::CaseDump(*s.c);
    const std::string controls = Controls(*s.dlg);
    const std::string view = View(s.view, *s.c);
    s.listener.cancelAt = k.at;

    EXPECT_FALSE(Perform(*s.dlg, k.command));
    EXPECT_TRUE(s.listener.asked) << "the command came to that step";
    EXPECT_TRUE(s.dlg->Cancelled());
    EXPECT_EQ(s.dlg->LastCode, ErrCancelled);
    EXPECT_TRUE(s.listener.messages.empty()) << s.listener.messages.front();
    const auto after = test::CaseDump(*s.c);
    EXPECT_TRUE(after == before) << test::DumpDifferences(before, after);
    EXPECT_EQ(Controls(*s.dlg), controls);
    EXPECT_EQ(View(s.view, *s.c), view);

    // The same command again, not cancelled, gives what a session that never
    // saw the cancel gives.
    Session fresh(k.before);
    s.listener.cancelAt.clear();
    const bool ok = Perform(*s.dlg, k.command);
    EXPECT_EQ(ok, Perform(*fresh.dlg, k.command));
    EXPECT_FALSE(s.dlg->Cancelled()) << "the request was forgotten when the command ended";
    const auto again = test::CaseDump(*s.c);
    const auto reference = test::CaseDump(*fresh.c);
    EXPECT_TRUE(again == reference) << test::DumpDifferences(reference, again);
    EXPECT_EQ(Controls(*s.dlg), Controls(*fresh.dlg));
  }
}

// A cancel at a step is heard there: no later step is reported, and the rows
// of the records before it are those of a whole analysis.
TEST(Cancel, StopsAtTheStepItWasAskedAt) {
  class Steps : public TRunListener {
   public:
    TRunDlg* dlg = nullptr;
    std::vector<std::string> named;
    void Progress(int, int, const std::string& what) override {
      if (what.empty() || (!named.empty() && named.back() == what)) return;
      named.push_back(what);
      if (what == "Filtering Expert: E3") dlg->RequestCancel();
    }
  } steps;
  auto c = Panel();
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
  TViewState view;
  TRunDlg dlg(*c, view, &steps);
  steps.dlg = &dlg;
  EXPECT_FALSE(dlg.RobustnessOnExperts());
  EXPECT_EQ(steps.named, (std::vector<std::string>{"Filtering Expert: E1", "Filtering Expert: E2",
                                                   "Filtering Expert: E3"}));
}

// The window's way: the command on a worker thread, the cancel from the
// user-interface thread while the worker waits at a reduced run.
TEST(Cancel, RequestFromAnotherThreadStopsTheWorker) {
  for (TCommand cmd : {TCommand::RobItems, TCommand::RobExperts}) {
    SCOPED_TRACE(cmd == TCommand::RobItems ? "items" : "experts");
    auto c = Panel();
    ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));

    class Gate : public TRunListener {
     public:
      std::mutex m;
      std::condition_variable cv;
      bool reached = false, asked = false;
      std::thread::id thread;
      bool sameThread = true;
      void Progress(int done, int, const std::string& what) override {
        if (std::this_thread::get_id() != thread) sameThread = false;
        // The reduced runs go on meanwhile on other threads, so that done
        // may have passed 2 by the time it is reported.
        if (what.empty() || done < 2 || reached) return;
        std::unique_lock lock(m);
        reached = true;
        cv.notify_all();
        cv.wait(lock, [this] { return asked; });
      }
    } gate;

    TViewState view;
    TRunDlg dlg(*c, view, &gate);
    const auto before = test::CaseDump(*c);
    bool ok = true;
    {
      std::jthread worker([&] {
        gate.thread = std::this_thread::get_id();
        ok = Perform(dlg, cmd);
      });
      std::unique_lock lock(gate.m);
      gate.cv.wait(lock, [&] { return gate.reached; });
      dlg.RequestCancel();
      gate.asked = true;
      gate.cv.notify_all();
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(dlg.Cancelled());
    EXPECT_TRUE(gate.sameThread) << "progress comes on the thread that runs the command";
    const auto after = test::CaseDump(*c);
    EXPECT_TRUE(after == before) << test::DumpDifferences(before, after);
  }
}

}  // namespace
}  // namespace orvane
