// The Edit menu when it opens: the Undo caption names the last row command
// of the active data sheet's kind, row mode offers the row commands and the
// exclusion entry, and the filtering entry says what it will do.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "RowFixture.h"
#include "sheets/EditMenu.h"
#include "sheets/Undo.h"

namespace orvane {
namespace {

using test::RowFixture;

constexpr TKeyShift kNone{};
constexpr TKeyShift kCtrl{false, true, false};

// Sets its own flag and leaves the experts sheet's flag alone, so a set-up must not mix the two
// helpers. The signature matches MenuCase::setup, which lets the table name the function directly.
void ItemsActive(RowFixture& f) { f.view.Flags.ItemsSheetActive = true; }
void ExpertsActive(RowFixture& f) { f.view.Flags.ExpertsSheetActive = true; }

// Sends one key release to the items sheet with rows first to last selected and last as the cursor
// row. Goes through ItemsKeyUp, so key and shift choose the command just as they do in the sheet.
void ItemsCommand(RowFixture& f, TSheetKey key, TKeyShift shift, int first, int last) {
  ItemsActive(f);
  f.SelectItems(first, last);
  // Deleting and cutting ask for confirmation during the key call, so the answer has to be queued
  // before it.
  if (key == TSheetKey::Delete || key == TSheetKey::X) f.prompts.answer(TButton::Yes);
  f.rows->ItemsKeyUp(f.Items(), key, shift, {last, 1});
  // Left set, the flag would make the sheet ignore the next key, and a set-up with two commands
  // would lose the second.
  f.view.ItemsSwallowNextKey = false;  // the answer's release
  // Shrinks the selection to one row and leaves the sheet in row mode, which the expected Cut and
  // Clear states depend on.
  f.SelectItems(first, first);
}

// The experts' counterpart of ItemsCommand, for a single row. It ends on row 1, the row these
// cases also hand to the menu as expertsRow.
void ExpertsCommand(RowFixture& f, TSheetKey key, TKeyShift shift, int row) {
  ExpertsActive(f);
  f.SelectExperts(row, row);
  if (key == TSheetKey::Delete || key == TSheetKey::X) f.prompts.answer(TButton::Yes);
  f.rows->ExpertsKeyUp(*f.experts, key, shift, {row, 1});
  f.view.ExpertsSwallowNextKey = false;
  f.SelectExperts(1, 1);
}

// After one run, the scores view in row mode with the current row `row`
// (rows 2 to 4 show the experts, 5 the decision maker).
void ScoresView(RowFixture& f, int row, bool deleteTheDm) {
  // A failed ASSERT leaves only this helper, not the calling test, so the menu checks still run
  // and report too. ASSERT also requires the helper to return void.
  TRunDlg dlg(*f.c, f.view, nullptr);
  ASSERT_TRUE(f.Run(dlg));
  ExpertsActive(f);
  // Rows here are one ahead of the array slots: with three experts the decision maker is in slot 4
  // and so in row 5.
  f.SelectExperts(row, row);
  if (deleteTheDm) {
    f.prompts.answer(TButton::Yes);
    // Calls the command directly instead of sending a key. No key follows in this set-up, so the
    // swallow flag needs no clearing.
    ASSERT_TRUE(f.rows->DeleteExpertRows(*f.experts, TSheetKey::Delete, kNone, {row, 1}).Result);
  }
}

// One state of the sheets and the menu expected from it. The table fills the members by position,
// so reordering the bools would silently change what each case expects.
struct MenuCase {
  const char* name;
  std::function<void(RowFixture&)> setup;
  // Current row of the experts sheet as passed to Edit1Click. The cases with an items or
  // assessments sheet active pass 0.
  int expertsRow;
  const char* undo;  // caption
  // Enabled states in the order Undo, Cut, Clear, Paste, Toggle Row mode. After a deletion they
  // read true, true, true, false, true: everything but Paste.
  bool undoOn, cut, clear, paste, rowMode;
  const char* filtering;  // caption
  // filteringOn is the Enabled state of the filtering entry, not the switch itself: with filtering
  // off the entry stays enabled and offers to enable it. exclusion is then false, as there is
  // nothing to mark for.
  bool filteringOn, exclusion;
};

// Paste is expected only while a cut is pending, in the two cases that end with one. In the scores
// view Cut is off on every row, and Clear is on only in the decision maker's row.
const MenuCase kMenuCases[] = {
    {"items sheet, cell mode", ItemsActive, 0,  //
     "&Undo", false, false, false, false, true, "&Disable filtering (F5)", false, false},
    {"items sheet, row mode",
     [](RowFixture& f) {
       ItemsActive(f);
       // Selecting rows is what takes the sheet out of cell mode. The case before has the same
       // active flag but no selection, and there Cut and Clear are off.
       f.SelectItems(1, 1);
     },
     0, "&Undo", false, true, true, false, true, "&Disable filtering (F5)", true, true},
    {"after a cut", [](RowFixture& f) { ItemsCommand(f, TSheetKey::X, kCtrl, 2, 3); }, 0,
     "&Undo Cut Items (Ctrl-Z)", true, true, true, true, true, "&Disable filtering (F5)", true,
     true},
    {"after a deletion", [](RowFixture& f) { ItemsCommand(f, TSheetKey::Delete, kNone, 3, 5); }, 0,
     "&Undo Del Items (Ctrl-Z)", true, true, true, false, true, "&Disable filtering (F5)", true,
     true},
    {"after a creation", [](RowFixture& f) { ItemsCommand(f, TSheetKey::Insert, kNone, 4, 4); }, 0,
     "&Undo Create Items (Ctrl-Z)", true, true, true, false, true, "&Disable filtering (F5)", true,
     true},
    {"after a paste",
     [](RowFixture& f) {
       ItemsCommand(f, TSheetKey::X, kCtrl, 2, 3);
       // The paste uses up the cut of rows 2 and 3: Paste goes off again and the caption names the
       // paste, no longer the cut.
       ItemsCommand(f, TSheetKey::V, kCtrl, 5, 5);
     },
     0, "&Undo Paste Items (Ctrl-Z)", true, true, true, false, true, "&Disable filtering (F5)",
     true, true},
    {"after undoing a deletion",
     [](RowFixture& f) {
       ItemsCommand(f, TSheetKey::Delete, kNone, 3, 5);
       // Undo asks nothing, so no answer is queued. With no command left to take back, the caption
       // loses its command name and its shortcut.
       ItemsCommand(f, TSheetKey::Z, kCtrl, 1, 1);
     },
     0, "&Undo", false, true, true, false, true, "&Disable filtering (F5)", true, true},
    // Deleting rows 3 to 5, then creating a row: the deletion is final.
    {"a deletion, then a creation",
     [](RowFixture& f) {
       ItemsCommand(f, TSheetKey::Delete, kNone, 3, 5);
       // Three of the ten items are gone, so row 6 is still one of the seven left.
       ItemsCommand(f, TSheetKey::Insert, kNone, 6, 6);
     },
     0, "&Undo Create Items (Ctrl-Z)", true, true, true, false, true, "&Disable filtering (F5)",
     true, true},
    // Saving after a deletion makes it final: Undo is disabled.
    {"a deletion, then saving",
     [](RowFixture& f) {
       ItemsCommand(f, TSheetKey::Delete, kNone, 3, 5);
       // Called directly in place of a save, so the case needs no file.
       KillUndos(*f.c, &f.view);
     },
     0, "&Undo", false, true, true, false, true, "&Disable filtering (F5)", true, true},
    {"a cut in cell mode",
     [](RowFixture& f) {
       ItemsCommand(f, TSheetKey::X, kCtrl, 2, 3);
       // Must come after the cut, because ItemsCommand ends in row mode. The cut is still pending,
       // yet Undo and Paste are off while a cell is edited.
       f.Items().CellMode = true;
     },
     0, "&Undo Cut", false, false, false, false, true, "&Disable filtering (F5)", false, false},
    {"item filtering off", [](RowFixture& f) { ItemsCommand(f, TSheetKey::F5, kNone, 1, 1); }, 0,
     "&Undo", false, true, true, false, true, "&Enable filtering (F5)", true, false},
    // Neither data sheet active: the filtering entry keeps its caption.
    {"an assessments sheet active",
     [](RowFixture& f) {
       // Item filtering is switched off while the items sheet is active, and only then does the
       // active sheet change. The expected caption still says Disable, which shows that the switch
       // was not consulted.
       ItemsCommand(f, TSheetKey::F5, kNone, 1, 1);
       f.view.Flags.ItemsSheetActive = false;
       f.view.Flags.BoundSheetActive = true;
     },
     0, "&Undo (Ctrl-Z)", false, false, false, false, false, "&Disable filtering (F5)", false,
     false},
    {"experts sheet, row mode",
     [](RowFixture& f) {
       ExpertsActive(f);
       f.SelectExperts(1, 1);
     },
     1, "", false, true, true, false, true, "&Disable filtering (F5)", true, true},
    {"experts after a deletion",
     [](RowFixture& f) { ExpertsCommand(f, TSheetKey::Delete, kNone, 2); }, 1,
     "&Undo Del Experts (Ctrl-Z)", true, true, true, false, true, "&Disable filtering (F5)", true,
     true},
    {"experts after a cut", [](RowFixture& f) { ExpertsCommand(f, TSheetKey::X, kCtrl, 2); }, 1,
     "&Undo Cut Experts (Ctrl-Z)", true, true, true, true, true, "&Disable filtering (F5)", true,
     true},
    {"experts after a creation",
     [](RowFixture& f) { ExpertsCommand(f, TSheetKey::Insert, kNone, 3); }, 1,
     "&Undo Create Experts (Ctrl-Z)", true, true, true, false, true, "&Disable filtering (F5)",
     true, true},
    {"experts filtering off", [](RowFixture& f) { ExpertsCommand(f, TSheetKey::F5, kNone, 1); }, 1,
     "", false, true, true, false, true, "&Enable filtering (F5)", true, false},
    {"scores view, an expert's row", [](RowFixture& f) { ScoresView(f, 3, false); }, 3,  //
     "", false, false, false, false, true, "&Disable filtering (F5)", true, false},
    {"scores view, the decision maker's row", [](RowFixture& f) { ScoresView(f, 5, false); }, 5, "",
     false, false, true, false, true, "&Disable filtering (F5)", true, false},
    {"scores view, after deleting the decision maker",
     [](RowFixture& f) { ScoresView(f, 5, true); }, 5, "&Undo Del Experts (Ctrl-Z)", true, false,
     true, false, true, "&Disable filtering (F5)", true, false},
    {"robustness view",
     [](RowFixture& f) {
       ExpertsActive(f);
       f.view.ExpertsView = ExpertsRobustnessView;
       // Row mode is set by hand, so cell mode cannot be the reason why Cut and Clear are off in
       // this view.
       f.experts->CellMode = false;
     },
     3, "", false, false, false, false, true, "&Disable filtering (F5)", true, false},
};

TEST(EditMenu, WhenItOpensItFollowsTheActiveDataSheet) {
  for (const MenuCase& k : kMenuCases) {
    SCOPED_TRACE(k.name);
    // A new fixture for each case keeps undo records, filter switches and active flags from
    // leaking into the next one.
    RowFixture f;
    k.setup(f);
    TEditMenu menu;
    // The menu starts from its initial captions, so an entry that the call leaves alone shows its
    // starting text.
    Edit1Click(menu, *f.c, f.view, {&f.Items(), f.experts.get(), k.expertsRow});
    EXPECT_EQ(menu.Undo.Caption, k.undo);
    EXPECT_EQ(menu.Undo.Enabled, k.undoOn);
    EXPECT_EQ(menu.Cut.Enabled, k.cut);
    EXPECT_EQ(menu.Clear.Enabled, k.clear);
    EXPECT_EQ(menu.Paste.Enabled, k.paste);
    EXPECT_EQ(menu.ToggleRowMode.Enabled, k.rowMode);
    EXPECT_EQ(menu.Filtering.Caption, k.filtering);
    EXPECT_EQ(menu.Filtering.Enabled, k.filteringOn);
    EXPECT_FALSE(menu.Filtering.Checked);  // opening the menu removes the check mark
    EXPECT_EQ(menu.FilterOnOff.Enabled, k.exclusion);
    // The captions that never change.
    EXPECT_EQ(menu.Cut.Caption, "&Cut (Ctrl-X)");
    EXPECT_EQ(menu.Clear.Caption, "Cle&ar (Del)");
    EXPECT_EQ(menu.Paste.Caption, "&Paste (Ctrl-V)");
    EXPECT_EQ(menu.ToggleRowMode.Caption, "&Toggle Row mode (F3)");
    EXPECT_EQ(menu.FilterOnOff.Caption, "&Filter Experts/Items (F4)");
  }
}

// The sheet's own update (on activation) sets the check mark of the
// filtering switch; deactivation disables the row commands.
TEST(EditMenu, TheSheetsUpdateChecksTheFilteringSwitchAndDeactivationDisables) {
  RowFixture f;
  // A pending cut is the state in which all four row commands are enabled, so the later disabling
  // is tested on each of them.
  ItemsCommand(f, TSheetKey::X, kCtrl, 2, 3);
  TEditMenu menu;
  UpdateEditMenu(menu, *f.c, f.view, f.Items());
  EXPECT_TRUE(menu.Filtering.Checked);
  EXPECT_TRUE(menu.Cut.Enabled && menu.Clear.Enabled && menu.Paste.Enabled && menu.Undo.Enabled);
  DisableEditCommands(menu);
  EXPECT_FALSE(menu.Cut.Enabled || menu.Clear.Enabled || menu.Paste.Enabled || menu.Undo.Enabled);
  // Disabling touches the states only; the caption keeps the last command's name.
  EXPECT_EQ(menu.Undo.Caption, "&Undo Cut Items (Ctrl-Z)");
  f.rows->ToggleExpertFiltering();
  // Only expert filtering was switched off. The missing check mark shows that the update reads the
  // switch of the sheet it is given, not the items' one.
  UpdateEditMenu(menu, *f.c, f.view, *f.experts, 1);
  EXPECT_FALSE(menu.Filtering.Checked);
}

TEST(EditMenu, TheOtherEntriesFollowTheOpenSheets) {
  struct Other {
    const char* name;
    TWindowFlags flags;
    Int16 weights, resultMode;
    bool scales, clearWeights, copySolution;
  };
  TWindowFlags items;
  items.ItemsSheetOpen = items.ItemsSheetActive = items.ExpertsSheetOpen = true;
  TWindowFlags experts;
  experts.ItemsSheetOpen = experts.ExpertsSheetOpen = experts.ExpertsSheetActive = true;
  // Copied from experts, so both data sheets stay open and only the active sheet differs.
  TWindowFlags bound = experts;
  bound.ExpertsSheetActive = false;
  bound.BoundSheetOpen = bound.BoundSheetActive = true;
  // Scales can be changed only with the items sheet active, and clearing weights needs user
  // weights. Copying a solution depends on the result mode: the third and fifth rows differ in
  // nothing else, and only the third allows it.
  const Other kOthers[] = {
      {"items sheet active", items, WeightGlobal, ResultData, true, false, false},
      {"user weights", experts, WeightUser, ResultData, false, true, false},
      {"a solution sheet active", bound, WeightGlobal, ResultSolution, false, false, true},
      {"a losses sheet active", bound, WeightUser, ResultBilinearLoss, false, true, true},
      {"robustness on items", bound, WeightGlobal, ResultRobustness, false, false, false},
  };
  for (const Other& k : kOthers) {
    SCOPED_TRACE(k.name);
    RowFixture f;
    // Replaces all the flags at once, so nothing the fixture set beforehand affects the case.
    f.view.Flags = k.flags;
    f.view.ResultMode = k.resultMode;
    f.c->Settings.WeightMethod = k.weights;
    TEditMenu menu;
    Edit1Click(menu, *f.c, f.view, {&f.Items(), f.experts.get(), 1});
    EXPECT_EQ(menu.ScalesToUni.Enabled, k.scales);
    EXPECT_EQ(menu.ScalesToLog.Enabled, k.scales);
    EXPECT_EQ(menu.ClearUserWeights.Enabled, k.clearWeights);
    EXPECT_EQ(menu.CopySolution, k.copySolution);
  }
}

// The menu as the main window builds it, before the first update.
TEST(EditMenu, StartsWithTheMainWindowsCaptionsAndStates) {
  // Const, so no update can have touched it. Each comparison covers caption and enabled state
  // together.
  const TEditMenu menu;
  EXPECT_EQ(menu.Undo, (TMenuEntry{"&Undo (Ctrl-Z)", false}));
  EXPECT_EQ(menu.Cut, (TMenuEntry{"&Cut (Ctrl-X)", false}));
  EXPECT_EQ(menu.Clear, (TMenuEntry{"Cle&ar (Del)", false}));
  EXPECT_EQ(menu.Paste, (TMenuEntry{"&Paste (Ctrl-V)", false}));
  // Row mode, the two scale entries and the weights entry start enabled; the other five wait for
  // an update.
  EXPECT_EQ(menu.ToggleRowMode, (TMenuEntry{"&Toggle Row mode (F3)", true}));
  EXPECT_EQ(menu.FilterOnOff, (TMenuEntry{"&Filter Experts/Items (F4)", false}));
  EXPECT_EQ(menu.ScalesToUni, (TMenuEntry{"Change all scales to U&NI", true}));
  EXPECT_EQ(menu.ScalesToLog, (TMenuEntry{"Change all scales to &LOG", true}));
  EXPECT_EQ(menu.ClearUserWeights, (TMenuEntry{"Clear all User &Weights", true}));
}

}  // namespace
}  // namespace orvane
