// The text report of what a sheet shows: its grid walked cell by cell in
// export form and written as a boxed table with a report header and trailer
// (to a file, appended, or to the clipboard) or as tab-separated rows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "case/NumFormat.h"
#include "reports/OutputChannel.h"
#include "reports/ReportText.h"
#include "sheets/GridSource.h"

namespace orvane {

// ExportMode: 0 boxed text appended to a file, 2 boxed text to the clipboard,
// 3 tab-separated rows to the clipboard.
inline constexpr int ExportBoxedFile = 0;
inline constexpr int ExportBoxedClipboard = 2;
inline constexpr int ExportTabbedClipboard = 3;

inline constexpr int ReportLineLimit = 255;
inline constexpr int ReportMaxColumns = 101;  // columns 0 .. 100

inline constexpr const char* ReportVersion = "TALEM version W4.0";
// Under the header lines of a result table whose case changed after its run.
inline constexpr const char* OutdatedResultsLine =
    " These are the results of the last run: the case has changed since. RUN again to update.";

// Today's date as text; injected so that tests fix it.
using TDateSource = std::function<std::string()>;

// Today in the user's short date format: the "%x" form of the LC_TIME locale
// named by the environment (LC_ALL, LC_TIME, LANG), whatever locale the
// program has set; the "C" form when that locale is not installed.
std::string UserShortDate();

// " Case name : {name}", padded to 37 characters when it is at most 36 long,
// the date, padded to 61 when the line is then at most 60 long, and the version.
std::string ReportHeaderLine(const std::string& caseName, const std::string& date);

// The sheet's header information lines as DrawHeaderInfo writes them while
// exporting: none when the sheet has none, else the title, the options line and
// the significance level and calibration power (by FormatNumber on the experts
// sheet, fixed 8 wide with 4 decimals on an items sheet).
std::vector<std::string> HeaderInfoLines(const THeaderInfo& info, const TNumFormat& format);

// The report body on a channel that is already open (mode 0: its file; modes 2
// and 3: its clipboard, emptied first). Sets LineEnds and the sheet's
// export flag, which is cleared again at the end.
void WriteGridReport(TGridSource& grid, int mode, TOutputChannel& out, const std::string& caseName,
                     const TNumFormat& format, const TDateSource& date);

// The "Export as text" and Ctrl+C commands: mode 0 asks for the report file
// (".txt", appended to, never overwritten) and stops quietly when none was
// opened; the clipboard modes write to the channel's clipboard.
TOutputOutcome ExportGridAsText(TGridSource& grid, int mode, TOutputChannel& out,
                                IOutputPrompts& prompts, const std::string& caseName,
                                const TNumFormat& format, const TDateSource& date);

}  // namespace orvane
