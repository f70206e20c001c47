// The Window menu's arrangements and where windows open: Tile and Cascade
// keep the main window's size and its status bar in sight, new windows open
// inside the work space wide enough for their columns, and every window
// carries the program's icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <string>

#include "files/WeightsFile.h"
#include "gui/run/RunWindow.h"
#include "support/GuiSupport.h"
#include "support/WaitUntil.h"

namespace orvane::gui {
namespace {

using test::Settle;

// The program's icon, as main() sets it before any window exists.
struct ProgramIcon {
  ProgramIcon() {
    QPixmap p(16, 16);
    p.fill(Qt::darkCyan);
    QApplication::setWindowIcon(QIcon(p));
  }
  ~ProgramIcon() { QApplication::setWindowIcon(QIcon()); }
};

struct WindowArrangement : ProgramIcon, test::ExampleCaseFixture, ::testing::Test {
  WindowArrangement() {
    main.resize(1280, 1024);
    Settle();
    main.CalculateItem->trigger();
    Settle();
    RunWindow* frm = main.RunWindowIfOpen();
    frm->Dlg().SideFilePath = Path(WeightsFileName);
    QTest::mouseClick(frm->RunButton, Qt::LeftButton);
    EXPECT_TRUE(test::WaitUntil([frm] { return !frm->Working(); }));
    Settle();
    QTest::mouseClick(frm->DSolutionButton, Qt::LeftButton);
    Settle();
  }
  QRect Workspace() { return QRect(QPoint(0, 0), main.MdiArea()->viewport()->size()); }
};

TEST_F(WindowArrangement, TileAndCascadeKeepTheMainWindowAndItsStatusBar) {
  const QSize before = main.size();
  for (QAction* arrange : {main.WindowTileItem, main.WindowCascadeItem, main.WindowTileItem}) {
    SCOPED_TRACE(arrange->text().toStdString());
    arrange->trigger();
    Settle();
    EXPECT_EQ(main.size(), before);
    EXPECT_TRUE(main.statusBar()->isVisible());
    EXPECT_LE(main.statusBar()->geometry().bottom(), main.height());
    EXPECT_TRUE(main.rect().contains(main.statusBar()->geometry()));
  }
  // Tiled, every window lies in the work space.
  for (QMdiSubWindow* w : main.ChildWindows())
    EXPECT_TRUE(Workspace().contains(w->geometry())) << w->windowTitle().toStdString();
}

// The run window cannot shrink to a quarter of the work space: Tile gives it
// its minimum size and the others the rest, and no window's frame covers
// another's, on the 1280 x 1024 screen and on a smaller one, where the work
// space scrolls instead. The main window keeps its size and its status bar.
TEST_F(WindowArrangement, TileLaysNoWindowOverAnother) {
  for (const QSize screen : {QSize(1280, 1024), QSize(1024, 700), QSize(800, 600)}) {
    SCOPED_TRACE(std::to_string(screen.width()) + " x " + std::to_string(screen.height()));
    main.resize(screen);
    Settle();
    const QSize before = main.size();
    main.WindowTileItem->trigger();
    Settle();
    EXPECT_EQ(main.size(), before);
    EXPECT_TRUE(main.rect().contains(main.statusBar()->geometry()));
    const QList<QMdiSubWindow*> windows = main.ChildWindows();
    ASSERT_EQ(windows.size(), 4);
    for (qsizetype a = 0; a < windows.size(); ++a) {
      const QMdiSubWindow* w = windows[a];
      EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->windowTitle().toStdString();
      EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->windowTitle().toStdString();
      for (qsizetype b = a + 1; b < windows.size(); ++b)
        EXPECT_FALSE(w->geometry().intersects(windows[b]->geometry()))
            << w->windowTitle().toStdString() << " and " << windows[b]->windowTitle().toStdString();
    }
  }
}

// A solution window opens in the work space and shows its Realization
// column whole.
TEST_F(WindowArrangement, NewWindowsOpenInsideTheWorkspaceShowingTheirColumns) {
  auto* solution = qobject_cast<ItemsSheetWindow*>(main.MdiArea()->activeSubWindow());
  ASSERT_NE(solution, nullptr);
  EXPECT_TRUE(Workspace().contains(solution->geometry()));
  SheetGrid* grid = solution->ItemsGrid();
  const int realization = solution->Model().QuantileCount() + 3;
  const int right = grid->columnViewportPosition(realization) + grid->columnWidth(realization);
  EXPECT_LE(right, grid->viewport()->width());
  for (QMdiSubWindow* w : main.ChildWindows())
    EXPECT_TRUE(Workspace().contains(w->geometry())) << w->windowTitle().toStdString();
}

// A work space's window draws the generic icon in its title bar unless an
// icon was set on the window itself.
TEST_F(WindowArrangement, EveryWindowCarriesTheProgramsIcon) {
  ASSERT_GE(main.ChildWindows().size(), 4);
  for (QMdiSubWindow* w : main.ChildWindows()) {
    SCOPED_TRACE(w->windowTitle().toStdString());
    EXPECT_TRUE(w->testAttribute(Qt::WA_SetWindowIcon));
    EXPECT_EQ(w->windowIcon().cacheKey(), main.windowIcon().cacheKey());
  }
}

}  // namespace
}  // namespace orvane::gui
