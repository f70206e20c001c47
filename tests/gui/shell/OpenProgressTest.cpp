// Opening a case runs off the window's thread: a box with a progress bar and
// Cancel shows while the files are read, and Cancel leaves the case that was
// open as it was, its windows and title included.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "files/RFiles.h"
#include "gui/common/QtPrompts.h"
#include "support/GuiSupport.h"
#include "support/LargeCase.h"
#include "support/WaitUntil.h"

namespace orvane::gui {
namespace {

using test::Settle;

struct OpenProgress : test::ExampleCaseFixture, ::testing::Test {
  std::string big;
  OpenProgress() {
    auto panel = orvane::test::LargePanel(300, 200, 200);
    big = Path("big.dtt");
    EXPECT_TRUE(WriteCaseFiles(*panel, DeriveCaseFileNames(big)).Ok);
    main.SetPrompts(nullptr);  // the real boxes
    main.Dialogs().SetLongWorkDelay(0);
  }
  ~OpenProgress() override { main.Dialogs().SetLongWorkDelay(300); }
  // Answers the boxes as they come: Yes to a question; `cancel` presses the
  // progress box's Cancel, else it is left to end by itself. Records whether
  // the progress box showed a progress bar.
  void AnswerBoxes(bool cancel) {
    auto* timer = new QTimer(&main);
    QObject::connect(timer, &QTimer::timeout, [this, timer, cancel] {
      QWidget* box = QApplication::activeModalWidget();
      if (auto* q = qobject_cast<QMessageBox*>(box)) {
        q->button(QMessageBox::Yes)->click();
      } else if (box && box->objectName() == QStringLiteral("LongWorkBox")) {
        sawProgress = box->findChild<QProgressBar*>() != nullptr;
        if (cancel) {
          QTest::mouseClick(box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                            Qt::LeftButton);
          timer->deleteLater();
        }
      }
    });
    timer->start(5);
  }
  bool sawProgress = false;
};

TEST_F(OpenProgress, CancelWhileReadingLeavesTheOldCaseAsItWas) {
  const auto windows = main.ChildWindows();
  AnswerBoxes(true);
  EXPECT_FALSE(main.OpenCaseAtStart(QString::fromStdString(big)));
  Settle();
  EXPECT_TRUE(sawProgress);
  EXPECT_EQ(main.ChildWindows(), windows);
  EXPECT_EQ(main.Case().FileData.CaseName, "reactor");
  EXPECT_EQ(main.Case().Experts[1]->Id.str(), "AHansen");
  EXPECT_EQ(main.Case().Items[15], nullptr);
  EXPECT_EQ(main.TitleText(), "Orvane v1.0: reactor");
  // Left to itself, the reading ends and the case opens.
  for (QObject* t : main.findChildren<QTimer*>()) t->deleteLater();
  AnswerBoxes(false);
  EXPECT_TRUE(main.OpenCaseAtStart(QString::fromStdString(big)));
  Settle();
  EXPECT_EQ(main.Case().FileData.CaseName, "big");
  EXPECT_NE(main.Case().Experts[300], nullptr);
  EXPECT_EQ(main.TitleText(), "Orvane v1.0: big");
}

}  // namespace
}  // namespace orvane::gui
