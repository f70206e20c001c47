// The row commands of the items data sheet: creating rows with Enter and
// Insert, deleting and cutting the selected rows after the confirmation,
// pasting a cut, undoing each of them, and what reaches the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RowFixture.h"
#include "files/CaseLoad.h"
#include "files/RFiles.h"
#include "run/RunDlg.h"
#include "sheets/Undo.h"
#include "support/TestPaths.h"

namespace orvane {
namespace {

using test::Ids;
using test::ItemIds;
using test::kItems;
using test::NumberedIds;
using test::RowFixture;

constexpr TKeyShift kNone{};
constexpr TKeyShift kCtrl{false, true, false};
constexpr TKeyShift kAlt{false, false, true};
constexpr TKeyShift kShift{true, false, false};

Ids Without(Ids ids, int first, int last) {
  ids.erase(ids.begin() + (first - 1), ids.begin() + last);
  return ids;
}

struct DeleteCase {
  const char* name;
  int first, last;  // the selected rows
  bool cut;
  const char* question;
  int cursorRow;  // after the deletion
};

// Rows 9 and 10 are the last rows: the cursor goes to the last row left.
// Deleting every row leaves one new empty item.
const DeleteCase kDeleteCases[] = {
    {"delete rows 3 to 5", 3, 5, false, "Delete item rows?", 3},
    {"cut rows 3 to 5", 3, 5, true, "Cut item rows?", 3},
    {"delete row 1", 1, 1, false, "Delete item row ?", 1},
    {"selected upwards", 5, 3, false, "Delete item rows?", 3},
    {"the last two rows", 9, 10, false, "Delete item rows?", 8},
    {"every row", 1, 10, true, "Cut item rows?", 1},
};

TEST(ItemRows, DeletedRowsComeBackInTheirSlotsWithTheirAssessments) {
  for (const DeleteCase& k : kDeleteCases) {
    SCOPED_TRACE(k.name);
    RowFixture f;
    const Ids before = ItemIds(*f.c);
    const std::vector<TItemRec*> pointers = f.ItemPointers();
    f.SelectItems(k.first, k.last);
    f.prompts.answer(TButton::Yes);
    const TRowEffects fx = f.rows->ItemsKeyUp(f.Items(), k.cut ? TSheetKey::X : TSheetKey::Delete,
                                              k.cut ? kCtrl : kNone, {k.first, 2});
    ASSERT_EQ(f.prompts.Questions, std::vector<std::string>{k.question});
    EXPECT_TRUE(fx.Result && fx.RowsChanged && fx.InvalidateChildren);
    ASSERT_TRUE(fx.Cursor.has_value());
    EXPECT_EQ(fx.Cursor->Row, k.cursorRow);
    EXPECT_EQ(fx.Cursor->Col, 2);
    const int lo = std::min(k.first, k.last), hi = std::max(k.first, k.last);
    Ids left = Without(before, lo, hi);
    if (left.empty()) left = {""};  // the sheet always keeps a row
    EXPECT_EQ(ItemIds(*f.c), left);
    // The experts' assessments of the deleted items go too: both files change.
    EXPECT_TRUE(f.Modified(FileAssessments));
    EXPECT_TRUE(f.Modified(FileRealisations));
    EXPECT_EQ(f.view.LayoutResultMode, -1);
    test::ExpectConsistent(*f.c);
    test::ExpectMapReadsEveryItem(*f.c);

    const TRowEffects undo = f.rows->ItemsKeyUp(f.Items(), TSheetKey::Z, kCtrl, {1, 1});
    EXPECT_TRUE(undo.Result && undo.RowsChanged);
    EXPECT_EQ(undo.Cursor->Row, lo);
    for (int i = 0; i < static_cast<int>(pointers.size()); ++i) {
      EXPECT_EQ(f.c->Items[i + 1].get(), pointers[i]) << "slot " << i + 1;
    }
    EXPECT_EQ(f.c->ItemsUndo.Kind, TUndoKind::None);
    test::ExpectConsistent(*f.c);
    test::ExpectMapReadsEveryItem(*f.c);
  }
}

// Cut rows 2 and 3, move to row 7 and paste: the two items follow row 7.
// Undoing the paste puts them back on the pending cut; undoing again brings
// them back where they were.
TEST(ItemRows, CutPasteAndUndoMoveTheItemsAndLoseNothing) {
  RowFixture f;
  const std::vector<TItemRec*> pointers = f.ItemPointers();
  f.SelectItems(2, 3);
  f.prompts.answer(TButton::Yes);
  f.rows->ItemsKeyUp(f.Items(), TSheetKey::X, kCtrl, {2, 1});
  f.rows->ItemsKeyUp(f.Items(), TSheetKey::Enter, kNone, {2, 1});  // the answer's release
  EXPECT_EQ(ItemIds(*f.c), NumberedIds("I", {1, 4, 5, 6, 7, 8, 9, 10}));

  const TRowEffects paste = f.rows->ItemsKeyUp(f.Items(), TSheetKey::V, kCtrl, {7, 1});
  EXPECT_TRUE(paste.Result && paste.RowsChanged);
  EXPECT_EQ(paste.Cursor->Row, 8);
  EXPECT_EQ(paste.Cursor->Col, 1);
  EXPECT_EQ(ItemIds(*f.c), NumberedIds("I", {1, 4, 5, 6, 7, 8, 9, 2, 3, 10}));
  EXPECT_EQ(f.c->ItemsUndo.Kind, TUndoKind::Paste);
  test::ExpectConsistent(*f.c);
  test::ExpectMapReadsEveryItem(*f.c);

  f.rows->ItemsKeyUp(f.Items(), TSheetKey::Z, kCtrl, {8, 1});
  EXPECT_EQ(ItemIds(*f.c), NumberedIds("I", {1, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(f.c->ItemsUndo.Kind, TUndoKind::Cut);
  test::ExpectConsistent(*f.c);

  f.rows->ItemsKeyUp(f.Items(), TSheetKey::Z, kCtrl, {1, 1});
  for (int i = 0; i < kItems; ++i) EXPECT_EQ(f.c->Items[i + 1].get(), pointers[i]);
  test::ExpectMapReadsEveryItem(*f.c);
}

// Insert while a cell is edited pastes; Alt pastes at the cursor row.
TEST(ItemRows, InsertInTheCellEditorPastesAtTheRowAfterTheCursor) {
  RowFixture f;
  f.SelectItems(1, 1);
  f.prompts.answer(TButton::Yes);
  f.rows->ItemsKeyUp(f.Items(), TSheetKey::Delete, kNone, {1, 1});  // swallow flag set
  f.rows->ItemsKeyUp(f.Items(), TSheetKey::Enter, kNone, {1, 1});   // the answer's release
  f.SelectItems(9, 9);
  f.prompts.answer(TButton::Yes);
  f.rows->ItemsKeyUp(f.Items(), TSheetKey::X, kCtrl, {9, 1});  // cuts I10
  f.view.ItemsSwallowNextKey = false;
  f.Items().CellMode = true;
  const TRowEffects fx = f.rows->ItemsKeyUp(f.Items(), TSheetKey::Insert, kAlt, {2, 3});
  EXPECT_TRUE(fx.Result);
  EXPECT_EQ(fx.Cursor->Row, 2);
  EXPECT_EQ(ItemIds(*f.c), NumberedIds("I", {2, 10, 3, 4, 5, 6, 7, 8, 9}));
  test::ExpectMapReadsEveryItem(*f.c);
}

// A paste with nothing to paste changes nothing, the undo record included:
// the pending deletion can still be undone and no existing item is freed.
TEST(ItemRows, PasteWithoutACutChangesNothing) {
  struct Before {
    const char* name;
    TUndoKind pending;
  };
  for (const Before& b :
       {Before{"no record", TUndoKind::None}, Before{"a deletion", TUndoKind::Delete},
        Before{"a creation", TUndoKind::Create}}) {
    SCOPED_TRACE(b.name);
    RowFixture f;
    if (b.pending == TUndoKind::Delete) {
      f.SelectItems(3, 5);
      f.prompts.answer(TButton::Yes);
      f.rows->DeleteItemRows(f.Items(), TSheetKey::Delete, kNone, {3, 1});
    } else if (b.pending == TUndoKind::Create) {
      f.rows->InsertItemRow(f.Items(), TSheetKey::Enter, kNone, {kItems, 1});
    }
    f.c->FileData.Files[FileAssessments].Modified = false;
    f.c->FileData.Files[FileRealisations].Modified = false;
    const Ids ids = ItemIds(*f.c);
    const std::vector<TItemRec*> pointers = f.ItemPointers();

    f.Items().CellMode = true;
    const TRowEffects insert = f.rows->InsertItemRow(f.Items(), TSheetKey::Insert, kNone, {2, 1});
    f.Items().CellMode = false;
    const TRowEffects ctrlV = f.rows->InsertItemRow(f.Items(), TSheetKey::V, kCtrl, {2, 1});
    for (const TRowEffects& fx : {insert, ctrlV}) {
      EXPECT_FALSE(fx.Result || fx.RowsChanged || fx.Cursor.has_value());
    }
    EXPECT_EQ(f.c->ItemsUndo.Kind, b.pending);
    EXPECT_EQ(f.ItemPointers(), pointers);
    EXPECT_FALSE(f.Modified(FileAssessments) || f.Modified(FileRealisations));

    // Undoing what was pending gives the ten items back, each in its slot.
    f.rows->UndoItems(f.Items(), {1, 1});
    EXPECT_EQ(ItemIds(*f.c), NumberedIds("I", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    test::ExpectConsistent(*f.c);
  }
}

// Enter on the last row creates item N + 1 and moves the cursor to it,
// column 1; Alt+Enter inserts the new item before the last one.
TEST(ItemRows, EnterOnTheLastRowCreatesAnItem) {
  for (const bool alt : {false, true}) {
    SCOPED_TRACE(alt ? "Alt+Enter" : "Enter");
    RowFixture f;
    const TRowEffects fx =
        f.rows->ItemsKeyUp(f.Items(), TSheetKey::Enter, alt ? kAlt : kNone, {kItems, 4});
    EXPECT_TRUE(fx.Result && fx.RowsChanged && fx.InvalidateChildren);
    EXPECT_EQ(fx.Cursor->Row, alt ? kItems : kItems + 1);
    EXPECT_EQ(fx.Cursor->Col, 1);
    Ids expected = NumberedIds("I", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    expected.insert(expected.begin() + (alt ? kItems - 1 : kItems), "");
    EXPECT_EQ(ItemIds(*f.c), expected);
    EXPECT_TRUE(f.Modified(FileAssessments) && f.Modified(FileRealisations));
    EXPECT_EQ(f.c->ItemsUndo.Kind, TUndoKind::Create);
    test::ExpectConsistent(*f.c);
    test::ExpectMapReadsEveryItem(*f.c);
    f.rows->UndoItems(f.Items(), {1, 1});
    EXPECT_EQ(ItemIds(*f.c), NumberedIds("I", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  }
}

// An Enter that creates nothing moves the cursor: to the next column, over
// the hidden bound columns 3 and 5, and from column 6 to column 1 of the
// next row. Insert and V that create nothing do nothing.
TEST(ItemRows, EnterThatCreatesNothingMovesTheCursor) {
  struct Move {
    const char* name;
    TCursorPos from;
    bool bayesian;
    std::optional<TCursorPos> to;
  };
  const Move kMoves[] = {
      {"column 1 to 2", {3, 1}, false, TCursorPos{3, 2}},
      {"over hidden 3", {3, 2}, false, TCursorPos{3, 4}},
      {"over hidden 5", {3, 4}, false, TCursorPos{3, 6}},
      {"last column to next row", {3, 6}, false, TCursorPos{4, 1}},
      {"Bayesian: no column is hidden", {3, 2}, true, TCursorPos{3, 3}},
      {"Bayesian: the last row creates nothing", {10, 5}, true, TCursorPos{10, 6}},
      {"the very last cell", {10, 6}, true, std::nullopt},
  };
  for (const Move& m : kMoves) {
    SCOPED_TRACE(m.name);
    RowFixture f;
    f.c->Settings.BayesianUpdates = m.bayesian;
    const TRowEffects fx = f.rows->ItemsKeyUp(f.Items(), TSheetKey::Enter, kNone, m.from);
    EXPECT_EQ(fx.Cursor, m.to);
    EXPECT_FALSE(fx.RowsChanged);
    EXPECT_EQ(f.c->ItemsUndo.Kind, TUndoKind::None);
    const TRowEffects insert = f.rows->ItemsKeyUp(f.Items(), TSheetKey::Insert, kNone, m.from);
    EXPECT_FALSE(insert.RowsChanged || insert.Cursor.has_value());
  }
  // With a bound record the quantile columns are walked, then column 3 of the next row.
  RowFixture f;
  TItemsSheetModel sheet(*f.c, f.view, f.format, f.c->Experts[1].get());
  EXPECT_EQ(f.rows->ItemsKeyUp(sheet, TSheetKey::Enter, kNone, {2, 4}).Cursor, (TCursorPos{2, 5}));
  EXPECT_EQ(f.rows->ItemsKeyUp(sheet, TSheetKey::Enter, kNone, {2, 5}).Cursor, (TCursorPos{3, 3}));
  EXPECT_FALSE(f.rows->ItemsKeyUp(sheet, TSheetKey::Insert, kNone, {2, 3}).RowsChanged);
  EXPECT_EQ(ItemIds(*f.c).size(), static_cast<std::size_t>(kItems));
}

TEST(ItemRows, KeysThatAreNotRowCommandsAreLeftToTheGrid) {
  RowFixture f;
  f.Items().CellMode = true;
  // Shift+Insert is the editor's paste, V a letter.
  EXPECT_FALSE(f.rows->ItemsKeyUp(f.Items(), TSheetKey::Insert, kShift, {10, 1}).RowsChanged);
  EXPECT_FALSE(f.rows->ItemsKeyUp(f.Items(), TSheetKey::V, kNone, {10, 1}).RowsChanged);
  // Delete and X edit the cell while it is edited (answered true: nothing to repaint).
  f.Items().Selected = {3, 3};
  EXPECT_TRUE(f.rows->ItemsKeyUp(f.Items(), TSheetKey::Delete, kNone, {3, 1}).Result);
  f.Items().CellMode = false;
  EXPECT_TRUE(f.rows->ItemsKeyUp(f.Items(), TSheetKey::X, kNone, {3, 1}).Result);
  EXPECT_TRUE(f.prompts.Questions.empty());
  EXPECT_EQ(ItemIds(*f.c).size(), static_cast<std::size_t>(kItems));
}

TEST(ItemRows, DeletionIsRefusedWhereRowsCannotGo) {
  struct Refusal {
    const char* name;
    bool bayesian;
    TRowRange sel;
    bool bound;
  };
  for (const Refusal& r : {Refusal{"Bayesian updates", true, {3, 4}, false},
                           Refusal{"heading row selected", false, {0, 4}, false},
                           Refusal{"a bound sheet", false, {3, 4}, true}}) {
    SCOPED_TRACE(r.name);
    RowFixture f;
    f.c->Settings.BayesianUpdates = r.bayesian;
    TItemsSheetModel bound(*f.c, f.view, f.format, f.c->Experts[1].get());
    TItemsSheetModel& sheet = r.bound ? bound : f.Items();
    sheet.CellMode = false;
    sheet.Selected = r.sel;
    EXPECT_FALSE(f.rows->DeleteItemRows(sheet, TSheetKey::Delete, kNone, {3, 1}).Result);
    EXPECT_TRUE(f.prompts.Questions.empty());
    EXPECT_EQ(ItemIds(*f.c).size(), static_cast<std::size_t>(kItems));
  }
}

// No leaves everything as it was. The release of the key that answered the
// question reaches the sheet afterwards and only clears the flag.
TEST(ItemRows, AnsweringNoChangesNothingAndTheAnswerKeyIsSwallowed) {
  RowFixture f;
  f.SelectItems(3, 3);
  f.prompts.answer(TButton::No);
  EXPECT_FALSE(f.rows->ItemsKeyUp(f.Items(), TSheetKey::Delete, kNone, {3, 1}).Result);
  EXPECT_EQ(f.prompts.Questions, std::vector<std::string>{"Delete item row ?"});
  EXPECT_EQ(ItemIds(*f.c).size(), static_cast<std::size_t>(kItems));
  EXPECT_FALSE(f.Modified(FileRealisations));
  EXPECT_TRUE(f.view.ItemsSwallowNextKey);
  const TRowEffects swallowed = f.rows->ItemsKeyUp(f.Items(), TSheetKey::Enter, kNone, {10, 1});
  EXPECT_FALSE(swallowed.RowsChanged);
  EXPECT_FALSE(f.view.ItemsSwallowNextKey);
  EXPECT_TRUE(f.rows->ItemsKeyUp(f.Items(), TSheetKey::Enter, kNone, {10, 1}).RowsChanged);
}

// Creating a row drops the previous record: the deleted items are destroyed
// for good, with every assessment of them.
TEST(ItemRows, ACreationMakesTheDeletionBeforeItFinal) {
  RowFixture f;
  f.SelectItems(3, 5);
  f.prompts.answer(TButton::Yes);
  f.rows->DeleteItemRows(f.Items(), TSheetKey::Delete, kNone, {3, 1});
  f.rows->InsertItemRow(f.Items(), TSheetKey::Insert, kNone, {7, 1});
  EXPECT_EQ(f.c->ItemsUndo.Kind, TUndoKind::Create);
  for (const auto& b : f.c->ItemsUndo.Buffer) EXPECT_EQ(b, nullptr);
  for (int e = 1; e <= 3; ++e) EXPECT_EQ(test::CountOccupied(*f.c->Experts[e]), kItems - 3 + 1);
  test::ExpectConsistent(*f.c);
  f.rows->UndoItems(f.Items(), {8, 1});
  EXPECT_EQ(ItemIds(*f.c), NumberedIds("I", {1, 2, 6, 7, 8, 9, 10}));
}

// The array is full: nothing is created and a pending deletion stays, but it
// cannot be undone while its items would not fit.
TEST(ItemRows, ACreationOnAFullArrayChangesNothing) {
  test::CaseBuilder b;
  b.expert("A");
  for (int i = 1; i <= MaxItems; ++i) b.item(test::NumberedId("I", i), "UNI");
  RowFixture f(b);
  f.SelectItems(5, 5);
  f.prompts.answer(TButton::Yes);
  f.rows->DeleteItemRows(f.Items(), TSheetKey::Delete, kNone, {5, 1});
  ASSERT_NE(InsertItem(*f.c, "Merged", "", MaxItems), 0);  // the array fills up again
  f.c->FileData.Files[FileRealisations].Modified = false;

  const TRowEffects fx = f.rows->ItemsKeyUp(f.Items(), TSheetKey::Enter, kNone, {MaxItems, 1});
  EXPECT_FALSE(fx.RowsChanged);
  EXPECT_EQ(f.rows->ItemsKeyUp(f.Items(), TSheetKey::Insert, kNone, {3, 1}).RowsChanged, false);
  EXPECT_EQ(f.c->ItemsUndo.Kind, TUndoKind::Delete);
  EXPECT_FALSE(f.Modified(FileRealisations));
  EXPECT_FALSE(f.rows->UndoItems(f.Items(), {1, 1}).Result);
  EXPECT_EQ(f.c->ItemsUndo.Kind, TUndoKind::Delete);
  EXPECT_NE(f.c->ItemsUndo.Buffer[5], nullptr);
  EXPECT_EQ(ItemIds(*f.c).size(), static_cast<std::size_t>(MaxItems));
}

// The undo of a creation takes out the item it created, wherever it is, and
// nothing else: leaving the sheet dropped the empty row in between.
TEST(ItemRows, UndoOfACreationNeverFreesAnotherItem) {
  RowFixture f;
  f.Items().CellMode = false;
  f.rows->InsertItemRow(f.Items(), TSheetKey::Insert, kAlt, {3, 1});  // empty row at 3
  EXPECT_EQ(ItemIds(*f.c)[2], "");
  EXPECT_TRUE(f.Items().FixEmptyRows());
  const std::vector<TItemRec*> pointers = f.ItemPointers();
  f.rows->UndoItems(f.Items(), {3, 1});
  EXPECT_EQ(f.ItemPointers(), pointers);
  test::ExpectConsistent(*f.c);
}

// An empty row cut with I3 and pasted is dropped when the sheet is left;
// undoing the paste gives only I3 back to the cut, and pasting it at the end
// puts it right after the last item.
TEST(ItemRows, ACutWhoseEmptyRowWasDroppedPastesWithoutAGap) {
  RowFixture f;
  f.Items().CellMode = false;
  f.rows->InsertItemRow(f.Items(), TSheetKey::Insert, kAlt, {3, 1});  // an empty row 3
  f.SelectItems(3, 4);
  f.prompts.answer(TButton::Yes);
  f.rows->DeleteItemRows(f.Items(), TSheetKey::X, kCtrl, {3, 1});  // the empty row and I3
  f.view.ItemsSwallowNextKey = false;
  f.rows->InsertItemRow(f.Items(), TSheetKey::V, kCtrl, {5, 1});
  EXPECT_EQ(ItemIds(*f.c), (Ids{"I1", "I2", "I4", "I5", "I6", "", "I3", "I7", "I8", "I9", "I10"}));
  EXPECT_TRUE(f.Items().FixEmptyRows());
  f.rows->UndoItems(f.Items(), {6, 1});
  EXPECT_EQ(ItemIds(*f.c), NumberedIds("I", {1, 2, 4, 5, 6, 7, 8, 9, 10}));
  f.rows->InsertItemRow(f.Items(), TSheetKey::V, kCtrl, {9, 1});
  EXPECT_EQ(ItemIds(*f.c), NumberedIds("I", {1, 2, 4, 5, 6, 7, 8, 9, 10, 3}));
  test::ExpectConsistent(*f.c);
  test::ExpectMapReadsEveryItem(*f.c);
}

// Rows dropped while a deletion waits: the deleted item comes back after the
// last item rather than behind a gap.
TEST(ItemRows, UndoAfterRowsWereDroppedLeavesNoGap) {
  RowFixture f;
  InsertItem(*f.c, "", "", 3);  // an empty row from earlier
  f.SelectItems(11, 11);
  f.prompts.answer(TButton::Yes);
  f.rows->DeleteItemRows(f.Items(), TSheetKey::Delete, kNone, {11, 1});  // I10
  EXPECT_TRUE(f.Items().FixEmptyRows());
  EXPECT_TRUE(f.rows->UndoItems(f.Items(), {1, 1}).Result);
  EXPECT_EQ(ItemIds(*f.c), NumberedIds("I", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  test::ExpectConsistent(*f.c);
}

// Saving makes the deletion final: the files hold no trace of the rows, and
// the case read back has the other items with their assessments.
TEST(ItemRows, ADeletionIsFinalOnceSaved) {
  RowFixture f;
  f.SelectItems(3, 5);
  f.prompts.answer(TButton::Yes);
  f.rows->DeleteItemRows(f.Items(), TSheetKey::Delete, kNone, {3, 1});
  KillUndos(*f.c, &f.view);  // saving discards the undo state first
  EXPECT_EQ(f.c->ItemsUndo.Kind, TUndoKind::None);
  EXPECT_FALSE(f.rows->UndoItems(f.Items(), {1, 1}).Result);
  const std::string dtt = AssessmentsText(*f.c);
  const std::string rls = RealisationsText(*f.c);
  for (const char* gone : {" I3 ", " I4 ", " I5 "}) {
    EXPECT_EQ(dtt.find(gone), std::string::npos) << gone;
    EXPECT_EQ(rls.find(gone), std::string::npos) << gone;
  }
  const test::ScratchDir dir;
  const std::string base = (dir / "rows").string();
  ASSERT_TRUE(WriteAssessmentsFile(*f.c, base + ".dtt").Ok);
  ASSERT_TRUE(WriteRealisationsFile(*f.c, base + ".rls").Ok);
  TCase back;
  ASSERT_TRUE(LoadCasePair(back, base).ok());
  EXPECT_EQ(ItemIds(back), NumberedIds("I", {1, 2, 6, 7, 8, 9, 10}));
  test::ExpectMapReadsEveryItem(back);
}

// Starting a run drops the undo records first: the cut items are destroyed
// once (the sanitizer build sees a second free), and the run sees only the
// items left.
TEST(ItemRows, ARunMakesACutFinal) {
  RowFixture f;
  f.SelectItems(2, 3);
  f.prompts.answer(TButton::Yes);
  f.rows->DeleteItemRows(f.Items(), TSheetKey::X, kCtrl, {2, 1});
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*f.c, nullptr)));
  KillUndos(*f.c, &f.view);
  TRunDlg dlg(*f.c, f.view, nullptr);
  dlg.NewWeight(WeightEqual);
  dlg.SetDmOptimisation(false);
  ASSERT_TRUE(dlg.RunCase()) << dlg.LastMessage;
  for (const auto& b : f.c->ItemsUndo.Buffer) EXPECT_EQ(b, nullptr);
  const TExpertRec& dm = *f.c->Experts[4];
  EXPECT_EQ(test::CountOccupied(dm), kItems - 2);
  test::ExpectConsistent(*f.c);
  EXPECT_FALSE(f.rows->UndoItems(f.Items(), {1, 1}).Result);
}

}  // namespace
}  // namespace orvane
