// Stops of the small dialogs: the quantile set dialog, the number format, the
// about box, the splash window and the help window.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>

#include "case/Globals.h"
#include "gui/shell/AboutDialog.h"
#include "gui/shell/HelpWindow.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/NumberFormatDialog.h"
#include "gui/shell/QuantileSetDialog.h"
#include "gui/shell/SplashWindow.h"
#include "tour/Tour.h"

namespace {

void CentreOnScreen(QWidget& w) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  w.move(screen.center() - QPoint(w.width() / 2, w.height() / 2));
}

}  // namespace

ORVANE_TOUR_STOP(300, QuantilesDialog) {
  orvane::TCase c;
  orvane::gui::QuantileSetDialog form(c);
  form.show();
  CentreOnScreen(form);
  tour.Snap(QStringLiteral("quantiles-default"));
}

// Five quantiles with a falling level and two left at 0, after "OK".
ORVANE_TOUR_STOP(301, QuantilesDialogRefused) {
  orvane::TCase c;
  orvane::gui::QuantileSetDialog form(c);
  form.show();
  CentreOnScreen(form);
  form.NQuantBox()->setEditText(QStringLiteral("5"));
  QAbstractItemModel* grid = form.QuantGrid()->model();
  grid->setData(grid->index(0, 1), QStringLiteral("60"));
  grid->setData(grid->index(0, 2), QStringLiteral("40"));
  form.OkButton()->click();
  tour.Snap(QStringLiteral("quantiles-refused"));
}

// From the Edit menu of the main window, after choosing "Scientific".
ORVANE_TOUR_STOP(310, FormatDialog) {
  orvane::gui::MainWindow main;
  main.resize(1100, 760);
  main.show();
  main.Changefloatingpointformat1->trigger();
  auto* dialog = main.findChild<orvane::gui::NumberFormatDialog*>();
  dialog->move(main.geometry().center() - QPoint(dialog->width() / 2, dialog->height() / 2));
  dialog->ScientificButton()->click();
  tour.Snap(QStringLiteral("format-dialog"));
  dialog->OkButton()->click();
}

ORVANE_TOUR_STOP(320, AboutBox) {
  orvane::gui::MainWindow main;
  main.resize(1100, 760);
  main.show();
  main.AboutWORVANE1->trigger();
  tour.Snap(QStringLiteral("about"));
}

// The splash as the program starts, over the main window; the tour's clock
// stands still, so only the tour closes it.
ORVANE_TOUR_STOP(330, Splash) {
  orvane::gui::MainWindow main;
  main.resize(1100, 760);
  main.show();
  auto* logo = new orvane::gui::SplashWindow(&main, [] { return std::chrono::milliseconds{0}; });
  logo->show();
  tour.Snap(QStringLiteral("splash"));
  logo->close();
}

// The guide from the Help menu: the contents, then the walk-through.
ORVANE_TOUR_STOP(340, HelpWindow) {
  orvane::gui::MainWindow main;
  main.resize(1100, 760);
  main.show();
  main.WORVANEHelp1->trigger();
  auto* help = main.findChild<orvane::gui::HelpWindow*>();
  help->move(120, 60);
  tour.Snap(QStringLiteral("help-contents"));
  help->ShowPage(QStringLiteral("tutorial.md"));
  tour.Snap(QStringLiteral("help-tutorial"));
  help->close();
}
