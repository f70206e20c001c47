// Stops of the small dialogs: the quantile set dialog, the number format, the
// about box, the splash window and the help window.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

#include "case/Globals.h"
#include "gui/shell/NumQuant.h"
#include "tour/Tour.h"

namespace {

void CentreOnScreen(QWidget& w) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  w.move(screen.center() - QPoint(w.width() / 2, w.height() / 2));
}

}  // namespace

ORVANE_TOUR_STOP(300, QuantilesDialog) {
  orvane::TCase c;
  orvane::gui::TQuantilesForm form(c);
  form.show();
  CentreOnScreen(form);
  tour.Snap(QStringLiteral("quantiles-default"));
}

// Five quantiles with a falling level and two left at 0, after "OK".
ORVANE_TOUR_STOP(301, QuantilesDialogRefused) {
  orvane::TCase c;
  orvane::gui::TQuantilesForm form(c);
  form.show();
  CentreOnScreen(form);
  form.NQuantBox()->setEditText(QStringLiteral("5"));
  QAbstractItemModel* grid = form.QuantGrid()->model();
  grid->setData(grid->index(0, 1), QStringLiteral("60"));
  grid->setData(grid->index(0, 2), QStringLiteral("40"));
  form.OkButton()->click();
  tour.Snap(QStringLiteral("quantiles-refused"));
}
