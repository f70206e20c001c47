// The splash window on a clock the test moves: frameless and on top, centred
// on the main window, closed by its timer, by a click, and kept up while the
// mouse button is held on it.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QTimer>

#include "gui/shell/SplashWindow.h"

namespace orvane::gui {
namespace {

using std::chrono::milliseconds;

struct SplashOverMain : ::testing::Test {
  QWidget main;
  milliseconds now{50000};
  QPointer<SplashWindow> logo;

  void SetUp() override {
    main.setGeometry(100, 80, 1000, 700);
    main.show();
    logo = new SplashWindow(&main, [this] { return now; });
    logo->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(logo));
  }
  void TearDown() override { delete logo; }

  void FireTimerAt(int msAfterStart) {
    now = milliseconds{50000 + msAfterStart};
    logo->Timer1Timer();
  }
  bool Closed() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return logo.isNull();
  }
};

TEST_F(SplashOverMain, IsAFramelessPictureOnTopCentredOnTheMainWindow) {
  ASSERT_TRUE(logo->PictureOk()) << logo->PictureError().toStdString();
  EXPECT_TRUE(logo->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(logo->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(logo->isWindow());
  EXPECT_EQ(logo->size(), QSize(640, 480));
  // QRect's centre rounds down, so even sizes may differ by a pixel.
  EXPECT_LE((logo->geometry().center() - main.frameGeometry().center()).manhattanLength(), 2);
  EXPECT_EQ(logo->windowTitle(), "Logo");
}

TEST_F(SplashOverMain, TheTimerClosesItAfterSixSeconds) {
  EXPECT_EQ(logo->Timer1()->interval(), 6000);
  EXPECT_TRUE(logo->Timer1()->isActive());
  // A timer that fires early is started again for the rest.
  FireTimerAt(5000);
  EXPECT_FALSE(Closed());
  EXPECT_EQ(logo->Timer1()->interval(), 1000);
  FireTimerAt(6000);
  EXPECT_TRUE(Closed());
}

TEST_F(SplashOverMain, AClickClosesItAtOnce) {
  now = milliseconds{51000};
  QTest::mouseClick(logo, Qt::LeftButton, {}, QPoint(320, 240));
  EXPECT_TRUE(Closed());
}

TEST_F(SplashOverMain, HoldingTheButtonKeepsItUpToTwentySixSecondsFromThePress) {
  now = milliseconds{52000};
  QTest::mousePress(logo, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_EQ(logo->Timer1()->interval(), 26000);
  FireTimerAt(6000);
  EXPECT_FALSE(Closed());
  FireTimerAt(27999);
  EXPECT_FALSE(Closed());
  FireTimerAt(28000);
  EXPECT_TRUE(Closed());
}

TEST_F(SplashOverMain, ReleasingTheHeldButtonClosesIt) {
  now = milliseconds{52000};
  QTest::mousePress(logo, Qt::LeftButton, {}, QPoint(100, 100));
  FireTimerAt(10000);
  EXPECT_FALSE(Closed());
  QTest::mouseRelease(logo, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_TRUE(Closed());
}

}  // namespace
}  // namespace orvane::gui
