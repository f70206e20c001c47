// The case commands of the main window without the window: opening a case,
// a new case, closing the windows that hold the case, saving and Save As with
// their questions, merging an assessments file, the load-failure message and
// the main window's title. The questions and file dialogs go through IPrompts;
// what the commands need of the child windows goes through ICaseWindows.
#pragma once

#include <string>
#include <vector>

#include "app/Main.h"
#include "case/Prompts.h"
#include "engine/Robustness.h"
#include "files/CaseWarnings.h"
#include "files/RFiles.h"

namespace orvane {

inline constexpr const char* ExpertsOpenFilter =
    "Expert Assessment  Files (.dtt)|*.dtt|Item Realizations Files (.rls)|*.rls";
inline constexpr const char* ItemsOpenFilter =
    "Item Realizations Files (.rls)|*.rls|Expert Assessment  Files (.dtt)|*.dtt";
inline constexpr const char* NewCaseName = "NONAME";

// What the case commands ask of the child windows.
class ICaseWindows {
 public:
  virtual ~ICaseWindows() = default;
  // The run window closes, then every child window from the most recently
  // created to the first is asked whether it may close and closed when it
  // agrees (the sheets ask their save questions).
  virtual void CloseChildWindows() = 0;
  // Whether a window that shows the case (a sheet) is still open.
  virtual bool CaseWindowsOpen() const = 0;
  // Whether the case's items data window is open.
  virtual bool ItemsWindowExists() const = 0;
  // The experts window opens for the case (ResetCase first; the case's items
  // window comes with it).
  virtual void OpenExpertsWindow() = 0;
  // The case's items data window opens.
  virtual void OpenItemsWindow() = 0;
  virtual bool ItemsWindowActive() const = 0;
  virtual bool ExpertsWindowExists() const = 0;
  // After a merge: the experts window becomes active, returns to its data
  // view and is rebuilt with one row per expert; it, the assessments windows
  // and the items windows repaint.
  virtual void RebuildExpertsWindow() = 0;
  // The undo records of both sheet kinds are dropped (deletions become final).
  virtual void KillUndos() = 0;
  // After a save: the Save button is disabled, the menus brought up to date,
  // the main window and every child window (last to first) repainted.
  virtual void SaveFinished() = 0;
  // Closes decision-maker sheets and resets the experts view when the
  // decision makers are dropped.
  virtual TResultsListener* ResultsListener() { return nullptr; }
};

// "Case {NAME} already exists. Overwrite?"
std::string CaseOverwriteQuestion(const std::string& chosenName);
// "Contents of the case file {PATH} has been changed. Save it?", the path as
// it is on disk: upper-cased it would name another file.
std::string SaveQuestion(const std::string& path);
// The one question for a case whose two files both changed: "Save the
// changes to case {NAME}?" and the two paths.
std::string SaveCaseQuestion(const std::string& caseName, const TCaseFileNames& names);
inline constexpr const char* CloseCaseQuestion = "Close the current case?";
// The status line after a save: "Saved /data/case1.dtt and /data/case1.rls".
std::string SavedStatus(const std::vector<std::string>& paths);
// "Change the scale of every item to LOG?", with how many items change.
std::string ChangeAllScalesQuestion(int changing, int items, int scale);
// "Reading Experts file...", "Saving Items file...".
std::string FileActionTitle(const char* action, const std::string& fileTitle);

// Frees every record of the case, empties the side arrays (set-aside records,
// hidden robustness items) and clears both modified marks: the changes are
// gone with the records.
void FreeCase(TCase& c);

class TCaseCommands {
 public:
  TCaseCommands(TApp& app, IPrompts& prompts, ICaseWindows& windows)
      : app_(app), prompts_(prompts), windows_(windows) {}

  // Asks first, then closes every child window; true when the case is gone,
  // in which case no record of it is left in memory. Cancel leaves every
  // window, the run's results included, as it was.
  bool CloseChildren();
  // What closing the case asks, once for the case: the save question when a
  // file changed (one question naming both files when both did; Yes writes
  // the pair), else "Close the current case?" when a window of the case asks
  // it. True when the case may close. Nothing is closed here.
  bool AskToCloseCase();
  // An empty case "NONAME" with one unnamed item, in its items window.
  void MakeNewItemsForm();
  // The tool bar's "New Case": CloseChildren, then MakeNewItemsForm.
  void NewCaseButton();
  // Asks for a case file and opens it.
  void OpenCase();
  // Opens the case of this file as if it had been chosen in the open dialog
  // (the program's command line); false when it was not opened.
  bool OpenCaseFile(const std::string& path);

  // A file dropped on the main window: a .dtt or .rls file opens its case as
  // File -> Open Case would; false for any other file (nothing happens).
  bool OpenDroppedFile(const std::string& path);

  // "&Save Case" (false) and "Save &As..." (true); true when the files were written.
  bool FileSave(bool saveAs);
  // The question of a window that holds case data (kind 1: the experts
  // window, kind 2: the case's items window); true when it may close. Only a
  // window whose closing ends the case asks (the experts window, or the items
  // window of a case without one), and nothing while the case's question has
  // been answered for the windows closing with it.
  bool AskSaveOnClose(int kind);

  void MergeAssessmentsFile();

  // Edit -> Change all scales to UNI / LOG: every item of both files changes
  // and no undo takes it back, so the command asks first. True when scales
  // changed (both files are then marked).
  bool ChangeAllScales(int scale);

  // The load-failure message, with what was wrong at that line when the
  // reader said (a NUL byte, a byte order mark, levels that do not match NQ).
  void ReportLoadFailure(const std::string& title, const std::string& path, int line,
                         const std::string& cause);

  // Sets the main window's title and remembers it.
  void SetTitle(const std::string& title);
  // The title of the case in memory: the base title, ": " and the case name,
  // or the base title alone when no window shows a case.
  std::string CaseTitle() const;

 private:
  // Closes every child window without a question (the case's question has
  // been answered) and frees the case when none is left.
  bool CloseAnswered();
  // Reads the chosen case into a case of its own, off the window's thread
  // where the prompts run long work there; the case in memory closes and
  // gives way to it only once it was read whole. False when the user
  // cancelled (the old case stays as it was) or a read failed.
  bool ReadChosenCase(const std::string& chosen);
  // Writes the files of the kinds asked for; false when a write failed (its
  // message shown). Set-aside records are written too. The title names the
  // case afterwards and the status bar what was written.
  bool WriteCase(bool kinds[3]);
  // The Save As dialog with the overwrite question; the chosen name, or empty
  // when cancelled.
  std::string AskSaveAsName(const std::string& offered);
  void ShowWarnings(const std::vector<TCaseWarning>& warnings);

  TApp& app_;
  IPrompts& prompts_;
  ICaseWindows& windows_;
  bool answered_ = false;  // set while the windows of an answered case close
};

}  // namespace orvane
