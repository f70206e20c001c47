// The run window through real events: RUN on the example case and what each
// result command asks of the windows; the robustness analyses with their
// progress on the worker thread; Cancel in the middle of an analysis on a
// large case; the input lock while a command works; RESET after Bayesian
// updates; the fields, their colours and the refusals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "case/CaseCopy.h"
#include "case/Utils.h"
#include "files/CaseLoad.h"
#include "gui/run/RunWindow.h"
#include "run/RecordingListener.h"
#include "support/CaseDump.h"
#include "support/GeneratedStudy.h"
#include "support/TestPaths.h"
#include "support/WaitUntil.h"

namespace orvane::gui {
namespace {

using orvane::test::RecordingListener;
using test::WaitUntil;

// The fields in which two cases differ ("" when none).
std::string Differences(const TCase& a, const TCase& b) {
  return orvane::test::DumpDifferences(orvane::test::CaseDump(a), orvane::test::CaseDump(b));
}

std::unique_ptr<TCase> LoadReactor() {
  auto c = std::make_unique<TCase>();
  const LoadResult r =
      LoadCasePair(*c, (orvane::test::SourceDir() / "examples" / "reactor").string());
  EXPECT_TRUE(r.ok()) << r.Message;
  return c;
}

// Holds the worker thread at the first report of one reduced run until the
// test lets it go, and keeps the reports of the reduced runs, each once.
class StepGate {
 public:
  explicit StepGate(std::string at) : at_(std::move(at)) {}
  void Report(const TWorkProgress& p) {
    std::unique_lock<std::mutex> lock(m_);
    if (p.Text.rfind("Filtering ", 0) != 0) return;
    if (!seen_.empty() && seen_.back().Done == p.Done && seen_.back().Text == p.Text) return;
    seen_.push_back(p);
    if (p.Text != at_ || held_) return;
    held_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return released_; });
  }
  bool Held() {
    const std::lock_guard<std::mutex> lock(m_);
    return held_;
  }
  void Release() {
    const std::lock_guard<std::mutex> lock(m_);
    released_ = true;
    cv_.notify_all();
  }
  std::vector<TWorkProgress> Seen() {
    const std::lock_guard<std::mutex> lock(m_);
    return seen_;
  }

 private:
  std::string at_;
  std::mutex m_;
  std::condition_variable cv_;
  bool held_ = false;
  bool released_ = false;
  std::vector<TWorkProgress> seen_;
};

struct RunWindowAlone : ::testing::Test {
  std::unique_ptr<TCase> c;
  TViewState view;
  RecordingListener listener;
  std::unique_ptr<QMdiArea> area;
  QMdiSubWindow* sub = nullptr;
  RunWindow* frm = nullptr;

  // The case after the Calculate check, with its run window in a work space.
  void Open(std::unique_ptr<TCase> loaded) {
    c = std::move(loaded);
    view.Flags.ExpertsSheetOpen = true;
    ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
    area = std::make_unique<QMdiArea>();
    area->resize(1100, 900);
    area->show();
    frm = new RunWindow(*c, view, listener);
    sub = area->addSubWindow(frm);
    sub->show();
    sub->adjustSize();
    ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
    listener = RecordingListener();
  }
  void TearDown() override {
    // The window goes before the case it works on.
    area.reset();
  }

  // A check box or radio button takes a click on its indicator.
  void Click(QAbstractButton* b) {
    const bool indicator = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, indicator ? QPoint(6, b->height() / 2) : QPoint());
  }
  void ClickAndWait(QAbstractButton* b) {
    Click(b);
    ASSERT_TRUE(WaitUntil([this] { return !frm->Working(); }));
  }
  void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
  }
  // Leaving an edit for the next control.
  void Leave(QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Tab); }
  bool Enabled(QPushButton* b) const { return b->isEnabled(); }
  TExpertRec* Newest() const { return c->Experts[c->ExpertCount + 1].get(); }
};

// A study whose best expert skipped a question: the optimisation stops at that
// expert's level, and the window says so above the result commands; on the
// example, whose search tries every level, there is no such line.
TEST_F(RunWindowAlone, TheResultAreaSaysWhereTheOptimisationStopped) {
  Open(orvane::test::StudyWhoseBestExpertSkipped(8, 20, 11, {3, 6}).Case);
  frm->Activated();
  ClickAndWait(frm->RunButton);
  ASSERT_TRUE(frm->ResultArea->isVisible()) << frm->Dlg().LastMessage;
  EXPECT_TRUE(frm->SearchNoteLabel->isVisible());
  const QString note = frm->SearchNoteLabel->text();
  EXPECT_TRUE(note.startsWith("The DM optimisation stopped at significance level "))
      << note.toStdString();
  EXPECT_TRUE(note.contains("I6")) << note.toStdString();
  // The whole line stays inside the window.
  EXPECT_LE(frm->SearchNoteLabel->geometry().right(), frm->ResultArea->width());

  ClickAndWait(frm->ResetButton);
  EXPECT_FALSE(frm->SearchNoteLabel->isVisible());
}

