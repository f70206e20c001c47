#include "gui/analyses/AnalysisWorker.h"

#include <QMetaObject>

namespace orvane::gui {

class TAnalysisWorker::TSteps final : public TWorkCallback {
 public:
  explicit TSteps(TAnalysisWorker& w) : w_(w) {}
  bool Step(int done, int total, const std::string& what) override {
    {
      const std::lock_guard<std::mutex> lock(w_.mutex_);
      w_.progress_.Done = done;
      w_.progress_.Total = total;
      if (!what.empty()) w_.progress_.Text = what;
    }
    return !w_.cancel_.load();
  }

 private:
  TAnalysisWorker& w_;
};

TAnalysisWorker::TAnalysisWorker(QObject* parent) : QObject(parent) {}

TAnalysisWorker::~TAnalysisWorker() { Stop(); }

void TAnalysisWorker::Stop() {
  cancel_.store(true);
  if (thread_.joinable()) thread_.join();
  running_ = false;
}

bool TAnalysisWorker::Start(TJob job) {
  if (running_) return false;
  if (thread_.joinable()) thread_.join();
  cancel_.store(false);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    progress_ = {};
  }
  running_ = true;
  thread_ = std::thread([this, job = std::move(job)] {
    TSteps steps(*this);
    job(steps);
    // The window hears of the end on its own thread. The worker outlives the
    // thread (its destructor waits for it); an event posted to a worker that
    // is then deleted is dropped with it.
    QMetaObject::invokeMethod(
        this, [this] { Ended(); }, Qt::QueuedConnection);
  });
  return true;
}

void TAnalysisWorker::Ended() {
  if (thread_.joinable()) thread_.join();
  running_ = false;
  Q_EMIT Finished();
}

TWorkProgress TAnalysisWorker::Progress() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return progress_;
}

}  // namespace orvane::gui
