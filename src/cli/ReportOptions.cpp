/*
 * Declares the number and report options and writes the boxed text reports that --report asks for.
 * RunReports works in steps: Open gets the target ready, Write fills and closes it from the case
 * as the run left it, and Abandon takes back a file that Open created when no report follows. The
 * reports go through one channel, out_, which leads to the named file or, for standard output, to
 * a memory stream that is printed at the end.
 */
#include "cli/ReportOptions.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>

#include "batch/BatchReports.h"
#include "cli/Commands.h"
#include "cli/OptionChecks.h"
#include "files/CaseLoad.h"
#include "reports/AnalysisReports.h"

namespace orvane::cli {

void AddNumberOptions(CLI::App* cmd, NumberOptions& o, bool withWidth) {
  cmd->add_option("--format", o.letter, "number format: g mixed (default), f fixed, e scientific")
      ->check(CLI::IsMember({"g", "f", "e"}));
  if (withWidth)
    cmd->add_option("--width", o.width, "field width of the numbers (5 to 20, default 10)")
        ->check(WholeNumberFrom(MinFieldWidth, MaxFieldWidth));
  cmd->add_option("--decimals", o.decimals,
                  "decimals (f) or significant digits (g, e), 2 to 8, default 4")
      ->check(WholeNumberFrom(MinDecimals, MaxDecimals));
}

TNumFormat FormatOf(const NumberOptions& o) {
  TNumFormat f;
  // The option check admits only the single letters g, f and e, so the first character is the
  // whole value.
  f.Letter = o.letter.empty() ? DefaultLetter : o.letter[0];
  // The option checks keep both numbers small (width 5 to 20, decimals 2 to 8), so the narrowing
  // to Int16 loses nothing.
  f.FieldWidth = static_cast<Int16>(o.width);
  f.Decimals = static_cast<Int16>(o.decimals);
  return f;
}

void AddRunReportOptions(CLI::App* cmd, RunReportOptions& o) {
  cmd->add_option("--report", o.report,
                  "append the boxed text reports of the results to FILE (with --overwrite: "
                  "replace it; - for stdout, instead of the JSON)")
      ->type_name("FILE");
  cmd->add_flag("--bilinear", o.bilinear, "--report: add the DM's bilinear losses table");
  AddNumberOptions(cmd, o.number);
}

// The stream is closed before its text is freed, since closing a memory stream still writes to the
// buffer. Both members may be null here, after a run to a file or a finished Write.
RunReports::~RunReports() {
  if (memory_ != nullptr) std::fclose(memory_);
  std::free(memoryText_);
}

bool RunReports::Open() {
  if (!Wanted()) return true;
  if (ToStdout()) {
    memory_ = open_memstream(&memoryText_, &memorySize_);
    if (memory_ == nullptr) throw std::bad_alloc();
    out_.AttachStream(memory_);
    return true;
  }
  std::error_code ec;
  // Has to be asked before OpenFile, which creates the file. Abandon relies on the answer to
  // remove only a file that was not there before.
  created_ = !options_.overwrite && !std::filesystem::exists(options_.report, ec);
  if (out_.OpenFile(options_.report, !options_.overwrite)) return true;
  created_ = false;
  std::cerr << out_.ErrorText() << '\n';
  return false;
}

void RunReports::Abandon() {
  // A replacement that is never closed is dropped with the channel; a file
  // appended to keeps its bytes, since nothing was written.
  if (!created_) return;
  created_ = false;
  std::error_code ec;
  // Only a file that is still empty is removed; if its size cannot be read, it stays.
  if (std::filesystem::file_size(options_.report, ec) == 0 && !ec)
    std::filesystem::remove(options_.report, ec);
}

int RunReports::Write(TCase& c, TViewState& view) {
  if (!Wanted()) return ExitOk;
  TBatchReportSettings s{FormatOf(options_.number), options_.bilinear, c.FileData.CaseName, {}};
  if (run_.robustness.empty()) {
    WriteRunReports(c, view, out_, s);
  } else if (leaveOut_) {
    // Leave-k-out keeps the records of its RUN: the scores and solution are
    // those of that run, then the table of the sets.
    WriteRunReports(c, view, out_, s);
    const TRunSettings& st = c.Settings;
    const TExpertRec* dm = c.ExpertCount > 0 ? c.Experts[c.ExpertCount + 1].get() : nullptr;
    TFullDmRow full;
    if (dm) full = {dm->Id.str(), dm->MeanInfoTotal, dm->MeanInfoRealiz, dm->Calibration};
    const TCrossValHeader h{st.BayesianUpdates, st.WeightMethod, st.DmOptimisation,
                            st.SigLevelInForce, st.CalibrationPower};
    WriteLeaveOutReport(*leaveOut_, full, h, out_, c.FileData.CaseName, s.Format, {});
  } else {
    // The scores and solution have to come from a run without robustness, so the case is loaded
    // again and run in a second TCase. c keeps its robustness results for the table that follows.
    auto plainCase = std::make_unique<TCase>();
    TViewState plainView;
    RunOptions plain = run_;
    plain.robustness.clear();
    const bool plainRan = LoadCasePair(*plainCase, caseArg_).ok() &&
                          RunOnCase(*plainCase, plainView, plain, false).exitCode == ExitOk;
    if (plainRan) WriteRunReports(*plainCase, plainView, out_, s);
    WriteRobustnessReport(c, view, out_, s);
    // The robustness table has been written by now and is kept, but the exit code tells that the
    // reports are incomplete.
    if (!plainRan) {
      out_.CloseFile();
      std::cerr << "The plain run for the scores and solution reports failed; only the "
                   "robustness table was written\n";
      return ExitRefused;
    }
  }
  const bool written = out_.CloseFile();
  if (memory_ != nullptr) {
    // The text and size of a memory stream are sure to be up to date only after a flush or close,
    // so this comes before the print. The null keeps the destructor from closing it again.
    std::fclose(memory_);
    memory_ = nullptr;
    std::cout.write(memoryText_, static_cast<std::streamsize>(memorySize_));
  }
  if (written) return ExitOk;
  std::cerr << out_.ErrorText() << '\n';
  return ExitRefused;
}

}  // namespace orvane::cli