TEST_F(RunWindowAlone, RunOnTheExampleCaseGivesTheRunsResultsAndEveryResultCommandItsView) {
  Open(LoadReactor());
  EXPECT_EQ(sub->windowTitle(), "Run Parameters");
  EXPECT_FALSE(frm->ResultArea->isVisible());
  for (QPushButton* b : {frm->DSolutionButton, frm->DEScoresButton, frm->DBLossButton,
                         frm->DRobustnessButton, frm->RangeExpertsButton, frm->RangeItemsButton})
    EXPECT_FALSE(Enabled(b)) << b->text().toStdString();
  const int heightBefore = sub->height();

  frm->Activated();
  ClickAndWait(frm->RunButton);

  // The same results as the run control gives on a fresh load of the case.
  auto direct = LoadReactor();
  TViewState directView;
  directView.Flags.ExpertsSheetOpen = true;
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*direct, nullptr)));
  TRunDlg dlg(*direct, directView);
  dlg.Activate();
  ASSERT_TRUE(dlg.RunCase());
  EXPECT_EQ(Differences(*c, *direct), "");
  ASSERT_NE(Newest(), nullptr);

  // The result area unfolds; the window grows by its height.
  EXPECT_TRUE(frm->ResultArea->isVisible());
  EXPECT_EQ(sub->height(), heightBefore + frm->ResultArea->height() + frm->layout()->spacing());
  EXPECT_TRUE(Enabled(frm->DSolutionButton));
  EXPECT_TRUE(Enabled(frm->DEScoresButton));
  EXPECT_TRUE(Enabled(frm->DBLossButton));
  EXPECT_FALSE(Enabled(frm->DRobustnessButton));
  EXPECT_TRUE(Enabled(frm->RangeExpertsButton));
  EXPECT_TRUE(Enabled(frm->RangeItemsButton));
  EXPECT_EQ(view.ExpertsView, ExpertsScoresView);
  EXPECT_TRUE(listener.Has("refresh experts front row 1"));
  EXPECT_TRUE(listener.messages.empty());

  struct Step {
    QPushButton* button;
    Int16 resultMode;
    Int16 expertsView;
    const char* effect;
  };
  const Step steps[] = {
      {frm->DSolutionButton, ResultSolution, ExpertsScoresView, "solution DMaker 1"},
      {frm->DEScoresButton, ResultSolution, ExpertsScoresView, "refresh experts front"},
      {frm->DBLossButton, ResultBilinearLoss, ExpertsScoresView, "solution DMaker 1"},
      {frm->RangeExpertsButton, ResultBilinearLoss, ExpertsScoresView, "range graph 1 new"},
      {frm->RangeExpertsButton, ResultBilinearLoss, ExpertsScoresView, "range graph 1 reuse"},
      {frm->RangeItemsButton, ResultBilinearLoss, ExpertsScoresView, "range graph 0 reuse"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button->text().toStdString() + " " + s.effect);
    listener.effects.clear();
    Click(s.button);
    EXPECT_EQ(view.ResultMode, s.resultMode);
    EXPECT_EQ(view.ExpertsView, s.expertsView);
    EXPECT_TRUE(listener.Has(s.effect));
  }
  EXPECT_EQ(view.CurrentExpert, Newest());
  EXPECT_TRUE(listener.messages.empty());
}

