/*
 * Drives a TRunDlg over a view of the case with no window behind it, then passes the view and the
 * name of the run's decision maker to the analysis. Both analyses share RunWithControls and put
 * their own refusals before it, so a refused one leaves the view unrun. A failed run returns early
 * with its code and message, and the scores keep their defaults.
 */
#include "run/AnalysisRuns.h"

namespace orvane {

TControlsRun RunWithControls(TCase& view, const TRunControls& controls) {
  TControlsRun r;
  TViewState viewState;
  TRunDlg dlg(view, viewState);
  dlg.KeepCaseOnCancel = false;
  static_cast<TRunControls&>(dlg) = controls;
  dlg.SideFilePath.clear();
  // The controls came with the case's settings; the boxes and choices say the same.
  dlg.NewWeight(controls.WeightChoice);
  dlg.SetDmOptimisation(controls.DmOptBox);
  dlg.SetChi2New(controls.Chi2New);
  dlg.SetInfNew(controls.InfNew);
  dlg.DMnameExit();
  const bool ran = dlg.RunCase();
  // Only the name is taken over from the dialog's engine, and it is taken before the failure
  // check, since cross-validation can go on after a run that failed in the engine.
  r.Engine.DmName = dlg.Engine().DmName;
  if (!ran) {
    // A failure without a code must not pass for success, as Ok() tests for RunOk alone.
    r.Code = dlg.LastCode != RunOk ? dlg.LastCode : ErrEngineException;
    r.Message = dlg.LastMessage;
    return r;
  }
  const TExpertRec& dm = *view.Experts[view.ExpertCount + 1];
  r.SigLevel = view.Settings.SigLevelInForce;
  r.FullDm = {dm.Calibration, dm.MeanInfoRealiz, dm.UnnormWeight, dm.SeedCount};
  return r;
}

TCrossValRun CrossValidateWithControls(TCase& view, const TRunControls& controls,
                                       const TCrossValOptions& o) {
  TCrossValRun r;
  // What refuses cross-validation refuses it before any run.
  TRunSettings planned = view.Settings;
  planned.WeightMethod = controls.WeightChoice;
  planned.BayesianUpdates = controls.BayUpdBox;
  r.CrossVal = CrossValRefusal(planned, CrossValSeedCount(view), o.TrainSizes);
  if (r.CrossVal.Code != RunOk) return r;
  r.Run = RunWithControls(view, controls);
  // A run that failed in the engine leaves each split its own training run.
  if (!r.Run.Ok() && !FailedInTheEngine(r.Run.Code)) {
    r.CrossVal.Code = r.Run.Code;
    r.CrossVal.Message = r.Run.Message;
    return r;
  }
  r.CrossVal = CrossValidate(view, r.Run.Engine, o);
  return r;
}

TLeaveOutRun LeaveOutWithControls(TCase& view, const TRunControls& controls,
                                  const TLeaveOutOptions& o) {
  TLeaveOutRun r;
  if (const TRobustnessRefusal refusal = RobustnessRefusal(controls.WeightChoice, o.OnExperts);
      refusal.Code != RunOk) {
    r.Run.Code = refusal.Code;
    r.Run.Message = refusal.Message;
    return r;
  }
  r.Run = RunWithControls(view, controls);
  if (r.Run.Ok()) r.LeaveOut = LeaveOut(view, r.Run.Engine, o);
  return r;
}

}  // namespace orvane
