#include "run/RunWork.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "case/Utils.h"
#include "engine/Robustness.h"
#include "files/WeightsFile.h"

namespace orvane {

// The listener of the command on the copy: window effects are kept for
// Finish, progress goes to the work's report.
class TRunWork::TRecorder final : public TRunListener {
 public:
  using TEffect = std::function<void(TRunListener&, const TTakenBack&)>;

  TRecorder(TRunWork& work, std::unordered_map<const TExpertRec*, TExpertRec*> back)
      : work_(work), back_(std::move(back)) {}

  std::vector<TEffect> Effects;
  std::vector<TExpertRec*> ClosedSheets;  // the case's records

  void ShowMessage(const std::string& text) override {
    Keep([text](TRunListener& l, const TTakenBack&) { l.ShowMessage(text); });
  }
  void RepaintMainWindow() override {
    Keep([](TRunListener& l, const TTakenBack&) { l.RepaintMainWindow(); });
  }
  void RunFinished(bool ok) override {
    Keep([ok](TRunListener& l, const TTakenBack&) { l.RunFinished(ok); });
  }
  void ShowAssessment(int expertSlot, int assessSlot) override {
    Keep([=](TRunListener& l, const TTakenBack&) { l.ShowAssessment(expertSlot, assessSlot); });
  }
  void OpenExpertsWindow() override {
    Keep([](TRunListener& l, const TTakenBack&) { l.OpenExpertsWindow(); });
  }
  void RefreshExpertsWindow(bool toFront, int cursorRow) override {
    Keep([=](TRunListener& l, const TTakenBack&) { l.RefreshExpertsWindow(toFront, cursorRow); });
  }
  void ShowExpertLosses() override {
    Keep([](TRunListener& l, const TTakenBack&) { l.ShowExpertLosses(); });
  }
  void DisplaySolution(TExpertRec& dm) override {
    const TExpertRec* copied = &dm;
    Keep([copied](TRunListener& l, const TTakenBack& map) {
      if (TExpertRec* own = map.Expert(copied)) l.DisplaySolution(*own);
    });
  }
  void RedrawItemsWindows() override {
    Keep([](TRunListener& l, const TTakenBack&) { l.RedrawItemsWindows(); });
  }
  void ShowItemsDataWindow() override {
    Keep([](TRunListener& l, const TTakenBack&) { l.ShowItemsDataWindow(); });
  }
  void CloseRangeGraphs() override {
    Keep([](TRunListener& l, const TTakenBack&) { l.CloseRangeGraphs(); });
  }
  void ShowRangeGraph(int kind, bool reuse) override {
    Keep([=](TRunListener& l, const TTakenBack&) { l.ShowRangeGraph(kind, reuse); });
  }
  void ExpertsViewReset() override {
    Keep([](TRunListener& l, const TTakenBack&) { l.ExpertsViewReset(); });
  }
  void CloseDmSheets(const TExpertRec& dm) override {
    // Resolved now, while the copy's record still lives: its sheet is bound
    // to the case's record, which goes when the copy is taken back.
    const auto it = back_.find(&dm);
    if (it != back_.end()) ClosedSheets.push_back(it->second);
  }
  void Progress(int done, int total, const std::string& what) override {
    work_.Report(done, total, what);
  }

 private:
  void Keep(TEffect effect) { Effects.push_back(std::move(effect)); }

  TRunWork& work_;
  std::unordered_map<const TExpertRec*, TExpertRec*> back_;
};

TRunWork::TRunWork(TCase& c, TViewState& view, TRunDlg& dlg, TRunCommand cmd)
    : c_(c),
      view_(view),
      dlg_(dlg),
      cmd_(cmd),
      controls_(dlg),
      lastCode_(dlg.LastCode),
      lastMessage_(dlg.LastMessage),
      engine_(std::move(dlg.Engine())),
      viewCopy_(view) {
  progress_.Text = dlg.Caption;
}

void TRunWork::Prepare() {
  copy_ = CopyCase(c_);
  viewCopy_ = CopyView(view_, copy_);
  std::unordered_map<const TExpertRec*, TExpertRec*> back;
  for (const auto& [own, copied] : copy_.Experts) back[copied] = const_cast<TExpertRec*>(own);
  recorder_ = std::make_unique<TRecorder>(*this, std::move(back));
  twin_ = std::make_unique<TRunDlg>(*copy_.Copy, viewCopy_, recorder_.get(), controls_,
                                    std::move(engine_));
  twin_->LastCode = lastCode_;
  twin_->LastMessage = lastMessage_;
  // The side file of the global weights is written when the results are
  // taken, so that a cancelled command leaves no trace on disk either.
  twin_->SideFilePath.clear();
  // A cancelled command leaves only the copy, which goes: the twin keeps no
  // backup of it.
  twin_->KeepCaseOnCancel = false;
}

TRunWork::~TRunWork() = default;

void TRunWork::Report(int done, int total, const std::string& what) {
  TWorkProgress p;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Steps without a name (the candidate levels) keep the caption of the
    // record in hand.
    progress_.Done = done;
    progress_.Total = total;
    if (!what.empty()) progress_.Text = what;
    progress_.Shown = what.empty() ? done : std::min(done + 1, total);
    p = progress_;
  }
  if (OnProgress) OnProgress(p);
  if (cancel_) twin_->RequestCancel();
}

TWorkProgress TRunWork::Progress() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return progress_;
}

void TRunWork::Execute() {
  if (executed_) return;
  executed_ = true;
  try {
    // The copy is made here, off the user-interface thread, which meanwhile
    // only reads the case.
    Prepare();
    switch (cmd_) {
      case TRunCommand::Run:
        succeeded_ = twin_->RunCase();
        break;
      case TRunCommand::RobustnessItems:
        succeeded_ = twin_->RobustnessOnItems();
        break;
      case TRunCommand::RobustnessExperts:
        succeeded_ = twin_->RobustnessOnExperts();
        break;
    }
  } catch (const std::exception&) {
    // Out of memory outside the engine (which absorbs its own): the copy is
    // dropped, so the case stays as it was, and the user is told.
    cancelled_ = true;
    failedMessage_ = EngineErrorMessage(ErrEngineException, 0, 0);
  }
  if (cancel_ || (twin_ && twin_->Cancelled())) cancelled_ = true;
}

bool TRunWork::Finish(TRunListener& listener) {
  dlg_.Engine() = twin_ ? std::move(twin_->Engine()) : std::move(engine_);
  if (cancel_) cancelled_ = true;
  if (cancelled_) {
    if (!failedMessage_.empty()) listener.ShowMessage(failedMessage_);
    return false;
  }
  for (TExpertRec* dm : recorder_->ClosedSheets) listener.CloseDmSheets(*dm);
  const TTakenBack map = TakeBack(c_, copy_);
  TakeBackView(view_, viewCopy_, map);
  static_cast<TRunControls&>(dlg_) = static_cast<const TRunControls&>(*twin_);
  dlg_.LastCode = twin_->LastCode;
  dlg_.LastMessage = twin_->LastMessage;
  // A by-product: a file that cannot be written fails nothing.
  const std::vector<float>& weights = dlg_.Engine().LastGlobalWeights;
  if (!dlg_.SideFilePath.empty() && !weights.empty())
    (void)WriteWeightsFile(dlg_.SideFilePath, weights);
  for (const auto& effect : recorder_->Effects) effect(listener, map);
  return true;
}

}  // namespace orvane
