// Range graphs: a character picture of the assessments, one line per
// assessment with its span and quantile marks across a fixed-width scale, and
// a line marking the realisation; expertwise (one block per expert, its seed
// items) or itemwise (one block per item, its experts and decision makers).
#pragma once

#include <string>
#include <vector>

#include "case/Globals.h"
#include "case/NumFormat.h"
#include "engine/RunCalc.h"
#include "reports/OutputChannel.h"
#include "reports/ReportText.h"

namespace orvane {

inline constexpr int RangeItemwise = 0;
inline constexpr int RangeExpertwise = 1;

inline constexpr int RangeGraphLineLimit = 79;

// Label and scale widths of a mode: expertwise 7 and 72, itemwise 4 and 75.
int RangeLabelWidth(int mode);
int RangeScaleWidth(int mode);

// The mark of quantile level k of nq. Up to five levels: "|"; "[" "]";
// "[" "*" "]"; "[" "<" ">" "]"; "[" "<" "*" ">" "]". With six or more the first
// is "[" and the last "]"; an inner level below 50 % gets "<", one at 50 % "*"
// and one above ">".
char QuantileMark(const TQuantileSet& q, int k);

// Builds the graph text from the case. The intrinsic ranges of all items are
// computed without overshoot first (they keep those values afterwards); the
// overshoot and the field width of `format` are restored before it returns.
std::vector<std::string> BuildRangeGraph(TCase& c, const TEngine& eng, TNumFormat& format,
                                         int mode);

// The graph text drawn from the items' intrinsic ranges as they stand, numbers
// in `format` as it is.
std::vector<std::string> RangeGraphLines(const TCase& c, const TNumFormat& format, int mode);

// "Range Graph (Experts)" or "Range Graph (Items)".
std::string RangeGraphCaption(int mode);

// The most lines a range graph window shows; a longer graph is shown up to
// there, with the message below, and saved whole.
inline constexpr std::size_t RangeGraphViewLines = 100000;
inline bool RangeGraphFitsView(const std::vector<std::string>& lines) {
  return lines.size() <= RangeGraphViewLines;
}

inline constexpr const char* RangeGraphTooLong =
    "The Rangegraph window can`t fit the whole data amount, - please use File / Save Rangegraph";

// The saved text: every line followed by CR LF.
std::string RangeGraphText(const std::vector<std::string>& lines);

// "Save Range&Graph": asks for the file (".rge" expertwise, ".rgi" itemwise)
// with the overwrite question, and writes every line.
TOutputOutcome SaveRangeGraph(const std::vector<std::string>& lines, int mode, TOutputChannel& out,
                              IOutputPrompts& prompts, const std::string& caseName);

// Which range graph windows exist and which mode is current: at most one
// window per mode; activating a window makes its mode current, closing one
// makes the other mode current. Saving is possible while a window exists.
class TRangeGraphWindows {
 public:
  void Open(int mode);
  void Activate(int mode) { current_ = mode; }
  void Close(int mode);
  bool IsOpen(int mode) const { return open_[mode == RangeExpertwise ? 1 : 0]; }
  bool CanSave() const { return open_[0] || open_[1]; }
  // -1 while no window was made current (also after a reset of the run state).
  int CurrentMode() const { return current_; }
  void Reset() { current_ = -1; }

 private:
  bool open_[2] = {false, false};
  int current_ = -1;
};

}  // namespace orvane
