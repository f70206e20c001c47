/*
 * Gathers warnings about one file while capping how many of a kind are listed, and words them for
 * printing. Add counts and keeps entries; MoveTo later hands them to a shared list, puts a count
 * after a kind that went over the cap, and resets the collector. WarningLine turns one entry into
 * a printable line.
 */
#include "files/CaseWarnings.h"

namespace orvane {

std::string WarningLine(const TCaseWarning& w) {
  if (w.Kind == TWarningKind::TooManyExperts || w.Kind == TWarningKind::TooManyItems) return w.Text;
  std::string line = "Warning: ";
  if (!w.File.empty()) {
    line += w.File;
    if (w.Line > 0) line += ", line " + std::to_string(w.Line);
    line += w.Field.empty() ? ": " : ", ";
  }
  if (!w.Field.empty()) line += w.Field + ": ";
  return line + w.Text;
}

std::string PartialAssessmentText(const std::string& expert, const std::string& item, int given,
                                  int count) {
  return "expert `" + expert + "`, item `" + item + "`: only " + std::to_string(given) + " of " +
         std::to_string(count) +
         " quantiles are given; a run leaves the whole assessment out, and on a seed item that "
         "lowers the seed count that the calibration of every expert uses";
}

void TWarningCollector::Add(TWarningKind kind, int line, std::string field, std::string text) {
  // The count goes up before the test, so it also covers entries that are dropped: with 25 of a
  // kind, 20 are kept and MoveTo reports 5 more.
  if (++counts_[kind] > KeptPerKind) return;
  kept_.push_back({kind, file_, line, std::move(field), std::move(text)});
}

void TWarningCollector::MoveTo(std::vector<TCaseWarning>& out) {
  // The count of those left out follows the last one kept of its kind.
  std::map<TWarningKind, std::size_t> lastOfKind;
  for (std::size_t n = 0; n < kept_.size(); ++n) lastOfKind[kept_[n].Kind] = n;
  for (std::size_t n = 0; n < kept_.size(); ++n) {
    // Copied first because kept_[n] is moved from on the next line.
    const TWarningKind kind = kept_[n].Kind;
    out.push_back(std::move(kept_[n]));
    const int count = counts_[kind];
    if (lastOfKind[kind] != n || count <= KeptPerKind) continue;
    out.push_back(
        {TWarningKind::More, file_, 0, "",
         std::to_string(count - KeptPerKind) + " more warnings of the kind above are left out"});
  }
  kept_.clear();
  counts_.clear();
}

}  // namespace orvane
