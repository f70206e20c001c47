// RUN and the robustness analyses done on a worker thread over a working copy:
// finished, they leave the case, the view, the run window and the window
// effects exactly as the command done directly; cancelled, they leave all of
// it as it was before the command; they report each left-out record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RecordingListener.h"
#include "case/CaseCopy.h"
#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "run/RunWork.h"
#include "support/CaseDump.h"
#include "support/GeneratedStudy.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::RecordingListener;

// The fields in which two cases differ ("" when none).
std::string Differences(const TCase& a, const TCase& b) {
  return test::DumpDifferences(test::CaseDump(a), test::CaseDump(b));
}

// A failed load is recorded but does not stop the test: the case is returned as it stands. Two
// calls give two separate cases, so one can be run directly and the other on a worker without
// sharing records.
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

  // The Calculate check comes before the dialog is made, and the dialog is activated before it
  // runs. The dialog is given references into this session, and being the last member it is
  // destroyed before the case, view and listener.
  explicit Session(std::unique_ptr<TCase> loaded) : c(std::move(loaded)) {
    view.Flags.ExpertsSheetOpen = true;
    EXPECT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
    dlg = std::make_unique<TRunDlg>(*c, view, &listener);
    dlg->Activate();
    EXPECT_TRUE(dlg->RunCase()) << dlg->LastMessage;
    // Emptied by assignment, because the dialog was given the address of this very object. Effects
    // and messages of the first RUN are gone, so what is recorded later belongs to the command
    // under test.
    listener = RecordingListener();
  }
};

// The synchronous counterpart of TRunWork, run on the calling thread. The return after the switch
// is reached only by a value outside the three commands.
bool Direct(TRunDlg& dlg, TRunCommand cmd) {
  switch (cmd) {
    case TRunCommand::Run:
      return dlg.RunCase();
    case TRunCommand::RobustnessItems:
      return dlg.RobustnessOnItems();
    case TRunCommand::RobustnessExperts:
      return dlg.RobustnessOnExperts();
  }
  return false;
}

// The work on its own thread, as the run window does it.
void ExecuteOnWorker(TRunWork& work) {
  std::thread t([&] { work.Execute(); });
  // The join makes everything the worker wrote visible to the caller, so the tests read the work
  // and its results afterwards without a lock.
  t.join();
}

// What the run window shows: its controls and its last message.
struct TShown {
  TRunControls Controls;
  TRunCode Code;
  std::string Message;
};
// Copies the controls part of the dialog by value, so a snapshot taken before a command does not
// change with the dialog.
TShown ShownBy(const TRunDlg& d) { return {d, d.LastCode, d.LastMessage}; }

