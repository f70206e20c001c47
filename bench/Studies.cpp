/*
 * Generates reproducible synthetic expert studies and measures work on them, either in this
 * process or in a forked child. A shape fixes the experts, items, seed items, quantile levels and
 * random seed. From it a hidden truth and spread are drawn for each item, then each expert's
 * quantiles are placed around that truth. The child runners use a pipe to carry a time back and
 * the exit status to report success, so memory peaks can be read for one piece of work alone.
 */
#include "Studies.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>

#include "case/Utils.h"

namespace orvane::bench {

TStudyShape TypicalStudy() { return {50, 200, 100, {0.05f, 0.25f, 0.5f, 0.75f, 0.95f}}; }
TStudyShape FullStudy() { return {1000, 1000, 500, {0.05f, 0.5f, 0.95f}}; }
TStudyShape HardStudy() {
  TStudyShape s = FullStudy();
  s.distinctCalibrations = true;
  return s;
}

std::unique_ptr<TCase> MakeStudy(const TStudyShape& shape) {
  // One generator feeds every draw in sequence, so adding, removing or reordering a draw changes
  // all the values after it and makes timings incomparable with earlier ones.
  std::mt19937 rng(shape.seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto c = std::make_unique<TCase>();
  const int n = static_cast<int>(shape.levels.size());
  c->Quantiles.Count = static_cast<Int16>(n);
  for (int k = 0; k < n; ++k) c->Quantiles.Levels[k + 1] = shape.levels[k];
  UpdateMasses(c->Quantiles);
  // For LOG items, the even ones, both are held in log space: a draw of 0.5 gives truth log(501),
  // and the realisation is exp of that, 501.
  std::vector<double> truth(shape.items + 1), spread(shape.items + 1);
  for (int i = 1; i <= shape.items; ++i) {
    TItemRec* item = NewItemAt(*c, "I" + std::to_string(i), "", i);
    const bool log = i % 2 == 0;
    item->Scale = log ? "LOG" : "UNI";
    truth[i] = log ? std::log(1 + 1000 * unit(rng)) : 200 * (unit(rng) - 0.5);
    spread[i] = log ? 0.3 + unit(rng) : 5 + 20 * unit(rng);
    if (i <= shape.seeds) {
      item->HasRealization = true;
      item->Realization = static_cast<float>(log ? std::exp(truth[i]) : truth[i]);
    }
  }
  for (int e = 1; e <= shape.experts; ++e) {
    TExpertRec* x = NewExpertAt(*c, "E" + std::to_string(e), "", e);
    double bias, confidence;
    if (shape.distinctCalibrations) {
      bias = 0.25 * normal(rng);
      confidence = 0.8 + 0.4 * unit(rng);
    } else {
      bias = 0.7 * normal(rng);
      confidence = 0.15 + 1.5 * unit(rng);
    }
    for (int i = 1; i <= shape.items; ++i) {
      TAssessRec* a = NewAssessmentAt(*x, i);
      a->Item = c->Items[i].get();
      const bool log = i % 2 == 0;
      double centre, scale;
      if (shape.distinctCalibrations) {
        // The truth falls where a logistic draw of the expert's own
        // distribution would, shifted by its bias and widened or narrowed
        // by its confidence.
        scale = spread[i] * (0.7 + 0.6 * unit(rng)) * 0.3;
        const double u = std::clamp(unit(rng), 1e-9, 1 - 1e-9);
        centre = truth[i] - scale * (confidence * std::log(u / (1 - u)) + bias);
      } else {
        // The bias is shared by all of an expert's items while the normal draw is new for each, so
        // an expert errs consistently in one direction with noise on top.
        centre = truth[i] + spread[i] * (bias + 0.8 * normal(rng));
        scale = spread[i] * confidence * (0.7 + 0.6 * unit(rng)) * 0.5;
      }
      for (int k = 1; k <= n; ++k) {
        const double p = shape.levels[k - 1];
        // This is the logistic quantile function: p = 0.5 gives the centre and p = 0.95 gives
        // centre + 2.94 * scale. Levels must lie strictly between 0 and 1.
        const double v = centre + scale * std::log(p / (1 - p));
        a->Values[k] = static_cast<float>(log ? std::exp(v) : v);
      }
      for (int k = 2; k <= n; ++k) {
        // Rounding to float can make neighbouring quantiles equal. Going upwards compares each
        // value with its already adjusted predecessor, which keeps them strictly increasing.
        if (!(a->Values[k] > a->Values[k - 1]))
          a->Values[k] = std::nextafter(a->Values[k - 1], 1e30f);
      }
    }
  }
  CheckAll(*c);
  BuildAssessMap(*c);
  return c;
}

std::unique_ptr<TCase> MakeRunnableStudy(const TStudyShape& shape) {
  auto c = MakeStudy(shape);
  CreateDecisionMaker(*c, "DM");
  return c;
}

double PeakResidentMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

TChildRun RunInChild(const std::function<bool()>& work) {
  const auto start = std::chrono::steady_clock::now();
  TChildRun run = RunTimedInChild([&work]() -> std::optional<double> {
    if (!work()) return std::nullopt;
    return 0.0;
  });
  // Replaces the placeholder 0.0 sent by the child with the wall time seen here, fork and exit
  // included.
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

TChildRun RunTimedInChild(const std::function<std::optional<double>()>& work) {
  TChildRun run;
  int channel[2];
  if (::pipe(channel) != 0) return run;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    const std::optional<double> seconds = work();
    const double sent = seconds.value_or(0.0);
    const bool told = ::write(channel[1], &sent, sizeof sent) == static_cast<ssize_t>(sizeof sent);
    ::_exit(seconds && told ? 0 : 1);
  }
  ::close(channel[1]);
  double seconds = 0;
  // Blocks until the child reports. With the parent's write end closed, a child that dies early
  // yields end of file here instead of a hang.
  const bool heard = child > 0 && ::read(channel[0], &seconds, sizeof seconds) ==
                                      static_cast<ssize_t>(sizeof seconds);
  ::close(channel[0]);
  int status = 1;
  rusage usage{};
  if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
    run.Ok = heard && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.PeakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes
  }
  run.Seconds = seconds;
  return run;
}

}  // namespace orvane::bench
