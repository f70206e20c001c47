// orvane: the desktop program.
#include "gui/shell/Main.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvane"));
  orvane::gui::TMainForm main;
  main.show();
  return QApplication::exec();
}
