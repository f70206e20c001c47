// The analysis windows the run window opens: the comparison of weight
// methods, cross-validation and leave-k-out robustness (the robustness
// buttons with K above 1). Each works on a view of the case on a thread of
// its own, shows the core's results, can be cancelled and leaves the case as
// it was.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include "gui/analyses/CompareWindow.h"
#include "gui/analyses/CrossValWindow.h"
#include "gui/analyses/LeaveOutWindow.h"
#include "gui/graphics/PlotCanvas.h"
#include "gui/run/RunWindow.h"
#include "run/Compare.h"
#include "support/GuiSupport.h"
#include "support/WaitUntil.h"

namespace orvane::gui {
namespace {

using test::Settle;
using test::WaitUntil;

struct AnalysesInMain : test::MainWindowFixture, ::testing::Test {
  AnalysesInMain() {
    main.resize(1250, 900);
    Open(CopyExample());
    main.CalculateItem->trigger();
    Settle();
    Frm()->Dlg().SideFilePath.clear();
    main.SetPrompts(&prompts);
  }
  ~AnalysesInMain() override { main.SetPrompts(nullptr); }
  RunWindow* Frm() { return main.RunWindowIfOpen(); }
  template <typename Window>
  Window* Active() {
    QMdiSubWindow* sub = main.MdiArea()->activeSubWindow();
    return sub ? qobject_cast<Window*>(sub->widget()) : nullptr;
  }
  void Wait(AnalysisWindow& w) {
    ASSERT_TRUE(WaitUntil([&] { return !w.Working(); }));
    Settle();
  }
  int DmCount() {
    int n = 0;
    for (int s = main.Case().ExpertCount + 1; main.Case().ExpertCount > 0 && main.Case().Experts[s];
         ++s)
      ++n;
    return n;
  }
};

TEST_F(AnalysesInMain, CompareWeightsShowsOneRowPerMethodAndKeepsTheCase) {
  QTest::mouseClick(Frm()->CompareButton, Qt::LeftButton);
  auto* w = Active<CompareWindow>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Compare Weight Methods");
  Wait(*w);
  ASSERT_EQ(w->Result().Code, RunOk);
  ASSERT_EQ(w->Result().Rows.size(), 5u);
  ASSERT_NE(w->Table->model(), nullptr);
  EXPECT_EQ(w->Table->model()->rowCount(), 5);
  EXPECT_EQ(w->Table->model()->index(2, 1).data().toString(), "Global, optimised");
  // The rows are the core's comparison with the run window's controls.
  const TComparison direct =
      CompareWeightMethods(main.Case(), static_cast<const TRunControls&>(Frm()->Dlg()));
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(w->Result().Rows[k].Calibration, direct.Rows[k].Calibration);
    EXPECT_EQ(w->Result().Rows[k].Combined, direct.Rows[k].Combined);
  }
  EXPECT_EQ(DmCount(), 0);  // no decision maker came into the case
  EXPECT_TRUE(w->ExportButton->isEnabled());
}

TEST_F(AnalysesInMain, CrossValidationRunsTheSizesTypedAndShowsTheCurve) {
  QTest::mouseClick(Frm()->CrossValButton, Qt::LeftButton);
  auto* w = Active<CrossValWindow>();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->Working());  // it waits for the sizes
  w->SizesEdit->setText("8..N-1");
  w->MaxSplitsBox->setValue(20);
  QTest::mouseClick(w->RunButton, Qt::LeftButton);
  Wait(*w);
  const TCrossValRun& r = w->Result();
  ASSERT_EQ(r.Code(), RunOk) << r.Message();
  ASSERT_EQ(r.CrossVal.Sizes.size(), 2u);
  EXPECT_EQ(r.CrossVal.Sizes[0].Splits.size(), 20u);  // 45 possible: a sample
  EXPECT_TRUE(r.CrossVal.Sizes[0].Sampled);
  EXPECT_EQ(r.CrossVal.Sizes[1].Splits.size(), 10u);  // all of them
  EXPECT_EQ(w->TotalsTable->model()->rowCount(), 2);
  EXPECT_EQ(w->SizeBox->count(), 2);
  EXPECT_EQ(w->SplitsTable->model()->rowCount(), 20 + 5);  // the splits and the totals
  w->SizeBox->setCurrentIndex(1);
  EXPECT_EQ(w->SplitsTable->model()->rowCount(), 10 + 5);
  EXPECT_TRUE(w->Curve->isVisibleTo(w));
  EXPECT_TRUE(w->Curve->Result().Ok);
  EXPECT_EQ(DmCount(), 0);

