#include "cli/ProgressLine.h"

#include <unistd.h>

#include <cstdio>

#include "cli/StandardOutput.h"

namespace orvane::cli {

TProgressLine::TProgressLine(bool shown) : shown_(shown), terminal_(::isatty(STDERR_FILENO) == 1) {}

bool TProgressLine::Wanted(bool progress, bool quiet) {
  if (quiet) return false;
  return progress || ::isatty(STDERR_FILENO) == 1;
}

bool TProgressLine::Step(int done, int total, const std::string& what) {
  if (!shown_) return true;
  // The ids in it are shown with their control characters escaped; only the
  // line's own erase sequence reaches the terminal as it is.
  if (!what.empty()) what_ = EscapedControls(what);
  const auto now = std::chrono::steady_clock::now();
  // A tenth of a second between lines is enough for the eye, a second between
  // lines of a log; the last one always comes.
  const auto gap = std::chrono::milliseconds(terminal_ ? 100 : 1000);
  if (started_ && done < total && now - last_ < gap) return true;
  started_ = true;
  last_ = now;
  if (terminal_) {
    std::fprintf(stderr, "\r%s: %d of %d\033[K", what_.c_str(), done, total);
    written_ = true;
  } else {
    std::fprintf(stderr, "%s: %d of %d\n", what_.c_str(), done, total);
  }
  std::fflush(stderr);
  return true;
}

void TProgressLine::Finish() {
  if (!written_) return;
  std::fputc('\n', stderr);
  std::fflush(stderr);
  written_ = false;
}

}  // namespace orvane::cli
