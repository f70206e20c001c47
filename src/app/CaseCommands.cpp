#include "app/CaseCommands.h"

#include <sys/stat.h>

#include <algorithm>

#include "case/CLocale.h"
#include "case/CaseCopy.h"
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
  return "Contents of the case file " + path + " has been changed. Save it?";
}

std::string SaveCaseQuestion(const std::string& caseName, const TCaseFileNames& names) {
  return "Save the changes to case " + caseName + "?\n\nBoth files of the case have changed:\n" +
         names.Assessments + "\n" + names.Realisations;
}

std::string ChangeAllScalesQuestion(int changing, int items, int scale) {
  return "Change the scale of every item to " + std::string(ScaleWords[scale]) + "?\n\n" +
         std::to_string(changing) + " of the " + std::to_string(items) +
         " items change, in both files of the case. This cannot be undone.";
}

std::string SavedStatus(const std::vector<std::string>& paths) {
  std::string text = "Saved ";
  for (std::size_t i = 0; i < paths.size(); ++i)
    text += (i == 0 ? "" : (i + 1 == paths.size() ? " and " : ", ")) + paths[i];
  return text;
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

void TCaseCommands::ReportLoadFailure(const std::string& title, const std::string& path, int line,
                                      const std::string& cause) {
  prompts_.ShowMessage(LoadFailureMessage(title, path, line, cause));
}

// The readers' warnings in one box, each a line that names its file, line
// and field.
void TCaseCommands::ShowWarnings(const std::vector<TCaseWarning>& warnings) {
  if (warnings.empty()) return;
  std::vector<std::string> lines;
  for (const TCaseWarning& w : warnings) lines.push_back(WarningLine(w));
  prompts_.ShowWarnings(lines);
}

std::string TCaseCommands::CaseTitle() const {
  if (!windows_.CaseWindowsOpen()) return BaseTitle;
  return std::string(BaseTitle) + ": " + app_.Case.FileData.CaseName;
}

bool TCaseCommands::AskToCloseCase() {
  TCase& c = app_.Case;
  auto& files = c.FileData.Files;
  const bool dtt = files[FileAssessments].Modified;
  const bool rls = files[FileRealisations].Modified;
  if (dtt || rls) {
    const TCaseFileNames names = DeriveCaseFileNames(c.FileData.CaseFile);
    // Yes writes the pair, so a question that names one file when both
    // changed would let a No for the one be overruled by a Yes for the other.
    const std::string question = dtt && rls
                                     ? SaveCaseQuestion(c.FileData.CaseName, names)
                                     : SaveQuestion(dtt ? names.Assessments : names.Realisations);
    const TButton answer =
        prompts_.Ask(question, TBoxKind::Warning, {TButton::Yes, TButton::No, TButton::Cancel});
    for (int kind : {FileAssessments, FileRealisations})
      if (files[kind].Modified) files[kind].ConfirmClose = answer == TButton::Cancel;
    if (answer == TButton::Cancel) return false;
    // No: the changes go with the records when the windows free them; the
    // marks stay until then.
    if (answer == TButton::No) return true;
    if (c.FileData.CaseName == NewCaseName) {
      const std::string chosen = AskSaveAsName("");
      if (chosen.empty()) {
        files[FileAssessments].ConfirmClose = true;
        return false;
      }
      c.FileData.CaseFile = chosen;
      c.FileData.CaseName = CaseNameOf(chosen);
    }
    bool kinds[3] = {false, true, true};
    return WriteCase(kinds);
  }
  const bool asksExperts = windows_.ExpertsWindowExists() && files[FileAssessments].ConfirmClose;
  const bool asksItems = windows_.ItemsWindowExists() && files[FileRealisations].ConfirmClose;
  if (!asksExperts && !asksItems) return true;
  const bool canClose = prompts_.Ask(CloseCaseQuestion, TBoxKind::Warning,
                                     {TButton::Yes, TButton::No}) == TButton::Yes;
  if (asksExperts) files[FileAssessments].ConfirmClose = !canClose;
  if (asksItems) files[FileRealisations].ConfirmClose = !canClose;
  return canClose;
}

bool TCaseCommands::CloseAnswered() {
  const bool hadCase = windows_.CaseWindowsOpen();
  answered_ = true;
  windows_.CloseChildWindows();
  answered_ = false;
  // With no window left that shows the case, nothing of it may stay in
  // memory: records nobody shows would be written into the next case's files.
  if (!windows_.CaseWindowsOpen()) {
    FreeCase(app_.Case);
    app_.View.CurrentExpert = nullptr;
    if (hadCase) SetTitle(BaseTitle);
  }
  return !windows_.CaseWindowsOpen() && !AnyModified(app_.Case);
}

bool TCaseCommands::CloseChildren() {
  // Ask and choose first, then close: a Cancel keeps the run window and the
  // decision makers too.
  if (windows_.CaseWindowsOpen() && !AskToCloseCase()) return false;
  return CloseAnswered();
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
  SetTitle(CaseTitle());
}

void TCaseCommands::NewCaseButton() {
  if (CloseChildren()) MakeNewItemsForm();
}

void TCaseCommands::OpenCase() {
  // The question first, then the dialog, and the case closes only once the
  // chosen one was read: a cancel anywhere leaves the case as it was.
  if (windows_.CaseWindowsOpen() && !AskToCloseCase()) return;
  const std::optional<std::string> chosen =
      prompts_.ChooseOpenFile(app_.OpenDialogName, ExpertsOpenFilter);
  if (!chosen) return;
  app_.OpenDialogName = *chosen;
  ReadChosenCase(*chosen);
}

bool TCaseCommands::OpenCaseFile(const std::string& path) {
  if (windows_.CaseWindowsOpen() && !AskToCloseCase()) return false;
  app_.OpenDialogName = path;
  return ReadChosenCase(path);
}

bool TCaseCommands::OpenDroppedFile(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::string ext = dot == std::string::npos ? "" : AsciiUpper(path.substr(dot + 1));
  if (ext != "DTT" && ext != "RLS") return false;
  return OpenCaseFile(path);
}

namespace {

// What the reading of one file leaves, owned by the work (which may outlive
// the command when the user cancels it).
struct TFileRead {
  std::unique_ptr<TCase> Case;
  TReadResult Result;
};

}  // namespace

bool TCaseCommands::ReadChosenCase(const std::string& chosen) {
  // The new case is read beside the old one.
  auto fresh = std::make_shared<TFileRead>();
  fresh->Case = std::make_unique<TCase>();
  TCase& n = *fresh->Case;
  auto& files = n.FileData.Files;
  n.FileData.CaseFile = chosen;
  n.FileData.CaseName = CaseNameOf(chosen);
  const bool realisationsChosen =
      chosen.find("." + files[FileRealisations].Ext.str()) != std::string::npos;
  const TCaseFileNames names = DeriveCaseFileNames(chosen);
  const std::string oldTitle = app_.Title;
  std::vector<TCaseWarning> warnings;

  // One file at a time, each a piece of long work; false when cancelled or
  // failed, with the old case and its title as they were.
  const auto read = [&](int kind, const std::string& path) {
    SetTitle(FileActionTitle("Reading", files[kind].Title.str()));
    prompts_.RepaintMainWindow();
    prompts_.BusyCursor(true);
    const bool assessments = kind == FileAssessments;
    const bool done = prompts_.RunLongWork(
        FileActionTitle("Reading", files[kind].Title.str()) + "\n" + path,
        [fresh, path, assessments](const IPrompts::TStep& step) {
          step(0, 0);
          fresh->Result = assessments ? ReadAssessmentsFile(*fresh->Case, path)
                                      : ReadRealisationsFile(*fresh->Case, path);
        });
    prompts_.BusyCursor(false);
    if (!done) {
      SetTitle(oldTitle);
      return false;
    }
    const TReadResult& r = fresh->Result;
    warnings.insert(warnings.end(), r.Warnings.begin(), r.Warnings.end());
    if (r.ok()) return true;
    if (r.IoError.empty())
      ReportLoadFailure(files[kind].Title.str(), path, r.Line, r.Cause);
    else
      prompts_.ShowMessage(r.IoError, TBoxKind::Error);
    SetTitle(CaseTitle());
    prompts_.RepaintMainWindow();
    return false;
  };

  bool assessmentsRead = false;
  if (FileExists(names.Assessments)) {
    if (!read(FileAssessments, names.Assessments)) return false;
    files[FileAssessments].ConfirmClose = true;
    assessmentsRead = true;
  }
  if (FileExists(names.Realisations) && !read(FileRealisations, names.Realisations)) return false;

  // Read whole: the old case gives way (its question was answered).
  if (!CloseAnswered()) {
    SetTitle(oldTitle);
    return false;
  }
  TCase& c = app_.Case;
  TCaseCopy moved;
  moved.Copy = std::move(fresh->Case);
  TakeBack(c, moved);
  app_.View.CurrentExpert = assessmentsRead ? c.Experts[1].get() : nullptr;

  if (assessmentsRead && !realisationsChosen && c.Experts[1]) {
    windows_.OpenExpertsWindow();
  } else if (c.Items[1]) {
    windows_.OpenItemsWindow();
  } else {
    MakeNewItemsForm();
  }
  SetTitle(std::string(BaseTitle) + ": " + c.FileData.CaseName);
  NoteRecentCase(app_.RecentCases, chosen);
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

bool TCaseCommands::WriteCase(bool kinds[3]) {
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
  std::vector<std::string> written;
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
      written = {names.Assessments, names.Realisations};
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
    written.push_back(kind == FileAssessments ? names.Assessments : names.Realisations);
  }
  SetTitle(CaseTitle());
  if (!written.empty()) prompts_.ShowStatus(SavedStatus(written));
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
    // The dialog starts in the case's folder, offering the case's name.
    const std::string& file = c.FileData.CaseFile;
    const std::size_t slash = file.find_last_of('/');
    offered = (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) +
              c.FileData.CaseName;
  } else {
    saveAs = true;  // a new case always goes through the dialog
  }
  if (saveAs) {
    const std::string chosen = AskSaveAsName(offered);
    if (chosen.empty()) return false;
    c.FileData.CaseFile = chosen;
    c.FileData.CaseName = CaseNameOf(chosen);
    NoteRecentCase(app_.RecentCases, chosen);
  } else if (!AnyModified(c)) {
    // Nothing to write; the dialog is shown, and its answer is not used.
    if (!prompts_.ChooseSaveFile(offered, ExpertsOpenFilter)) return false;
  }
  // The title follows the case: after Save As it names the new case.
  bool kinds[3] = {false, saveAs || files[FileAssessments].Modified,
                   saveAs || files[FileRealisations].Modified};
  const bool ok = WriteCase(kinds);
  if (ok) windows_.SaveFinished();
  return ok;
}

bool TCaseCommands::AskSaveOnClose(int kind) {
  if (answered_) return true;
  // The case's items window closing beside its experts window ends nothing:
  // the case stays, with its marks, in the experts window (which is still
  // there while it closes the items window with itself).
  if (kind == FileRealisations && windows_.ExpertsWindowExists()) return true;
  return AskToCloseCase();
}

bool TCaseCommands::ChangeAllScales(int scale) {
  if (scale != ScaleLog && scale != ScaleUni) return false;
  TCase& c = app_.Case;
  int items = 0, changing = 0;
  for (int i = 1; i <= MaxItems; ++i) {
    if (!c.Items[i]) continue;
    ++items;
    if (c.Items[i]->Scale.str() != ScaleWords[scale]) ++changing;
  }
  if (changing == 0) return false;
  if (prompts_.Ask(ChangeAllScalesQuestion(changing, items, scale), TBoxKind::Confirmation,
                   {TButton::Yes, TButton::No}) != TButton::Yes)
    return false;
  SetAllScales(c, scale);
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
      ReportLoadFailure(c.FileData.Files[FileAssessments].Title.str(), *chosen, r.Line, r.Cause);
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
