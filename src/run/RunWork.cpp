#include "run/RunWork.h"

#include <exception>
#include <new>
#include <string_view>
#include <utility>

#include "case/Utils.h"
#include "engine/Robustness.h"

namespace orvane {

namespace {

// Thrown through the command from a progress report once a cancel was asked
// for; the copy it leaves is dropped.
struct TCancelled {};

constexpr std::string_view ExpertStep = "Filtering Expert: ";
constexpr std::string_view ItemStep = "Filtering Item: ";

bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

int SeedItemCount(const TCase& c) {
  int n = 0;
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i)
    if (IsSeedItem(*c.Items[i])) ++n;
  return n;
}

}  // namespace

// The listener of the command on the copy: window effects are kept for
// Finish; the reduced runs' captions become progress reports, where a cancel
// stops the command.
class TRunWork::TRecorder final : public TRunListener {
 public:
  using TEffect = std::function<void(TRunListener&, const TTakenBack&)>;

  TRecorder(TRunWork& work, const TCase& copy,
            std::unordered_map<const TExpertRec*, TExpertRec*> back)
      : work_(work), copy_(copy), back_(std::move(back)) {}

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
  void Progress(const std::string& caption) override {
    const bool expert = StartsWith(caption, ExpertStep);
    if (!expert && !StartsWith(caption, ItemStep)) {
      Keep([caption](TRunListener& l, const TTakenBack&) { l.Progress(caption); });
      return;
    }
    if (total_ == 0) total_ = expert ? copy_.ExpertCount : SeedItemCount(copy_);
    ++done_;
    work_.Report(done_, total_, caption);
    if (work_.CancelRequested()) throw TCancelled{};
  }

 private:
  void Keep(TEffect effect) { Effects.push_back(std::move(effect)); }

  TRunWork& work_;
  const TCase& copy_;
  std::unordered_map<const TExpertRec*, TExpertRec*> back_;
  int done_ = 0;
  int total_ = 0;
};

TRunWork::TRunWork(TCase& c, TViewState& view, TRunDlg& dlg, TRunCommand cmd)
    : c_(c), view_(view), dlg_(dlg), cmd_(cmd), copy_(CopyCase(c)) {
  viewCopy_ = CopyView(view, copy_);
  std::unordered_map<const TExpertRec*, TExpertRec*> back;
  for (const auto& [own, copied] : copy_.Experts) back[copied] = const_cast<TExpertRec*>(own);
  recorder_ = std::make_unique<TRecorder>(*this, *copy_.Copy, std::move(back));
  twin_ = std::make_unique<TRunDlg>(*copy_.Copy, viewCopy_, recorder_.get(), dlg.Controls(),
                                    std::move(dlg.Engine()));
  progress_.Text = dlg.Caption;
}

TRunWork::~TRunWork() = default;

void TRunWork::Report(int done, int total, const std::string& text) {
  TWorkProgress p{done, total, text};
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    progress_ = p;
  }
  if (OnProgress) OnProgress(p);
}

TWorkProgress TRunWork::Progress() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return progress_;
}

void TRunWork::Execute() {
  if (executed_) return;
  executed_ = true;
  try {
    switch (cmd_) {
      case TRunCommand::Run:
        succeeded_ = twin_->RunButtonClick();
        break;
      case TRunCommand::RobustnessItems:
        succeeded_ = twin_->RobItemsButtonClick();
        break;
      case TRunCommand::RobustnessExperts:
        succeeded_ = twin_->RobExpertsButtonClick();
        break;
    }
  } catch (const TCancelled&) {
    cancelled_ = true;
  } catch (const std::exception&) {
    // Out of memory outside the engine (which absorbs its own): the copy is
    // dropped, so the case stays as it was, and the user is told.
    cancelled_ = true;
    failedMessage_ = EngineErrorMessage(ErrEngineException, 0, 0);
  }
  if (cancel_) cancelled_ = true;
}

bool TRunWork::Finish(TRunListener& listener) {
  dlg_.Engine() = std::move(twin_->Engine());
  if (cancel_) cancelled_ = true;
  if (cancelled_) {
    if (!failedMessage_.empty()) listener.ShowMessage(failedMessage_);
    return false;
  }
  for (TExpertRec* dm : recorder_->ClosedSheets) listener.CloseDmSheets(*dm);
  const TTakenBack map = TakeBack(c_, copy_);
  TakeBackView(view_, viewCopy_, map);
  dlg_.Controls() = twin_->Controls();
  for (const auto& effect : recorder_->Effects) effect(listener, map);
  return true;
}

}  // namespace orvane
