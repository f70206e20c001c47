// Switching Bayesian updates off gives every expert back its own answers,
// whatever moved the records while the mode was on: runs and views that set
// filtered experts and items aside and put them back, RESET, the robustness
// analyses, row changes and the row commands with their undo, a merged file,
// the Calculate check, saving, and commands done on a working copy or
// cancelled. Records that were freed meanwhile need nothing; records made
// during the mode, or kept out of it, keep what they hold.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RecordingListener.h"
#include "app/CaseCommands.h"
#include "case/Utils.h"
#include "engine/Robustness.h"
#include "files/CaseLoad.h"
#include "files/RFiles.h"
#include "run/RunDlg.h"
#include "run/RunWork.h"
#include "sheets/Undo.h"
#include "support/CaseBuilder.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::CaseBuilder;

// Every quantile of every expert record the case holds, wherever it is kept
// (also waiting in the undo record of the row commands), by expert and item
// id, as bits. Decision makers are left out.
using TAnswers = std::map<std::pair<std::string, std::string>, std::vector<std::uint32_t>>;

// Adds one record's values to the entry of its expert and item. The id test comes first, so a
// decision maker's values, which each RUN may change, never enter a snapshot.
void AddAnswers(const TCase& c, const TExpertRec& x, TAnswers& out) {
  if (x.Id.str().starts_with("DMaker")) return;
  // Goes through all slots and passes over empty ones, since a gap need not be the end of the
  // list.
  for (int j = 1; j <= MaxAssessments; ++j) {
    const TAssessRec* a = x.Assess[j].get();
    if (a == nullptr || a->Item == nullptr) continue;
    // Values are appended, not replaced: a second record with the same two ids would make the
    // entry 6 values long instead of 3 for three quantiles, so a duplicated record shows up as a
    // difference.
    std::vector<std::uint32_t>& v = out[{x.Id.str(), a->Item->Id.str()}];
    for (int k = 1; k <= c.Quantiles.Count; ++k)
      v.push_back(std::bit_cast<std::uint32_t>(a->Values[k]));
  }
}

// Collects from the three places that can hold an expert record: the active slots, the experts set
// aside and the undo buffer. A record that only moves between them gives the same entry, so two
// snapshots differ by values and not by place.
TAnswers Answers(const TCase& c) {
  TAnswers out;
  for (const auto& x : c.Experts)
    if (x) AddAnswers(c, *x, out);
  for (const auto& x : c.ExpertsSetAside)
    if (x) AddAnswers(c, *x, out);
  for (const auto& x : c.ExpertsUndo.Buffer)
    if (x) AddAnswers(c, *x, out);
  return out;
}

// Seed items S1 to S3 and targets T1 (UNI) and T2 (LOG); experts A to D with
// different answers, so that a value in the wrong record shows.
CaseBuilder Panel() {
  CaseBuilder b;
  b.item("S1", "UNI", 5.0f).item("S2", "UNI", 12.0f).item("S3", "UNI", 30.0f);
  b.item("T1", "UNI").item("T2", "LOG");
  for (const char* e : {"A", "B", "C", "D"}) b.expert(e);
  // A's realisations all fall between its middle and high values: 5 in 4 to 9, 12 in 11 to 20, 30
  // in 25 to 40. B's all lie above its high values (5 over 4, 12 over 11, 30 over 22).
  b.assess("A", "S1", {1, 4, 9}).assess("A", "S2", {8, 11, 20}).assess("A", "S3", {10, 25, 40});
  b.assess("A", "T1", {1, 2, 3}).assess("A", "T2", {1, 10, 100});
  b.assess("B", "S1", {2, 3, 4}).assess("B", "S2", {9, 10, 11}).assess("B", "S3", {20, 21, 22});
  b.assess("B", "T1", {4, 5, 6}).assess("B", "T2", {2, 20, 200});
  b.assess("C", "S1", {0, 6, 7}).assess("C", "S2", {5, 13, 14}).assess("C", "S3", {1, 2, 3});
  b.assess("C", "T1", {7, 8, 9}).assess("C", "T2", {3, 30, 300});
  b.assess("D", "S1", {3, 5.5f, 8})
      .assess("D", "S2", {10, 12.5f, 16})
      .assess("D", "S3", {25, 31, 35});
  b.assess("D", "T1", {2, 6, 9}).assess("D", "T2", {5, 50, 500});
  return b;
}

