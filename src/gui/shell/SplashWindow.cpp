/*
 * Shows the decoded splash picture and closes it by the rules held in logic_. The constructor
 * loads the picture and starts the timer; the timer, a mouse press and a mouse release then each
 * report to logic_ and call FollowLogic, which either closes the window or starts the timer again
 * for the time left. ShowOver is the way in that gives up a window without a picture.
 */
#include "gui/shell/SplashWindow.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "gui/shell/JpegPicture.h"
#include "gui/shell/Resources.h"

namespace orvane::gui {

namespace {

JpegPicture LoadPicture() {
  // The path lies in the program's resources, so they are registered first; otherwise the open
  // below could fail.
  InitShellResources();
  QFile file(QString::fromLatin1(SplashPicturePath));
  if (!file.open(QIODevice::ReadOnly)) {
    return {QImage(), QStringLiteral("The splash picture is missing from the program")};
  }
  return DecodeJpeg(file.readAll());
}

}  // namespace

TLogoForm::TClock SplashWindow::SteadyClock() {
  // A steady clock does not jump when the system time is set, so the time left does not either.
  return [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  };
}

SplashWindow::SplashWindow(QWidget* mainWindow, TLogoForm::TClock now)
    : QWidget(mainWindow, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      logic_(std::move(now)) {
  setObjectName(QStringLiteral("LogoForm"));
  setWindowTitle(QString::fromLatin1(TLogoForm::Caption));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(TLogoForm::PictureWidth, TLogoForm::PictureHeight);

  JpegPicture picture = LoadPicture();
  picture_ = std::move(picture.Image);
  pictureError_ = std::move(picture.Error);

  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setSingleShot(true);
  connect(timer1_, &QTimer::timeout, this, &SplashWindow::Timer1Timer);
  FollowLogic();
}

SplashWindow* SplashWindow::ShowOver(QWidget* mainWindow) {
  auto* logo = new SplashWindow(mainWindow);
  if (!logo->PictureOk()) {
    // Never shown, so never closed: deletion on close would not free it, and it is deleted here.
    delete logo;
    return nullptr;
  }
  logo->show();
  return logo;
}

// The Qt timer runs for what the rules say is left; it is started again
// whenever the rules change the interval, and a timer that fires early is
// simply started for the rest.
void SplashWindow::FollowLogic() {
  if (!logic_.IsOpen()) {
    // Deletion on close happens later, from the event loop; stopping the timer first keeps another
    // timeout from arriving before then.
    timer1_->stop();
    close();
    return;
  }
  timer1_->start(logic_.Remaining());
}

void SplashWindow::Timer1Timer() {
  logic_.Tick();
  FollowLogic();
}

void SplashWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (QWidget* owner = parentWidget()) {
    const QRect frame = owner->window()->frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
  }
}

void SplashWindow::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  // The picture is centred in the window.
  const QPoint at((width() - picture_.width()) / 2, (height() - picture_.height()) / 2);
  painter.drawImage(at, picture_);
}

void SplashWindow::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  logic_.MouseDown();
  FollowLogic();
}

void SplashWindow::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  logic_.MouseUp();
  FollowLogic();
}

}  // namespace orvane::gui
