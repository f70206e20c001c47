#include "files/CaseLoad.h"

#include <sys/stat.h>

#include "files/CsvFormat.h"
#include "files/FileLock.h"
#include "files/LineChecks.h"

namespace orvane {

namespace {

// Anything of that name counts: a folder or a FIFO given for a case file is
// refused by the reader with its own message, not taken for a missing file.
bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Turns a failed read into the result's message; true when it failed.
bool TakeReadFailure(const TReadResult& r, const std::string& title, const std::string& path,
                     LoadResult& out) {
  out.Warnings.insert(out.Warnings.end(), r.Warnings.begin(), r.Warnings.end());
  if (r.ok()) return false;
  out.Status = LoadStatus::LoadFailed;
  out.Message = r.IoError.empty() ? LoadFailureMessage(title, path, r.Line, r.Cause) : r.IoError;
  return true;
}

// The ids and names of the case that hold a control character (which import
// refuses, and a terminal may take for a command) or that a spreadsheet
// would run as formulas in a CSV table of it, each said once, with the file
// that holds it.
void WarnTextProblems(const TCase& c, LoadResult& out) {
  const std::string& itemsFile =
      out.RealisationsRead ? out.Files.Realisations : out.Files.Assessments;
  TWarningCollector items(itemsFile), experts(out.Files.Assessments);
  const auto check = [](TWarningCollector& w, const char* what, const std::string& text) {
    for (const char ch : text) {
      if (static_cast<unsigned char>(ch) >= 32 && ch != 127) continue;
      w.Add(TWarningKind::ControlCharacter, 0, "",
            std::string("the ") + what + " " + lines::Quoted(text) +
                " holds a control character, which import refuses and a terminal may take for "
                "a command");
      return;
    }
    if (!RunsAsFormula(text)) return;
    w.Add(TWarningKind::FormulaText, 0, "",
          std::string("the ") + what + " `" + text + "` begins with \"" + text.substr(0, 1) +
              "\", which a spreadsheet runs as a formula in a CSV table");
  };
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
    check(items, "item id", c.Items[i]->Id.str());
    check(items, "full name", c.Items[i]->FullName.str());
  }
  for (int e = 1; e <= MaxExperts && c.Experts[e]; ++e) {
    check(experts, "expert id", c.Experts[e]->Id.str());
    check(experts, "expert name", c.Experts[e]->FullName.str());
  }
  items.MoveTo(out.Warnings);
  experts.MoveTo(out.Warnings);
}

}  // namespace

std::string LoadFailureMessage(const std::string& title, const std::string& path, int line,
                               const std::string& cause) {
  return "Failed to load " + title + " file " + path +
         ". Check if this file exists and has proper format, at line " + std::to_string(line) +
         (cause.empty() ? "" : ": " + cause);
}

void FreeCaseRecords(TCase& c) {
  c.ExpertsUndo = TExpertsUndo{};
  c.ItemsUndo = TItemsUndo{};
  for (auto& e : c.Experts) e.reset();
  for (auto& e : c.ExpertsSetAside) e.reset();
  for (auto& i : c.Items) i.reset();
  for (auto& i : c.ItemsSetAside) i.reset();
  c.AssessMap.fill(0);
  c.ActiveMap = &c.AssessMap;
  c.ExpertCount = 0;
  c.DmCounter = 0;
  // The answers the snapshot kept went with their records: the mode ends.
  c.ValueSnapshot.clear();
  c.Settings.BayesianUpdates = false;
}

LoadResult LoadCasePair(TCase& c, const std::string& caseArg) {
  LoadResult out;
  out.Files = DeriveCaseFileNames(caseArg);
  out.RealisationsChosen = caseArg.find(".rls") != std::string::npos;
  c.FileData.CaseFile = caseArg;
  c.FileData.CaseName = CaseNameOf(caseArg);
  const bool haveAssessments = FileExists(out.Files.Assessments);
  const bool haveRealisations = FileExists(out.Files.Realisations);
  if (!haveAssessments && !haveRealisations) {
    out.Status = LoadStatus::NotFound;
    out.Message = "Case " + caseArg + " not found: neither " + out.Files.Assessments + " nor " +
                  out.Files.Realisations + " exists";
    if (IsFolder(caseArg)) out.Message += " (" + caseArg + " is a folder)";
    return out;
  }
  // Read under a shared lock of the folder, so that a pair another program
  // is replacing is read as it was before or as it is after, never half.
  const TFolderLocks reading(
      {FolderOfPath(out.Files.Assessments), FolderOfPath(out.Files.Realisations)},
      TLockKind::Shared);
  auto& files = c.FileData.Files;
  if (haveAssessments) {
    const TReadResult r = ReadAssessmentsFile(c, out.Files.Assessments);
    if (TakeReadFailure(r, files[FileAssessments].Title, out.Files.Assessments, out)) {
      FreeCaseRecords(c);
      return out;
    }
    files[FileAssessments].ConfirmClose = true;
    out.AssessmentsRead = true;
  }
  if (haveRealisations) {
    const TReadResult r = ReadRealisationsFile(c, out.Files.Realisations);
    if (TakeReadFailure(r, files[FileRealisations].Title, out.Files.Realisations, out)) {
      FreeCaseRecords(c);
      out.AssessmentsRead = false;
      return out;
    }
    out.RealisationsRead = true;
  }
  // A case may be one file of the pair, but the missing half is said.
  if (!haveRealisations)
    out.Warnings.push_back({TWarningKind::MissingFile, out.Files.Realisations, 0, "",
                            "no such file; the case is read without realisations, so it has no "
                            "seed items"});
  if (!haveAssessments)
    out.Warnings.push_back({TWarningKind::MissingFile, out.Files.Assessments, 0, "",
                            "no such file; the case is read without experts"});
  WarnTextProblems(c, out);
  return out;
}

}  // namespace orvane