void ExpectSameControls(const TShown& x, const TShown& y) {
  const TRunControls& a = x.Controls;
  const TRunControls& b = y.Controls;
  EXPECT_EQ(a.Enabled, b.Enabled);
  EXPECT_EQ(a.ResultAreaShown, b.ResultAreaShown);
  EXPECT_EQ(x.Code, y.Code);
  EXPECT_EQ(x.Message, y.Message);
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

// Compares the current expert by id, since the two views may point into different cases.
void ExpectSameView(const TViewState& a, const TViewState& b) {
  EXPECT_EQ(a.ResultMode, b.ResultMode);
  EXPECT_EQ(a.LayoutResultMode, b.LayoutResultMode);
  EXPECT_EQ(a.ExpertsView, b.ExpertsView);
  EXPECT_EQ(a.LayoutExpertsView, b.LayoutExpertsView);
  // Returns from this helper when just one of the pointers is null, so the ids below are read only
  // when both are set.
  ASSERT_EQ(a.CurrentExpert == nullptr, b.CurrentExpert == nullptr);
  if (a.CurrentExpert) {
    EXPECT_EQ(a.CurrentExpert->Id.str(), b.CurrentExpert->Id.str());
  }
}

struct CommandCase {
  const char* name;
  TRunCommand cmd;
  // A plain function pointer: the lambdas in the table can capture nothing and work only on the
  // dialog they are handed. That lets one row prepare two dialogs alike.
  void (*setup)(TRunDlg&);
};

// Refused commands stand beside successful ones because a refusal also has a message, a code and
// controls that must come out the same both ways.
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

// Runs each command in twin sessions, one directly and one through TRunWork, and takes the direct
// one as the expected result. No values are written down here, so a change in the calculation
// itself does not show in this test.
TEST(RunWork, FinishedWorkLeavesWhatTheCommandDoneDirectlyLeaves) {
  for (const CommandCase& k : kCommands) {
    SCOPED_TRACE(k.name);
    Session direct(LoadReactor());
    Session worked(LoadReactor());
    k.setup(*direct.dlg);
    k.setup(*worked.dlg);
    // Emptied again after the setup, so that whatever the setup calls tell the listener is not
    // counted as part of the command.
    direct.listener = RecordingListener();
    worked.listener = RecordingListener();
    const bool ok = Direct(*direct.dlg, k.cmd);

    TRunWork work(*worked.c, worked.view, *worked.dlg, k.cmd);
    ExecuteOnWorker(work);
    EXPECT_TRUE(worked.listener.effects.empty()) << "nothing reaches the windows while it works";
    // True here means the work was taken, not that the command succeeded. A refused command is
    // finished too, and its refusal is told by Succeeded(), which must match the direct call.
    EXPECT_TRUE(work.Finish(worked.listener));
    EXPECT_EQ(work.Succeeded(), ok);

    // The comparison has to wait for Finish, which hands over the outcome of the work; until then
    // the session has no finished command to compare.
    EXPECT_EQ(Differences(*worked.c, *direct.c), "");
    ExpectSameControls(ShownBy(*worked.dlg), ShownBy(*direct.dlg));
    ExpectSameView(worked.view, direct.view);
    EXPECT_EQ(worked.listener.messages, direct.listener.messages);
    EXPECT_EQ(worked.listener.effects, direct.listener.effects);
    EXPECT_TRUE(worked.listener.captions.empty()) << "progress goes to the work's report";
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
    // An empty list is filled from the case: slots count from 1, the walk ends at the first empty
    // slot, and items that are not seed items are skipped because no reduced run leaves them out.
    if (expected.empty())
      for (int i = 1; i <= MaxItems && s.c->Items[i]; ++i)
        if (IsSeedItem(*s.c->Items[i]))
          expected.push_back("Filtering Item: " + s.c->Items[i]->Id.str());
    // Fixes the number of records, so that a case read short cannot shrink the expected list and
    // still pass.
    ASSERT_EQ(expected.size(), k.cmd == TRunCommand::RobustnessItems ? 10u : 6u);
    TRunWork work(*s.c, s.view, *s.dlg, k.cmd);
    // The reports from the first reduced run on, each once (the candidate
    // levels of a reduced run repeat its step).
    std::vector<TWorkProgress> seen;
    // Set before the work starts. The list is filled while the worker runs and read only after the
    // join.
    work.OnProgress = [&](const TWorkProgress& p) {
      // A prefix test: rfind from position 0 can match only at the start, so reports of other
      // steps are dropped.
      if (p.Text.rfind("Filtering ", 0) != 0) return;
      // Compares with the last kept report only. A step that came back after another one would be
      // kept again and break the count below.
      if (!seen.empty() && seen.back().Done == p.Done && seen.back().Total == p.Total &&
          seen.back().Text == p.Text)
        return;
      seen.push_back(p);
    };
    ExecuteOnWorker(work);
    const int total = static_cast<int>(expected.size());
    // One report for each record and a closing one: for six experts, 0 to 5 of 6 done and then 6
    // of 6, seven in all. The assertion also guards the indexing below.
    ASSERT_EQ(seen.size(), expected.size() + 1);
    for (int i = 0; i < total; ++i) {
      const TWorkProgress& p = seen[static_cast<std::size_t>(i)];
      EXPECT_EQ(p.Done, i) << "records before this one are done";
      EXPECT_EQ(p.Total, total);
      EXPECT_EQ(p.Text, expected[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(seen.back().Done, total) << "the last report: all done";
    EXPECT_EQ(seen.back().Total, total);
    EXPECT_TRUE(work.Finish(s.listener));
    EXPECT_TRUE(work.Succeeded());
  }
}

struct CancelCase {
  const char* name;
  TRunCommand cmd;
  // The named step at which the cancel comes; "" for the first candidate
  // level of the run, nullptr for after the command ended.
  const char* at;
};

// The rows stop the work early, midway, at its last record and after its end. E3 is the third of
// 24 experts, so two reduced runs are already done when that cancel comes.
const CancelCase kCancels[] = {
    {"robustness on experts at the third expert", TRunCommand::RobustnessExperts,
     "Filtering Expert: E3"},
    {"robustness on items at the first seed item", TRunCommand::RobustnessItems,
     "Filtering Item: I1"},
    {"robustness on items at the last seed item", TRunCommand::RobustnessItems,
     "Filtering Item: I40"},
    {"RUN at its first candidate level", TRunCommand::Run, ""},
    {"RUN, cancelled as it ended", TRunCommand::Run, nullptr},
};

TEST(RunWork, CancelledWorkLeavesCaseViewAndControlsAsBeforeAndALaterRunAsOnAFreshLoad) {
  for (const CancelCase& k : kCancels) {
    SCOPED_TRACE(k.name);
    Session s(test::GeneratedStudy(24, 40));
    // A chosen expert and result mode give the view something to lose, so a cancel that reset it
    // would be noticed.
    s.view.CurrentExpert = s.c->Experts[2].get();
    s.view.ResultMode = ResultSolution;
    // A separate copy of the records, since comparing the case with itself later would show
    // nothing.
    const TCaseCopy before = CopyCase(*s.c);
    const TViewState viewBefore = s.view;
    const TShown controlsBefore = ShownBy(*s.dlg);

    TRunWork work(*s.c, s.view, *s.dlg, k.cmd);
    bool asked = false;
    std::string last;
    work.OnProgress = [&](const TWorkProgress& p) {
      // After the cancel the current step may still repeat its report, but a new text would mean
      // that a further step had begun.
      EXPECT_FALSE(asked && p.Text != last) << "a step after the cancel: " << p.Text;
      last = p.Text;
      // A named step is matched by its text; the empty name matches the first report with one unit
      // done. The flag keeps the request to a single one.
      if (k.at && !asked && (*k.at ? p.Text == k.at : p.Done == 1)) {
        // Requested from inside the progress report, so the cancel falls at the same step in each
        // test run, whatever the timing of the threads.
        work.RequestCancel();
        asked = true;
      }
    };
    ExecuteOnWorker(work);
    // Execute has ended and its results are ready, but they are not yet taken: a cancel before
    // Finish must still discard them.
    if (!k.at) work.RequestCancel();
    EXPECT_TRUE(asked || !k.at) << "the step came";
    EXPECT_FALSE(work.Finish(s.listener));
    EXPECT_TRUE(work.Cancelled());

    EXPECT_EQ(Differences(*s.c, *before.Copy), "");
    // Compares the pointers, not just the ids: the view must still point at the same record, so a
    // cancel may not replace the records of the case with copies.
    EXPECT_EQ(s.view.CurrentExpert, viewBefore.CurrentExpert);
    ExpectSameView(s.view, viewBefore);
    ExpectSameControls(ShownBy(*s.dlg), controlsBefore);
    EXPECT_TRUE(s.listener.effects.empty());
    EXPECT_TRUE(s.listener.messages.empty());

    // A RUN afterwards gives what a RUN gives after a fresh load.
    Session fresh(test::GeneratedStudy(24, 40));
    ASSERT_TRUE(fresh.dlg->RunCase());
    // A new work object is made for the later RUN, since the cancelled one is spent. Both sessions
    // have had one RUN in their constructor, so this is the second completed RUN for each.
    TRunWork again(*s.c, s.view, *s.dlg, TRunCommand::Run);
    ExecuteOnWorker(again);
    ASSERT_TRUE(again.Finish(s.listener));
    EXPECT_TRUE(again.Succeeded());
    EXPECT_EQ(Differences(*s.c, *fresh.c), "");
  }
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// Runs the same work twice, once cancelled after Execute and once taken, and looks for the file
// before and after Finish. The directory outlives the loop, so the file of the taken run can be
// read at the end.
TEST(RunWork, TheSideFileOfTheGlobalWeightsIsWrittenOnlyWhenTheResultsAreTaken) {
  test::ScratchDir dir;
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "taken");
    Session s(LoadReactor());
    const auto path = dir / (cancel ? "cancelled.dat" : "taken.dat");
    s.dlg->SideFilePath = path.string();
    TRunWork work(*s.c, s.view, *s.dlg, TRunCommand::Run);
    std::thread t([&] { work.Execute(); });
    t.join();
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing on disk while it works";
    if (cancel) work.RequestCancel();
    EXPECT_EQ(work.Finish(s.listener), !cancel);
    EXPECT_EQ(std::filesystem::exists(path), !cancel);
  }
  // The weights of the six experts, one line each.
  const std::string text = test::ReadFileBytes(dir / "taken.dat");
  // Counts line ends, so the last line must be terminated as well.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
}

}  // namespace
}  // namespace orvane
