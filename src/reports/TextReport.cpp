/*
 * Writes a grid as text, either boxed with rules and a heading block or separated by tabs, to a
 * file or the clipboard. ExportGridAsText checks the mode and opens the file; WriteGridReport then
 * plans the columns and rows and builds the rows twice, first to measure and then to write. Both
 * passes use BuildRow while the grid is in its exporting state, so the rules fit the rows they
 * enclose.
 */
#include "reports/TextReport.h"

#include <locale.h>

#include <clocale>
#include <cstdio>
#include <ctime>

#include "case/CLocale.h"

namespace orvane {

namespace {

constexpr int kRuleWidth = 80;

// Appends to a report line, which never grows past 255 characters.
void AppendCut(std::string& line, std::string_view text) {
  // The inner minimum keeps the unsigned subtraction from wrapping round when the line is already
  // past the limit; the room is then 0.
  const std::size_t room = ReportLineLimit - std::min<std::size_t>(line.size(), ReportLineLimit);
  line.append(text.substr(0, room));
}

std::string CutLine(std::string_view text) {
  std::string line;
  AppendCut(line, text);
  return line;
}

// Drops blanks, tabs and control characters at the end of a row.
void TrimTrailing(std::string& line) {
  while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.pop_back();
}

std::string OptionsLine(const THeaderInfo& info) {
  static constexpr const char* kWeights[5] = {"        ", " global ", " equal  ", " item   ",
                                              " user   "};
  // A method outside 1 to 4 takes entry 0, blanks as wide as the other words, so the text after it
  // stays in place.
  const int method = info.WeightMethod >= 1 && info.WeightMethod <= 4 ? info.WeightMethod : 0;
  return std::string(" Bayesian Updates: ") + (info.BayesianUpdates ? "yes " : "no  ") +
         "    Weights: " + kWeights[method] +
         "    DM Optimisation: " + (info.DmOptimisation ? " yes " : " no  ");
}

std::string Fixed8x4(float x) { return CFormat("%8.4f", static_cast<double>(x)); }

// The grid as the export walks it: the included columns, the last grid
// column (never followed by a separator) and the rows to write.
struct TGridPlan {
  std::vector<int> Columns;
  int LastColumn = -1;
  int Rows = 0;
  int FixedRows = 0;
  bool UseSelection = false;
  TRowRange Selection;
};

// Fixes the layout before anything is written, so both passes walk the same columns and rows.
// Columns holds grid indices below ReportMaxColumns, which lets them index the array of column
// ends directly.
TGridPlan PlanGrid(const TGridSource& grid) {
  TGridPlan plan;
  const int colCount = std::min(grid.ColCount(), ReportMaxColumns);
  plan.LastColumn = grid.ColCount() - 1;
  for (int c = 0; c < colCount; ++c)
    if (grid.ColVisible(c)) plan.Columns.push_back(c);
  plan.Rows = grid.RowCount();
  plan.FixedRows = grid.FixedRows();
  plan.Selection = grid.Selection();
  // Both ends of the selection are included, so it takes effect from three rows up: rows 3 to 5
  // differ by 2 and are written alone, while 3 to 4 differ by 1 and the whole grid is written. A
  // result view ignores the selection.
  plan.UseSelection = plan.Selection.Last - plan.Selection.First > 1 && !grid.ShowsResultView();
  return plan;
}

// When `ends` is given it must have room for ReportMaxColumns entries. Trimming comes last, so
// empty cells at the end of a tabbed row lose their tabs, and a recorded end may lie beyond the
// returned line.
std::string BuildRow(const TGridSource& grid, const TGridPlan& plan, int row, bool boxed,
                     std::vector<int>* ends) {
  std::string line;
  for (int c : plan.Columns) {
    AppendCut(line, grid.CellText(c, row, TCellForm::Export));
    // Taken before the separator is added, so it is the index at which the separator will stand.
    if (ends != nullptr) (*ends)[c] = static_cast<int>(line.size());
    if (!boxed)
      AppendCut(line, "\t");
    else if (c != plan.LastColumn)
      AppendCut(line, "|");
  }
  TrimTrailing(line);
  return line;
}

// A rule as long as the longest row with "|" just after each column's end.
std::string HeadingRule(const TGridPlan& plan, const std::vector<int>& ends, std::size_t length) {
  // Cells 4 and 6 wide make a row of 11 characters with the first end at 4, giving "____|______".
  // Ends beyond the longest trimmed row are skipped.
  std::string rule(length, '_');
  for (int c : plan.Columns) {
    if (c == plan.LastColumn) continue;
    const auto at = static_cast<std::size_t>(ends[c]);  // 0-based index just after the end
    if (at < rule.size()) rule[at] = '|';
  }
  return rule;
}

}  // namespace

std::string UserShortDate() {
  // The empty name selects the locale of the user's environment; if that can't be loaded, "C" is
  // tried.
  locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr))
    loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[128] = {0};
  if (loc != static_cast<locale_t>(nullptr)) {
    strftime_l(buf, sizeof buf, "%x", &local, loc);
    freelocale(loc);
  } else {
    std::strftime(buf, sizeof buf, "%x", &local);
  }
  return buf;
}

