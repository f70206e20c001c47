// The run window without a window: the run parameters as the window shows and
// edits them, the checks before a run, RUN, the robustness commands, the result
// commands and RESET. The Qt window binds its controls to a TRunDlg and
// implements TRunListener to show messages and to carry out window effects.
//
// Threads. A TRunDlg and its case belong to one thread at a time; only
// RequestCancel may be called from another. The desktop program runs RUN
// (RunCase) and the robustness analyses (RobustnessOnItems,
// RobustnessOnExperts) off its user-interface thread through TRunWork
// (run/RunWork.h): a twin TRunDlg over a working copy of the case runs on the
// worker thread, and the user-interface thread takes the copy back or drops
// it. The batch program calls them directly on its one thread.
//   - Every listener call of a command, Progress included, comes on the
//     thread that runs it, one at a time; Progress(done, total, what)
//     carries what a progress bar shows (for a robustness analysis the
//     left-out record k of m with its caption, "Filtering Item: S3").
//   - Cancel: RequestCancel() from any thread while the command runs. The
//     command stops at its next step (between reduced runs, between candidate
//     levels of an optimisation), puts the case (records, marks, quantiles,
//     decision makers), the view state and the controls back as they were
//     before it, and returns false with Cancelled() true. No message is shown
//     for a cancel.
#pragma once

#include <array>
#include <atomic>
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

  // Progress of RUN or of a robustness analysis, called on the thread that
  // runs the command, one call at a time: `done` of `total` steps are
  // finished and `what` names the one that starts. The steps of an
  // optimisation are its candidate levels (no names); those of a robustness
  // analysis are, after the levels of its full run, its reduced runs, named by
  // the caption the window then shows ("Filtering Expert: " or "Filtering
  // Item: " and the record's id), and a last call (total of total, no name)
  // when all are done. The same values may come more than once.
  virtual void Progress(int /*done*/, int /*total*/, const std::string& /*what*/) {}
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

// The window's controls as TRunDlg keeps them: texts, boxes and radio groups
// as the window shows them, the result area and the DM names. A cancelled
// command puts them back as a whole.
struct TRunControls {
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

  // Where the last run's DM optimisation had to stop, and why
  // (SearchStopMessage): the window shows it beside the results. Empty when
  // the search tried every level, or the last run did not succeed.
  std::string SearchNote;

  // The DM name for the next run and that of the current run.
  std::string NextDmName;
  std::string CurrentDmName;
};

// The state of the run window and its operations on one case.
class TRunDlg : public TRunControls {
 public:
  // The controls take their states from the case's settings; nothing is
  // applied (a ticked Bayesian box does not update the quantiles again).
  TRunDlg(TCase& c, TViewState& view, TRunListener* listener = nullptr);
  // A twin of a run window over a working copy of its case: it takes the
  // window's controls and engine as they are and applies nothing.
  TRunDlg(TCase& c, TViewState& view, TRunListener* listener, const TRunControls& controls,
          TEngine engine);

  TRunDlg(const TRunDlg&) = delete;
  TRunDlg& operator=(const TRunDlg&) = delete;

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
  bool RunCase();
  // The robustness buttons; true when the analysis completed.
  bool RobustnessOnItems();
  bool RobustnessOnExperts();
  // The robustness analysis of the kind set in RobustnessOnExperts.
  bool CalcRob();

  // --- Result commands -----------------------------------------------------------
  void ResultCommand(TResultCommand cmd);
  void UpdateExperts(Int16 expertsView);
  void DisplayExperts();
  void DisplaySolution();

  // RESET: all results cleared, the new-case settings back.
  void ResetRunDialog();

  // --- Cancelling a command that runs on a worker thread (see the top) ---------
  // Asks the running command to stop at its next step; safe from any thread
  // while it runs. A request is forgotten when the command ends.
  void RequestCancel() noexcept { cancel_.store(true, std::memory_order_relaxed); }
  // The last command was cancelled: the case is as it was before it.
  bool Cancelled() const { return LastCode == ErrCancelled; }
  // A command keeps a copy of the case to put back when it is cancelled
  // (the default). The batch program, which drops a cancelled case, does
  // without; a command that cannot make the copy runs to its end.
  bool KeepCaseOnCancel = true;

  // The code and text of the last message shown (0 and "" after a success).
  TRunCode LastCode = RunOk;
  std::string LastMessage;

  TEngine& Engine() { return engine_; }
  TCase& Case() { return c_; }

  // Where RUN and the robustness analyses put the side file of the global
  // weights ("weightsw.dat", WeightsFileName, for the current working
  // folder): when they end, the last global weights they computed are
  // written there through the safe writer. Empty (the default): no file; the
  // engine itself writes none.
  std::string SideFilePath;

 private:
  void WriteSideFile();
  // The message of a failed reduced run of a robustness analysis, naming the
  // record it left out.
  std::string ReducedRunMessage(TRunCode code, bool onExperts) const;
  void Message(TRunCode code, const std::string& text);
  void ResetCaptions();
  void ShowResultArea(bool show);
  void EnableCommand(TResultCommand cmd, bool on);
  bool RobButton(bool onExperts);
  bool RunButtonCommand();
  bool RobItemsCommand();
  bool RobExpertsCommand();
  bool CalcRobCommand();
  class TCommandSteps;
  // Runs a command with the engine's progress and cancel bound to the
  // listener and the cancel request; puts everything back when cancelled.
  template <typename Command>
  bool Cancellable(Command&& command);
  bool CheckRunExperts();
  bool CreateDm();
  void RemoveNewDm();

  TCase& c_;
  TViewState& view_;
  TRunListener* listener_;
  TRunListener silent_;
  TEngine engine_;
  std::atomic<bool> cancel_{false};
  bool cancellable_ = false;  // the running command can be put back
  int commandDepth_ = 0;
};

// The main window's Calculate command: empty rows named or dropped, the
// experts compacted, the assessment check; the run window is offered when the
// case is usable. Returns the check's code (c > 0 or -5 let the run start;
// no experts at all gives CalculateNoExperts) and shows the messages.
Int16 CalculateCheck(TCase& c, TRunListener* listener, std::string* message = nullptr);
bool CalculateCheckPassed(Int16 code);

// The robustness buttons' refusal for the weight method: on items with equal or
// user weights, on experts with user weights. RunOk and "" when the analysis
// may run.
struct TRobustnessRefusal {
  TRunCode Code = RunOk;
  const char* Message = "";
};
TRobustnessRefusal RobustnessRefusal(Int16 weightMethod, bool onExperts);

// The message of an engine error code ("" for codes without one); low and
// high are the significance-level bounds for -7, problem the engine's
// TEngine::Problem() for ErrNotComputable and ErrInvalidResult, failure its
// WeightsFailure, which names the item of an item code (and of all item
// weights zero) by id: numbers shift when items are set aside, ids do not.
std::string EngineErrorMessage(TRunCode code, float low, float high,
                               const TPrecisionProblem* problem = nullptr,
                               const TWeightsFailure* failure = nullptr);

// Where the DM optimisation stopped short of its highest candidate level
// (TEngine::SearchStop) and why; "" when it tried every level.
std::string SearchStopMessage(const TWeightsFailure& stop);

}  // namespace orvane
