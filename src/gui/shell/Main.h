// The main window of the desktop program: the frame around the child windows
// (sheets, run window, range graphs), its menus, tool bar and status bar.
#pragma once

#include <QMainWindow>

class QMdiArea;

namespace orvane::gui {

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* parent = nullptr);

  QMdiArea* MdiArea() const { return mdi_; }

 private:
  QMdiArea* mdi_ = nullptr;
};

}  // namespace orvane::gui
