/*
 * Sends the rows of kMethods one after another through a single TRunDlg on one private view of the
 * case. TCompareSteps sits between dialog and caller: it turns the steps of a run into a share of
 * the whole, and an answer to stop into a cancel request. A refused or failed run still gives a
 * row with its code and message, and the loop moves on; a stop throws away the rows made so far.
 */
#include "run/Compare.h"

#include "case/RunView.h"
#include "engine/RunSummary.h"

namespace orvane {

namespace {

struct TMethod {
  const char* Name;
  Int16 Weights;
  bool Optimise;
};
constexpr TMethod kMethods[] = {
    {"Equal", WeightEqual, false},
    {"Global", WeightGlobal, false},
    {"Global, optimised", WeightGlobal, true},
    {"Item", WeightItem, false},
    {"Item, optimised", WeightItem, true},
};
constexpr int kMethodCount = static_cast<int>(std::size(kMethods));

// Passes the steps of each run on to the caller's callback as a part of the
// whole comparison, and stops the run when the callback says so.
class TCompareSteps : public TRunListener {
 public:
  // The dialog takes this listener in its constructor, so the pointer to the dialog is held by
  // reference and filled in afterwards; until then it is null.
  TCompareSteps(TWorkCallback* work, TRunDlg*& dlg) : work_(work), dlg_(dlg) {}
  void Start(int method) {
    method_ = method;
    Ask(0, 1);
  }
  void Progress(int done, int total, const std::string&) override { Ask(done, total); }
  bool Stopped() const { return stopped_; }

 private:
  // A method owns 100 units of the bar: method 2 at step 30 of 60 gives 2 * 100 + 50 = 250 of 500.
  // A total of 0 counts as the start of its part.
  void Ask(int done, int total) {
    if (work_ == nullptr || stopped_) return;
    // A run's own steps fill its part of the bar; the caption names the run.
    const int scaled = total > 0 ? method_ * 100 + done * 100 / total : method_ * 100;
    if (!work_->Step(scaled, kMethodCount * 100,
                     kMethods[method_].Name + std::string(" weights"))) {
      stopped_ = true;
      if (dlg_ != nullptr) dlg_->RequestCancel();
    }
  }

  TWorkCallback* work_;
  TRunDlg*& dlg_;
  int method_ = 0;
  bool stopped_ = false;
};

}  // namespace

TComparison CompareWeightMethods(const TCase& c, const TRunControls& controls,
                                 TWorkCallback* work) {
  TComparison result;
  auto view = RunViewOf(c);
  TViewState viewState;
  TRunDlg* running = nullptr;
  TCompareSteps steps(work, running);
  TRunDlg dlg(*view, viewState, &steps);
  running = &dlg;
  dlg.KeepCaseOnCancel = false;  // the view is dropped when stopped
  dlg.CalPowerText = controls.CalPowerText;
  dlg.IntRangeText = controls.IntRangeText;
  dlg.SetChi2New(controls.Chi2New);
  dlg.SetInfNew(controls.InfNew);
  for (int m = 0; m < kMethodCount; ++m) {
    const TMethod& method = kMethods[m];
    steps.Start(m);
    if (steps.Stopped()) break;
    dlg.NewWeight(method.Weights);
    dlg.SetDmOptimisation(method.Optimise);
    // RunCheck writes "0.0" over an empty level text and clears the DM name once it has used it,
    // so both texts are set again for each run.
    dlg.SignLevelText = controls.SignLevelText;
    dlg.SignLevelCheck();
    dlg.DmNameText = controls.DmNameText;
    dlg.DMnameExit();
    TCompareRow row;
    row.Method = method.Name;
    row.WeightMethod = method.Weights;
    row.Optimised = method.Optimise;
    const bool ok = dlg.RunCase();
    // Asked before the row is filled, since a cancelled run also returns false and would otherwise
    // be listed as a failure.
    if (steps.Stopped()) break;
    TCase& v = *view;
    row.Experts = v.ExpertCount;
    if (!ok) {
      row.Code = dlg.LastCode != RunOk ? dlg.LastCode : ErrEngineException;
      row.Message = dlg.LastMessage;
    } else {
      const TExpertRec& dm = *v.Experts[v.ExpertCount + 1];
      row.Calibration = dm.Calibration;
      row.InfoTotal = dm.MeanInfoTotal;
      row.InfoRealiz = dm.MeanInfoRealiz;
      row.Combined = dm.UnnormWeight;
      row.SigLevel = v.Settings.SigLevelInForce;
      row.WeightedExperts = ExpertsWithWeight(v);
    }
    result.Rows.push_back(std::move(row));
  }
  if (steps.Stopped()) {
    result.Code = ErrCancelled;
    result.Rows.clear();
  } else if (work != nullptr) {
    work->Step(kMethodCount * 100, kMethodCount * 100, {});
  }
  return result;
}

}  // namespace orvane
