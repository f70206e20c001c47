/*
 * Carries out the run window's commands on a case. The setters write a choice both to the dialog's
 * field and to the case's settings, because the checks and the engine work from the settings. Run
 * and robustness commands enter through Cancellable, which takes a snapshot and calls the
 * command's body; the bodies meet in RunCheck, which validates, creates the decision maker in the
 * slot after the last expert and starts the engine. Outcomes stay in LastCode and LastMessage.
 * Windows are reached through the listener, and a silent one takes the calls when none is given.
 */
#include "run/RunDlg.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "case/CLocale.h"
#include "case/CaseBackup.h"
#include "case/Utils.h"
#include "files/CsvFormat.h"
#include "files/WeightsFile.h"
#include "run/CheckMessages.h"
#include "run/RunFields.h"

namespace orvane {

namespace {

bool UsesSignificanceLevel(Int16 method) { return method == WeightGlobal || method == WeightItem; }

std::string LevelText(float level) { return CFormat("%g", static_cast<double>(level)); }

// Whether any expert takes part: without one there is nothing to run, and the
// DM record would take the place of an expert.
bool AnyActiveExpert(const TCase& c) {
  // While the experts are uncounted (ExpertCount is 0) the scan may go up to MaxExperts and ends
  // at the first empty slot. With a count it stops short of the decision maker, whose record
  // stands one slot further.
  const int limit = c.ExpertCount > 0 ? c.ExpertCount : MaxExperts;
  for (int e = 1; e <= limit && c.Experts[e]; ++e)
    if (!(c.Experts[e]->Filtered && c.ExpertFilterOn)) return true;
  return false;
}

// "Expert `A`, item `S1`", "Decision maker `DMaker 1`", "Item `S1`".
std::string Subject(const TPrecisionProblem& p) {
  std::string s;
  if (!p.ExpertId.empty())
    s = (p.IsDecisionMaker ? "Decision maker `" : "Expert `") + p.ExpertId + "`";
  if (!p.ItemId.empty()) s += (s.empty() ? "Item `" : ", item `") + p.ItemId + "`";
  return s.empty() ? "The run" : s;
}

}  // namespace

namespace {

// " (T03)" after an item's number, when the failure names that item.
std::string ItemIdAfter(int item, const TWeightsFailure* failure) {
  if (failure == nullptr || failure->Item != item || failure->ItemId.empty()) return {};
  return " (" + failure->ItemId + ")";
}

}  // namespace

// A code is either a named error, a positive number, which is the item that stopped the run, or
// one without a text, which gives "". For code 7 and a failure that names item 7 as T03 the text
// says "item 7 (T03)"; a failure about another item adds no ID.
std::string EngineErrorMessage(TRunCode code, float low, float high,
                               const TPrecisionProblem* problem, const TWeightsFailure* failure) {
  switch (code) {
    case ErrUserWeightSum:
      return "Sum of the User Weights can`t exceed 1.0";
    case ErrUserWeightOutside:
      return "User Weights outside of 0.0 .. 1.0: not allowed";
    case ErrNoUserWeights:
      return "No User Weights specified";
    case ErrUserWeightOne:
      return "User Weight with 1.0 value: not allowed";
    case ErrSigLevelOutOfRange:
      return " Check the Significance Level field value (must be non-empty and between " +
             BoundText(low, false) + " and " + BoundText(high, true) + ")";
    case ErrAllWeightsZero:
      // Under item weights they are those of one item.
      if (failure != nullptr && failure->Code == code && failure->Item > 0)
        return "All weights are zero on item " + std::to_string(failure->Item) +
               ItemIdAfter(failure->Item, failure) + ". Calculations cancelled.";
      return "All weights are zero. Calculations cancelled.";
    case ErrEngineException:
      return NoMemoryMessage;
    case ErrNotComputable:
      if (problem == nullptr) break;
      return Subject(*problem) + ": " + problem->What + ". Calculations cancelled.";
    case ErrInvalidResult:
      if (problem == nullptr) break;
      return Subject(*problem) + ": the results are no valid numbers in single precision (" +
             problem->What + "). Calculations cancelled.";
    default:
      break;
  }
  if (code > 0)
    return " No experts with non-zero weight have assessed item " + std::to_string(code) +
           ItemIdAfter(code, failure) + ". Calculations cancelled.";
  return {};
}

// Words the note for an optimisation that ended early although its run succeeded. A positive code
// means an item that nobody with weight assessed; otherwise a positive Item means that this item's
// weights are all zero, and without one the weights are zero overall.
std::string SearchStopMessage(const TWeightsFailure& stop) {
  if (stop.Code == RunOk) return {};
  std::string why;
  if (stop.Code > 0)
    why = "no expert with weight there assessed item " + std::to_string(stop.Item) +
          ItemIdAfter(stop.Item, &stop);
  else if (stop.Item > 0)
    why = "all weights of item " + std::to_string(stop.Item) + ItemIdAfter(stop.Item, &stop) +
          " are zero there";
  else
    why = "all weights are zero there";
  return "The DM optimisation stopped at significance level " + ShortestText(stop.Level) + ": " +
         why + ". The best level below it was kept; the levels above admit fewer experts still.";
}

TRunDlg::TRunDlg(TCase& c, TViewState& view, TRunListener* listener)
    : c_(c), view_(view), listener_(listener ? listener : &silent_) {
  const TRunSettings& s = c.Settings;
  WeightChoice = s.WeightMethod;
  DmOptBox = s.DmOptimisation;
  BayUpdBox = s.BayesianUpdates;
  DiscrBox = s.Discrepancy;
  Chi2New = s.ChiSquareNew;
  InfNew = s.InfoNew;
  // A stored level of -1 shows as an empty field and becomes 0 in the case, so opening the dialog
  // can change the settings. The text has to be in place before SignLevelGroup, which reads it.
  if (s.SignificanceLevel == -1.0f) {
    SignLevelText.clear();
    c.Settings.SignificanceLevel = 0;
  } else {
    SignLevelText = LevelText(s.SignificanceLevel);
  }
  SignLevelGroup();
  RangeGraphsStale = true;
}

// Takes controls and engine as they are. Nothing here compares the controls with the case's
// settings or tests the level, so the two must already agree.
TRunDlg::TRunDlg(TCase& c, TViewState& view, TRunListener* listener, const TRunControls& controls,
                 TEngine engine)
    : TRunControls(controls),
      c_(c),
      view_(view),
      listener_(listener ? listener : &silent_),
      engine_(std::move(engine)) {}

void TRunDlg::Message(TRunCode code, const std::string& text) {
  LastCode = code;
  LastMessage = text;
  listener_->ShowMessage(text);
}

void TRunDlg::ResetCaptions() {
  BLossCaption = "Bilinear Loss";
  RobustnessCaption = "Robustness";
  EScoresCaption = "Expert Scores";
}

void TRunDlg::ShowResultArea(bool show) { ResultAreaShown = show; }

void TRunDlg::EnableCommand(TResultCommand cmd, bool on) { Enabled[static_cast<int>(cmd)] = on; }

// --- Field checks -----------------------------------------------------------------

bool TRunDlg::CalPowerCheck() {
  const auto v = CalibrationPowerValue(CalPowerText);
  // A text that gives no value leaves the setting as it was, and only CalPowerValid tells of the
  // failure. IntRangeCheck works the same way.
  if (v) c_.Settings.CalibrationPower = *v;
  CalPowerValid = v.has_value();
  return CalPowerValid;
}

bool TRunDlg::IntRangeCheck() {
  const auto v = IntrinsicRangeValue(IntRangeText);
  if (v) c_.Settings.IntrinsicRange = *v;
  IntRangeValid = v.has_value();
  return IntRangeValid;
}

bool TRunDlg::SignLevelCheck() {
  const TSignLevelText t = ParseSignLevelText(SignLevelText);
  switch (t.kind) {
    case TSignLevelText::Empty:
      SignLevelValid = true;
      break;
    case TSignLevelText::Refused:
      SignLevelValid = false;
      break;
    case TSignLevelText::Level:
      // The level goes into the settings before the test because LevelInRange is given the case
      // and not the value. A level out of range therefore stays in the settings, with
      // SignLevelValid false.
      c_.Settings.SignificanceLevel = t.value;
      SignLevelValid = LevelInRange(c_, engine_, true);
      break;
  }
  return SignLevelValid;
}

// Called when the weight method or the optimisation changes, as both decide whether a fixed level
// applies. If none applies it returns early, and the labels and SignLevelValid keep their last
// values.
void TRunDlg::SignLevelGroup() {
  const TRunSettings& s = c_.Settings;
  SignLevelVisible = !s.DmOptimisation && UsesSignificanceLevel(s.WeightMethod);
  if (!SignLevelVisible) return;
  if (TrimSpaces(SignLevelText).empty()) c_.Settings.SignificanceLevel = 0;
  // Experts not yet counted are checked and mapped first, so that LevelInRange meets a prepared
  // case.
  if (c_.ExpertCount == 0) {
    CheckAll(c_);
    BuildAssessMap(c_);
  }
  const bool valid = LevelInRange(c_, engine_, true);
  SignLevelLabelMin = FixedBoundText(c_.Settings.SigLevelLow, 3, 1, false) + " <=";
  SignLevelLabelMax = "<= " + FixedBoundText(c_.Settings.SigLevelHigh, 5, 3, true);
  SignLevelValid = valid;
}

// The name waits in NextDmName until RunCheck creates the decision maker with it; what goes beyond
// ExpertIdLen characters is cut off.
void TRunDlg::DMnameExit() { NextDmName = DmNameText.substr(0, ExpertIdLen); }

// --- Control changes ------------------------------------------------------------------

void TRunDlg::NewWeight(Int16 method) {
  // The old method is kept because leaving user weights has to bring up the experts' data view
  // just as choosing them does.
  const Int16 old = c_.Settings.WeightMethod;
  c_.Settings.WeightMethod = method;
  WeightChoice = method;
  SignLevelGroup();
  if (old == WeightUser || method == WeightUser) {
    // User weights are typed in the experts window's data view.
    view_.LayoutExpertsView = -1;
    view_.ExpertsView = ExpertsDataView;
    DisplayExperts();
  }
}

void TRunDlg::SetDmOptimisation(bool on) {
  DmOptBox = on;
  c_.Settings.DmOptimisation = on;
  SignLevelGroup();
}

void TRunDlg::SetChi2New(bool on) {
  Chi2New = on;
  c_.Settings.ChiSquareNew = on;
}

void TRunDlg::SetInfNew(bool on) {
  InfNew = on;
  c_.Settings.InfoNew = on;
}

bool TRunDlg::SetBayesianUpdates(bool on) {
  if (on == c_.Settings.BayesianUpdates) {
    BayUpdBox = on;
    return true;
  }
  if (on) {
    // Switching on can fail; setting and box then both end up off and no window is touched. On
    // success the information cache is declared invalid and the selected expert dropped before the
    // windows are redrawn.
    if (!SwitchBayesianOn(c_, engine_)) {
      c_.Settings.BayesianUpdates = false;
      BayUpdBox = false;
      return false;
    }
    c_.Settings.BayesianUpdates = true;
    c_.Settings.InfoCacheValid = false;
    BayUpdBox = true;
    view_.CurrentExpert = nullptr;
    view_.ResultMode = ResultData;
    view_.ItemsExporting = false;
    listener_->ShowItemsDataWindow();
    view_.Flags.ItemsSheetActive = true;
  } else {
    SwitchBayesianOff(c_);
    c_.Settings.BayesianUpdates = false;
    BayUpdBox = false;
  }
  listener_->RedrawItemsWindows();
  return true;
}

void TRunDlg::Activate() {
  ResetCaptions();
  DmNameText.clear();
}

void TRunDlg::Close() {
  view_.ExpertsView = ExpertsDataView;
  view_.ExpertsExporting = false;
  if (view_.Flags.ExpertsSheetOpen) listener_->RefreshExpertsWindow(true, 0);
  listener_->RepaintMainWindow();
}

// --- RUN ---------------------------------------------------------------------------------

bool TRunDlg::CheckRunExperts() {
  const int limit = c_.ExpertCount > 0 ? c_.ExpertCount : MaxExperts;
  // Stops at the first expert that fails and keeps its slot in CheckedExpert. Experts that the
  // filter leaves out are passed over, so bad assessments of theirs do not block the run.
  for (int e = 1; e <= limit && c_.Experts[e]; ++e) {
    TExpertRec& x = *c_.Experts[e];
    if (x.Filtered && c_.ExpertFilterOn) continue;
    if (CheckExpert(c_, e) >= 1) continue;
    c_.CheckedExpert = static_cast<Int16>(e);
    Message(RunRefusedExpert, "Expert `" + x.Id.str() +
                                  "` has negative or non-increasing assessments or no "
                                  "realisations for them");
    if (view_.Flags.ExpertsSheetOpen && c_.CheckedExpert > 0)
      listener_->ShowAssessment(e, c_.CheckedSlot);
    return false;
  }
  return true;
}

bool TRunDlg::CreateDm() {
  // The slot's occupant is noted so that a failure removes only a record made by this very call,
  // never one that stood there before.
  const TExpertRec* before = c_.Experts[c_.ExpertCount + 1].get();
  const Int16 counter = c_.DmCounter;
  if (CreateDecisionMaker(c_, NextDmName)) return true;
  // A record made before the failure is removed again: the case stays as it was.
  const int slot = c_.ExpertCount + 1;
  if (c_.Experts[slot] && c_.Experts[slot].get() != before)
    RemoveExperts(c_, slot, slot, TExpertSlots(c_.Experts), nullptr);
  c_.DmCounter = counter;
  return false;
}

void TRunDlg::RemoveNewDm() {
  const int slot = c_.ExpertCount + 1;
  if (TExpertRec* dm = c_.Experts[slot].get()) {
    // The view holds a plain pointer to the record, which would dangle once the record is removed.
    if (view_.CurrentExpert == dm) view_.CurrentExpert = nullptr;
    RemoveExperts(c_, slot, slot, TExpertSlots(c_.Experts), nullptr);
    c_.DmCounter = static_cast<Int16>(std::max(0, c_.DmCounter - 1));
  }
}

// The checks form one chain: the first that fails gives its message and the later ones are not
// tried. Clearing discrepancies, setting filtered records aside and creating the decision maker
// wait until the chain has passed. The listener gets RunFinished on success and on failure alike.
bool TRunDlg::RunCheck() {
  // Whatever this run gives is of the case as it is now.
  view_.ResultsOutdated = false;
  SearchNote.clear();
  TRunSettings& s = c_.Settings;
  bool ok = false;
  if (!CalPowerCheck()) {
    Message(RunRefusedCalPower, "Illegal Calibration Power parameter");
  } else if (!IntRangeCheck()) {
    Message(RunRefusedIntRange, "Illegal Intrinsic Range parameter");
  } else if (UsesSignificanceLevel(s.WeightMethod) && s.SeedAssessCount == 0) {
    Message(RunRefusedNoRealisations,
            "Global and Item Weights require non-empty set of realisations");
  } else if (UsesSignificanceLevel(s.WeightMethod) && !CheckRunExperts()) {
    // message shown
  } else if (s.DmOptimisation && !UsesSignificanceLevel(s.WeightMethod)) {
    Message(RunRefusedOptimisation,
            "DM optimization can be performed with the Global and Item Weights only");
  } else if (!AnyActiveExpert(c_)) {
    Message(RunRefusedNoActiveExperts, "Empty ExpertsData list or no active experts found");
  } else {
    ClearDiscrepancies(c_);
    // Under a robustness run the discrepancy analysis stays off whatever the box says, so
    // RobustnessDone must have its final value before RunCheck is called.
    s.Discrepancy = s.RobustnessDone ? false : DiscrBox;
    // An empty level in a visible field counts as 0. The field is filled in as well, so that it
    // shows the level the engine gets.
    if (SignLevelVisible && TrimSpaces(SignLevelText).empty()) {
      SignLevelValid = true;
      SignLevelText = "0.0";
      s.SignificanceLevel = 0;
    }
    // An empty slot after the last expert means that no earlier decision maker marks where the
    // experts end, so the counters start from 0 before CheckAll goes over the case.
    if (!c_.Experts[c_.ExpertCount + 1]) {
      c_.ExpertCount = 0;
      c_.DmCounter = 0;
    }
    s.InfoCacheValid = false;
    s.RunError = RunOk;
    SetAsideFilteredItems(c_);
    SetAsideFilteredExperts(c_);
    const int check = CheckAll(c_);
    BuildAssessMap(c_);
    c_.DmCounter = std::min<Int16>(c_.DmCounter, MaxDmCounter);
    if (check < 0 && check != -5) {
      // The check can fail here where it passed before (equal levels give a
      // Bayesian update equal quantiles); it then leaves the experts
      // uncounted, and a DM made now would take the place of expert 1.
      Message(RunRefusedCheck, CalculateCheckMessage(c_, check));
      RestoreExperts(c_);
      RestoreItems(c_);
    } else if (!CreateDm()) {
      Message(RunRefusedNoMemory, "No memory to create Decision Maker");
    } else {
      // Read before the field is cleared below. It can differ from the name the record was created
      // with: a robustness run sets NextDmName to "None", while the engine still gets the typed
      // name.
      CurrentDmName = DmNameText.substr(0, ExpertIdLen);
      engine_.DmName = CurrentDmName;
      DmNameText.clear();
      NextDmName.clear();
      listener_->BusyCursor(true);
      s.RunError = RunEngineAbsorbing(c_, engine_);
      FillMakerSettings(c_.ExpertCount + 1);
      listener_->BusyCursor(false);
      if (s.RunError != 0) {
        const TRunCode code = s.RunError;
        // The failed run's record goes before the message is shown, so that no unfinished decision
        // maker is left for a window to display.
        RemoveNewDm();
        DisplayError(code);
        if (LastCode != code) LastCode = code;  // codes without a message
      } else {
        RangeGraphsStale = true;
        SearchNote = SearchStopMessage(engine_.SearchStop);
        ok = true;
      }
    }
  }
  listener_->RunFinished(ok);
  return ok;
}

// A code without a text opens no message, but LastCode still reports it and an earlier message is
// cleared so that the two cannot disagree.
void TRunDlg::DisplayError(TRunCode code) {
  if (code == ErrSigLevelOutOfRange) SignLevelValid = false;
  const auto& problem = engine_.Problem();
  const std::string text =
      EngineErrorMessage(code, c_.Settings.SigLevelLow, c_.Settings.SigLevelHigh,
                         problem ? &*problem : nullptr, &engine_.WeightsFailure);
  if (!text.empty()) {
    Message(code, text);
  } else {
    LastCode = code;
    LastMessage.clear();
  }
}

// Puts the left-out expert or item in front of the engine's own text, for example "The reduced run
// without expert `A` failed: All weights are zero. Calculations cancelled." Some engine texts
// begin with a blank, which is trimmed in the middle of the sentence. A code without a text is
// given by its number.
std::string TRunDlg::ReducedRunMessage(TRunCode code, bool onExperts) const {
  const auto& problem = engine_.Problem();
  std::string text = EngineErrorMessage(code, c_.Settings.SigLevelLow, c_.Settings.SigLevelHigh,
                                        problem ? &*problem : nullptr, &engine_.WeightsFailure);
  if (text.empty()) text = "the run stopped with code " + std::to_string(code);
  if (engine_.FailedReducedRun.empty()) return text;
  return (onExperts ? "The reduced run without expert `" : "The reduced run without seed item `") +
         engine_.FailedReducedRun + "` failed: " + std::string(TrimSpaces(text));
}

void TRunDlg::FillMakerSettings(int dmIndex) { orvane::FillMakerSettings(c_, dmIndex); }

// --- Long commands: progress and cancel -------------------------------------------

// The engine's steps go to the listener, the caption follows the named steps,
// and a cancel request stops the work when the command can be put back.
class TRunDlg::TCommandSteps : public TWorkCallback {
 public:
  explicit TCommandSteps(TRunDlg& dlg) : dlg_(dlg) {}
  bool Step(int done, int total, const std::string& what) override {
    if (!what.empty()) dlg_.Caption = what;
    dlg_.listener_->Progress(done, total, what);
    // Only a command that can be put back, or whose case may be dropped, is stopped. Relaxed order
    // is enough, as the flag announces no other data.
    return !(dlg_.cancellable_ && dlg_.cancel_.load(std::memory_order_relaxed));
  }