// The case windows as the case commands see them: both sheets open, and the
// undo records of the sheets dropped when asked.
struct Windows : ICaseWindows {
  // Must be set before a case command runs, as KillUndos reads the case and the view through it;
  // Session does this first in its constructor.
  TApp* app = nullptr;
  void CloseChildWindows() override {}
  bool CaseWindowsOpen() const override { return true; }
  bool ItemsWindowExists() const override { return true; }
  void OpenExpertsWindow() override {}
  void OpenItemsWindow() override {}
  bool ItemsWindowActive() const override { return false; }
  bool ExpertsWindowExists() const override { return true; }
  void RebuildExpertsWindow() override {}
  // The qualifier is needed: inside this struct the plain name finds the member, which takes no
  // arguments, and not the free function.
  void KillUndos() override { orvane::KillUndos(app->Case, &app->View); }
  void SaveFinished() override {}
};

// The row commands' way to the run window: its RESET.
struct Rows : TRowListener {
  TRunDlg* dlg = nullptr;
  // Returns false while no run window has been opened, so the row command can tell that nothing
  // was reset.
  bool ResetRunWindow() override {
    if (dlg) dlg->ResetRunDialog();
    return dlg != nullptr;
  }
};

// A run listener that can ask for a cancel at a given progress step.
struct Listener : test::RecordingListener {
  TRunDlg* dlg = nullptr;
  int cancelAt = 0;
  int steps = 0;
  void Progress(int done, int total, const std::string& what) override {
    test::RecordingListener::Progress(done, total, what);
    // The count starts with the session and is not set back, so cancelAt must name a step still to
    // come. The equality asks for the cancel once; with cancelAt 0 it never does, as steps is at
    // least 1 here.
    if (++steps == cancelAt && dlg) dlg->RequestCancel();
  }
};

// The case as opened from its files, the program's shared state, the case
// commands and a run window.
struct Session {
  // The order of the members matters. The commands are built from app, prompts and windows, so
  // these stand before them, and dlg comes after the case, view and listener it is given, so it is
  // destroyed before them. The directory goes last of all.
  test::ScratchDir dir;
  TApp app;
  test::ScriptedPrompts prompts;
  Windows windows;
  TCaseCommands commands{app, prompts, windows};
  Listener listener;
  Rows rows;
  std::unique_ptr<TRunDlg> dlg;
  TCase& c = app.Case;

  // Writes the built case to a pair of files and loads it from there, so the tests work on records
  // made by the loader and not by the builder.
  explicit Session(const CaseBuilder& b) {
    windows.app = &app;
    auto built = b.build();
    const std::string base = Path("case");
    EXPECT_TRUE(WriteAssessmentsFile(*built, base + ".dtt").Ok);
    EXPECT_TRUE(WriteRealisationsFile(*built, base + ".rls").Ok);
    EXPECT_TRUE(LoadCasePair(c, base).ok());
    app.View.Flags.ExpertsSheetOpen = true;
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // Opens the run window on the first call only; later calls check the case again and keep the
  // window with its controls. A failed assertion leaves just this method, so the caller goes on,
  // perhaps without a window.
  void Calculate() {
    ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(c, &listener)));
    if (!dlg) OpenRunWindow();
  }
  void OpenRunWindow() {
    // The new window is built before the assignment destroys the previous one. The listener and
    // the row commands hold plain pointers to the window, so both are set anew here, or they would
    // point at the destroyed one.
    dlg = std::make_unique<TRunDlg>(c, app.View, &listener);
    listener.dlg = dlg.get();
    rows.dlg = dlg.get();
    dlg->Activate();
  }
  void Run() { ASSERT_TRUE(dlg->RunCase()) << dlg->LastMessage; }
  void On() { ASSERT_TRUE(dlg->SetBayesianUpdates(true)); }
  void Off() { ASSERT_TRUE(dlg->SetBayesianUpdates(false)); }
  // Undoes ResultViews. In both, the map is built last, from the items and experts as the two
  // moves left them.
  void DataView() {
    RestoreItems(c);
    RestoreExperts(c);
    BuildAssessMap(c);
  }
  void ResultViews() {
    SetAsideFilteredItems(c);
    SetAsideFilteredExperts(c);
    BuildAssessMap(c);
  }
  void Merge(const CaseBuilder& b) {
    const std::string path = Path("more.dtt");
    ASSERT_TRUE(WriteAssessmentsFile(*b.build(), path).Ok);
    prompts.file(path);
    commands.MergeAssessmentsFile();
  }
  // A row command of the experts data view.
  int ExpertRows(TUndoKind kind, int index, int count = 1) {
    // The last argument is true for the data view; the cases that delete the decision maker's row
    // pass false for the scores view. Callers compare the result with the number of rows, such as
    // 2 for deleting rows 1 and 2.
    return RecordExpertsUndo(c, app.View, &rows, kind, index, count, true);
  }
  void Save() {
    // The mark is set by hand, as the case that saves makes no edit of its own to the assessments.
    c.FileData.Files[FileAssessments].Modified = true;
    ASSERT_TRUE(commands.FileSave(false));
  }
  // The cancel is requested before Execute, so the outcome does not hang on timing. Finish is
  // expected to return true only for work that was not cancelled.
  void OnWorkingCopy(TRunCommand cmd, bool cancel) {
    TRunWork work(c, app.View, *dlg, cmd);
    if (cancel) work.RequestCancel();
    work.Execute();
    EXPECT_EQ(work.Finish(listener), !cancel);
  }
};