TEST_F(RunWindowAlone, RobustnessReportsEachLeftOutRecordOnTheBarAndInTheCaption) {
  for (const bool onExperts : {true, false}) {
    SCOPED_TRACE(onExperts ? "experts" : "items");
    Open(LoadReactor());
    ClickAndWait(frm->RunButton);
    const int total = onExperts ? 6 : 10;
    const QString third = onExperts ? "Filtering Expert: CMoreau" : "Filtering Item: WeldCrack";
    auto gate = std::make_shared<StepGate>(third.toStdString());
    frm->SetProgressHook([gate](const TWorkProgress& p) { gate->Report(p); });

    Click(onExperts ? frm->RobExButton : frm->RobItButton);
    ASSERT_TRUE(WaitUntil([&] { return gate->Held(); }));
    // Held at the third record: the bar and the caption say so, and the
    // window's other controls are off.
    ASSERT_TRUE(WaitUntil([&] { return frm->WorkProgress->value() == 3; }));
    EXPECT_EQ(frm->WorkProgress->maximum(), total);
    EXPECT_EQ(frm->WorkProgress->text(), QString("3 of %1").arg(total));
    EXPECT_EQ(sub->windowTitle(), third);
    EXPECT_TRUE(frm->WorkArea->isVisible());
    EXPECT_TRUE(frm->WorkCancelButton->isEnabled());
    EXPECT_FALSE(frm->RunButton->isEnabled());
    EXPECT_FALSE(frm->ResetButton->isEnabled());
    gate->Release();
    ASSERT_TRUE(WaitUntil([this] { return !frm->Working(); }));

    // One report per left-out record, and the last when all are done.
    const auto seen = gate->Seen();
    ASSERT_EQ(static_cast<int>(seen.size()), total + 1);
    for (int k = 0; k <= total; ++k) {
      EXPECT_EQ(seen[static_cast<std::size_t>(k)].Done, k);
      EXPECT_EQ(seen[static_cast<std::size_t>(k)].Shown, std::min(k + 1, total));
      EXPECT_EQ(seen[static_cast<std::size_t>(k)].Total, total);
    }
    EXPECT_EQ(seen[2].Text, third.toStdString());
    EXPECT_FALSE(frm->WorkArea->isVisible());
    EXPECT_EQ(sub->windowTitle(), "Run Parameters");
    EXPECT_TRUE(frm->DRobustnessButton->isEnabled());
    EXPECT_TRUE(frm->DBLossButton->isEnabled());
    EXPECT_FALSE(frm->DSolutionButton->isEnabled());
    EXPECT_FALSE(frm->DEScoresButton->isEnabled());
    EXPECT_TRUE(c->Settings.RobustnessDone);
    if (onExperts) {
      EXPECT_EQ(view.ExpertsView, ExpertsRobustnessView);
    } else {
      EXPECT_EQ(view.ResultMode, ResultRobustness);
      EXPECT_TRUE(listener.Has("solution None"));
    }
    EXPECT_TRUE(listener.Has("close DMaker 1")) << "the earlier DM's sheet is closed";
    area.reset();
  }
}

TEST_F(RunWindowAlone,
       CancelInTheMiddleOfAnAnalysisLeavesTheCaseAsItWasAndALaterRunAsOnAFreshLoad) {
  Open(orvane::test::GeneratedStudy(200, 200));
  const TCaseCopy before = CopyCase(*c);
  auto gate = std::make_shared<StepGate>("Filtering Expert: E3");
  frm->SetProgressHook([gate](const TWorkProgress& p) { gate->Report(p); });
  // A window of another part of the program takes no input meanwhile.
  QPushButton other(QStringLiteral("other"));
  int otherClicks = 0;
  QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });
  other.show();

  Click(frm->RobExButton);
  ASSERT_TRUE(WaitUntil([&] { return gate->Held(); }));
  EXPECT_EQ(gate->Seen().back().Total, 200);
  const QString name = frm->DMname->text();
  Click(&other);
  QTest::keyClick(frm->DMname, Qt::Key_X);
  EXPECT_EQ(otherClicks, 0);
  EXPECT_EQ(frm->DMname->text(), name);
  Click(frm->WorkCancelButton);
  gate->Release();
  ASSERT_TRUE(WaitUntil([this] { return !frm->Working(); }));

  EXPECT_EQ(gate->Seen().size(), 3u) << "it stopped before the next expert";
  EXPECT_EQ(Differences(*c, *before.Copy), "");
  EXPECT_TRUE(listener.effects.empty());
  EXPECT_TRUE(listener.messages.empty());
  EXPECT_FALSE(frm->ResultArea->isVisible());
  EXPECT_TRUE(frm->RunButton->isEnabled());
  Click(&other);
  EXPECT_EQ(otherClicks, 1) << "the input is free again";

  ClickAndWait(frm->RunButton);
  auto fresh = orvane::test::GeneratedStudy(200, 200);
  TViewState freshView;
  ASSERT_TRUE(CalculateCheckPassed(CalculateCheck(*fresh, nullptr)));
  TRunDlg dlg(*fresh, freshView);
  ASSERT_TRUE(dlg.RunCase());
  EXPECT_EQ(Differences(*c, *fresh), "");
}

TEST_F(RunWindowAlone, EscapeCancelsAndClosingWaitsForTheCommandToStop) {
  Open(LoadReactor());
  auto gate = std::make_shared<StepGate>("Filtering Item: ReliefLeak");
  frm->SetProgressHook([gate](const TWorkProgress& p) { gate->Report(p); });
  const TCaseCopy before = CopyCase(*c);
  Click(frm->RobItButton);
  ASSERT_TRUE(WaitUntil([&] { return gate->Held(); }));
  QTest::keyClick(frm->WorkCancelButton, Qt::Key_Escape);
  sub->close();  // refused while it works
  EXPECT_TRUE(sub->isVisible());
  gate->Release();
  ASSERT_TRUE(WaitUntil([this] { return !frm->Working(); }));
  EXPECT_EQ(Differences(*c, *before.Copy), "");
}

