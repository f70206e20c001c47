// File -> Export Study Report: the report of the case as it is open, made off
// the window's thread behind a box with a progress bar and Cancel, with the
// run window's settings while it is open and the case's otherwise; then the
// save dialog, the overwrite question and the status line. The case is left
// as it was, and unsaved changes are reported and said.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "gui/common/QtPrompts.h"
#include "gui/run/RunWindow.h"
#include "support/CaseDump.h"
#include "support/GuiSupport.h"
#include "support/WaitUntil.h"

namespace orvane::gui {
namespace {

using test::Settle;

// The questions and dialogs from a script, the long work in the program's
// own box: its job on a thread of its own, its progress bar and Cancel.
class BoxPrompts : public orvane::test::ScriptedPrompts {
 public:
  explicit BoxPrompts(QtPrompts& real) : real_(real) {}
  bool RunLongWork(const std::string& what,
                   const std::function<void(const TStep& step)>& work) override {
    LongWork.push_back(what);
    return real_.RunLongWork(what, work);
  }
  std::vector<std::string> LongWork;

 private:
  QtPrompts& real_;
};

struct StudyReportExport : test::ExampleCaseFixture, ::testing::Test {
  BoxPrompts box{main.Dialogs()};
  StudyReportExport() {
    main.SetPrompts(&box);
    main.Dialogs().SetLongWorkDelay(0);
  }
  ~StudyReportExport() override { main.Dialogs().SetLongWorkDelay(300); }

