// A window's long work on a thread of its own: the job reports its steps
// through the engine's progress-and-cancel callback, whose answer also
// carries a cancel request; the window hears on its own thread when the job
// has ended. The job works on a copy or a view of the case that it owns
// while it runs, never on what the windows show.
//
// A job may also hold the program still while it works (LockInput): no input
// reaches any window but the one Cancel button's, Esc cancels, and a window
// asked to close stays open.
#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/Progress.h"
#include "run/RunWork.h"

class QWidget;

namespace orvane::gui {

class BackgroundJob : public QObject {
  Q_OBJECT

 public:
  // Runs on the job's thread; `steps` takes its progress reports.
  using Job = std::function<void(TWorkCallback& steps)>;

  explicit BackgroundJob(QObject* parent = nullptr);
  // Asks the job to stop and waits for its thread.
  ~BackgroundJob() override;

  // From the next Start on, only `cancelButton` takes input while the job
  // works, under a busy cursor.
  void LockInput(QWidget* cancelButton);

  // Starts `job`; false while one works. `cancel` passes a cancel request on
  // to a job that keeps a flag of its own (called on the thread that asks).
  bool Start(Job job, std::function<void()> cancel = {});
  void RequestCancel();
  // Asks the job to stop and waits for its thread, without Finished: for a
  // window that goes while its job works.
  void Stop();
  bool Running() const { return running_; }
  bool CancelRequested() const { return cancel_.load(); }
  // The last progress the job reported to its steps (done of total, and
  // what it does).
  TWorkProgress Progress() const;

 Q_SIGNALS:
  // On the window's thread, once the job's thread has ended and the input
  // is free again.
  void Finished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Steps;
  void Ended(unsigned run);
  void Unlock();

  std::thread thread_;
  std::atomic<bool> cancel_{false};
  std::function<void()> passCancel_;
  bool running_ = false;
  unsigned runs_ = 0;  // jobs started, so that a stopped one's end is told to nobody
  QPointer<QWidget> cancelButton_;
  bool lockInput_ = false;
  bool locked_ = false;
  mutable std::mutex mutex_;
  TWorkProgress progress_;
};

}  // namespace orvane::gui
