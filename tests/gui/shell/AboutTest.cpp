// The about box: fixed size, on top, not modal, its two labels, the text
// block painted rather than held in controls, and OK.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "app/About.h"
#include "gui/shell/About.h"
#include "gui/shell/Main.h"

namespace orvane::gui {
namespace {

TEST(AboutBox, ShowsTheTitleAndTheLimitsInTwoBoldLabels) {
  QWidget owner;
  TAbout about(&owner);
  EXPECT_EQ(about.windowTitle(), "About Orvane");
  EXPECT_EQ(about.Label1()->text(), "Orvane v1.0");
  EXPECT_EQ(about.Label2()->text(), "(max 1000 experts / 1000 items supported)");
  EXPECT_TRUE(about.Label1()->font().bold());
  EXPECT_TRUE(about.Label2()->font().bold());
  // The text block lives in no control: the two labels are all there are.
  EXPECT_EQ(about.findChildren<QLabel*>().size(), 2);
}

TEST(AboutBox, IsAFixedSizeWindowOnTopOfItsOwnerAndNotModal) {
  QWidget owner;
  TAbout about(&owner);
  EXPECT_EQ(about.size(), QSize(439, 367));
  EXPECT_EQ(about.minimumSize(), about.maximumSize());
  EXPECT_TRUE(about.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(about.isModal());
  EXPECT_EQ(about.parentWidget(), &owner);
}

// The painted lines must fit the window: a fixed-pitch font, every line
// within the width, the block above the labels' bottom and the OK button.
TEST(AboutBox, TheTextBlockFitsBetweenTheLabelsAndTheButton) {
  TAbout about;
  EXPECT_TRUE(QFontInfo(about.TextFont()).fixedPitch());
  const QFontMetrics metrics(about.TextFont());
  const auto lines = AboutTextLines();
  for (const TAboutLine& line : lines) {
    SCOPED_TRACE(line.Text);
    EXPECT_LE(AboutTextLeft + metrics.horizontalAdvance(QString::fromLatin1(line.Text)),
              about.width() - AboutTextLeft);
  }
  EXPECT_GE(about.LineTop(lines.front().Top), about.Label2()->geometry().bottom());
  EXPECT_LE(about.LineTop(lines.back().Top) + metrics.height(), about.OKButton()->y());
}

TEST(AboutBox, OkClosesIt) {
  QPointer<TAbout> about = new TAbout;
  about->setAttribute(Qt::WA_DeleteOnClose);
  about->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
  QTest::mouseClick(about->OKButton(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(about.isNull());
}

TEST(AboutBox, TheHelpMenuShowsOneAboutBoxOwnedByTheMainWindow) {
  TMainForm main;
  main.show();
  main.AboutWORVANE1->trigger();
  main.AboutWORVANE1->trigger();
  const auto boxes = main.findChildren<TAbout*>();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.front()->isVisible());
  QTest::mouseClick(boxes.front()->OKButton(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(main.findChildren<TAbout*>().isEmpty());
  main.AboutWORVANE1->trigger();
  EXPECT_EQ(main.findChildren<TAbout*>().size(), 1);
}

}  // namespace
}  // namespace orvane::gui