  // Watches for the progress box while the report is made; `cancel` presses
  // its Cancel as soon as it shows.
  void WatchBox(bool cancel) {
    auto* timer = new QTimer(&main);
    QObject::connect(timer, &QTimer::timeout, [this, timer, cancel] {
      QWidget* shown = QApplication::activeModalWidget();
      if (!shown || shown->objectName() != QStringLiteral("LongWorkBox")) return;
      sawBox = true;
      sawBar = sawBar || shown->findChild<QProgressBar*>(QStringLiteral("LongWorkProgress"));
      if (!cancel) return;
      timer->stop();
      timer->deleteLater();
      QTest::mouseClick(shown->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                        Qt::LeftButton);
    });
    timer->start(5);
  }
  // File -> Export Study Report through the mouse: the menu opened from the
  // menu bar, the entry clicked.
  void ClickMenuEntry() {
    QMenuBar* bar = main.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(main.File1->menuAction()).center());
    Settle();
    ASSERT_TRUE(main.File1->isVisible());
    ASSERT_TRUE(main.ExportStudyReport1->isEnabled());
    QTest::mouseClick(main.File1, Qt::LeftButton, {},
                      main.File1->actionGeometry(main.ExportStudyReport1).center());
    Settle();
  }
  std::string Written(const std::string& path) { return orvane::test::ReadFileBytes(path); }
  bool sawBox = false;
  bool sawBar = false;
};

bool Has(const std::string& page, const std::string& piece) {
  return page.find(piece) != std::string::npos;
}

TEST_F(StudyReportExport, TheMenuEntryReportsTheCaseWithTheRunWindowsSettings) {
  main.CalculateItem->trigger();
  Settle();
  RunWindow* frm = main.RunWindowIfOpen();
  ASSERT_NE(frm, nullptr);
  // A radio button takes a click on its indicator.
  QTest::mouseClick(frm->ItButton, Qt::LeftButton, {}, QPoint(6, frm->ItButton->height() / 2));
  frm->CalPowerEdit->selectAll();
  QTest::keyClicks(frm->CalPowerEdit, QStringLiteral("0.8"));
  QTest::keyClicks(frm->DMname, QStringLiteral("Panel"));
  Settle();
  const std::vector<std::string> before = orvane::test::CaseDump(main.Case());
  const std::string path = Path("reactor-study");  // ".html" is added
  box.file(path);
  WatchBox(false);
  ClickMenuEntry();

  EXPECT_TRUE(sawBox);
  EXPECT_TRUE(sawBar);
  EXPECT_EQ(box.LongWork, (std::vector<std::string>{"Making the study report of case reactor"}));
  ASSERT_EQ(box.Dialogs.size(), 1u);
  EXPECT_EQ(box.Dialogs[0].first, Path("reactor.html"));
  EXPECT_EQ(box.Dialogs[0].second, "HTML page (*.html)|*.html");
  const std::string page = Written(path + ".html");
  EXPECT_TRUE(Has(page, "<h1>Study report: reactor</h1>"));
  EXPECT_TRUE(Has(page, "<td>weights</td><td>item</td>"));
  EXPECT_TRUE(Has(page, "<td>power</td><td>0.8</td>"));
  EXPECT_TRUE(Has(page, "<td>dm_name</td><td>Panel</td>"));
  EXPECT_TRUE(Has(page, "<h2>Cross-validation</h2>"));
  EXPECT_TRUE(Has(page, "<svg"));  // the plots, drawn on the report's thread
  EXPECT_FALSE(Has(page, "data-unsaved-changes"));
  EXPECT_EQ(box.Statuses,
            (std::vector<std::string>{"The study report written to " + path + ".html"}));
  EXPECT_TRUE(box.Messages.empty());
  EXPECT_EQ(orvane::test::CaseDump(main.Case()), before)
      << orvane::test::DumpDifferences(orvane::test::CaseDump(main.Case()), before);
  EXPECT_TRUE(box.Exhausted());
}

// Without a run window the settings of the case's last run hold; an edit not
// saved is in the report, which says so; an existing page is replaced only
// after a yes.
TEST_F(StudyReportExport, UnsavedChangesAreReportedAndAnExistingPageIsAskedAbout) {
  main.CalculateItem->trigger();
  Settle();
  RunWindow* frm = main.RunWindowIfOpen();
  ASSERT_NE(frm, nullptr);
  QTest::mouseClick(frm->ItButton, Qt::LeftButton, {}, QPoint(6, frm->ItButton->height() / 2));
  frm->CalPowerEdit->selectAll();
  QTest::keyClicks(frm->CalPowerEdit, QStringLiteral("0.7"));
  QTest::mouseClick(frm->RunButton, Qt::LeftButton);
  ASSERT_TRUE(test::WaitUntil([frm] { return !frm->Working(); }));
  QTest::mouseClick(frm->CancelButton, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Settle();
  ASSERT_EQ(main.RunWindowIfOpen(), nullptr);
  main.BringToFront(main.ItemsDataSheet());
  test::TypeInto(DataGrid(), 3, 1, "WeldFlaw");
  ASSERT_TRUE(main.isWindowModified());
  const std::string path = Path("study.html");
  orvane::test::WriteFileBytes(path, "an older page");

  box.file(path).answer(TButton::Cancel);
  main.ExportStudyReport1->trigger();
  Settle();
  EXPECT_EQ(box.Questions, (std::vector<std::string>{"Output file STUDY.HTML already exists. "
                                                     "Overwrite?"}));
  EXPECT_EQ(Written(path), "an older page");
  EXPECT_TRUE(box.Statuses.empty());

  box.file(path).answer(TButton::Ok);
  main.ExportStudyReport1->trigger();
  Settle();
  const std::string page = Written(path);
  EXPECT_TRUE(Has(page, "data-unsaved-changes=\"true\""));
  EXPECT_TRUE(Has(page, "<td>WeldFlaw</td>"));
  EXPECT_FALSE(Has(page, "<td>WeldCrack</td>"));
  EXPECT_TRUE(Has(page, "<td>weights</td><td>item</td>"));
  EXPECT_TRUE(Has(page, "<td>power</td><td>0.7</td>"));
  EXPECT_EQ(box.Statuses, (std::vector<std::string>{"The study report written to " + path}));
  // The case is still as edited, and still unsaved.
  EXPECT_EQ(main.Case().Items[3]->Id.str(), "WeldFlaw");
  EXPECT_TRUE(main.isWindowModified());
}

// Cancel in the box ends the command: no dialog, no file, the case as it
// was; the next report runs as usual.
TEST_F(StudyReportExport, CancelInTheBoxLeavesEverythingAsItWas) {
  const std::vector<std::string> before = orvane::test::CaseDump(main.Case());
  WatchBox(true);
  main.ExportStudyReport1->trigger();
  Settle();
  EXPECT_TRUE(sawBox);
  EXPECT_TRUE(box.Dialogs.empty());
  EXPECT_TRUE(box.Statuses.empty());
  EXPECT_TRUE(box.Messages.empty());
  EXPECT_EQ(orvane::test::CaseDump(main.Case()), before);

  const std::string path = Path("after.html");
  box.file(path);
  main.ExportStudyReport1->trigger();
  Settle();
  EXPECT_TRUE(Has(Written(path), "<h1>Study report: reactor</h1>"));
}

// A run the report cannot make (a power out of its range in the run window)
// is said in an error box, and nothing is asked or written.
TEST_F(StudyReportExport, ARefusedRunIsSaidAndNothingIsAsked) {
  main.CalculateItem->trigger();
  Settle();
  RunWindow* frm = main.RunWindowIfOpen();
  ASSERT_NE(frm, nullptr);
  frm->CalPowerEdit->selectAll();
  QTest::keyClicks(frm->CalPowerEdit, QStringLiteral("5"));
  main.ExportStudyReport1->trigger();
  Settle();
  EXPECT_EQ(box.Messages, (std::vector<std::string>{"Illegal Calibration Power parameter"}));
  EXPECT_TRUE(box.Dialogs.empty());
  EXPECT_TRUE(box.Statuses.empty());
}

}  // namespace
}  // namespace orvane::gui
