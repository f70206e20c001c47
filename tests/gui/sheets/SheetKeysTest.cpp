// The sheets' keys and mouse as a user meets them, through real events on the
// widget that has them (the open cell editor, the grid, a question box): a
// typed number is read whole when the cell is left, Enter moves on, the
// platform's copy, cut, paste and undo act on the key press, a key released
// after a dialog's press does nothing in the sheet it lands on, and a double
// click on an expert's id or name opens its assessments.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QTimer>

#include "app/CaseCommands.h"
#include "sheets/CellEdit.h"
#include "support/GuiSupport.h"

namespace orvane::gui {
namespace {

using test::CellText;
using test::KeyTarget;
using test::Settle;
using test::TypeInto;

// The widget that has the keys in a sheet: the focus, when the sheet has it,
// else the grid's editor or the grid (the offscreen screen may leave the
// focus nowhere after a dialog).
QWidget* Keys(SheetGrid* grid) {
  QWidget* f = QApplication::focusWidget();
  return f && (f == grid || grid->isAncestorOf(f)) ? f : KeyTarget(grid);
}

// A key as a person presses it: the press, the program's events between, then
// the release, each to the widget that has the keys at that moment.
void PressAndRelease(SheetGrid* grid, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyPress(Keys(grid), key, mods);
  Settle();
  QTest::keyRelease(Keys(grid), key, mods);
  Settle();
}

struct SheetKeys : test::ExampleCaseFixture, ::testing::Test {
  SheetKeys() {
    main.BringToFront(Data());
    Settle();
  }
};

struct TypedNumber {
  const char* typed;
  const char* shown;  // what the realisation cell shows after Tab
  const char* status;
};
const TypedNumber kTypedNumbers[] = {
    {"5x", "812", ""},    {"4,9", "812", DecimalSeparatorHint},
    {"1.5.7", "812", ""}, {"-", "812", ""},
    {"7.5e2", "750", ""}, {"  903 ", "903", ""},
};

// The text goes in when the cell is left, whole: a prefix that reads as a
// number is never stored on the way.
TEST_F(SheetKeys, ATypedNumberIsReadWholeWhenTheCellIsLeft) {
  for (const TypedNumber& t : kTypedNumbers) {
    SCOPED_TRACE(t.typed);
    main.Case().Items[6]->Realization = 812.0f;
    prompts.Statuses.clear();
    TypeInto(DataGrid(), 6, 4, QString::fromLatin1(t.typed));
    EXPECT_EQ(CellText(DataGrid(), 6, 4), t.shown);
    EXPECT_EQ(prompts.Statuses.empty() ? "" : prompts.Statuses.back(), t.status);
  }
  // While the cell is still being typed in, nothing is stored.
  TypeInto(DataGrid(), 6, 4, "5", 0);
  EXPECT_EQ(main.Case().Items[6]->Realization, 903.0f);
  QTest::keyClick(KeyTarget(DataGrid()), Qt::Key_Tab);
  Settle();
  EXPECT_EQ(main.Case().Items[6]->Realization, 5.0f);
}

// A menu command takes the text still in the editor first: Save writes it.
TEST_F(SheetKeys, SaveTakesTheTextStillInTheEditor) {
  TypeInto(DataGrid(), 3, 1, "WeldFlaw", 0);
  ASSERT_TRUE(DataGrid()->EditorOpen());
  main.FileSaveItem->trigger();
  Settle();
  EXPECT_EQ(main.Case().Items[3]->Id.str(), "WeldFlaw");
  EXPECT_FALSE(main.Case().FileData.Files[FileRealisations].Modified);
}

// Enter hands the text over and moves to the next cell, as Tab does; on the
// experts sheet to the next row.
TEST_F(SheetKeys, EnterMovesOnToTheNextCell) {
  TypeInto(DataGrid(), 2, 1, "Relief", 0);
  PressAndRelease(DataGrid(), Qt::Key_Return);
  EXPECT_EQ(main.Case().Items[2]->Id.str(), "Relief");
  EXPECT_EQ(DataGrid()->Cursor(), (TCursorPos{2, 2}));
  EXPECT_TRUE(DataGrid()->EditorOpen());
  main.BringToFront(Experts());
  Settle();
  TypeInto(Experts()->ExpertsGrid(), 1, 1, "AHan", 0);
  PressAndRelease(Experts()->ExpertsGrid(), Qt::Key_Return);
  EXPECT_EQ(main.Case().Experts[1]->Id.str(), "AHan");
  EXPECT_EQ(Experts()->ExpertsGrid()->Cursor().Row, 2);
}

// Ctrl+C copies the whole table on the press, whether Ctrl or C is let go
// first, from the editor as from the grid in row mode.
TEST_F(SheetKeys, CopyActsOnThePressAndCopiesTheTable) {
  for (const bool rowMode : {false, true}) {
    SCOPED_TRACE(rowMode ? "row mode" : "cell mode");
    if (rowMode) Data()->SetMyEditor(false);
    QGuiApplication::clipboard()->setText(QStringLiteral("nothing"));
    DataGrid()->setFocus();
    Settle();
    QWidget* target = KeyTarget(DataGrid());
    EXPECT_EQ(qobject_cast<QLineEdit*>(target) != nullptr, !rowMode);
    QTest::keyPress(target, Qt::Key_C, Qt::ControlModifier);
    QTest::keyRelease(target, Qt::Key_Control, Qt::NoModifier);
    QTest::keyRelease(target, Qt::Key_C, Qt::NoModifier);
    Settle();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(QStringLiteral("PumpFailRate")));
    EXPECT_TRUE(copied.contains(QStringLiteral("CladTemp")));
  }
}

// In row mode Delete asks; Enter on the question answers it, and the Enter's
// release in the sheet adds no row. Ctrl+Z on its press undoes the deletion.
TEST_F(SheetKeys, RowKeysActOnThePressAndIgnoreADialogsRelease) {
  main.SetPrompts(nullptr);  // real question boxes
  Data()->SetMyEditor(false);
  DataGrid()->SelectRows(2, 2);
  DataGrid()->setFocus();
  Settle();
  QTimer::singleShot(0, [] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    QTest::keyPress(box, Qt::Key_Return);  // Yes is the default button
  });
  QTest::keyPress(DataGrid(), Qt::Key_Delete);
  Settle();
  QTest::keyRelease(Keys(DataGrid()), Qt::Key_Return);
  Settle();
  EXPECT_EQ(main.Case().Items[2]->Id.str(), "WeldCrack");
  EXPECT_EQ(main.Case().Items[14], nullptr);  // 13 items, none added
  // The next Enter on the last row is not swallowed: it adds the row.
  DataGrid()->SelectRows(13, 13);
  PressAndRelease(DataGrid(), Qt::Key_Return);
  ASSERT_NE(main.Case().Items[14], nullptr);
  EXPECT_TRUE(main.Case().Items[14]->Id.empty());
  main.SetPrompts(&prompts);
  // Undo takes the new row back, on the press.
  DataGrid()->setFocus();
  QTest::keyPress(DataGrid(), Qt::Key_Z, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(main.Case().Items[14], nullptr);
}

// File -> New Case: "Close the current case?" answered with Enter; the key's
// release lands in the new items sheet and adds nothing there.
TEST_F(SheetKeys, EnterOnTheCloseQuestionAddsNoItemToTheNewCase) {
  main.SetPrompts(nullptr);
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), CloseCaseQuestion);
    QTest::keyPress(box, Qt::Key_Return);
  });
  main.NewItemFileClick->trigger();
  Settle();
  ASSERT_NE(main.ItemsDataSheet(), nullptr);
  QTest::keyRelease(Keys(main.ItemsDataSheet()->ItemsGrid()), Qt::Key_Return);
  Settle();
  ASSERT_NE(main.Case().Items[1], nullptr);
  EXPECT_EQ(main.Case().Items[2], nullptr);
}

