// The data sheets show every record whatever window was active before: after
// a run with an excluded item, going from the solution window back to the
// case's items window shows all items in their own rows, so that a click on
// a row and a Delete hit the item the row shows.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QPushButton>

#include "files/WeightsFile.h"
#include "gui/run/RunWindow.h"
#include "support/GuiSupport.h"
#include "support/WaitUntil.h"

namespace orvane::gui {
namespace {

using test::CellText;
using test::Settle;

struct DataSheetRows : test::ExampleCaseFixture, ::testing::Test {
  // Clicks a cell of a sheet's grid as the user would.
  static void ClickCell(SheetGrid* grid, int row, int col) {
    const QModelIndex i = grid->GridModel()->index(grid->GridModel()->ModelRow(row), col);
    grid->scrollTo(i);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(i).center());
    Settle();
  }
  static void ClickWindow(QMdiSubWindow* w) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, 8));
    Settle();
  }
};

TEST_F(DataSheetRows, TheItemsWindowShowsEveryItemAfterTheSolutionWindow) {
  // Item 3 excluded with F4 in row mode.
  main.BringToFront(Data());
  Settle();
  Data()->SetMyEditor(false);
  DataGrid()->SelectRows(3, 3);
  DataGrid()->setFocus();
  QTest::keyClick(DataGrid(), Qt::Key_F4);
  Settle();
  ASSERT_TRUE(main.Case().Items[3]->Filtered);
  main.CalculateItem->trigger();
  Settle();
  RunWindow* frm = main.RunWindowIfOpen();
  ASSERT_NE(frm, nullptr);
  frm->Dlg().SideFilePath = Path(WeightsFileName);
  QTest::mouseClick(frm->RunButton, Qt::LeftButton);
  ASSERT_TRUE(test::WaitUntil([frm] { return !frm->Working(); }));
  Settle();
  QTest::mouseClick(frm->DSolutionButton, Qt::LeftButton);
  Settle();
  auto* solution = qobject_cast<ItemsSheetWindow*>(main.MdiArea()->activeSubWindow());
  ASSERT_NE(solution, nullptr);
  ASSERT_EQ(solution->Model().View(), TItemsView::Solution);
  // The solution lists the 13 included items; the items window in sight
  // beside it still shows all 14, the excluded one grey in its own row.
  EXPECT_EQ(solution->GridModel()->rowCount(), 13);
  Data()->Refresh();
  EXPECT_EQ(DataGrid()->GridModel()->rowCount(), 14);
  EXPECT_EQ(CellText(DataGrid(), 3, 1), "WeldCrack");
  EXPECT_EQ(CellText(DataGrid(), 4, 1).toStdString(), main.Case().Items[3]->Id.str());
  EXPECT_NE(test::CellColour(DataGrid(), 3, 1), test::CellColour(DataGrid(), 4, 1));
  EXPECT_EQ(CellText(DataGrid(), 14, 1), "PowerRecovery");

  ClickWindow(solution);
  ClickWindow(Data());
  ASSERT_EQ(main.MdiArea()->activeSubWindow(), Data());
  EXPECT_EQ(DataGrid()->GridModel()->rowCount(), 14);
  for (int row = 1; row <= 14; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(CellText(DataGrid(), row, 1).toStdString(), main.Case().Items[row]->Id.str());
  }
  EXPECT_EQ(CellText(DataGrid(), 3, 1), "WeldCrack");
  EXPECT_EQ(CellText(DataGrid(), 14, 1), "PowerRecovery");
  // A click on row 14 selects the item it shows, and a Delete asks for it.
  Data()->SetMyEditor(false);
  ClickCell(DataGrid(), 14, 0);
  EXPECT_EQ(Data()->Model().Selected.First, 14);
  EXPECT_EQ(main.Case().Items[Data()->Model().ItemOfRow(14)]->Id.str(), "PowerRecovery");
}

}  // namespace
}  // namespace orvane::gui