// The first function may be null; the other two are called without a test and must be set.
// `before` has to leave a run window open, and `during` starts with the mode on.
struct TRestoreCase {
  const char* name;
  std::function<void(CaseBuilder&)> marks;  // filter marks of the fixture
  std::function<void(Session&)> before;     // what the user did before switching on
  std::function<void(Session&)> during;     // what happens while the mode is on
  bool switchesOff = false;                 // `during` ends the mode itself
};

const TRestoreCase kRestoreCases[] = {
    {"RUN sets a filtered expert aside", [](CaseBuilder& b) { b.filteredExpert("B"); },
     [](Session& s) { s.Calculate(); }, [](Session& s) { s.Run(); }},
    {"RUN sets a filtered expert aside and the data view puts it back",
     [](CaseBuilder& b) { b.filteredExpert("B"); }, [](Session& s) { s.Calculate(); },
     [](Session& s) {
       s.Run();
       s.DataView();
     }},
    {"switched on while a RUN keeps a filtered expert aside, which the data view puts back",
     [](CaseBuilder& b) { b.filteredExpert("B"); },
     [](Session& s) {
       s.Calculate();
       s.Run();
     },
     [](Session& s) { s.DataView(); }},
    {"RUN sets filtered items aside",
     [](CaseBuilder& b) { b.filteredItem("S2").filteredItem("T1"); },
     [](Session& s) { s.Calculate(); }, [](Session& s) { s.Run(); }},
    {"switched on while a RUN keeps a filtered item aside, which the data view puts back",
     [](CaseBuilder& b) { b.filteredItem("S1"); },
     [](Session& s) {
       s.Calculate();
       s.Run();
     },
     [](Session& s) { s.DataView(); }},
    {"the views set the records aside and put them back with other marks",
     [](CaseBuilder& b) { b.filteredExpert("A"); }, [](Session& s) { s.Calculate(); },
     [](Session& s) {
       s.Run();
       s.DataView();
       // The marks change only after DataView has put A back. A is then unmarked and C and S2 are
       // marked, so ResultViews sets aside other records than the RUN did.
       s.c.Experts[1]->Filtered = false;
       s.c.Experts[3]->Filtered = true;
       s.c.Items[2]->Filtered = true;
       s.ResultViews();
     }},
    {"RESET puts the set-aside items back before it switches the mode off",
     [](CaseBuilder& b) { b.filteredItem("T1").filteredExpert("C"); },
     [](Session& s) { s.Calculate(); },
     [](Session& s) {
       s.Run();
       s.dlg->ResetRunDialog();
     },
     true},
    {"robustness on items", [](CaseBuilder& b) { b.filteredExpert("B"); },
     [](Session& s) { s.Calculate(); },
     [](Session& s) { ASSERT_TRUE(s.dlg->RobustnessOnItems()) << s.dlg->LastMessage; }},
    {"robustness on experts", [](CaseBuilder& b) { b.filteredItem("S3"); },
     [](Session& s) { s.Calculate(); },
     [](Session& s) { ASSERT_TRUE(s.dlg->RobustnessOnExperts()) << s.dlg->LastMessage; }},
    {"a robustness analysis cancelled and put back as it was",
     [](CaseBuilder& b) { b.filteredExpert("B"); }, [](Session& s) { s.Calculate(); },
     [](Session& s) {
       s.listener.cancelAt = 3;
       EXPECT_FALSE(s.dlg->RobustnessOnExperts());
       EXPECT_TRUE(s.dlg->Cancelled());
     }},
    {"RUN on a working copy, taken back", [](CaseBuilder& b) { b.filteredExpert("A"); },
     [](Session& s) { s.Calculate(); },
     [](Session& s) { s.OnWorkingCopy(TRunCommand::Run, false); }},
    {"robustness on a working copy, cancelled", [](CaseBuilder& b) { b.filteredExpert("A"); },
     [](Session& s) {
       s.Calculate();
       s.Run();
     },
     [](Session& s) {
       s.DataView();
       s.OnWorkingCopy(TRunCommand::RobustnessItems, true);
     }},
    {"the first expert row deleted", nullptr, [](Session& s) { s.Calculate(); },
     [](Session& s) {
       s.Run();
       DropDecisionMakers(s.c, &s.app.View);
       // A's record is gone afterwards. The comparison goes through the last snapshot, so it does
       // not ask for A's answers.
       RemoveExperts(s.c, 1, 1, TExpertSlots(s.c.Experts), nullptr);
     }},
    {"an expert row made in front of the others", nullptr, [](Session& s) { s.Calculate(); },
     [](Session& s) {
       DropDecisionMakers(s.c, &s.app.View);
       ASSERT_EQ(InsertExpert(s.c, "N", "", 1), 1);
       // N is not in the snapshot taken before the mode, so its values are compared with those
       // held just before switching off: the 7.5 must survive.
       s.c.Experts[1]->Assess[2]->Values[1] = 7.5f;
     }},
    {"an expert row cut and pasted after the others", nullptr, [](Session& s) { s.Calculate(); },
     [](Session& s) {
       std::array<std::unique_ptr<TExpertRec>, MaxExpertSlots + 1> buffer;
       TExpertSlots target(buffer);
       RemoveExperts(s.c, 1, 1, TExpertSlots(s.c.Experts), &target);
       // With A cut, B, C and D fill rows 1 to 3, so row 4 is the first behind them. The local
       // buffer owns A's record until this call takes it.
       InsertExperts(s.c, 4, 1, 1, target);
     }},
    {"an expert row cut before switching on, pasted in front while the mode is on", nullptr,
     [](Session& s) {
       s.Calculate();
       // C waits in the undo buffer while the mode is switched on. Answers reads that buffer too,
       // so the pasted row is held to the answers C had before.
       ASSERT_EQ(s.ExpertRows(TUndoKind::Cut, 3), 1);
     },
     [](Session& s) { ASSERT_EQ(s.ExpertRows(TUndoKind::Paste, 1), 1); }},
    {"expert rows deleted before switching on, the deletion undone while the mode is on",
     [](CaseBuilder& b) { b.filteredExpert("D"); },
     [](Session& s) {
       s.Calculate();
       ASSERT_EQ(s.ExpertRows(TUndoKind::Delete, 1, 2), 2);
     },
     [](Session& s) {
       s.Calculate();
       s.Run();
       // Brings A and B back into a case that was run with C as the only unfiltered expert.
       EXPECT_EQ(ApplyExpertsUndo(s.c, &s.app.View).Kind, TUndoKind::Delete);
     }},
    {"a paste undone while the mode is on: the cut row waits when it goes off", nullptr,
     [](Session& s) {
       s.Calculate();
       ASSERT_EQ(s.ExpertRows(TUndoKind::Cut, 1), 1);
     },
     [](Session& s) {
       ASSERT_EQ(s.ExpertRows(TUndoKind::Paste, 3), 1);
       EXPECT_EQ(ApplyExpertsUndo(s.c, &s.app.View).Kind, TUndoKind::Paste);
     }},
    {"the decision maker's row deleted in the scores view, which uncounts the experts",
     [](CaseBuilder& b) { b.filteredExpert("B"); }, [](Session& s) { s.Calculate(); },
     [](Session& s) {
       s.Run();
       const int dm = s.c.ExpertCount + 1;
       ASSERT_EQ(RecordExpertsUndo(s.c, s.app.View, &s.rows, TUndoKind::Delete, dm, 1, false), 1);
       // With no expert counted, a restore that went from 1 to ExpertCount would reach nobody,
       // though the records are still there.
       EXPECT_EQ(s.c.ExpertCount, 0);
       s.DataView();
     }},
    {"uncounted by deleting the decision maker, an expert row deleted in the data view waits "
     "in the undo record when the mode goes off",
     nullptr, [](Session& s) { s.Calculate(); },
     [](Session& s) {
       s.Run();
       // The decision maker stands one slot behind the counted experts, slot 5 for the four here.
       // The slot is read before the deletion, which sets the count to 0.
       const int dm = s.c.ExpertCount + 1;
       ASSERT_EQ(RecordExpertsUndo(s.c, s.app.View, &s.rows, TUndoKind::Delete, dm, 1, false), 1);
       ASSERT_EQ(s.ExpertRows(TUndoKind::Delete, 2), 1);  // no RESET: no expert is counted
       EXPECT_TRUE(s.c.Settings.BayesianUpdates);
       EXPECT_NE(s.c.ExpertsUndo.Buffer[2], nullptr);
     }},
    {"an expert row cut while the mode is on: the run window's RESET comes first", nullptr,
     [](Session& s) { s.Calculate(); },
     [](Session& s) {
       s.Run();
       // The cut row must get its own answers back before it leaves for the undo buffer; the final
       // comparison finds it there.
       ASSERT_EQ(s.ExpertRows(TUndoKind::Cut, 2), 1);
       EXPECT_FALSE(s.dlg->BayUpdBox);
     },
     true},
    {"an empty item row made before switching on, dropped when the items sheet is left", nullptr,
     [](Session& s) {
       s.Calculate();
       // The empty row pushes S2 from slot 2 to 3, and dropping it during the mode moves S2 back.
       // A restore by slot number would mix up the items.
       ASSERT_EQ(InsertItem(s.c, "", "", 2), 2);
     },
     [](Session& s) { NameOrDropEmptyItems(s.c); }},
    {"a merged file adds an expert and an item, then the Calculate check and RUN",
     [](CaseBuilder& b) { b.filteredExpert("B"); },
     [](Session& s) {
       s.Calculate();
       s.Run();
     },
     [](Session& s) {
       CaseBuilder more;
       more.item("S1", "UNI").item("X", "UNI").expert("A").expert("N");
       // A already has an answer for S1, so its 1, 4, 9 must stand against the merged 100, 200,
       // 300. The answers for X and those of N are new and are compared with what they held during
       // the mode.
       more.assess("A", "S1", {100, 200, 300}).assess("A", "X", {1, 2, 3});
       more.assess("N", "S1", {3, 4, 5}).assess("N", "X", {4, 5, 6});
       s.Merge(more);
       s.Calculate();
       // The update fixed no range for the new item, so RUN refuses it; the
       // answers must come back all the same.
       EXPECT_FALSE(s.dlg->RunCase());
       EXPECT_NE(s.dlg->LastMessage.find("fixed when Bayesian updates were switched on"),
                 std::string::npos)
           << s.dlg->LastMessage;
     }},
    {"Save puts the set-aside records back and sets them aside again",
     [](CaseBuilder& b) { b.filteredExpert("A").filteredItem("S2"); },
     [](Session& s) { s.Calculate(); },
     [](Session& s) {
       s.Run();
       s.Save();
     }},
    {"CANCEL closes the run window; the next one runs and switches the mode off",
     [](CaseBuilder& b) { b.filteredExpert("C"); }, [](Session& s) { s.Calculate(); },
     [](Session& s) {
       s.dlg->Close();
       s.OpenRunWindow();
       // The mode belongs to the case and not to the window, so a new window must show it as on.
       // The switching off then goes through this window.
       EXPECT_TRUE(s.dlg->BayUpdBox);
       s.Run();
     }},
};

