// The row commands through real keys on the sheets and through the Edit
// menu: rows created, deleted, cut, pasted and undone, exclusion and
// filtering, and the Edit menu's captions and states after each command.
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMenu>

#include "gui/run/RunWindow.h"
#include "gui/shell/EditCommands.h"
#include "run/RunDlg.h"
#include "support/GuiSupport.h"

namespace orvane::gui {
namespace {

using test::CellColour;
using test::CellText;
using test::KeyTarget;
using test::Settle;

struct EditCommandsWindow : test::ExampleCaseFixture, ::testing::Test {
  SheetGrid* ExpertsGrid() { return Experts()->ExpertsGrid(); }

  void Key(SheetGrid* grid, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(KeyTarget(grid), key, mods);
    Settle();
  }
  // The confirmation was answered with Enter: its release reaches the sheet.
  void AnswerKeyReleased(SheetGrid* grid) {
    QTest::keyRelease(KeyTarget(grid), Qt::Key_Return);
    Settle();
  }

  // Row mode with grid rows first..last selected: a press on the number
  // column selects a row, Shift+Down extends the range.
  void SelectRows(SheetGrid* grid, int first, int last) {
    const QRect cell =
        grid->visualRect(grid->GridModel()->index(grid->GridModel()->ModelRow(first), 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    Settle();
    for (int r = first; r < last; ++r) Key(grid, Qt::Key_Down, Qt::ShiftModifier);
  }

  // The Edit menu as it shows when opened.
  struct Shown {
    std::string undo;
    bool undoOn, cut, clear, paste, rowMode, filteringOn, exclusion;
    std::string filtering;
  };
  Shown OpenEditMenu() {
    main.Edit1->popup(QPoint(0, 0));
    Settle();
    Shown s{main.UndoCtrlZ1->text().toStdString(),
            main.UndoCtrlZ1->isEnabled(),
            main.CutCntrlX1->isEnabled(),
            main.ClearDel1->isEnabled(),
            main.PasteCtrlV1->isEnabled(),
            main.ToggleEditormode1->isEnabled(),
            main.EnableFiltering1->isEnabled(),
            main.FilterOnOff1->isEnabled(),
            main.EnableFiltering1->text().toStdString()};
    main.Edit1->hide();
    Settle();
    return s;
  }

  std::string LastQuestion() const {
    return prompts.Questions.empty() ? std::string() : prompts.Questions.back();
  }

  QStringList ItemIds() {
    QStringList ids;
    for (int row = 1; row <= DataGrid()->GridModel()->rowCount(); ++row)
      ids << CellText(DataGrid(), row, 1);
    return ids;
  }
};

// Delete rows 3 to 5 of the fourteen items, then Ctrl+Z: the three items are
// back in rows 3, 4 and 5.
TEST_F(EditCommandsWindow, DeleteKeyAndCtrlZOnTheItemsSheet) {
  main.BringToFront(Data());
  Settle();
  const QStringList before = ItemIds();
  ASSERT_EQ(before.size(), 14);
  SelectRows(DataGrid(), 3, 5);
  EXPECT_FALSE(DataGrid()->CellMode());
  EXPECT_EQ(Data()->Model().Selected.First, 3);
  EXPECT_EQ(Data()->Model().Selected.Last, 5);
  Shown menu = OpenEditMenu();
  EXPECT_EQ(menu.undo, "&Undo");
  EXPECT_TRUE(menu.cut && menu.clear && menu.rowMode && menu.filteringOn && menu.exclusion);
  EXPECT_FALSE(menu.undoOn || menu.paste);
  EXPECT_EQ(menu.filtering, "&Disable filtering (F5)");

  prompts.answer(TButton::Yes);
  Key(DataGrid(), Qt::Key_Delete);
  AnswerKeyReleased(DataGrid());
  EXPECT_EQ(LastQuestion(), "Delete item rows?");
  QStringList left = before;
  left.erase(left.begin() + 2, left.begin() + 5);
  EXPECT_EQ(ItemIds(), left);
  EXPECT_EQ(DataGrid()->Cursor().Row, 3);
  EXPECT_TRUE(main.FileSaveItem->isEnabled());
  menu = OpenEditMenu();
  EXPECT_EQ(menu.undo, "&Undo Del Items (Ctrl-Z)");
  EXPECT_TRUE(menu.undoOn);
  EXPECT_FALSE(menu.paste);

  Key(DataGrid(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ItemIds(), before);
  EXPECT_EQ(DataGrid()->Cursor().Row, 3);
  menu = OpenEditMenu();
  EXPECT_EQ(menu.undo, "&Undo");
  EXPECT_FALSE(menu.undoOn);
}

// Cut rows 2 and 3 from the Edit menu, move to row 7 and paste from the menu:
// the two items follow row 7. Undoing the paste leaves the cut pending.
TEST_F(EditCommandsWindow, CutAndPasteThroughTheEditMenu) {
  main.BringToFront(Data());
  Settle();
  const QStringList before = ItemIds();
  SelectRows(DataGrid(), 2, 3);
  prompts.answer(TButton::Yes);
  main.CutCntrlX1->trigger();
  Settle();
  EXPECT_EQ(LastQuestion(), "Cut item rows?");
  Shown menu = OpenEditMenu();
  EXPECT_EQ(menu.undo, "&Undo Cut Items (Ctrl-Z)");
  EXPECT_TRUE(menu.undoOn && menu.paste);

  SelectRows(DataGrid(), 7, 7);
  main.PasteCtrlV1->trigger();
  Settle();
  QStringList expected = before;
  const QString second = before[1], third = before[2];
  expected.erase(expected.begin() + 1, expected.begin() + 3);
  expected.insert(7, third);
  expected.insert(7, second);
  EXPECT_EQ(ItemIds(), expected);
  EXPECT_EQ(DataGrid()->Cursor().Row, 8);
  menu = OpenEditMenu();
  EXPECT_EQ(menu.undo, "&Undo Paste Items (Ctrl-Z)");
  EXPECT_FALSE(menu.paste);

  main.UndoCtrlZ1->trigger();
  Settle();
  EXPECT_EQ(ItemIds().size(), 12);
  menu = OpenEditMenu();
  EXPECT_EQ(menu.undo, "&Undo Cut Items (Ctrl-Z)");
  EXPECT_TRUE(menu.paste);
  main.UndoCtrlZ1->trigger();
  Settle();
  EXPECT_EQ(ItemIds(), before);
}

// Enter on the last row creates item N + 1; the cursor goes to its first
// column. In cell mode the Edit menu offers no row command.
TEST_F(EditCommandsWindow, EnterOnTheLastRowCreatesAnItem) {
  main.BringToFront(Data());
  Settle();
  DataGrid()->SetCursor({14, 4});
  Settle();
  Key(DataGrid(), Qt::Key_Return);
  EXPECT_EQ(DataGrid()->GridModel()->rowCount(), 15);
  EXPECT_EQ(DataGrid()->Cursor().Row, 15);
  EXPECT_EQ(DataGrid()->Cursor().Col, 1);
  EXPECT_EQ(CellText(DataGrid(), 15, 1), "");
  const Shown menu = OpenEditMenu();
  EXPECT_EQ(menu.undo, "&Undo Create");
  EXPECT_FALSE(menu.undoOn || menu.cut || menu.clear || menu.paste || menu.filteringOn);
}

// F4 marks the selected items, drawn grey; F5 switches item filtering off
// and they are drawn in the normal colour, the mark kept.
TEST_F(EditCommandsWindow, F4MarksTheSelectedItemsAndF5SwitchesFilteringOff) {
  main.BringToFront(Data());
  Settle();
  const QColor normal = CellColour(DataGrid(), 4, 1);
  SelectRows(DataGrid(), 3, 4);
  Key(DataGrid(), Qt::Key_F4);
  EXPECT_TRUE(main.Case().Items[3]->Filtered);
  EXPECT_TRUE(main.Case().Items[4]->Filtered);
  EXPECT_NE(CellColour(DataGrid(), 3, 1), normal);
  EXPECT_TRUE(main.FileSaveItem->isEnabled());  // the marks go to the realisations file

  Key(DataGrid(), Qt::Key_F5);
  EXPECT_FALSE(main.Case().ItemFilterOn);
  EXPECT_EQ(CellColour(DataGrid(), 3, 1), normal);
  const Shown menu = OpenEditMenu();
  EXPECT_EQ(menu.filtering, "&Enable filtering (F5)");
  EXPECT_FALSE(menu.exclusion);
  main.EnableFiltering1->trigger();
  Settle();
  EXPECT_TRUE(main.Case().ItemFilterOn);
  EXPECT_NE(CellColour(DataGrid(), 3, 1), normal);
}

// The experts sheet: deleting a row closes that expert's assessments sheet;
// Ctrl+Z brings the expert back with every assessment.
TEST_F(EditCommandsWindow, DeletingAnExpertRowClosesItsSheetAndUndoBringsItBack) {
  TExpertRec* second = main.Case().Experts[2].get();
  const std::string id = second->Id.str();
  main.BringToFront(Experts());
  ExpertsGrid()->SetCursor({2, 1});
  Settle();
  Experts()->OpenAssessmentsSheet(0);
  Settle();
  ASSERT_NE(main.Sheets()[2], nullptr);
  main.BringToFront(Experts());
  Settle();
  SelectRows(ExpertsGrid(), 2, 2);
  prompts.answer(TButton::Yes);
  Key(ExpertsGrid(), Qt::Key_Delete);
  AnswerKeyReleased(ExpertsGrid());
  EXPECT_EQ(LastQuestion(), "Delete expert row ?");
  EXPECT_EQ(main.Sheets()[2], nullptr);
  EXPECT_NE(CellText(ExpertsGrid(), 2, 1).toStdString(), id);
  Shown menu = OpenEditMenu();
  EXPECT_EQ(menu.undo, "&Undo Del Experts (Ctrl-Z)");
  EXPECT_TRUE(menu.undoOn);

  Key(ExpertsGrid(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(main.Case().Experts[2].get(), second);
  EXPECT_EQ(CellText(ExpertsGrid(), 2, 1).toStdString(), id);
  menu = OpenEditMenu();
  EXPECT_EQ(menu.undo, "");
  EXPECT_FALSE(menu.undoOn);
}

// After a run with the run window open, a new expert row clears the results
// first: the decision maker goes, and so does its sheet.
TEST_F(EditCommandsWindow, ANewExpertRowAfterARunClearsTheResults) {
  main.CalculateItem->trigger();
  Settle();
  RunWindow* frm = main.RunWindowIfOpen();
  ASSERT_NE(frm, nullptr);
  ASSERT_TRUE(frm->Dlg().RunCase()) << frm->Dlg().LastMessage;
  frm->Dlg().ResultCommand(TResultCommand::Solution);
  Settle();
  ASSERT_NE(main.Sheets()[FirstDmSheetSlot], nullptr);
  frm->Dlg().ResultCommand(TResultCommand::ExpertScores);
  main.OpenExpertsWindowCommand();  // back to the data view
  Settle();
  ASSERT_EQ(Experts()->Model().View(), ExpertsDataView);
  const int experts = main.Case().ExpertCount;
  ASSERT_GT(experts, 0);

  ExpertsGrid()->SetCursor({experts, 1});
  Settle();
  Key(ExpertsGrid(), Qt::Key_Return);
  EXPECT_EQ(main.Case().ExpertCount, 0);
  EXPECT_EQ(main.Sheets()[FirstDmSheetSlot], nullptr);
  EXPECT_EQ(main.Case().Experts[experts + 1]->Id.str(), "");
  EXPECT_EQ(main.Case().Experts[experts + 2], nullptr);  // no decision maker left
  EXPECT_FALSE(frm->ResultArea->isVisible());
  const Shown menu = OpenEditMenu();
  EXPECT_EQ(menu.undo, "&Undo Create");
}

// An assessments sheet is no target of the Edit menu.
TEST_F(EditCommandsWindow, TheEditMenuOverAnAssessmentsSheet) {
  main.BringToFront(Experts());
  ExpertsGrid()->SetCursor({1, 1});
  Settle();
  Experts()->OpenAssessmentsSheet(0);
  Settle();
  ASSERT_TRUE(main.View().Flags.BoundSheetActive);
  const Shown menu = OpenEditMenu();
  EXPECT_FALSE(menu.undoOn || menu.cut || menu.clear || menu.paste || menu.rowMode ||
               menu.filteringOn || menu.exclusion);
  EXPECT_FALSE(main.ChangeallscalestoUNI1->isEnabled());
}

}  // namespace
}  // namespace orvane::gui
