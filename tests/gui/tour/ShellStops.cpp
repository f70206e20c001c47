// Stops of the main window.
#include <QMdiArea>

#include "gui/shell/Main.h"
#include "tour/Tour.h"

ORVANE_TOUR_STOP(100, EmptyMainWindow) {
  orvane::gui::TMainForm main;
  main.resize(1100, 760);
  main.show();
  tour.Snap(QStringLiteral("main-empty"));
}
