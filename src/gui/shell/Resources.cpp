#include "gui/shell/Resources.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QtGlobal>

// Q_INIT_RESOURCE declares the registration function where it is used, so it
// must be used outside any namespace.
static void RegisterShellResources() { Q_INIT_RESOURCE(Shell); }

namespace orvane::gui {

void InitShellResources() {
  static const bool registered = (RegisterShellResources(), true);
  (void)registered;
}

void SetProgramIdentity() {
  QApplication::setApplicationName(QStringLiteral("Orvane"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.orvane.Orvane"));
  QIcon icon;
  for (const QFileInfo& png : QDir(QStringLiteral(":/program-icon")).entryInfoList()) {
    icon.addFile(png.filePath());
  }
  QApplication::setWindowIcon(icon);
}

}  // namespace orvane::gui
