// A run command of the run window on a worker thread of its own. While it
// works, the program takes no input but the Cancel button's (Esc cancels
// too): no command can change the case, close a window or start another run.
// The worker thread touches only the command's working copy; the windows go
// on showing the case as it was.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <thread>

#include "run/RunWork.h"

class QWidget;

namespace orvane::gui {

class TRunWorker : public QObject {
  Q_OBJECT

 public:
  // `cancelButton` is the one control that takes input while it works.
  TRunWorker(std::unique_ptr<TRunWork> work, QWidget* cancelButton, QObject* parent = nullptr);
  // Asks the command to stop and waits for the thread.
  ~TRunWorker() override;

  // Locks the input and starts the thread.
  void Start();
  void RequestCancel() { work_->RequestCancel(); }
  TRunWork& Work() { return *work_; }
  bool Running() const { return running_; }

 Q_SIGNALS:
  // On the user-interface thread, once the thread has ended and the input is
  // free again; the work is then ready for Finish.
  void Finished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Ended();
  void Unlock();

  std::unique_ptr<TRunWork> work_;
  QPointer<QWidget> cancelButton_;
  std::thread thread_;
  bool running_ = false;
  bool locked_ = false;
};

}  // namespace orvane::gui
