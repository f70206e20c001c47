/*
 * Builds the main window's frame: the program title and a central multi-document area.
 */
#include "gui/shell/Main.h"

#include <QMdiArea>

namespace orvane::gui {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
  setWindowTitle(QStringLiteral("Orvane v1.0"));
  setCentralWidget(mdi_);
}

}  // namespace orvane::gui