  // Sizes that are not understood, or beyond the seed items, are said and nothing runs.
  w->SizesEdit->setText("eight");
  QTest::mouseClick(w->RunButton, Qt::LeftButton);
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(prompts.Messages[0].rfind("The training sizes are a number K", 0), 0u);
  w->SizesEdit->setText("12");
  QTest::mouseClick(w->RunButton, Qt::LeftButton);
  Wait(*w);
  ASSERT_EQ(prompts.Messages.size(), 2u);
  EXPECT_EQ(prompts.Messages[1], "A training size of 12 is outside 1 .. 9 for 10 seed items");
  EXPECT_EQ(w->Result().CrossVal.Sizes.size(), 2u);  // the last results stay
}

TEST_F(AnalysesInMain, ACancelledCrossValidationChangesNothing) {
  QTest::mouseClick(Frm()->CrossValButton, Qt::LeftButton);
  auto* w = Active<CrossValWindow>();
  ASSERT_NE(w, nullptr);
  w->SizesEdit->setText("2..N-1");
  ASSERT_TRUE(w->Run());
  w->Job().RequestCancel();
  Wait(*w);
  EXPECT_EQ(w->Summary->text(), "Cancelled: nothing was changed");
  EXPECT_TRUE(w->Result().CrossVal.Sizes.empty());
  EXPECT_EQ(DmCount(), 0);
  EXPECT_TRUE(prompts.Messages.empty());
}

TEST_F(AnalysesInMain, AWindowClosedWhileItWorksStopsItsWork) {
  QTest::mouseClick(Frm()->CrossValButton, Qt::LeftButton);
  auto* w = Active<CrossValWindow>();
  ASSERT_NE(w, nullptr);
  w->SizesEdit->setText("2..N-1");
  w->MaxSplitsBox->setValue(100000);
  ASSERT_TRUE(w->Run());
  ASSERT_TRUE(w->Working());
  QPointer<CrossValWindow> gone(w);
  main.MdiArea()->activeSubWindow()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Settle();
  EXPECT_TRUE(gone.isNull());
  EXPECT_EQ(DmCount(), 0);
  // The program goes on: another window works to its end.
  QTest::mouseClick(Frm()->CompareButton, Qt::LeftButton);
  auto* compare = Active<CompareWindow>();
  ASSERT_NE(compare, nullptr);
  Wait(*compare);
  EXPECT_EQ(compare->Result().Rows.size(), 5u);
}

TEST_F(AnalysesInMain, TheRobustnessButtonsLeaveOutKAtATimeInAWindowOfTheirOwn) {
  Frm()->RobKBox->setValue(2);
  QTest::mouseClick(Frm()->RobItButton, Qt::LeftButton);
  auto* w = Active<LeaveOutWindow>();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->OnExperts());
  Wait(*w);
  const TLeaveOutRun& r = w->Result();
  ASSERT_EQ(r.Code(), RunOk) << r.Message();
  EXPECT_EQ(r.LeaveOut.K, 2);
  EXPECT_EQ(r.LeaveOut.Rows.size(), 45u);                // C(10, 2)
  EXPECT_EQ(w->Table->model()->rowCount(), 45 + 2 + 1);  // sets, worst and median, the full DM
  EXPECT_TRUE(w->Plot->Result().Ok);
  EXPECT_EQ(DmCount(), 0);  // the case keeps its results: none

  // With K = 1 the button runs the robustness analysis as before.
  Frm()->RobKBox->setValue(1);
  QTest::mouseClick(Frm()->RobExButton, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([this] { return !Frm()->Working(); }));
  Settle();
  EXPECT_EQ(DmCount(), 1);
  EXPECT_TRUE(main.Case().Settings.RobustnessOnExperts);
}

}  // namespace
}  // namespace orvane::gui
