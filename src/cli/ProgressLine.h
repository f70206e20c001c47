// A progress line on stderr for the long commands of the batch program: the
// step that runs and how many of all are done, rewritten in place while
// stderr is a terminal (--progress shows it anyway, one line per report,
// --quiet never).
#pragma once

#include <chrono>
#include <string>

#include "engine/Progress.h"

namespace orvane::cli {

class TProgressLine final : public TWorkCallback {
 public:
  // shown: whether the line is written at all.
  explicit TProgressLine(bool shown);
  ~TProgressLine() override { Finish(); }
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;

  bool Step(int done, int total, const std::string& what) override;
  // Ends the line (a line break after the last one written).
  void Finish();

  // Whether a line is wanted: --progress forces it, --quiet silences it,
  // otherwise while stderr is a terminal.
  static bool Wanted(bool progress, bool quiet);

 private:
  bool shown_;
  bool terminal_;         // rewritten in place; else one line per report
  bool written_ = false;  // a line is open on the terminal
  bool started_ = false;
  std::string what_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace orvane::cli
