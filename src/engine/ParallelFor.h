// The engine's one way to spread work over threads: jobs 0 .. count - 1 are
// taken in turn by a fixed number of workers, each job writes only its own
// result, so the results never depend on the number of threads. A shared
// stop flag ends the work between jobs; memory grows with the workers, never
// with the jobs.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane {

// The workers for `jobs` jobs when `requested` are asked for (0 or less: the
// machine's cores): at least one, at most one per job.
inline int WorkerCount(int requested, std::size_t jobs) {
  const unsigned asked =
      requested > 0 ? static_cast<unsigned>(requested) : std::thread::hardware_concurrency();
  return static_cast<int>(
      std::min<std::size_t>(std::max(asked, 1u), std::max<std::size_t>(jobs, 1)));
}

// Runs job(i, worker) for i = 0 .. count - 1 on `workers` threads (worker 0 ..
// workers - 1, for scratch space of its own); a job must not throw. Once
// `stop` is set (by a job or by `wait`) no job starts. The calling thread waits, asking wait(done)
// as jobs finish and at least every 50 ms (done[i] != 0: job i has finished);
// false sets `stop`. The progress goes out without the lock held, so that a
// slow listener never holds up the workers.
template <class Job, class Wait>
void ParallelFor(std::size_t count, int workers, std::atomic<bool>& stop, const Job& job,
                 const Wait& wait) {
  std::atomic<std::size_t> next{0};
  std::mutex m;
  std::condition_variable cv;
  std::vector<char> done(count, 0);
  std::size_t finished = 0;
  std::vector<std::jthread> pool;
  for (int w = 0; w < workers; ++w) {
    pool.emplace_back([&, w] {
      for (;;) {
        if (stop.load(std::memory_order_relaxed)) break;
        const std::size_t i = next.fetch_add(1);
        if (i >= count) break;
        job(i, w);
        {
          std::lock_guard lock(m);
          done[i] = 1;
          ++finished;
        }
        cv.notify_all();
      }
    });
  }
  std::vector<char> seen;
  for (;;) {
    {
      std::unique_lock lock(m);
      // A job may set `stop` itself: the jobs running then end, no other starts.
      auto over = [&] { return finished == count || stop.load(std::memory_order_relaxed); };
      cv.wait_for(lock, std::chrono::milliseconds(50), over);
      if (over()) break;
      seen = done;
    }
    if (!wait(static_cast<const std::vector<char>&>(seen))) {
      stop.store(true);
      break;
    }
  }
}

// The same without a listener on the calling thread (the jobs report their
// own progress); one worker runs the jobs on the calling thread.
template <class Job>
void ParallelFor(std::size_t count, int workers, std::atomic<bool>& stop, const Job& job) {
  if (workers <= 1) {
    for (std::size_t i = 0; i < count && !stop.load(std::memory_order_relaxed); ++i) job(i, 0);
    return;
  }
  ParallelFor(count, workers, stop, job, [](const std::vector<char>&) { return true; });
}

}  // namespace orvane