// Takes up to three snapshots: before the mode, at its end and after switching off. Records known
// before must match the first, bit for bit; records made during the mode must match the second.
void SwitchOnAndOff(const TRestoreCase& rc) {
  CaseBuilder b = Panel();
  if (rc.marks) rc.marks(b);
  Session s(b);
  rc.before(s);
  ASSERT_TRUE(s.dlg);
  const TAnswers own = Answers(s.c);
  s.On();
  // Without a change by the update, the final comparison would pass even if nothing were restored.
  ASSERT_NE(Answers(s.c), own) << "the update changed nothing";
  // Stays empty when `during` ends the mode itself, so such a case must not leave new records
  // behind: they would be compared with an empty list.
  TAnswers held;
  if (rc.switchesOff) {
    rc.during(s);
    ASSERT_FALSE(s.c.Settings.BayesianUpdates);
  } else {
    rc.during(s);
    held = Answers(s.c);
    s.Off();
  }
  const TAnswers after = Answers(s.c);
  for (const auto& [key, values] : after) {
    SCOPED_TRACE(key.first + " " + key.second);
    const auto it = own.find(key);
    if (it != own.end())
      EXPECT_EQ(values, it->second) << "not the expert's own answers";
    else
      EXPECT_EQ(values, held[key]) << "a record made during the mode changed";
  }
  // The values kept for the restore must be used up, so that none are left over for the next time
  // the mode is switched on.
  EXPECT_TRUE(s.c.ValueSnapshot.empty());
}

TEST(BayesianRestore, SwitchingOffGivesEveryExpertItsOwnAnswersWhateverMovedMeanwhile) {
  for (const TRestoreCase& rc : kRestoreCases) {
    SCOPED_TRACE(rc.name);
    // Each case gets its own session, and a failed assertion leaves only this call, so the
    // remaining cases still run.
    SwitchOnAndOff(rc);
  }
}

}  // namespace
}  // namespace orvane
