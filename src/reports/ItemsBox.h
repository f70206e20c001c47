// The quantile and distribution exports: chosen experts' assessments of chosen
// items as tab-separated columns, to one file, to the clipboard or (for the
// distributions) to one appended file per expert and item.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "case/Globals.h"
#include "case/NumFormat.h"
#include "reports/OutputChannel.h"
#include "reports/ReportText.h"

namespace orvane {

enum class TExportKind { Quantiles, Distributions };
enum class TExportDestination { Clipboard, SingleFile, PerPair };

inline constexpr int PercentilePoints = 101;  // points 0 .. 100
using TPercentileValues = std::array<long double, PercentilePoints>;

// One tick list of the export dialog: entries in list order, all unticked at
// first. F3 switches the whole list between all ticked and all clear (each
// list remembers its own state); F4 inverts every entry.
struct TCheckList {
  std::vector<std::string> Names;
  std::vector<bool> Ticked;
  bool AllTicked = false;

  explicit TCheckList(std::vector<std::string> names = {});
  void ToggleAll();  // F3
  void Invert();     // F4
};

// The dialog's two lists: the ids of the items in expert 1's assessment list,
// and the ids of the expert records in slots 1..1000.
TCheckList ExportItemList(const TCase& c);
TCheckList ExportExpertList(const TCase& c);

// The logic of the export dialog "Exporting Case Data" without its window:
// the two lists, and the check boxes "To Clipboard" and "Single File" (shown
// for the distributions only, ticked at first; ticking "To Clipboard" ticks
// and disables it).
struct TExportDialog {
  static constexpr const char* Caption = "Exporting Case Data";

  TExportDialog(const TCase& c, TExportKind kind);

  TExportKind Kind;
  TCheckList Items;
  TCheckList Experts;
  bool ToClipboard = false;
  bool SingleFile = true;
  bool SingleFileEnabled = true;
  bool SingleFileVisible() const { return Kind == TExportKind::Distributions; }
  // The dialog closes at once when either list is empty.
  bool ClosesAtOnce() const { return Items.Names.empty() || Experts.Names.empty(); }

  void SetToClipboard(bool on);
  TExportDestination Destination() const;
};

// One exported column.
struct TExportPair {
  const TExpertRec* Expert = nullptr;
  const TItemRec* Item = nullptr;
  const TAssessRec* Assess = nullptr;
};

// The pairs (ticked expert, ticked item the expert has assessed), by expert in
// list order, then by item in list order; entries are matched to records by id.
std::vector<TExportPair> ExportPairs(const TCase& c, const TCheckList& experts,
                                     const TCheckList& items);

// The id width W: the longest id of an expert record in slots 1..1000 or of an
// item those records have assessed.
int ExportIdWidth(const TCase& c);

// Characters "$", "0".."9", "A".."z" and "~" stay, every other becomes "_"; in
// a file name the backslash becomes "_" too.
std::string FileSafe(std::string_view text, bool forFileName);

// The name of a per-pair file: "{expert}_{item}.dis", file-safe.
std::string PairFileName(std::string_view expertId, std::string_view itemId);

// A pair whose usual file name an earlier pair of the same export already
// has (expert "A_B" with item "C" and expert "A" with item "B_C" both give
// "A_B_C.dis"): it gets a name of its own, so that two pairs never share a
// file.
struct TPairRename {
  std::string ExpertId, ItemId;            // the pair renamed
  std::string OtherExpertId, OtherItemId;  // the earlier pair with the usual name
  std::string UsualName;                   // "A_B_C.dis"
  std::string Name;                        // the name it got: "A_B_C~2.dis"
};

// The per-pair file names of the pairs, in order: each pair's usual name, or
// for a later pair whose usual name is taken, the usual name with "~2" (then
// "~3", ...) before ".dis", a name no pair of the export has. The renamed
// pairs are added to `renamed`.
std::vector<std::string> PairFileNames(const std::vector<TExportPair>& pairs,
                                       std::vector<TPairRename>& renamed);

// "Expert `A` and item `B_C` share the file name A_B_C.dis with expert `A_B`
// and item `C`: written to A_B_C~2.dis"
std::string PairRenameMessage(const TPairRename& r);

// Row labels: " 5%" for a quantile level; " 0.25", " 1.00" .. "99.75" for the
// percentile points 0 .. 100. In the single-file and clipboard layout a leading
// blank becomes "0".
std::string QuantileRowLabel(float level);
std::string PercentileRowLabel(int point);
std::string WithLeadingZero(std::string label);

// The values of the assessment's piecewise linear distribution at the points
// 0 .. 100, through the item's intrinsic range and the quantiles on the
// item's working scale. False when the assessment cannot give them: a
// quantile or a range end is missing, or a LOG item has a value that is not
// positive.
bool PercentileValues(const TAssessRec& a, const TItemRec& item, const TQuantileSet& q,
                      TPercentileValues& v);

// The single-file and clipboard text of the pairs (the two header rows, then
// one row per level or point, CR LF line ends), numbers in `format` with its
// field width already set to W.
std::string ExportTableText(const TCase& c, TExportKind kind, const std::vector<TExportPair>& pairs,
                            const TNumFormat& format);

// The dialog caption while the pair's header cells are built: "Exporting "
// and the expert id, cut to 18 characters, then "/" and the item id.
std::string ExportCaption(std::string_view expertId, std::string_view itemId);

// The lines of one per-pair file: label (leading blank kept), tab, value.
std::string PairFileText(const TCase& c, const TExportPair& pair, const TNumFormat& format);

// The distributions run through the items' intrinsic ranges as last computed
// (by a run or a range graph). An item whose range was never computed holds
// [0, 0], from which no distribution follows; then the assessments are checked
// and every item's range is computed as a run computes it. False when the
// check refuses the assessments (nothing is computed then).
bool ComputeMissingRanges(TCase& c);

struct TExportOutcome : TOutputOutcome {
  int Columns = 0;                           // pairs exported
  std::vector<std::string> WrittenFiles;     // per-pair files appended to
  std::vector<std::string> FailedFiles;      // per-pair files that could not be written
  std::vector<std::string> FailureMessages;  // the system's message for each failed file
  std::vector<TPairRename> Renamed;          // per-pair files not under their usual name
};

// What an interrupt leaves of a per-pair export that has written these files
// of `total`: "Interrupted: the export wrote 3 of 84 files, A to C in the
// order given; the others were not written".
std::string PerPairInterruptNote(const std::vector<std::string>& written, std::size_t total);

// The status line after an export: what was written where ("Quantiles of 84
// pairs written to /data/x.dis", "... copied to the clipboard").
std::string ExportStatus(const TCase& c, const TExportOutcome& outcome, TExportKind kind,
                         TExportDestination dest, const std::string& filePath);

// The export command after "Export": writes the ticked pairs to the
// destination. The field width of `format` is W while it runs and is restored
// afterwards. Per-pair files lie in the case file's folder and are appended to.
TExportOutcome ExportItems(const TCase& c, TOutputChannel& out, IOutputPrompts& prompts,
                           TNumFormat& format, TExportKind kind, TExportDestination dest,
                           const TCheckList& experts, const TCheckList& items);

}  // namespace orvane