TEST_F(RunWindowAlone, ResetAfterBayesianUpdatesRestoresEveryQuantileAndFoldsTheResults) {
  Open(LoadReactor());
  const auto original = LoadReactor();
  // The quantiles 1..3 of every assessment (the slots around them hold the
  // intrinsic ends a run leaves there).
  const auto sameValues = [&] {
    for (int e = 1; e <= 6; ++e)
      for (int i = 1; i <= 14; ++i)
        for (int k = 1; k <= 3; ++k)
          if (c->Experts[e]->Assess[i]->Values[k] != original->Experts[e]->Assess[i]->Values[k])
            return false;
    return true;
  };
  const int heightBefore = sub->height();
  // A first run builds the assessment map that the update works through.
  ClickAndWait(frm->RunButton);
  Click(frm->BayUpdBox);
  EXPECT_TRUE(c->Settings.BayesianUpdates);
  EXPECT_FALSE(sameValues()) << "the updates changed the quantiles";
  ClickAndWait(frm->RunButton);
  ASSERT_TRUE(frm->ResultArea->isVisible());

  Click(frm->ResetButton);
  QApplication::processEvents();  // the window takes its new size
  EXPECT_TRUE(sameValues());
  EXPECT_FALSE(c->Settings.BayesianUpdates);
  EXPECT_FALSE(frm->BayUpdBox->isChecked());
  EXPECT_TRUE(frm->DMOptBox->isChecked());
  EXPECT_TRUE(frm->GlButton->isChecked());
  EXPECT_EQ(c->Experts[7], nullptr) << "the DMs after the six experts are gone";
  EXPECT_FALSE(frm->ResultArea->isVisible());
  EXPECT_EQ(sub->height(), heightBefore);
  EXPECT_TRUE(listener.Has("close range graphs"));
}

TEST_F(RunWindowAlone, FieldsAreColouredOnLeavingAndRefusedRunsKeepTheResultsOff) {
  Open(LoadReactor());
  const auto red = [](QLineEdit* e) {
    return e->palette().color(QPalette::Base) == QColor(255, 0, 0);
  };

  Type(frm->CalPowerEdit, "0.09");
  Leave(frm->CalPowerEdit);
  EXPECT_TRUE(red(frm->CalPowerEdit));
  ClickAndWait(frm->RunButton);
  EXPECT_EQ(listener.messages, std::vector<std::string>{"Illegal Calibration Power parameter"});
  EXPECT_FALSE(frm->ResultArea->isVisible());
  EXPECT_FALSE(frm->DSolutionButton->isEnabled());
  Type(frm->CalPowerEdit, " 0.1 ");
  Leave(frm->CalPowerEdit);
  EXPECT_FALSE(red(frm->CalPowerEdit));

  // Without DM optimisation the significance level appears with its bounds.
  EXPECT_FALSE(frm->SignLevelEdit->isVisible());
  Click(frm->DMOptBox);
  EXPECT_TRUE(frm->SignLevelEdit->isVisible());
  EXPECT_TRUE(frm->SignLevelLabel->isVisible());
  EXPECT_EQ(frm->SignLevelLabelMin->text(), "0.0 <=");
  EXPECT_EQ(frm->SignLevelLabelMax->text().left(3), "<= ");
  const float high = c->Settings.SigLevelHigh;
  EXPECT_GT(high, 0.0f);
  Type(frm->SignLevelEdit, "0.9");
  Leave(frm->SignLevelEdit);
  EXPECT_EQ(red(frm->SignLevelEdit), 0.9f > high);

  // Equal weights with optimisation are refused; the weights' group binds.
  Click(frm->DMOptBox);
  Click(frm->EqButton1);
  EXPECT_EQ(c->Settings.WeightMethod, WeightEqual);
  listener.messages.clear();
  ClickAndWait(frm->RunButton);
  EXPECT_EQ(listener.messages,
            std::vector<std::string>{
                "DM optimization can be performed with the Global and Item Weights only"});
  listener.messages.clear();
  ClickAndWait(frm->RobItButton);
  EXPECT_EQ(listener.messages,
            std::vector<std::string>{"Can`t run robustness/items with equal weights"});
}

TEST_F(RunWindowAlone, ATypedDecisionMakerNameNamesTheNextRunOnly) {
  Open(LoadReactor());
  frm->Activated();
  Type(frm->DMname, "Alpha");
  ClickAndWait(frm->RunButton);
  EXPECT_EQ(Newest()->Id.str(), "Alpha");
  EXPECT_TRUE(frm->DMname->text().isEmpty());
  ClickAndWait(frm->RunButton);
  EXPECT_EQ(Newest()->Id.str(), "DMaker 2");
}

}  // namespace
}  // namespace orvane::gui
