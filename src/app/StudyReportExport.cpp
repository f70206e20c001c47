/*
 * Exports the open case as an HTML study report. The command fills a shared job with a copy of the
 * case, its input files and the run options, then hands prompts.RunLongWork a closure that works
 * from the job alone. The job's report is read back only once that call says the work is done, and
 * the file name, the overwrite question and the write follow in that order. A failure shows its
 * message and also returns it in the outcome; a cancel returns without a box.
 */
#include "app/StudyReportExport.h"

#include <sys/stat.h>

#include <new>

#include "app/CaseCommands.h"
#include "case/CLocale.h"
#include "case/CaseCopy.h"
#include "case/Utils.h"
#include "files/CsvFormat.h"
#include "files/SafeWrite.h"
#include "reports/OutputChannel.h"

namespace orvane {

namespace {

// The steps of the report as the long work's steps, which carry no text.
class TLongWorkSteps : public TWorkCallback {
 public:
  explicit TLongWorkSteps(const IPrompts::TStep& step) : step_(step) {}
  bool Step(int done, int total, const std::string&) override { return step_(done, total); }

 private:
  // Borrowed, so this object must not outlive the step function; the work makes it as a local
  // inside the call that receives the step.
  const IPrompts::TStep& step_;
};

// What the work owns: it may still run after the command, once cancelled,
// has gone.
struct TStudyJob {
  std::unique_ptr<TCase> Case;
  TStudyInputs Inputs;
  TStudyOptions Options;
  std::shared_ptr<IPlotDrawing> Drawing;
  TStudyReport Report;
};

// Only the tail of `s` is lowered, so `end` has to be given in lower case.
bool EndsWithNoCase(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && AsciiLower(s.substr(s.size() - end.size())) == end;
}

// The case's folder and name, as Save As offers them.
std::string OfferedName(const TCase& c) {
  const std::string& file = c.FileData.CaseFile;
  const std::size_t slash = file.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
  // A case `a` whose file is /work/a.x is offered as /work/a.html; one still called NewCaseName
  // gets its bare name, without a folder.
  return (c.FileData.CaseName == NewCaseName ? std::string() : folder) + c.FileData.CaseName +
         ".html";
}

}  // namespace

TBatchRunOptions StudyRunOptions(const TCase& c, const TRunControls* runWindow) {
  TBatchRunOptions o;
  if (runWindow != nullptr) {
    const TRunControls& w = *runWindow;
    o.WeightMethod = w.WeightChoice;
    o.NoOptimisation = !w.DmOptBox;
    o.SignificanceLevel = w.SignLevelText;
    o.CalibrationPower = w.CalPowerText;
    o.IntrinsicRange = w.IntRangeText;
    o.ChiSquareNew = w.Chi2New;
    o.InfoNew = w.InfNew;
    // A blank name leaves DmName unset rather than set to spaces.
    if (!TrimSpaces(w.DmNameText).empty()) o.DmName = w.DmNameText;
    o.BayesianUpdates = w.BayUpdBox;
    o.Discrepancy = w.DiscrBox;
    return o;
  }
  // A run window opened now would show the default power and overshoot; the
  // report keeps those the case's last run was made with.
  const TRunSettings& s = c.Settings;
  o.WeightMethod = s.WeightMethod;
  o.NoOptimisation = !s.DmOptimisation;
  // The level goes along only when optimisation is off and the level is not negative; otherwise
  // the option stays unset. Numbers become text because the options hold them as the window's edit
  // fields do.
  if (!s.DmOptimisation && s.SignificanceLevel >= 0)
    o.SignificanceLevel = ShortestText(s.SignificanceLevel);
  o.CalibrationPower = ShortestText(s.CalibrationPower);
  o.IntrinsicRange = ShortestText(s.IntrinsicRange);
  o.ChiSquareNew = s.ChiSquareNew;
  o.InfoNew = s.InfoNew;
  o.BayesianUpdates = s.BayesianUpdates;
  o.Discrepancy = s.Discrepancy;
  return o;
}

TStudyInputs StudyInputsOf(const TCase& c) {
  TStudyInputs in;
  const auto& files = c.FileData.Files;
  const bool saved = c.FileData.CaseName != NewCaseName && !c.FileData.CaseFile.empty();
  in.Unsaved = !saved || files[FileAssessments].Modified || files[FileRealisations].Modified;
  if (!saved) return in;
  const TCaseFileNames names = DeriveCaseFileNames(c.FileData.CaseFile);
  // A file of the pair that is not there (a case of items only) is no input.
  const auto add = [&in](const char* role, const std::string& path) {
    TInputFile f;
    std::string error;
    // The reason a file could not be described is dropped: the file is just left out of the list.
    if (DescribeInput(role, path, f, error)) in.Files.push_back(std::move(f));
  };
  add("assessments", names.Assessments);
  add("realisations", names.Realisations);
  // A case none of whose files is on disk any more is in memory only.
  if (in.Files.empty()) in.Unsaved = true;
  return in;
}

std::string StudyReportPath(std::string chosen) {
  if (!EndsWithNoCase(chosen, ".html") && !EndsWithNoCase(chosen, ".htm")) chosen += ".html";
  return chosen;
}

TStudyExport ExportStudyReport(const TCase& c, const TRunControls* runWindow, IPrompts& prompts,
                               std::shared_ptr<IPlotDrawing> drawing) {
  TStudyExport out;
  auto job = std::make_shared<TStudyJob>();
  try {
    job->Case = CopyCase(c).Copy;
  } catch (const std::bad_alloc&) {
    prompts.ShowMessage(NoMemoryMessage, TBoxKind::Error);
    return {{TOutputOutcome::Failed, NoMemoryMessage}, {}};
  }
  // Read from the live case before the work starts, so the closure never has to touch `c`.
  job->Inputs = StudyInputsOf(c);
  job->Options.Run = StudyRunOptions(c, runWindow);
  job->Drawing = std::move(drawing);
  const bool done = prompts.RunLongWork(
      "Making the study report of case " + c.FileData.CaseName, [job](const IPrompts::TStep& step) {
        TLongWorkSteps steps(step);
        // The step adapter lives on this call's stack, so its address goes into a local copy of
        // the options and job->Options never keeps a pointer to it.
        TStudyOptions o = job->Options;
        o.Run.Work = &steps;
        try {
          job->Report = MakeStudyReport(*job->Case, job->Inputs.Files, job->Inputs.Unsaved, o,
                                        job->Drawing.get());
        } catch (const std::bad_alloc&) {
          job->Report = {false, ErrEngineException, NoMemoryMessage, {}};
        }
        // The copy is released as soon as the report is made; only job->Report is read afterwards.
        job->Case.reset();
      });
  // `done` is tested first because cancelled work may still be writing job->Report.
  if (!done || job->Report.Code == ErrCancelled) return {TOutputOutcome::Cancel(), {}};
  const TStudyReport& report = job->Report;
  if (!report.Ok) {
    prompts.ShowMessage(report.Message, TBoxKind::Error);
    return {{TOutputOutcome::Failed, report.Message}, {}};
  }

  const auto chosen = prompts.ChooseSaveFile(OfferedName(c), StudyReportFilter);
  if (!chosen || chosen->empty()) return {TOutputOutcome::Cancel(), {}};
  // The ending is added before the check for an existing file, so choosing `x` asks about x.html,
  // the name really written.
  out.Path = StudyReportPath(*chosen);
  struct stat st {};
  // lstat does not follow links, so even a symbolic link that leads nowhere counts as existing and
  // brings up the question.
  const bool exists = ::lstat(out.Path.c_str(), &st) == 0;
  if (exists && !prompts.ConfirmOverwrite(OverwriteQuestion(out.Path, ".html")))
    return {TOutputOutcome::Cancel(), {}};
  // Replacing is allowed only after the user agreed to it; a file that turns up after the check
  // was never asked about, so the write is told to refuse it.
  const TWriteResult w =
      ReplaceFileContents(out.Path, report.Html, exists ? TReplace::Allowed : TReplace::Refused);
  if (!w.Ok) {
    prompts.ShowMessage(w.Message, TBoxKind::Error);
    return {{TOutputOutcome::Failed, w.Message}, out.Path};
  }
  prompts.ShowStatus(WrittenStatus("The study report", out.Path));
  return out;
}

}  // namespace orvane