// The quantile set of a new case chosen with Enter: the experts sheet opens
// with its one empty expert, the cursor on it.
TEST_F(SheetKeys, EnterInTheQuantileSetDialogLeavesOneExpert) {
  main.SetPrompts(nullptr);
  QTimer::singleShot(0, [] { QTest::keyPress(QApplication::activeModalWidget(), Qt::Key_Return); });
  main.NewItemFileClick->trigger();
  Settle();
  QTest::keyRelease(Keys(main.ItemsDataSheet()->ItemsGrid()), Qt::Key_Return);
  Settle();
  main.SetPrompts(&prompts);
  QTimer::singleShot(0, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    auto* combo = dialog->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    QTest::keyPress(combo, Qt::Key_Return);
    QTest::keyRelease(combo, Qt::Key_Return);
  });
  main.Experts1->trigger();
  Settle();
  ASSERT_NE(main.ExpertsSheet(), nullptr);
  QTest::keyRelease(Keys(main.ExpertsSheet()->ExpertsGrid()), Qt::Key_Return);
  Settle();
  ASSERT_NE(main.Case().Experts[1], nullptr);
  EXPECT_EQ(main.Case().Experts[2], nullptr);
  EXPECT_EQ(main.ExpertsSheet()->ExpertsGrid()->Cursor().Row, 1);
}

