// The windows' background job on its own: a cancel reaches the job at its
// next step, through the steps' answer and through the job's own flag; the
// window hears of the end once; a job stopped while it works is never heard
// of, not even by the window that starts the next one.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "gui/common/BackgroundJob.h"
#include "support/WaitUntil.h"

namespace orvane::gui {
namespace {

using test::WaitUntil;

// A latch the test opens; a job waiting on it gives up after `limit`, so
// that a fault shows as a failure and not as a hang.
class Latch {
 public:
  void Open() {
    const std::lock_guard<std::mutex> lock(m_);
    open_ = true;
    cv_.notify_all();
  }
  bool Wait(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, limit, [this] { return open_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

TEST(BackgroundJob, ACancelStopsTheJobAtItsNextStepAndTheWindowHearsOnce) {
  BackgroundJob job;
  QSignalSpy finished(&job, &BackgroundJob::Finished);
  std::atomic<bool> ownFlag{false};
  std::atomic<int> steps{0};
  std::atomic<bool> stoppedByAnswer{false};
  ASSERT_TRUE(job.Start(
      [&](TWorkCallback& work) {
        for (int done = 0; done < 1000000; ++done) {
          steps = done + 1;
          if (!work.Step(done, 1000000, "Step")) {
            stoppedByAnswer = true;
            return;
          }
          std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
      },
      [&] { ownFlag = true; }));
  EXPECT_TRUE(job.Running());
  EXPECT_FALSE(job.Start([](TWorkCallback&) {})) << "a second job while one works";
  ASSERT_TRUE(WaitUntil([&] { return steps.load() > 3; }));
  EXPECT_EQ(job.Progress().Total, 1000000);
  EXPECT_EQ(job.Progress().Text, "Step");

  job.RequestCancel();
  EXPECT_TRUE(ownFlag) << "the job's own flag hears of the cancel";
  ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0; }));
  EXPECT_TRUE(stoppedByAnswer);
  EXPECT_FALSE(job.Running());
  EXPECT_TRUE(job.CancelRequested());
  QTest::qWait(20);
  EXPECT_EQ(finished.count(), 1);

  // The next job starts afresh.
  ASSERT_TRUE(job.Start([](TWorkCallback& work) { work.Step(1, 1, ""); }));
  EXPECT_FALSE(job.CancelRequested());
  ASSERT_TRUE(WaitUntil([&] { return finished.count() == 2; }));
  EXPECT_EQ(job.Progress().Done, 1);
}

TEST(BackgroundJob, AJobStoppedWhileItWorksIsNeverHeardOf) {
  BackgroundJob job;
  QSignalSpy finished(&job, &BackgroundJob::Finished);
  ASSERT_TRUE(job.Start([](TWorkCallback& work) {
    while (work.Step(0, 0, "")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }));
  job.Stop();
  EXPECT_FALSE(job.Running());

  // The stopped job's end is still on its way to the window's thread when the
  // next job starts; it must neither end that job nor be told as its end.
  Latch latch;
  std::atomic<bool> gaveUp{false};
  ASSERT_TRUE(job.Start([&](TWorkCallback&) {
    if (!latch.Wait(std::chrono::seconds(2))) gaveUp = true;
  }));
  QTest::qWait(50);
  EXPECT_EQ(finished.count(), 0);
  EXPECT_TRUE(job.Running());
  latch.Open();
  ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0; }));
  EXPECT_FALSE(gaveUp) << "the stopped job's end waited for the new job";
  QTest::qWait(20);
  EXPECT_EQ(finished.count(), 1);
}

}  // namespace
}  // namespace orvane::gui
