#include "gui/run/RunWork.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

namespace orvane::gui {

TRunWorker::TRunWorker(std::unique_ptr<TRunWork> work, QWidget* cancelButton, QObject* parent)
    : QObject(parent), work_(std::move(work)), cancelButton_(cancelButton) {}

TRunWorker::~TRunWorker() {
  if (thread_.joinable()) {
    work_->RequestCancel();
    thread_.join();
  }
  Unlock();
}

void TRunWorker::Start() {
  if (running_ || thread_.joinable()) return;
  running_ = true;
  locked_ = true;
  qApp->installEventFilter(this);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  thread_ = std::thread([this] {
    work_->Execute();
    // Back on the user-interface thread, where the thread is joined.
    QMetaObject::invokeMethod(this, &TRunWorker::Ended, Qt::QueuedConnection);
  });
}

void TRunWorker::Ended() {
  if (thread_.joinable()) thread_.join();
  running_ = false;
  Unlock();
  Q_EMIT Finished();
}

void TRunWorker::Unlock() {
  if (!locked_) return;
  locked_ = false;
  qApp->removeEventFilter(this);
  QApplication::restoreOverrideCursor();
}

namespace {

bool IsInput(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

// Tool tips, pop-ups and the splash close on their own; a window of the
// program stays open while the command works.
bool KeepsOpen(QObject* watched) {
  Qt::WindowType type = Qt::Widget;
  if (auto* w = qobject_cast<QWidget*>(watched)) {
    if (!w->isWindow() && !qobject_cast<QMdiSubWindow*>(w)) return false;
    type = w->windowType();
  } else if (auto* win = qobject_cast<QWindow*>(watched)) {
    type = win->type();
  }
  return type != Qt::ToolTip && type != Qt::Popup && type != Qt::SplashScreen;
}

// Scrolling through what a window shows reads nothing it could change.
bool ScrollsOnly(QObject* watched) {
  if (qobject_cast<QScrollBar*>(watched)) return true;
  auto* w = qobject_cast<QWidget*>(watched);
  return w && qobject_cast<QAbstractScrollArea*>(w->parentWidget()) &&
         !w->inherits("QAbstractSpinBox");
}

}  // namespace

bool TRunWorker::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  if (!locked_ || !IsInput(t)) return false;
  if (t == QEvent::Close) {
    // A window asked to close stays open: a close event let through is
    // taken as agreed.
    if (!KeepsOpen(watched)) return false;
    event->ignore();
    return true;
  }
  // The window system's events go to a window first, which hands them to
  // its widgets: those are judged there.
  if (watched->isWindowType()) return false;
  if (t == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    work_->RequestCancel();
  QWidget* cancel = cancelButton_;
  if (cancel && t != QEvent::Shortcut) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && (w == cancel || cancel->isAncestorOf(w))) return false;
  }
  if (t == QEvent::Wheel && ScrollsOnly(watched)) return false;
  return true;
}

}  // namespace orvane::gui
