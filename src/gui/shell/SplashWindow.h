// The splash window: the program's picture, 640 x 480, frameless and on top,
// centred on the main window, for 6 seconds after the start. A click closes
// it; holding the mouse button on it keeps it up to 26 seconds from the press.
// The timer rules live in app/LogoWindow; the picture is decoded with
// libjpeg.
#pragma once

#include <QImage>
#include <QWidget>

#include "app/LogoWindow.h"

class QTimer;

namespace orvane::gui {

class SplashWindow : public QWidget {
  Q_OBJECT

 public:
  // The steady clock of the running program.
  static TLogoForm::TClock SteadyClock();

  // A window of its own, owned by the main window; it deletes itself once
  // closed.
  explicit SplashWindow(QWidget* mainWindow, TLogoForm::TClock now = SteadyClock());

  const TLogoForm& Logic() const { return logic_; }
  QTimer* Timer1() const { return timer1_; }
  // Whether the picture decoded; without it the window is not worth showing.
  bool PictureOk() const { return !picture_.isNull(); }
  const QString& PictureError() const { return pictureError_; }

  // Made and shown at the start of the program, over the main window; nothing
  // when the picture cannot be decoded.
  static SplashWindow* ShowOver(QWidget* mainWindow);

 public Q_SLOTS:
  void Timer1Timer();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void FollowLogic();

  TLogoForm logic_;
  QTimer* timer1_ = nullptr;
  QImage picture_;
  QString pictureError_;
};

}  // namespace orvane::gui