 private:
  TRunDlg& dlg_;
};

// Wraps a command so that a cancel leaves case, controls and view as they were before it. The
// order matters: the snapshot is taken before the engine gets its progress callback, and the
// callback is detached before anything is put back, because it lives on this stack frame.
template <typename Command>
bool TRunDlg::Cancellable(Command&& command) {
  // Commands nest: RobustnessOnItems reaches CalcRob, which calls Cancellable again. The inner
  // call just runs, so the outermost one alone takes the snapshot and restores it, and a cancel
  // undoes the whole command and not its last part.
  if (commandDepth_ > 0) return command();
  // Lowers the depth even if the command throws; otherwise later commands would pass for nested
  // ones and run without a snapshot.
  struct TDepth {
    int& depth;
    explicit TDepth(int& d) : depth(d) { ++depth; }
    ~TDepth() { --depth; }
  } depth(commandDepth_);
  std::optional<TCaseBackup> backup;
  if (KeepCaseOnCancel) {
    try {
      backup.emplace(c_);
    } catch (const std::bad_alloc&) {
      // Without the copy the command cannot be put back, so it runs to its end.
    }
  }
  // With KeepCaseOnCancel false the caller gives up the case after a cancel, so no copy is needed.
  // With it true, a copy that did not fit in memory makes the command unstoppable.
  cancellable_ = !KeepCaseOnCancel || backup.has_value();
  // The backup covers the case only. Controls, view state, candidate levels and the engine's DM
  // name live outside it and are kept separately.
  const TRunControls controls = *this;
  const TViewState view = view_;
  const std::vector<float> levels = engine_.CandidateLevels;
  const std::string dmName = engine_.DmName;
  TCommandSteps steps(*this);
  engine_.Work = &steps;
  // Emptied so that the side file cannot receive weights left by an earlier command when this one
  // computes none.
  engine_.LastGlobalWeights.clear();
  bool ok = command();
  engine_.Work = nullptr;
  if (Cancelled()) {
    ok = false;
    if (backup) backup->Restore(c_);
    static_cast<TRunControls&>(*this) = controls;
    view_ = view;
    // The saved pointer belongs to a record from before the restore, so the backup is asked for
    // that record's counterpart in the case as it now stands.
    if (backup && view.CurrentExpert) view_.CurrentExpert = backup->Restored(view.CurrentExpert);
    engine_.CandidateLevels = levels;
    engine_.DmName = dmName;
  }
  cancellable_ = false;
  cancel_.store(false, std::memory_order_relaxed);
  WriteSideFile();
  return ok;
}

// The side file holds the last global weights a command computed, whether it
// succeeded or not (a run stopped by an unassessed item still wrote it). It is
// a by-product: a file that cannot be written fails nothing.
void TRunDlg::WriteSideFile() {
  if (SideFilePath.empty() || Cancelled() || engine_.LastGlobalWeights.empty()) return;
  (void)WriteWeightsFile(SideFilePath, engine_.LastGlobalWeights);
}

bool TRunDlg::RunCase() {
  return Cancellable([this] { return RunButtonCommand(); });
}

bool TRunDlg::RunButtonCommand() {
  LastCode = RunOk;
  LastMessage.clear();
  // The flag is read before it is cleared, as it tells that the decision makers come from a
  // robustness run and have to go. It must be false before RunCheck, which would otherwise switch
  // the discrepancy analysis off.
  if (c_.Settings.RobustnessDone) DropDecisionMakers(c_, &view_, listener_);
  c_.Settings.RobustnessDone = false;
  c_.Settings.RobustnessOnExperts = false;
  EnableCommand(TResultCommand::BilinearLoss, false);
  BLossCaption = "Bilinear Loss";
  RobustnessCaption = "Robustness";
  const bool ok = RunCheck();
  for (TResultCommand cmd :
       {TResultCommand::ExpertScores, TResultCommand::Solution, TResultCommand::BilinearLoss,
        TResultCommand::RangeExperts, TResultCommand::RangeItems})
    EnableCommand(cmd, ok);
  // Robustness results belong to the command that made them, so a plain RUN disables their display
  // even when it succeeds.
  EnableCommand(TResultCommand::Robustness, false);
  if (ok) {
    view_.ResultMode = ResultData;
    ShowResultArea(true);
    UpdateExperts(ExpertsScoresView);
  }
  return ok;
}

// --- Robustness ------------------------------------------------------------------------

TRobustnessRefusal RobustnessRefusal(Int16 weightMethod, bool onExperts) {
  // Equal weights are refused on items only; on experts they pass, and user weights are refused
  // for both. It needs no dialog, so the leave-out analysis can ask before it starts a run.
  if (!onExperts && weightMethod == WeightEqual)
    return {RobRefusedItemsEqual, "Can`t run robustness/items with equal weights"};
  if (!onExperts && weightMethod == WeightUser)
    return {RobRefusedItemsUser, "Can`t run robustness/items with user weights"};
  if (onExperts && weightMethod == WeightUser)
    return {RobRefusedExpertsUser, "Can`t run robustness/experts with user weights"};
  return {};
}

bool TRunDlg::RobustnessOnItems() {
  return Cancellable([this] { return RobItemsCommand(); });
}

bool TRunDlg::RobustnessOnExperts() {
  return Cancellable([this] { return RobExpertsCommand(); });
}

bool TRunDlg::RobItemsCommand() {
  LastCode = RunOk;
  LastMessage.clear();
  if (const TRobustnessRefusal r = RobustnessRefusal(c_.Settings.WeightMethod, false);
      r.Code != RunOk) {
    Message(r.Code, r.Message);
    return false;
  }
  return RobButton(false);
}

bool TRunDlg::RobExpertsCommand() {
  LastCode = RunOk;
  LastMessage.clear();
  if (const TRobustnessRefusal r = RobustnessRefusal(c_.Settings.WeightMethod, true);
      r.Code != RunOk) {
    Message(r.Code, r.Message);
    return false;
  }
  return RobButton(true);
}

bool TRunDlg::RobButton(bool onExperts) {
  // Set before CalcRob, which chooses between reduced runs on experts and on items by this
  // setting.
  c_.Settings.RobustnessOnExperts = onExperts;
  EnableCommand(TResultCommand::Robustness, false);
  const bool ok = CalcRob();
  // After a cancel the outermost Cancellable puts the state back, so no result is shown and no
  // further button changed here.
  if (Cancelled()) return false;
  EnableCommand(TResultCommand::Robustness, ok);
  EnableCommand(TResultCommand::BilinearLoss, ok);
  EnableCommand(TResultCommand::ExpertScores, false);
  EnableCommand(TResultCommand::Solution, false);
  ShowResultArea(true);
  if (ok) {
    if (onExperts)
      UpdateExperts(ExpertsRobustnessView);
    else
      ResultCommand(TResultCommand::Robustness);
  }
  return ok;
}

bool TRunDlg::CalcRob() {
  return Cancellable([this] { return CalcRobCommand(); });
}

// First a full run through RunCheck, then the reduced runs on items or experts. RobustnessDone is
// set before RunCheck because that keeps the discrepancy analysis off. If the full run fails, the
// reduced ones are skipped and RunCheck's code and message stand.
bool TRunDlg::CalcRobCommand() {
  TRunSettings& s = c_.Settings;
  DropDecisionMakers(c_, &view_, listener_);
  DiscrBox = false;
  s.Discrepancy = false;
  s.RobustnessDone = true;
  NextDmName = "None";
  const bool fullRun = RunCheck();
  // The full run's level, caption and weights are kept here and put back at the end, since the
  // reduced runs use the same settings, caption and engine.
  const float sigLevel = s.SigLevelInForce;
  const std::string caption = Caption;
  // The side file gets the full run's weights, whatever the reduced runs computed.
  const std::vector<float> fullRunWeights = engine_.LastGlobalWeights;
  TRunCode error = RunOk;
  if (fullRun) {
    listener_->BusyCursor(true);
    listener_->RepaintMainWindow();
    s.BestDmScore = 0;
    if (s.RobustnessOnExperts) {
      error = orvane::RobustnessOnExperts(c_, engine_);
      // A failed reduced run ends silently, but values that single precision
      // cannot score are named. The message is kept all the same, for the
      // batch program to say what failed.
      if (error == ErrNotComputable || error == ErrInvalidResult) {
        DisplayError(error);
      } else if (error != 0) {
        LastCode = error;
        if (error != ErrCancelled) LastMessage = ReducedRunMessage(error, true);
      }
    } else {
      error = orvane::RobustnessOnItems(c_, engine_);
      if (error == ErrSigLevelOutOfRange) SignLevelValid = false;
      // A cancel is no failure to report: the code is kept, but no message is shown.
      if (error == ErrCancelled)
        LastCode = error;
      else if (error != 0)
        Message(error, ReducedRunMessage(error, false));
    }
  }
  listener_->BusyCursor(false);
  s.SigLevelInForce = sigLevel;
  Caption = caption;
  engine_.LastGlobalWeights = fullRunWeights;
  return fullRun && error == 0;
}

// --- Result commands ---------------------------------------------------------------------

void TRunDlg::DisplaySolution() {
  TExpertRec* dm = c_.Experts[c_.ExpertCount + 1].get();
  if (!dm) return;
  view_.CurrentExpert = dm;
  listener_->DisplaySolution(*dm);
}

// Opens the experts window if it is closed and leaves it at that; an open one is refreshed. With
// nobody selected, expert 1 and row 1 are taken. In the scores view the decision maker's record
// becomes the selected one whenever it exists.
void TRunDlg::DisplayExperts() {
  if (!view_.Flags.ExpertsSheetOpen) {
    listener_->OpenExpertsWindow();
    return;
  }
  int row = 0;
  if (!view_.CurrentExpert && c_.Experts[1]) {
    view_.CurrentExpert = c_.Experts[1].get();
    row = 1;
  }
  if (view_.ExpertsView == ExpertsScoresView && c_.ExpertCount > 0) {
    if (TExpertRec* dm = c_.Experts[c_.ExpertCount + 1].get()) view_.CurrentExpert = dm;
  }
  listener_->RefreshExpertsWindow(!view_.Flags.BoundSheetActive, row);
}

void TRunDlg::UpdateExperts(Int16 expertsView) {
  // Unlike DisplayExperts this does not open a closed window, so a run finished without the
  // experts sheet leaves it closed.
  if (!view_.Flags.ExpertsSheetOpen) return;
  view_.LayoutExpertsView = -1;
  view_.ExpertsView = expertsView;
  ResetCaptions();
  DisplayExperts();
}

void TRunDlg::ResultCommand(TResultCommand cmd) {
  switch (cmd) {
    case TResultCommand::Solution:
      view_.ResultMode = ResultSolution;
      BLossCaption = "Bilinear Loss";
      DisplaySolution();
      break;
    case TResultCommand::ExpertScores:
      view_.ExpertsView = ExpertsScoresView;
      ResetCaptions();
      DisplayExperts();
      break;
    case TResultCommand::BilinearLoss: {
      // The mode in force is kept before it is overwritten below, because the layout and the
      // choice of windows depend on where the command came from.
      const Int16 m = view_.ResultMode;
      const TExpertRec* newest =
          c_.ExpertCount > 0 ? c_.Experts[c_.ExpertCount + 1].get() : nullptr;
      // The decision maker's solution is shown when nobody is selected, in the scores view, or
      // when the newest decision maker is selected. It is settled before UpdateExperts, which can
      // change both the view and the selection.
      const bool showSolution = !view_.CurrentExpert || view_.ExpertsView == ExpertsScoresView ||
                                view_.CurrentExpert == newest;
      if (view_.ExpertsView != ExpertsDataView && m != ResultSolution)
        UpdateExperts(ExpertsDataView);
      view_.ResultMode = ResultBilinearLoss;
      BLossCaption = "Bilinear Loss";
      if (showSolution) DisplaySolution();
      view_.LayoutResultMode = m;
      listener_->RedrawItemsWindows();
      if (view_.Flags.ExpertsSheetOpen && !showSolution && m != ResultSolution)
        listener_->ShowExpertLosses();
      break;
    }
    case TResultCommand::Robustness:
      if (!c_.Settings.RobustnessDone) DisplayExperts();
      if (c_.Settings.RobustnessOnExperts) {
        UpdateExperts(ExpertsRobustnessView);
      } else {
        view_.ExpertsView = ExpertsDataView;
        view_.ResultMode = ResultRobustness;
        ResetCaptions();
        DisplaySolution();
      }
      break;
    case TResultCommand::RangeExperts:
    case TResultCommand::RangeItems: {
      RangeGraphKind = cmd == TResultCommand::RangeExperts ? 1 : 0;
      // After a new run the open graphs show old results, so they are closed once, at the first
      // graph asked for. Clearing the flag lets the experts and items graphs then stay open side
      // by side.
      const bool stale = RangeGraphsStale;
      if (stale) listener_->CloseRangeGraphs();
      listener_->ShowRangeGraph(RangeGraphKind, !stale && view_.Flags.ExpertsSheetOpen);
      RangeGraphsStale = false;
      break;
    }
  }
}

// --- RESET ---------------------------------------------------------------------------------

void TRunDlg::ResetRunDialog() {
  DropDecisionMakers(c_, &view_, listener_);
  // Goes through SetBayesianUpdates, which undoes the updates only while the setting is still on,
  // and therefore comes before ResetRunState.
  if (c_.Settings.BayesianUpdates) SetBayesianUpdates(false);
  ResetRunState(c_);
  DmOptBox = true;
  BayUpdBox = false;
  DiscrBox = false;
  WeightChoice = WeightGlobal;
  // These two are read back from the settings after ResetRunState, so the boxes show whatever it
  // left there.
  Chi2New = c_.Settings.ChiSquareNew;
  InfNew = c_.Settings.InfoNew;
  SignLevelText.clear();
  SignLevelGroup();
  ShowResultArea(false);
  Enabled.fill(false);
  SearchNote.clear();
  UpdateExperts(ExpertsDataView);
  listener_->CloseRangeGraphs();
}

}  // namespace orvane
