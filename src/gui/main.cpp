// orvane: the desktop program.
#include "gui/shell/Main.h"

#include <QApplication>

#include "gui/shell/LogoWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvane"));
  orvane::gui::TMainForm main;
  main.show();
  // The splash shows over the main window for a few seconds; with
  // ORVANE_NO_SPLASH set the program starts without it.
  if (qEnvironmentVariableIsEmpty("ORVANE_NO_SPLASH")) orvane::gui::TLogoForm::ShowOver(&main);
  return QApplication::exec();
}
