/*
 * Draws assessments as rows of characters by turning each value into a column on its item's
 * intrinsic range. The public builder first recomputes those ranges, then a layout by expert or by
 * item collects finished lines, and saving or showing works on the collected lines alone. Scale
 * positions count from 1, so a position p is stored at index p - 1, and the row label is put in
 * front only after the drawing is done. Label and scale widths add up to 79 in both modes, which
 * is also where lines are cut.
 */
#include "reports/RangeGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "case/Utils.h"

namespace orvane {

namespace {

constexpr int kLineBlanks = 254;

std::string Number3(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d", n);
  return buf;
}

std::string CutLine(std::string line) {
  if (line.size() > static_cast<std::size_t>(RangeGraphLineLimit)) line.resize(RangeGraphLineLimit);
  return line;
}

// The scale of one item: positions 1..width across [IntrinsicLow,
// IntrinsicHigh] on the working scale, logarithms stored as singles.
class TItemScale {
 public:
  TItemScale(const TItemRec& item, int width) : isLog_(IsLogScale(item.Scale)), width_(width) {
    // Set before range_, which subtracts it.
    lo_ = Working(item.IntrinsicLow);
    range_ = static_cast<long double>(Working(item.IntrinsicHigh)) - lo_;
  }

  // N(W (f(x) - lo) / range + 0.50001), ties to even, lowered to W; 0 and below
  // stay as they are for the caller to raise. nullopt when the value has no
  // place on the scale (no range, or a LOG value that is not positive).
  std::optional<int> Position(float x) const {
    const float fx = Working(x);
    // Adding just over a half and rounding gives each column an equal share of the range. On 0 to
    // 100 with 72 columns, 0 gives 0.50001 and column 1, 50 gives 36.50001 and column 37, and 100
    // gives 72.50001, which rounds to 73 and is lowered to 72.
    const long double y = width_ * (static_cast<long double>(fx) - lo_) / range_ + 0.50001L;
    // A zero range divides to infinity or NaN, and the logarithm of zero or a negative number is
    // infinite or NaN, so this one test covers all of these cases.
    if (!std::isfinite(y)) return std::nullopt;
    // Bounded before the cast, since converting a value too large for an int is undefined; the
    // bounds still leave "below" and "above" recognisable.
    const long double bounded = std::clamp(y, -1.0L, static_cast<long double>(width_) + 1);
    return std::min(static_cast<int>(std::nearbyint(bounded)), width_);
  }

 private:
  float Working(float x) const {
    if (!isLog_) return x;
    return static_cast<float>(std::log(static_cast<long double>(x)));
  }

