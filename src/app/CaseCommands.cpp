#include "app/CaseCommands.h"

#include <sys/stat.h>

#include <algorithm>

#include "case/CLocale.h"
#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "files/RFiles.h"

namespace orvane {

namespace {

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool AnyModified(const TCase& c) {
  return c.FileData.Files[FileAssessments].Modified || c.FileData.Files[FileRealisations].Modified;
}

template <class Slots>
bool AnyIn(const Slots& slots) {
  return std::any_of(slots.begin(), slots.end(), [](const auto& p) { return p != nullptr; });
}

}  // namespace

std::string CaseOverwriteQuestion(const std::string& chosenName) {
  return "Case " + AsciiUpper(CaseNameOf(chosenName)) + " already exists. Overwrite?";
}

std::string SaveQuestion(const std::string& path) {
  return "Contents of the case file " + AsciiUpper(path) + " has been changed. Save it?";
}

std::string FileActionTitle(const char* action, const std::string& fileTitle) {
  return std::string(action) + " " + fileTitle + " file...";
}

void FreeCase(TCase& c) {
  FreeCaseRecords(c);
  c.RobustHiddenItems.fill(nullptr);
  c.Settings.RobustnessDone = false;
  c.FileData.Files[FileAssessments].Modified = false;
  c.FileData.Files[FileRealisations].Modified = false;
}

void TCaseCommands::SetTitle(const std::string& title) {
  app_.Title = title;
  prompts_.SetTitle(title);
}

void TCaseCommands::ReportLoadFailure(const std::string& title, const std::string& path, int line) {
  prompts_.ShowMessage(LoadFailureMessage(title, path, line));
}

// The readers' warnings in one box, each a line that names its file, line
// and field.
void TCaseCommands::ShowWarnings(const std::vector<TCaseWarning>& warnings) {
  if (warnings.empty()) return;
  std::vector<std::string> lines;
  for (const TCaseWarning& w : warnings) lines.push_back(WarningLine(w));
  prompts_.ShowWarnings(lines);
}

bool TCaseCommands::CloseChildren() {
  windows_.CloseChildWindows();
  // With no window left that shows the case, nothing of it may stay in
  // memory: records nobody shows would be written into the next case's files.
  if (!windows_.CaseWindowsOpen()) {
    FreeCase(app_.Case);
    app_.View.CurrentExpert = nullptr;
  }
  return !windows_.CaseWindowsOpen() && !AnyModified(app_.Case);
}

void TCaseCommands::MakeNewItemsForm() {
  if (!CloseChildren()) return;
  TCase& c = app_.Case;
  c.FileData.CaseFile =
      std::string(NewCaseName) + "." + c.FileData.Files[FileRealisations].Ext.str();
  c.FileData.CaseName = NewCaseName;
  app_.View.CurrentExpert = nullptr;
  if (!c.Items[1]) InsertItem(c, "", "", 1);
  windows_.OpenItemsWindow();
}

void TCaseCommands::NewCaseButton() {
  if (CloseChildren()) MakeNewItemsForm();
}

void TCaseCommands::OpenCase() {
  if (!CloseChildren()) return;
  const std::optional<std::string> chosen =
      prompts_.ChooseOpenFile(app_.OpenDialogName, ExpertsOpenFilter);
  if (!chosen) return;
  app_.OpenDialogName = *chosen;
  ReadChosenCase(*chosen);
}

bool TCaseCommands::OpenCaseFile(const std::string& path) {
  if (!CloseChildren()) return false;
  app_.OpenDialogName = path;
  return ReadChosenCase(path);
}

bool TCaseCommands::ReadChosenCase(const std::string& chosen) {
  TCase& c = app_.Case;
  auto& files = c.FileData.Files;
  c.FileData.CaseFile = chosen;
  c.FileData.CaseName = CaseNameOf(chosen);
  const bool realisationsChosen =
      chosen.find("." + files[FileRealisations].Ext.str()) != std::string::npos;
  const TCaseFileNames names = DeriveCaseFileNames(chosen);
  std::vector<TCaseWarning> warnings;

  const auto failed = [&](const TReadResult& r, int kind, const std::string& path) {
    if (r.IoError.empty())
      ReportLoadFailure(files[kind].Title.str(), path, r.Line);
    else
      prompts_.ShowMessage(r.IoError, TBoxKind::Error);
    FreeCase(c);
    app_.View.CurrentExpert = nullptr;
    SetTitle(BaseTitle);
    prompts_.RepaintMainWindow();
    return false;
  };

  bool assessmentsRead = false;
  if (FileExists(names.Assessments)) {
    SetTitle(FileActionTitle("Reading", files[FileAssessments].Title.str()));
    prompts_.RepaintMainWindow();
    prompts_.BusyCursor(true);
    const TReadResult r = ReadAssessmentsFile(c, names.Assessments);
    prompts_.BusyCursor(false);
    warnings.insert(warnings.end(), r.Warnings.begin(), r.Warnings.end());
    if (!r.ok()) return failed(r, FileAssessments, names.Assessments);
    app_.View.CurrentExpert = c.Experts[1].get();
    files[FileAssessments].ConfirmClose = true;
    assessmentsRead = true;
  }
  if (FileExists(names.Realisations)) {
    SetTitle(FileActionTitle("Reading", files[FileRealisations].Title.str()));
    prompts_.RepaintMainWindow();
    prompts_.BusyCursor(true);
    const TReadResult r = ReadRealisationsFile(c, names.Realisations);
    prompts_.BusyCursor(false);
    warnings.insert(warnings.end(), r.Warnings.begin(), r.Warnings.end());
    if (!r.ok()) return failed(r, FileRealisations, names.Realisations);
  }

  if (assessmentsRead && !realisationsChosen && c.Experts[1]) {
    windows_.OpenExpertsWindow();
  } else if (c.Items[1]) {
    windows_.OpenItemsWindow();
  } else {
    MakeNewItemsForm();
  }
  SetTitle(std::string(BaseTitle) + ": " + c.FileData.CaseName);
  prompts_.RepaintMainWindow();
  ShowWarnings(warnings);
  return true;
}

std::string TCaseCommands::AskSaveAsName(const std::string& offered) {
  const char* filter = windows_.ItemsWindowActive() ? ItemsOpenFilter : ExpertsOpenFilter;
  const std::optional<std::string> chosen = prompts_.ChooseSaveFile(offered, filter);
  if (!chosen || chosen->empty()) return {};
  const TCaseFileNames names = DeriveCaseFileNames(*chosen);
  if (FileExists(names.Assessments) || FileExists(names.Realisations)) {
    const TButton answer = prompts_.Ask(CaseOverwriteQuestion(*chosen), TBoxKind::Warning,
                                        {TButton::Ok, TButton::Cancel});
    if (answer != TButton::Ok) return {};
  }
  return *chosen;
}

bool TCaseCommands::WriteCase(bool kinds[3], const std::string& restoreTitle) {
  TCase& c = app_.Case;
  auto& files = c.FileData.Files;
  const TCaseFileNames names = DeriveCaseFileNames(c.FileData.CaseFile);
  // The written files hold the whole case: records that filtering set aside go
  // back first. Only then are the undo records dropped, so that a deleted
  // item's assessments are removed from every expert, set-aside ones included.
  const bool itemsAside = AnyIn(c.ItemsSetAside);
  const bool expertsAside = AnyIn(c.ExpertsSetAside);
  RestoreItems(c);
  RestoreExperts(c);
  windows_.KillUndos();

  bool ok = true;
  if (kinds[FileAssessments] && kinds[FileRealisations]) {
    // Both files together or neither: a new assessments file beside the old
    // realisations file would be a case that never existed.
    SetTitle(FileActionTitle("Saving", files[FileAssessments].Title.str()));
    prompts_.RepaintMainWindow();
    prompts_.BusyCursor(true);
    const TWriteResult w = WriteCaseFiles(c, names);
    prompts_.BusyCursor(false);
    if (w.Ok) {
      files[FileAssessments].Modified = false;
      files[FileRealisations].Modified = false;
    } else {
      prompts_.ShowMessage(w.Message, TBoxKind::Error);
      ok = false;
    }
    kinds[FileAssessments] = kinds[FileRealisations] = false;
  }
  for (int kind = FileAssessments; kind <= FileRealisations && ok; ++kind) {
    if (!kinds[kind]) continue;
    SetTitle(FileActionTitle("Saving", files[kind].Title.str()));
    prompts_.RepaintMainWindow();
    prompts_.BusyCursor(true);
    const TWriteResult w = kind == FileAssessments ? WriteAssessmentsFile(c, names.Assessments)
                                                   : WriteRealisationsFile(c, names.Realisations);
    prompts_.BusyCursor(false);
    if (!w.Ok) {
      prompts_.ShowMessage(w.Message, TBoxKind::Error);
      ok = false;
      break;
    }
    files[kind].Modified = false;
  }
  SetTitle(restoreTitle);
  // The views that showed the records without the set-aside ones go on doing so.
  if (itemsAside) SetAsideFilteredItems(c);
  if (expertsAside) SetAsideFilteredExperts(c);
  return ok;
}

bool TCaseCommands::FileSave(bool saveAs) {
  TCase& c = app_.Case;
  auto& files = c.FileData.Files;
  std::string offered;
  if (c.FileData.CaseName != NewCaseName) {
    offered = c.FileData.CaseName;
  } else {
    saveAs = true;  // a new case always goes through the dialog
  }
  if (saveAs) {
    const std::string chosen = AskSaveAsName(offered);
    if (chosen.empty()) return false;
    c.FileData.CaseFile = chosen;
    c.FileData.CaseName = CaseNameOf(chosen);
  } else if (!AnyModified(c)) {
    // Nothing to write; the dialog is shown, and its answer is not used.
    if (!prompts_.ChooseSaveFile(offered, ExpertsOpenFilter)) return false;
  }
  const std::string title = app_.Title;
  bool kinds[3] = {false, saveAs || files[FileAssessments].Modified,
                   saveAs || files[FileRealisations].Modified};
  const bool ok = WriteCase(kinds, title);
  if (ok) windows_.SaveFinished();
  return ok;
}

bool TCaseCommands::AskSaveOnClose(int kind) {
  TCase& c = app_.Case;
  TCaseFileState& file = c.FileData.Files[kind];
  if (file.Modified) {
    const TCaseFileNames names = DeriveCaseFileNames(c.FileData.CaseFile);
    const std::string& path = kind == FileAssessments ? names.Assessments : names.Realisations;
    const TButton answer = prompts_.Ask(SaveQuestion(path), TBoxKind::Warning,
                                        {TButton::Yes, TButton::No, TButton::Cancel});
    file.ConfirmClose = answer == TButton::Cancel;
    if (answer == TButton::Cancel) return false;
    // No: the changes go with the records when the window frees them; the
    // marks stay until then, so that a later Cancel keeps them.
    if (answer == TButton::No) return true;
    // Yes: both files, under a name the user chose for a case never named.
    const std::string title = app_.Title;
    if (c.FileData.CaseName == NewCaseName) {
      const std::string chosen = AskSaveAsName("");
      if (chosen.empty()) {
        file.ConfirmClose = true;
        return false;
      }
      c.FileData.CaseFile = chosen;
      c.FileData.CaseName = CaseNameOf(chosen);
    }
    bool kinds[3] = {false, true, true};
    return WriteCase(kinds, title);
  }
  if (file.ConfirmClose) {
    const bool canClose = prompts_.Ask(CloseCaseQuestion, TBoxKind::Warning,
                                       {TButton::Yes, TButton::No}) == TButton::Yes;
    file.ConfirmClose = !canClose;
    return canClose;
  }
  return true;
}

void TCaseCommands::MergeAssessmentsFile() {
  TCase& c = app_.Case;
  const std::string caseFile = c.FileData.CaseFile;
  const std::string full = ExpertsOpenFilter;
  // The filter's first entry: up to the first "*" and the 4 characters after it.
  const std::string filter = full.substr(0, std::min(full.size(), full.find('*') + 5));
  const std::optional<std::string> chosen = prompts_.ChooseOpenFile(app_.OpenDialogName, filter);
  if (!chosen) return;
  app_.OpenDialogName = *chosen;
  if (!FileExists(*chosen)) return;

  c.FileData.CaseFile = *chosen;
  // Deleted and cut rows become final first: the file's records are matched
  // by id against the arrays, and a waiting record with the same id would
  // come back beside its merged twin.
  windows_.KillUndos();
  DropDecisionMakers(c, &app_.View, windows_.ResultsListener());
  prompts_.BusyCursor(true);
  const TReadResult r = ReadAssessmentsFile(c, *chosen);
  prompts_.BusyCursor(false);
  c.FileData.CaseFile = caseFile;
  if (!r.ok()) {
    if (r.IoError.empty())
      ReportLoadFailure(c.FileData.Files[FileAssessments].Title.str(), *chosen, r.Line);
    else
      prompts_.ShowMessage(r.IoError, TBoxKind::Error);
    ShowWarnings(r.Warnings);
    return;
  }
  // A merged expert who skipped an item gets an empty assessment there, so
  // that every list stays in step with expert 1's.
  AlignAssessments(c);
  // Merged scales and new items change the realisations file too.
  c.FileData.Files[FileAssessments].Modified = true;
  c.FileData.Files[FileRealisations].Modified = true;
  app_.View.CurrentExpert = c.Experts[1].get();
  if (!windows_.ExpertsWindowExists()) {
    c.FileData.Files[FileAssessments].ConfirmClose = true;
    windows_.OpenExpertsWindow();
  } else {
    windows_.RebuildExpertsWindow();
  }
  ShowWarnings(r.Warnings);
}

}  // namespace orvane