// In cell mode the editor is open on the cell under the mouse: a double click
// on an expert's id or name, which the editor gets, opens the assessments.
TEST_F(SheetKeys, DoubleClickOnTheIdOrNameInTheEditorOpensTheAssessments) {
  const struct {
    int row, col;
    const char* id;
  } clicks[] = {{2, 1, "BOkafor"}, {4, 3, "DTanaka"}};
  main.BringToFront(Experts());
  Settle();
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.id);
    SheetGrid* grid = Experts()->ExpertsGrid();
    grid->setFocus();
    grid->SetCursor({c.row, c.col});
    Settle();
    auto* editor = qobject_cast<QLineEdit*>(KeyTarget(grid));
    ASSERT_NE(editor, nullptr);
    QTest::mouseDClick(editor, Qt::LeftButton, Qt::NoModifier, editor->rect().center());
    Settle();
    auto* sheet = qobject_cast<ItemsSheetWindow*>(main.MdiArea()->activeSubWindow());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->windowTitle().startsWith(
        QString::fromLatin1("Assessments for the Expert: ") + QString::fromLatin1(c.id)));
    // The reused window starts on the first quantile column of the first row.
    EXPECT_EQ(sheet->ItemsGrid()->Cursor(), (TCursorPos{1, 3}));
    sheet->ItemsGrid()->SetCursor({5, 5});
    main.BringToFront(Experts());
    Settle();
  }
}

// Row mode: Shift+click on a row number and a drag down the numbers select a
// range of rows.
TEST_F(SheetKeys, ShiftClickAndADragOnTheNumbersSelectARange) {
  SheetGrid* grid = DataGrid();
  const auto numberCell = [grid](int row) {
    return grid->visualRect(grid->GridModel()->index(grid->GridModel()->ModelRow(row), 0)).center();
  };
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, numberCell(2));
  Settle();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, numberCell(5));
  Settle();
  EXPECT_FALSE(Data()->Model().CellMode);
  EXPECT_EQ(Data()->Model().Selected.First, 2);
  EXPECT_EQ(Data()->Model().Selected.Last, 5);
  QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, numberCell(7));
  QMouseEvent move(QEvent::MouseMove, QPointF(numberCell(9)),
                   QPointF(grid->viewport()->mapToGlobal(numberCell(9))), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(grid->viewport(), &move);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, numberCell(9));
  Settle();
  EXPECT_EQ(Data()->Model().Selected.First, 7);
  EXPECT_EQ(Data()->Model().Selected.Last, 9);
}

// A lower-case scale word is stored as the word itself.
TEST_F(SheetKeys, ALowerCaseScaleIsStoredInCapitals) {
  TypeInto(DataGrid(), 3, 2, "log");
  EXPECT_EQ(main.Case().Items[3]->Scale.str(), "LOG");
  EXPECT_EQ(CellText(DataGrid(), 3, 2), "LOG");
}

// Typing along a row with Tab and Enter leaves no warning of Qt's views on
// stderr ("edit: editing failed").
int editingFailed = 0;
void CountEditingFailed(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (text.contains(QStringLiteral("editing failed"))) ++editingFailed;
}

TEST_F(SheetKeys, TabAndEnterLeaveNoWarnings) {
  editingFailed = 0;
  const QtMessageHandler before = qInstallMessageHandler(CountEditingFailed);
  for (int col : {1, 2, 4, 6})
    TypeInto(DataGrid(), 5, col, DataGrid()->GridModel()->index(4, col).data().toString());
  TypeInto(DataGrid(), 6, 1, "CladT", 0);
  PressAndRelease(DataGrid(), Qt::Key_Return);
  QTest::keyClick(Keys(DataGrid()), Qt::Key_Backtab);
  Settle();
  qInstallMessageHandler(before);
  EXPECT_EQ(editingFailed, 0);
}

}  // namespace
}  // namespace orvane::gui
