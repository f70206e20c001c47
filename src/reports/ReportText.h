// Small text pieces shared by the reports and exports: whole percents of
// quantile levels, padding, and the outcome of writing an output file.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// A quantile level (0.05 for 5 %) in whole percent, to the nearest integer.
int WholePercent(float level);
// The level's percent text: WholePercent written 2 wide and "%" (" 5%", "50%").
std::string PercentText(float level);

std::string PadLeft(std::string_view text, std::size_t width);

// The status line after an output was written: "{what} written to {path}",
// or "{what} copied to the clipboard" when there is no path.
std::string WrittenStatus(std::string_view what, std::string_view path);
std::string PadRight(std::string_view text, std::size_t width);

// How a command that writes an output file ended. Cancelled covers a
// cancelled dialog, a refused overwrite and a file that could not be opened,
// which end the command silently; Failed is a write error after the open.
struct TOutputOutcome {
  enum Kind { Written, Cancelled, Failed };
  Kind Status = Written;
  std::string Error;  // the system's message when Failed

  static TOutputOutcome Cancel() { return {Cancelled, {}}; }
};

}  // namespace orvane
