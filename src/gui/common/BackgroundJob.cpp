#include "gui/common/BackgroundJob.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

namespace orvane::gui {

class BackgroundJob::Steps final : public TWorkCallback {
 public:
  explicit Steps(BackgroundJob& job) : job_(job) {}
  bool Step(int done, int total, const std::string& what) override {
    {
      const std::lock_guard<std::mutex> lock(job_.mutex_);
      job_.progress_.Done = done;
      job_.progress_.Total = total;
      if (!what.empty()) job_.progress_.Text = what;
    }
    return !job_.cancel_.load();
  }

 private:
  BackgroundJob& job_;
};

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent) {}

BackgroundJob::~BackgroundJob() { Stop(); }

void BackgroundJob::LockInput(QWidget* cancelButton) {
  lockInput_ = true;
  cancelButton_ = cancelButton;
}

bool BackgroundJob::Start(Job job, std::function<void()> cancel) {
  if (running_) return false;
  if (thread_.joinable()) thread_.join();
  cancel_.store(false);
  passCancel_ = std::move(cancel);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    progress_ = {};
  }
  running_ = true;
  const unsigned run = ++runs_;
  if (lockInput_) {
    locked_ = true;
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::BusyCursor);
  }
  thread_ = std::thread([this, run, job = std::move(job)] {
    Steps steps(*this);
    job(steps);
    // The window hears of the end on its own thread, where the thread is
    // joined. The job object outlives the thread (its destructor waits for
    // it); an event posted to one that is then deleted is dropped with it.
    QMetaObject::invokeMethod(
        this, [this, run] { Ended(run); }, Qt::QueuedConnection);
  });
  return true;
}

void BackgroundJob::RequestCancel() {
  cancel_.store(true);
  if (passCancel_) passCancel_();
}

void BackgroundJob::Stop() {
  if (thread_.joinable()) {
    RequestCancel();
    thread_.join();
  }
  running_ = false;
  Unlock();
}

void BackgroundJob::Ended(unsigned run) {
  // A job stopped meanwhile has told nobody, and tells nobody now.
  if (run != runs_ || !running_) return;
  if (thread_.joinable()) thread_.join();
  running_ = false;
  Unlock();
  Q_EMIT Finished();
}

void BackgroundJob::Unlock() {
  if (!locked_) return;
  locked_ = false;
  qApp->removeEventFilter(this);
  QApplication::restoreOverrideCursor();
}

TWorkProgress BackgroundJob::Progress() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return progress_;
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
// program stays open while the job works.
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

bool BackgroundJob::eventFilter(QObject* watched, QEvent* event) {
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
    RequestCancel();
  QWidget* cancel = cancelButton_;
  if (cancel && t != QEvent::Shortcut) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && (w == cancel || cancel->isAncestorOf(w))) return false;
  }
  if (t == QEvent::Wheel && ScrollsOnly(watched)) return false;
  return true;
}

}  // namespace orvane::gui