  bool isLog_;
  int width_;
  float lo_ = 0;
  long double range_ = 0;
};

bool IsSeed(const TItemRec& item) { return item.HasRealization && IsPresent(item.Realization); }

std::string ExpertwiseLabel(int itemSlot, const TItemRec& item) {
  const char letter = item.Scale.empty() ? ' ' : item.Scale.str()[0];
  return Number3(itemSlot) + "(" + letter + ") ";
}

// The quantile span and marks of one valid assessment on a line of blanks
// whose position p is index p - 1.
void DrawAssessment(std::string& line, const TAssessRec& a, const TQuantileSet& q,
                    const TItemScale& scale, char spanChar) {
  const int nq = q.Count;
  std::array<int, MaxQuantiles + 1> r{};
  // All positions are found before anything is drawn, so one quantile without a place leaves the
  // whole line blank instead of half drawn.
  for (int k = 1; k <= nq; ++k) {
    const auto pos = scale.Position(a.Values[k]);
    if (!pos) return;
    // A position below the scale (a decision maker's quantile outside the
    // experts' span) goes to the first column rather than before the line.
    r[k] = std::max(*pos, 1);
  }
  // Outer quantiles in the same column leave no room for brackets, so a single bar stands for the
  // whole assessment.
  if (r[1] == r[nq]) {
    line[r[1] - 1] = '|';
    return;
  }
  for (int p = r[1]; p <= r[nq]; ++p) line[p - 1] = spanChar;
  // Marks go over the span, and a later level wins a shared column: positions 10, 10 and 20 show
  // "*" at 10 and "]" at 20, without the "[".
  for (int k = 1; k <= nq; ++k) line[r[k] - 1] = QuantileMark(q, k);
}

// Writes a decision maker's id over the start of its itemwise line, stopping
// before a blank that starts a second word from position 4 on.
void WriteIdOver(std::string& line, const std::string& id) {
  const int n = static_cast<int>(id.size());
  int p = 1;
  for (; p <= n && p <= static_cast<int>(line.size()); ++p) {
    // "Equal weights" stops at position 6 and leaves "Equal", while "AB CD" is written whole
    // because its blank is at position 3. An id longer than the label runs on over the first scale
    // columns.
    if (p >= 4 && id[p - 1] == ' ' && p < n && id[p] != ' ') break;
    line[p - 1] = id[p - 1];
  }
  if (p <= 3) line[2] = ' ';
  // A one-character id ends with p at 2, so the M of the "DM" label has to be blanked; an empty id
  // leaves p at 1 and keeps the label.
  if (p == 2) line[1] = ' ';
}

std::string AssessmentLine(const TCase& c, int e, int i, const TItemRec& item,
                           const std::string& label, int mode, bool isDm) {
  // The blanks reach well past either scale width, so every position from 1 to the width has an
  // index here; the surplus is cut off at the end. A missing or invalid assessment still gets its
  // line, with the label only.
  std::string line(kLineBlanks, ' ');
  const TAssessRec* a = AssessmentOf(c, e, i);
  if (a != nullptr && a->Valid)
    DrawAssessment(line, *a, c.Quantiles, TItemScale(item, RangeScaleWidth(mode)),
                   isDm ? '=' : '-');
  std::string full = label + line;
  if (isDm && mode == RangeItemwise) WriteIdOver(full, c.Experts[e]->Id);
  return CutLine(std::move(full));
}

// Gives 0 both for a missing realisation and for one without a place on the scale. A realisation
// below the scale gives 0 or less too, and gets no mark, whereas quantiles there are moved to
// column 1.
int RealisationPosition(const TItemRec& item, int mode) {
  if (!IsPresent(item.Realization)) return 0;
  return TItemScale(item, RangeScaleWidth(mode)).Position(item.Realization).value_or(0);
}

std::string RealisationLine(const TItemRec& item, int mode) {
  const int labelWidth = RangeLabelWidth(mode);
  const int width = RangeScaleWidth(mode);
  // An item that is no seed gets a row of "~" in place of the ruled line, so the block keeps its
  // shape.
  if (!IsSeed(item)) return CutLine(std::string(labelWidth, ' ') + std::string(width, '~'));
  std::string line(width, ':');
  const int p = RealisationPosition(item, mode);
  if (p >= 1) line[p - 1] = '#';
  return CutLine(PadRight("Real", labelWidth) + line);
}

// The realisation's value, placed under its position and kept on the scale.
std::string RealisationValueLine(const TItemRec& item, const TNumFormat& format, int mode) {
  const std::string text = FormatNumber(item.Realization, format);
  const int width = RangeScaleWidth(mode);
  const int g = static_cast<int>(text.size()) / 2;
  const int p = RealisationPosition(item, mode);
  // Half the text's length is g, and the aim is to centre the text on p. With 6 characters and 75
  // columns g is 3: p = 38 gives a pad of 35, p = 2 is too near the left edge and gives 1, and p =
  // 74 is too near the right edge and gives 75 - 6 - 1 = 68.
  int pad;
  if (p <= g)
    pad = 1;
  else if (width - g > p)
    pad = p - g;
  else
    pad = width - 2 * g - 1;
  // A text longer than the scale would make the pad negative, which the string constructor would
  // take as a huge length.
  pad = std::max(pad, 0);
  return CutLine(std::string(RangeLabelWidth(mode) + pad, ' ') + text);
}

std::string ScaleLine(const TItemRec& item, const TNumFormat& format, int mode) {
  const std::string high = FormatNumber(item.IntrinsicHigh, format);
  std::string line =
      std::string(RangeLabelWidth(mode), ' ') + FormatNumber(item.IntrinsicLow, format);
  // The high end is set to finish one character before the scale does: itemwise, a 4-character
  // number starts at index 74 and ends at 77. When the low end's text already reaches that far,
  // the high end follows it directly.
  const int end = RangeScaleWidth(mode) + RangeLabelWidth(mode) - 1 - static_cast<int>(high.size());
  if (static_cast<int>(line.size()) < end) line.resize(end, ' ');
  return CutLine(line + high);
}

void AddExpertwise(const TCase& c, std::vector<std::string>& lines) {
  const int count = c.ExpertCount;
  // Once the experts are counted, the slot after the last one is included as a decision maker;
  // further decision makers appear in the itemwise graph only. With a count of 0 all expert slots
  // are tried and none is labelled "DM".
  const int lastSlot = count > 0 ? count + 1 : MaxExperts;
  for (int e = 1; e <= lastSlot; ++e) {
    const TExpertRec* expert = c.Experts[e].get();
    if (expert == nullptr) continue;
    const bool isDm = count > 0 && e > count;
    lines.push_back(CutLine("Expert no. :  " + (isDm ? std::string("DM ") : Number3(e)) +
                            "     Expert name:  " + expert->Id.str() + "        "));
    lines.push_back("Items");
    for (int i = 1; i <= MaxItems; ++i) {
      const TItemRec* item = c.Items[i].get();
      if (item == nullptr || !IsSeed(*item)) continue;
      lines.push_back(
          AssessmentLine(c, e, i, *item, ExpertwiseLabel(i, *item), RangeExpertwise, isDm));
      lines.push_back(RealisationLine(*item, RangeExpertwise));
      lines.emplace_back();
    }
  }
}

// Slots 1 up to the one before the first empty slot from the first decision
// maker's slot on: the experts and every decision maker.
int LastItemwiseSlot(const TCase& c) {
  // With 5 experts, slots 6 and 7 filled and 8 empty, the result is 7. Gaps among the experts
  // themselves do not end the search, and the caller skips them.
  int s = c.ExpertCount > 0 ? c.ExpertCount + 1 : MaxExperts;
  while (s <= MaxExpertSlots && c.Experts[s]) ++s;
  return s - 1;
}

void AddItemwise(const TCase& c, const TNumFormat& format, std::vector<std::string>& lines) {
  const int count = c.ExpertCount;
  const int lastSlot = LastItemwiseSlot(c);
  for (int i = 1; i <= MaxItems; ++i) {
    const TItemRec* item = c.Items[i].get();
    if (item == nullptr) continue;
    lines.push_back(CutLine("Item no.: " + Number3(i) + " Item name: " + item->Id.str() +
                            " Scale: " + item->Scale.str()));
    lines.push_back("Experts");
    for (int e = 1; e <= lastSlot; ++e) {
      if (!c.Experts[e]) continue;
      // Before the experts are counted no record is a decision maker.
      const bool isDm = count > 0 && e > count;
      const std::string label = (isDm ? std::string("DM ") : Number3(e)) + " ";
      lines.push_back(AssessmentLine(c, e, i, *item, label, RangeItemwise, isDm));
    }
    lines.push_back(RealisationLine(*item, RangeItemwise));
    if (IsSeed(*item)) lines.push_back(RealisationValueLine(*item, format, RangeItemwise));
    lines.push_back(ScaleLine(*item, format, RangeItemwise));
    lines.emplace_back();
  }
}

}  // namespace

int RangeLabelWidth(int mode) { return mode == RangeExpertwise ? 7 : 4; }
int RangeScaleWidth(int mode) { return mode == RangeExpertwise ? 72 : 75; }

char QuantileMark(const TQuantileSet& q, int k) {
  static constexpr const char* kMarks[6] = {"", "|", "[]", "[*]", "[<>]", "[<*>]"};
  const int nq = q.Count;
  // Row nq of the table holds exactly nq characters, so k from 1 to nq stays inside it; level 4 of
  // 5 gives ">".
  if (nq <= 5) return kMarks[nq][k - 1];
  if (k == 1) return '[';
  if (k == nq) return ']';
  // Compared as a whole percent, so a level stored as 0.499 still counts as 50 and gets "*".
  const int percent = WholePercent(q.Levels[k]);
  return percent < 50 ? '<' : percent == 50 ? '*' : '>';
}

std::vector<std::string> RangeGraphLines(const TCase& c, const TNumFormat& format, int mode) {
  std::vector<std::string> lines;
  lines.push_back("                          Range graph of input data");
  if (mode == RangeExpertwise)
    AddExpertwise(c, lines);
  else
    AddItemwise(c, format, lines);
  return lines;
}

std::vector<std::string> BuildRangeGraph(TCase& c, const TEngine& eng, TNumFormat& format,
                                         int mode) {
  const float savedOvershoot = c.Settings.IntrinsicRange;
  const Int16 savedWidth = format.FieldWidth;
  // Both settings belong to the caller and are changed only for this build. The ranges must be
  // recomputed before the lines are drawn, because every position and both scale ends are read
  // from them.
  c.Settings.IntrinsicRange = 0;
  format.FieldWidth = 2;
  for (int j = 1; j <= MaxItems && c.Items[j]; ++j) ComputeIntrinsicRange(c, eng, j, 0.0f);
  std::vector<std::string> lines = RangeGraphLines(c, format, mode);
  c.Settings.IntrinsicRange = savedOvershoot;
  format.FieldWidth = savedWidth;
  return lines;
}

std::string RangeGraphCaption(int mode) {
  return std::string("Range Graph (") + (mode == RangeExpertwise ? "Experts" : "Items") + ")";
}

std::string RangeGraphText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  return text;
}

TOutputOutcome SaveRangeGraph(const std::vector<std::string>& lines, int mode, TOutputChannel& out,
                              IOutputPrompts& prompts, const std::string& caseName) {
  const bool expertwise = mode == RangeExpertwise;
  if (!OpenOutputFile(
          out, prompts, caseName, expertwise ? ".rge" : ".rgi",
          expertwise ? "RangeGraph files (*.rge)|*.rge" : "RangeGraph files (*.rgi)|*.rgi", false))
    return TOutputOutcome::Cancel();
  // The text already carries its line ends.
  out.LineEnds = false;
  OutputLine(out, RangeGraphText(lines), true);
  if (!out.CloseFile()) return {TOutputOutcome::Failed, out.ErrorText()};
  return {};
}

void TRangeGraphWindows::Open(int mode) {
  open_[mode == RangeExpertwise ? 1 : 0] = true;
  current_ = mode;
}

void TRangeGraphWindows::Close(int mode) {
  open_[mode == RangeExpertwise ? 1 : 0] = false;
  // The other mode becomes current even when it has no open window, so whether a window exists has
  // to be asked through IsOpen or CanSave.
  current_ = mode == RangeExpertwise ? RangeItemwise : RangeExpertwise;
}

}  // namespace orvane
