// RUN and the robustness analyses done off the user-interface thread. The
// command runs on a working copy of the case (and of the view state and the
// run window's controls) that the worker thread owns; the window effects it
// asks for are recorded. Afterwards the user-interface thread either takes
// the copy back into the case and carries out the recorded effects, or, after
// a cancel, drops the copy: the case is then exactly as before the command.
//
// How a window uses it:
//   auto work = std::make_unique<TRunWork>(c, view, dlg, TRunCommand::Run);  // UI thread
//   std::thread t([&] { work->Execute(); /* post "done" to the UI thread */ });
//   ... while it works: work->Progress() for the bar, work->RequestCancel() ...
//   t.join(); work->Finish(listener);                                          // UI thread
// Between the constructor and Finish, nothing may change the case, the view
// state or the run window's controls; reading them is safe (the worker
// copies the case at its start and reads it no more).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "case/CaseCopy.h"
#include "run/RunDlg.h"

namespace orvane {

enum class TRunCommand { Run, RobustnessItems, RobustnessExperts };

// How far the command is: Done of Total steps finished (Total 0 before the
// first report), and the caption of the step in hand ("Filtering Expert:
// AHansen"; the run window's caption until a reduced run starts).
struct TWorkProgress {
  int Done = 0;
  int Total = 0;
  std::string Text;
  // What the progress bar counts: for a reduced run the record in hand
  // (Done + 1, "3 of 6" while the third is left out), otherwise Done.
  int Shown = 0;
};

class TRunWork {
 public:
  // User-interface thread: takes the view state and the controls; the run
  // window's engine goes with the work until Finish. The case is copied on
  // the worker thread.
  TRunWork(TCase& c, TViewState& view, TRunDlg& dlg, TRunCommand cmd);
  ~TRunWork();
  TRunWork(const TRunWork&) = delete;
  TRunWork& operator=(const TRunWork&) = delete;

  // Worker thread, once: the command on the copy.
  void Execute();

  // Any thread. The command stops at its next step (a reduced run, a
  // candidate level); whenever it stops, Finish drops its results.
  void RequestCancel() { cancel_ = true; }
  bool CancelRequested() const { return cancel_; }
  TWorkProgress Progress() const;

  // Called on the worker thread after each progress report (the tests use it
  // to hold the command at a known step; a cancel asked there stops it at
  // this very step).
  std::function<void(const TWorkProgress&)> OnProgress;

  // User-interface thread, after Execute returned. Not cancelled: the case,
  // the view state and the controls take the command's results, and the
  // recorded window effects go to `listener`, in order (an items sheet bound
  // to a decision maker the command deleted is closed before the record is
  // freed). Cancelled: nothing changes but the engine's return. True when the
  // results were taken.
  bool Finish(TRunListener& listener);

  bool Cancelled() const { return cancelled_; }
  // The command's own result: the run or the analysis succeeded.
  bool Succeeded() const { return succeeded_; }
  TRunCommand Command() const { return cmd_; }

 private:
  class TRecorder;
  // Worker thread: the copies and the twin of the run window over them.
  void Prepare();
  void Report(int done, int total, const std::string& what);

  TCase& c_;
  TViewState& view_;
  TRunDlg& dlg_;
  TRunCommand cmd_;
  // The run window's state, taken when the work is made.
  TRunControls controls_;
  TRunCode lastCode_;
  std::string lastMessage_;
  TEngine engine_;
  TCaseCopy copy_;
  TViewState viewCopy_;
  std::unique_ptr<TRecorder> recorder_;
  std::unique_ptr<TRunDlg> twin_;

  std::atomic<bool> cancel_{false};
  bool executed_ = false;
  bool cancelled_ = false;
  bool succeeded_ = false;
  std::string failedMessage_;

  mutable std::mutex mutex_;
  TWorkProgress progress_;
};

}  // namespace orvane
