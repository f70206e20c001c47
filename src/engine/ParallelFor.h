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

// Worker w's part: the next job not yet taken, until none is left or `stop`
// is set, each followed by finished(i).
template <class Job, class Finished>
void TakeJobs(std::size_t count, int w, std::atomic<std::size_t>& next, std::atomic<bool>& stop,
              const Job& job, const Finished& finished) {
  for (;;) {
    if (stop.load(std::memory_order_relaxed)) return;
    const std::size_t i = next.fetch_add(1);
    if (i >= count) return;
    job(i, w);
    finished(i);
  }
}

// Runs job(i, worker) for i = 0 .. count - 1 on `workers` threads (worker 0 ..
// workers - 1, for scratch space of its own); a job must not throw. Once
// `stop` is set (by a job or by `wait`) no job starts. The calling thread
// waits, asking wait(done) as jobs finish and at least every 50 ms (done[i]
// != 0: job i has finished); false sets `stop`. The progress goes out
// without the lock held, so that a slow listener never holds up the workers.
template <class Job, class Wait>
void ParallelFor(std::size_t count, int workers, std::atomic<bool>& stop, const Job& job,
                 const Wait& wait) {
  std::atomic<std::size_t> next{0};
  std::mutex m;
  std::condition_variable cv;
  std::vector<char> done(count, 0);
  std::size_t finished = 0;
  auto mark = [&](std::size_t i) {
    {
      std::lock_guard lock(m);
      done[i] = 1;
      ++finished;
    }
    cv.notify_all();
  };
  std::vector<std::jthread> pool;
  for (int w = 0; w < workers; ++w)
    pool.emplace_back([&, w] { TakeJobs(count, w, next, stop, job, mark); });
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

// The same without a listener (the jobs report their own progress): the
// calling thread joins the workers, and runs the jobs itself when there is
// one worker.
template <class Job>
void ParallelFor(std::size_t count, int workers, std::atomic<bool>& stop, const Job& job) {
  std::atomic<std::size_t> next{0};
  auto nothing = [](std::size_t) {};
  if (workers <= 1) {
    TakeJobs(count, 0, next, stop, job, nothing);
    return;
  }
  std::vector<std::jthread> pool;
  for (int w = 0; w < workers; ++w)
    pool.emplace_back([&, w] { TakeJobs(count, w, next, stop, job, nothing); });
}

}  // namespace orvane
