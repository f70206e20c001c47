// Options of the batch program that shape its text reports: the number format
// (--format, --width, --decimals) and the reports a run appends to a file
// (--report FILE or - for stdout, --bilinear).
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "case/NumFormat.h"
#include "case/ViewState.h"
#include "cli/RunOptions.h"
#include "reports/OutputChannel.h"

namespace orvane::cli {

struct NumberOptions {
  std::string letter = "g";
  int width = DefaultFieldWidth;
  int decimals = DefaultDecimals;
};

void AddNumberOptions(CLI::App* cmd, NumberOptions& o, bool withWidth = true);
TNumFormat FormatOf(const NumberOptions& o);

struct RunReportOptions {
  std::string report;  // "" none, "-" stdout
  bool bilinear = false;
  bool overwrite = false;  // replace the report file instead of appending to it
  NumberOptions number;
};

void AddRunReportOptions(CLI::App* cmd, RunReportOptions& o);

// The reports of one run command. Open() before the run (so a report file
// that cannot be opened stops the command before it runs); Write() after a
// successful run appends the expert scores and the decision maker's solution
// (and its bilinear losses), and after a robustness analysis its table. The
// scores and solution of a robustness analysis are those of a plain run with
// the same options on a fresh copy of the case, since the analysis leaves the
// experts' scores of its last reduced run in the records.
class RunReports {
 public:
  RunReports(const RunReportOptions& o, std::string caseArg, const RunOptions& run)
      : options_(o), caseArg_(std::move(caseArg)), run_(run) {}
  ~RunReports();
  RunReports(const RunReports&) = delete;
  RunReports& operator=(const RunReports&) = delete;

  bool Wanted() const { return !options_.report.empty(); }
  bool ToStdout() const { return options_.report == "-"; }
  // False with a message on stderr when the report file cannot be opened.
  bool Open();
  // The run was refused: nothing is written, and a report file that Open()
  // created is removed again (one that was there keeps its bytes).
  void Abandon();
  // The exit code: ExitOk, or ExitRefused when the report could not be written.
  int Write(TCase& c, TViewState& view);
  // A leave-k-out analysis whose table the report writes after the run's.
  void SetLeaveOut(std::shared_ptr<const TLeaveOut> l) { leaveOut_ = std::move(l); }

 private:
  RunReportOptions options_;
  std::string caseArg_;
  RunOptions run_;
  TOutputChannel out_;
  bool created_ = false;  // Open() made the file the reports are appended to
  // Reports for the standard output are collected here and then printed
  // through std::cout, whose writes are checked.
  std::FILE* memory_ = nullptr;
  char* memoryText_ = nullptr;
  std::size_t memorySize_ = 0;
  std::shared_ptr<const TLeaveOut> leaveOut_;
};

}  // namespace orvane::cli
