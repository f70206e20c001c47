// The work of an analysis window on a thread of its own: the job reports its
// progress through the engine's progress-and-cancel callback, which also
// answers a cancel request; the window hears on its own thread when the job
// has ended. The job works on a view of the case made before it starts, so
// the case and the windows stay free meanwhile.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/Progress.h"
#include "run/RunWork.h"

namespace orvane::gui {

class TAnalysisWorker : public QObject {
  Q_OBJECT

 public:
  using TJob = std::function<void(TWorkCallback& work)>;

  explicit TAnalysisWorker(QObject* parent = nullptr);
  // Asks the job to stop and waits for its thread.
  ~TAnalysisWorker() override;

  // Starts the job; false while one is running.
  bool Start(TJob job);
  void RequestCancel() { cancel_.store(true); }
  // Asks the job to stop and waits for its thread, without telling the
  // window: for a window that goes while its job works.
  void Stop();
  bool Running() const { return running_; }
  bool CancelRequested() const { return cancel_.load(); }
  // The last progress the job reported (done of total, and what it does).
  TWorkProgress Progress() const;

 Q_SIGNALS:
  // On the window's thread, once the job's thread has ended.
  void Finished();

 private:
  class TSteps;
  void Ended();

  std::thread thread_;
  std::atomic<bool> cancel_{false};
  bool running_ = false;
  mutable std::mutex mutex_;
  TWorkProgress progress_;
};

}  // namespace orvane::gui
