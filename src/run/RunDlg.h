// The run window without a window: the run parameters as the window shows and
// edits them, the checks before a run, RUN, the robustness commands, the result
// commands and RESET. The Qt window binds its controls to a TRunDlg and
// implements TRunListener to show messages and to carry out window effects.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "case/Globals.h"
#include "case/ViewState.h"
#include "engine/Robustness.h"
#include "engine/RunCalc.h"

namespace orvane {

// What the run control asks of the windows. Every call has a default that does
// nothing, so a caller implements only what it shows.
class TRunListener : public TResultsListener {
 public:
  // A modal information box with this text.
  virtual void ShowMessage(const std::string& /*text*/) {}
  virtual void BusyCursor(bool /*busy*/) {}
  virtual void RepaintMainWindow() {}
  // RunCheck finished: the records hold the run's results (for a robustness
  // analysis, those of the full run, before the reduced runs overwrite the
  // experts' scores).
  virtual void RunFinished(bool /*ok*/) {}

  // The experts window shows expert `expertSlot` with its assessment at list
  // slot `assessSlot` (an assessments sheet of that expert).
  virtual void ShowAssessment(int /*expertSlot*/, int /*assessSlot*/) {}
  // A new experts window ("Experts Data") is to be created.
  virtual void OpenExpertsWindow() {}
  // The experts window is redrawn in ExpertsView; brought to the front unless
  // `toFront` is false. `cursorRow` > 0 moves its grid cursor to that row.
  virtual void RefreshExpertsWindow(bool /*toFront*/, int /*cursorRow*/) {}
  // The experts window shows the bilinear losses of its current expert.
  virtual void ShowExpertLosses() {}

  // The items window bound to `dm` is opened (or brought to the front and
  // refreshed when one exists).
  virtual void DisplaySolution(TExpertRec& /*dm*/) {}
  // Every items window is redrawn; LayoutResultMode has been set for them.
  virtual void RedrawItemsWindows() {}
  // The items data window is brought to the front, or opened when absent.
  virtual void ShowItemsDataWindow() {}

  // Range graphs: close both windows; show the window of a kind (1 expertswise,
  // 0 itemwise), refreshing an existing one when `reuse` is true.
  virtual void CloseRangeGraphs() {}
  virtual void ShowRangeGraph(int /*kind*/, bool /*reuse*/) {}

  // Calculate command: name or drop the empty rows of the items window, drop
  // the undo history of the sheets, and open or raise the run window.
  virtual void FixEmptyRows() {}
  virtual void DiscardUndoHistory() {}
  virtual void ShowRunWindow() {}
};

// The result commands of the run window.
enum class TResultCommand {
  Solution,
  ExpertScores,
  BilinearLoss,
  Robustness,
  RangeExperts,
  RangeItems,
};
inline constexpr int ResultCommandCount = 6;

// The state of the run window and its operations on one case.
class TRunDlg {
 public:
  // The controls take their states from the case's settings; nothing is
  // applied (a ticked Bayesian box does not update the quantiles again).
  TRunDlg(TCase& c, TViewState& view, TRunListener* listener = nullptr);

  TRunDlg(const TRunDlg&) = delete;
  TRunDlg& operator=(const TRunDlg&) = delete;

  // --- Controls: texts, boxes and radio groups as the window shows them -----
  std::string CalPowerText = "   1.000";
  std::string IntRangeText = "    0.10";
  std::string SignLevelText;
  std::string DmNameText = "DMaker";
  bool CalPowerValid = true;  // colour of the edits: white when valid, red not
  bool IntRangeValid = true;
  bool SignLevelValid = true;
  bool DmOptBox = true;
  bool BayUpdBox = false;
  bool DiscrBox = false;
  Int16 WeightChoice = WeightGlobal;
  bool Chi2New = true;
  bool InfNew = true;

  // The significance-level controls: visible together; bound captions.
  bool SignLevelVisible = false;
  std::string SignLevelLabelMin = "0.0 <= ";
  std::string SignLevelLabelMax = "<= 1.0";

  // The result area and its commands.
  bool ResultAreaShown = false;
  std::array<bool, ResultCommandCount> Enabled{};
  std::string BLossCaption = "Bilinear Loss";
  std::string RobustnessCaption = "Robustness";
  std::string EScoresCaption = "Expert Scores";
  std::string Caption = "Run Parameters";
  bool RangeGraphsStale = true;
  int RangeGraphKind = 1;

  // The DM name for the next run and that of the current run.
  std::string NextDmName;
  std::string CurrentDmName;

  bool IsEnabled(TResultCommand cmd) const { return Enabled[static_cast<int>(cmd)]; }

  // --- Field checks (on leaving an edit, and by RunCheck) -------------------
  bool CalPowerCheck();
  bool IntRangeCheck();
  bool SignLevelCheck();
  void SignLevelGroup();
  void DMnameExit();

  // --- Control changes --------------------------------------------------------
  void NewWeight(Int16 method);
  void SetDmOptimisation(bool on);
  void SetChi2New(bool on);
  void SetInfNew(bool on);
  // Ticking or unticking "Bayesian Updates"; false when switching on failed.
  bool SetBayesianUpdates(bool on);
  // The window is activated: captions reset, the DM name edit emptied.
  void Activate();
  // The window closes (also by CANCEL).
  void Close();

  // --- Runs --------------------------------------------------------------------
  // The checks, the DM record and the engine; true when a DM was computed.
  bool RunCheck();
  void DisplayError(TRunCode code);
  void FillMakerSettings(int dmIndex);
  // RUN: run and enable the result commands; true when the run succeeded.
  bool RunButtonClick();
  // The robustness buttons; true when the analysis completed.
  bool RobItemsButtonClick();
  bool RobExpertsButtonClick();
  // The robustness analysis of the kind set in RobustnessOnExperts.
  bool CalcRob();

  // --- Result commands -----------------------------------------------------------
  void ResultCommand(TResultCommand cmd);
  void UpdateExperts(Int16 expertsView);
  void DisplayExperts();
  void DisplaySolution();

  // RESET: all results cleared, the new-case settings back.
  void ResetRunDialog();

  // The code and text of the last message shown (0 and "" after a success).
  TRunCode LastCode = RunOk;
  std::string LastMessage;

  TEngine& Engine() { return engine_; }
  TCase& Case() { return c_; }

 private:
  void Message(TRunCode code, const std::string& text);
  void ResetCaptions();
  void ShowResultArea(bool show);
  void EnableCommand(TResultCommand cmd, bool on);
  bool RobButton(bool onExperts);
  bool CheckRunExperts();
  bool CreateDm();
  void RemoveNewDm();

  TCase& c_;
  TViewState& view_;
  TRunListener* listener_;
  TRunListener silent_;
  TEngine engine_;
};

// The main window's Calculate command: empty rows named or dropped, the
// experts compacted, the assessment check; the run window is offered when the
// case is usable. Returns the check's code (c > 0 or -5 let the run start;
// no experts at all gives CalculateNoExperts) and shows the messages.
Int16 CalculateCheck(TCase& c, TRunListener* listener, std::string* message = nullptr);
bool CalculateCheckPassed(Int16 code);

// The message of an engine error code ("" for codes without one); low and
// high are the significance-level bounds for -7.
std::string EngineErrorMessage(TRunCode code, float low, float high);

}  // namespace orvane
