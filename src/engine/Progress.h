// The progress-and-cancel callback of long engine work: the robustness
// analyses report every reduced run and the DM optimisation its candidate
// levels, and both stop cleanly at such a step when the callback says so.
// The run control (run/RunDlg.h) binds it to its listener and to a cancel
// request that another thread may make. Also the two pieces of work on
// several threads: a stop flag as a callback, and progress from any thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace orvane {

class TWorkCallback {
 public:
  virtual ~TWorkCallback() = default;
  // Called on the thread that runs the work, never concurrently with itself:
  // `done` of `total` steps are finished and `what` names the step that
  // starts ("Filtering Item: S3"; empty when the steps have no names or the
  // last one is done). The same values may come more than once. Returning
  // false stops the work at this step: it ends with ErrCancelled.
  virtual bool Step(int done, int total, const std::string& what) = 0;
};

// Stops the engine inside a run once the analysis is to stop.
class TStopCheck : public TWorkCallback {
 public:
  explicit TStopCheck(const std::atomic<bool>& stop) : stop_(stop) {}
  bool Step(int, int, const std::string&) override {
    return !stop_.load(std::memory_order_relaxed);
  }

 private:
  const std::atomic<bool>& stop_;
};

// Progress of the runs, from whichever thread finished one; a callback that
// says stop sets `stop`.
class TRunsProgress {
 public:
  TRunsProgress(TWorkCallback* work, int total, std::atomic<bool>& stop)
      : work_(work), total_(total), stop_(stop) {}
  bool Start(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    return Ask(what);
  }
  void Finished(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    Ask(what);
  }

 private:
  bool Ask(const std::string& what) {
    if (work_ == nullptr) return true;
    const bool go = work_->Step(done_, total_, done_ == total_ ? std::string() : what);
    if (!go) stop_.store(true, std::memory_order_relaxed);
    return go;
  }

  std::mutex mutex_;
  TWorkCallback* work_;
  int total_;
  int done_ = 0;
  std::atomic<bool>& stop_;
};

}  // namespace orvane
