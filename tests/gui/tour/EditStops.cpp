// Stops of the row commands: the Edit menu open over the items sheet after a
// cut, and the items sheet in row mode with a range of rows selected and an
// excluded row drawn grey.
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "case/Prompts.h"
#include "gui/sheets/ExpSheet.h"
#include "gui/sheets/ItSheet.h"
#include "gui/shell/Main.h"
#include "tour/Tour.h"

namespace {

using orvane::gui::TMainForm;
using orvane::gui::tour::TTour;

// Every question answered Yes: the delete confirmation of the stops.
class TYesPrompts final : public orvane::IPrompts {
 public:
  void ShowMessage(const std::string&, orvane::TBoxKind) override {}
  orvane::TButton Ask(const std::string&, orvane::TBoxKind,
                      const std::vector<orvane::TButton>&) override {
    return orvane::TButton::Yes;
  }
  std::optional<std::string> ChooseOpenFile(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseSaveFile(const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

void ShowItemsSheet(TMainForm& main) {
  main.resize(1240, 960);
  main.move(20, 20);
  main.show();
  QApplication::processEvents();
  main.OpenCaseAtStart(TTour::SourceDir() + QStringLiteral("/examples/reactor.dtt"));
  QApplication::processEvents();
  main.ExpertsSheet()->showMinimized();
  main.BringToFront(main.ItemsDataSheet());
  QApplication::processEvents();
}

// Row mode with grid rows first..last selected, as the user does it: a click
// on the number column, then Shift+Down.
void SelectRows(orvane::gui::TSheetGrid* grid, int first, int last) {
  const QRect cell =
      grid->visualRect(grid->GridModel()->index(grid->GridModel()->ModelRow(first), 0));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  for (int r = first; r < last; ++r) QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
  QApplication::processEvents();
}

}  // namespace

ORVANE_TOUR_STOP(600, EditMenuAfterCut) {
  TYesPrompts yes;
  TMainForm main;
  main.SetPrompts(&yes);
  ShowItemsSheet(main);
  orvane::gui::TSheetGrid* grid = main.ItemsDataSheet()->ItemsGrid();
  SelectRows(grid, 2, 3);
  QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
  QTest::keyRelease(grid, Qt::Key_Return);  // the answer's release
  SelectRows(grid, 5, 5);
  QMenuBar* bar = main.menuBar();
  const QRect entry = bar->actionGeometry(main.Edit1->menuAction());
  main.Edit1->popup(bar->mapToGlobal(entry.bottomLeft()));
  tour.Snap(QStringLiteral("edit-menu-after-cut"));
  main.Edit1->hide();
  main.SetPrompts(nullptr);
}

ORVANE_TOUR_STOP(610, RowModeWithAnExcludedRow) {
  TMainForm main;
  ShowItemsSheet(main);
  orvane::gui::TSheetGrid* grid = main.ItemsDataSheet()->ItemsGrid();
  SelectRows(grid, 4, 4);
  QTest::keyClick(grid, Qt::Key_F4);
  SelectRows(grid, 6, 9);
  tour.Snap(QStringLiteral("row-mode-excluded"));
}