std::string ReportHeaderLine(const std::string& caseName, const std::string& date) {
  std::string line = " Case name : " + caseName;
  // The date starts at index 37 and the version at 61 while the parts before them fit. The prefix
  // is 13 characters, so an 8-character name makes 21 and is padded to 37; a longer name pushes
  // the rest to the right.
  if (line.size() <= 36) line = PadRight(line, 37);
  line += date;
  if (line.size() <= 60) line = PadRight(line, 61);
  return CutLine(line + ReportVersion);
}

// A grid's own lines replace the whole block, the line about outdated results included. Otherwise
// the levels follow the number format for the Experts kind and a fixed 8.4 form for the others.
std::vector<std::string> HeaderInfoLines(const THeaderInfo& info, const TNumFormat& format) {
  if (!info.Present) return {};
  if (!info.OwnLines.empty()) return info.OwnLines;
  std::string levels;
  if (info.Kind == TSheetKind::Experts)
    levels = " Significance Level: " + FormatNumber(info.SignificanceLevel, format) +
             "    Calibration Power: " + FormatNumber(info.CalibrationPower, format);
  else
    levels = " Significance Level: " + Fixed8x4(info.SignificanceLevel) +
             "    Calibration Power: " + Fixed8x4(info.CalibrationPower);
  std::vector<std::string> lines = {info.Title, OptionsLine(info), levels};
  if (info.Outdated) lines.push_back(OutdatedResultsLine);
  return lines;
}

void WriteGridReport(TGridSource& grid, int mode, TOutputChannel& out, const std::string& caseName,
                     const TNumFormat& format, const TDateSource& date) {
  const bool toFile = mode == ExportBoxedFile;
  const bool boxed = mode != ExportTabbedClipboard;
  if (!toFile && out.Clipboard != nullptr) out.Clipboard->SetText("");
  const TGridPlan plan = PlanGrid(grid);
  out.LineEnds = true;
  // Must be on before the first pass and stay on through the second, or the measured widths could
  // differ from the written ones. An early return added below would have to switch it off again.
  grid.SetExporting(true);
  auto put = [&](std::string_view line) { OutputLine(out, CutLine(line), toFile); };

  if (boxed) {
    put(ReportHeaderLine(caseName, date ? date() : UserShortDate()));
    put(std::string(kRuleWidth, '_'));
    for (const std::string& line : HeaderInfoLines(grid.HeaderInfo(), format)) put(line);
  }

  // Pass 1 measures every row, also those the selection skips; the column
  // ends of the last row stay for the heading rule.
  std::vector<int> ends(static_cast<std::size_t>(ReportMaxColumns), 0);
  std::size_t longest = 0;
  for (int r = 0; r < plan.Rows; ++r)
    longest = std::max(longest, BuildRow(grid, plan, r, boxed, boxed ? &ends : nullptr).size());

  if (boxed) put(std::string(longest, '_'));
  for (int r = 0; r < plan.Rows; ++r) {
    // The rule goes in just before the first data row, so a grid with headings alone gets none.
    if (boxed && r == plan.FixedRows) put(HeadingRule(plan, ends, longest));
    // Heading rows are written whatever the selection.
    if (plan.UseSelection && r >= plan.FixedRows &&
        (r < plan.Selection.First || r > plan.Selection.Last))
      continue;
    put(BuildRow(grid, plan, r, boxed, nullptr));
  }
  if (boxed) {
    put(std::string(longest, '_'));
    put(std::string(kRuleWidth, '_'));
    put("\f");
  }
  grid.SetExporting(false);
}

// An unknown mode ends as cancelled before the channel or the grid is touched. The clipboard modes
// open no file, so they have none to close and report no write error here.
TOutputOutcome ExportGridAsText(TGridSource& grid, int mode, TOutputChannel& out,
                                IOutputPrompts& prompts, const std::string& caseName,
                                const TNumFormat& format, const TDateSource& date) {
  if (mode != ExportBoxedFile && mode != ExportBoxedClipboard && mode != ExportTabbedClipboard)
    return TOutputOutcome::Cancel();
  if (mode == ExportBoxedFile &&
      !OpenOutputFile(out, prompts, caseName, ".txt", "Output save files (*.txt)|*.txt", true))
    return TOutputOutcome::Cancel();
  WriteGridReport(grid, mode, out, caseName, format, date);
  if (mode == ExportBoxedFile && !out.CloseFile()) return {TOutputOutcome::Failed, out.ErrorText()};
  return {};
}

}  // namespace orvane
