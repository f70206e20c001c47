// The engine's parallel-for: every job runs once whatever the number of
// workers, a worker's index names scratch space only it uses, and a stop,
// whether a job or the listener on the calling thread sets it, starts no
// further job and ends the wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "engine/ParallelFor.h"

namespace orvane {
namespace {

struct WorkersCase {
  const char* name;
  int requested;
  std::size_t jobs;
  int expected;  // 0: the machine's cores, at most one per job
};

TEST(ParallelFor, WorkerCountIsAtLeastOneAndAtMostOnePerJob) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const WorkersCase cases[] = {
      {"as asked", 3, 10, 3},
      {"no more than the jobs", 8, 2, 2},
      {"one without jobs", 4, 0, 1},
      {"the cores for 0", 0, 1000, cores},
      {"the cores for a negative number", -2, 1000, cores},
      {"the cores, at most one per job", 0, 1, 1},
  };
  for (const WorkersCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkerCount(c.requested, c.jobs), c.expected);
  }
}

TEST(ParallelFor, EveryJobRunsOnceOnAnyNumberOfWorkers) {
  constexpr std::size_t kJobs = 200;
  for (const int workers : {1, 2, 3, 7}) {
    for (const bool listening : {false, true}) {
      SCOPED_TRACE(std::to_string(workers) + (listening ? " workers, listened to" : " workers"));
      std::vector<std::atomic<int>> runs(kJobs);
      std::vector<std::vector<std::size_t>> byWorker(workers);  // each worker's own
      std::atomic<bool> stop{false};
      auto job = [&](std::size_t i, int w) {
        ASSERT_GE(w, 0);
        ASSERT_LT(w, workers);
        runs[i].fetch_add(1);
        byWorker[w].push_back(i);
      };
      std::vector<char> lastSeen;
      if (listening) {
        ParallelFor(kJobs, workers, stop, job, [&](const std::vector<char>& done) {
          lastSeen = done;
          return true;
        });
      } else {
        ParallelFor(kJobs, workers, stop, job);
      }
      EXPECT_FALSE(stop.load());
      std::size_t total = 0;
      for (const auto& jobs : byWorker) total += jobs.size();
      EXPECT_EQ(total, kJobs);
      for (std::size_t i = 0; i < kJobs; ++i) EXPECT_EQ(runs[i].load(), 1) << "job " << i;
      // What the listener saw finished had finished.
      for (std::size_t i = 0; i < lastSeen.size(); ++i)
        if (lastSeen[i]) {
          EXPECT_EQ(runs[i].load(), 1) << "job " << i;
        }
    }
  }
}

TEST(ParallelFor, AStopStartsNoFurtherJobAndEndsTheWait) {
  constexpr std::size_t kJobs = 10000;
  struct StopCase {
    const char* name;
    int workers;
    bool listened;       // a listener on the calling thread
    bool listenerStops;  // else the fifth job sets the stop
  };
  const StopCase cases[] = {
      {"a job stops, one worker", 1, false, false},
      {"a job stops, three workers", 3, false, false},
      {"a job stops while the calling thread listens", 3, true, false},
      {"the listener stops", 3, true, true},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> ran{0};
    auto job = [&](std::size_t, int) {
      if (ran.fetch_add(1) + 1 == 5 && !c.listenerStops) stop.store(true);
      // Slow enough that the listener is asked before the jobs run out.
      if (c.listenerStops) std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    if (c.listened) {
      ParallelFor(kJobs, c.workers, stop, job,
                  [&](const std::vector<char>&) { return !c.listenerStops; });
    } else {
      ParallelFor(kJobs, c.workers, stop, job);
    }
    // The call came back without the jobs that never started; a worker busy
    // when the stop came finishes its job and starts no other.
    EXPECT_TRUE(stop.load());
    if (!c.listenerStops) {
      EXPECT_LE(ran.load(), 5u + static_cast<std::size_t>(c.workers));
    }
    EXPECT_LT(ran.load(), kJobs);
  }
}

}  // namespace
}  // namespace orvane
