// The example case as the stops of the run window and its plots start from.
#include <QApplication>

#include "gui/run/RunWindow.h"
#include "gui/shell/MainWindow.h"
#include "tour/Tour.h"

namespace orvane::gui::tour {

std::unique_ptr<MainWindow> MainWithExample() {
  auto main = std::make_unique<MainWindow>();
  main->resize(1240, 960);
  main->move(20, 20);
  main->show();
  main->OpenCaseAtStart(Tour::SourceDir() + QStringLiteral("/examples/reactor.dtt"));
  QApplication::processEvents();
  main->CalculateItem->trigger();
  QApplication::processEvents();
  main->RunWindowIfOpen()->Dlg().SideFilePath.clear();  // no side file from the tour
  return main;
}

}  // namespace orvane::gui::tour
