// What the analyses that repeat a run on views of a case share (the
// cross-validation's splits, the leave-k-out's reduced runs): the stop that
// reaches the engine inside a run, the progress of the runs from whichever
// thread finished one, and the message of a failed allocation they both use.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "case/Utils.h"
#include "engine/Progress.h"

namespace orvane {

inline std::string Trimmed(std::string_view s) { return std::string(TrimSpaces(s)); }

inline constexpr const char* NoMemoryMessage =
    "Not enough memory to complete the calculations. Calculations cancelled.";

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
