// The number format window through real events: typing, the up-down
// controls, the radio buttons, "Cancel", "Reset", clamping on "OK", and
// closing when another window becomes active.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "gui/shell/MainWindow.h"
#include "gui/shell/NumberFormatDialog.h"

namespace orvane::gui {
namespace {

// Sends key and mouse events to a NumberFormatDialog and checks the TNumFormat it edits and how
// often it calls the redraw callback. The fixture holds both, so an accepted edit shows in
// `format` at once, before OK. Its tests start with the window open on a default format. The last
// test does without the fixture and reaches the window through the main window's menu.
struct FormatWindow : ::testing::Test {
  TNumFormat format;
  int redraws = 0;
  // Becomes null when the window deletes itself, so Closed() can ask it and the delete in TearDown
  // does nothing after a test that closed the window.
  QPointer<NumberFormatDialog> dialog;

  void SetUp() override { Open(); }
  void TearDown() override { delete dialog; }

  void Open() {
    // The window works on `format` itself and the lambda holds `this`, so it must be gone before
    // the fixture is; TearDown sees to that.
    dialog = new NumberFormatDialog(format, [this] { ++redraws; });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  }

  // Selects the edit's text and types over it.
  static void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    // The keys arrive one at a time, so the window also sees each partial text: "15" passes
    // through "1", which is below the smallest width.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
  }

  // A click on the button's indicator.
  static void Choose(QRadioButton* button) {
    // Without a position the click would land in the widget's centre, which can miss the indicator
    // and label when the button is stretched.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
  }

  // The window deletes itself once closed.
  bool Closed() {
    // Deletion on close is only posted, and no event loop runs here to carry it out, so it is
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return dialog.isNull();
  }
};

TEST_F(FormatWindow, ShowsTheFormatInForce) {
  EXPECT_EQ(dialog->windowTitle(), "Change Floating Point Data Format");
  EXPECT_EQ(dialog->FWEdit()->text(), "10");
  EXPECT_EQ(dialog->DPEdit()->text(), "4");
  EXPECT_TRUE(dialog->MixedButton()->isChecked());
  EXPECT_FALSE(dialog->FixedButton()->isChecked());
  EXPECT_EQ(redraws, 0);
}

TEST_F(FormatWindow, CancelAfterSeveralFormatsRestoresTheOneInForceAtOpening) {
  // SetUp opened the window on the default format; it must be reopened for 12, 6, 'e' to be the
  // format that Cancel returns to.
  delete dialog;
  format = {12, 6, 'e'};
  Open();
  Choose(dialog->FixedButton());
  Retype(dialog->FWEdit(), QStringLiteral("15"));
  QTest::mouseClick(dialog->DPDown(), Qt::LeftButton);
  EXPECT_EQ(format, (TNumFormat{15, 5, 'f'}));
  const int redrawsBefore = redraws;
  // One redraw at least for each change: the letter, the width and the decimals.
  EXPECT_GE(redrawsBefore, 3);
  QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(format, (TNumFormat{12, 6, 'e'}));
  EXPECT_EQ(redraws, redrawsBefore + 1);  // the sheets show the old format again
  EXPECT_TRUE(Closed());
}

TEST_F(FormatWindow, CancelWithNothingChangedDoesNotRedraw) {
  Choose(dialog->ScientificButton());
  Choose(dialog->MixedButton());
  EXPECT_EQ(redraws, 2);
  // The two choices end on the letter they began with, so Escape has nothing to restore and the
  // count stays at 2.
  QTest::keyClick(dialog->OkButton(), Qt::Key_Escape);
  EXPECT_EQ(format, TNumFormat{});
  EXPECT_EQ(redraws, 2);
  EXPECT_TRUE(Closed());
}

TEST_F(FormatWindow, TwentyFiveChangesNothingUntilOkTurnsItIntoTwenty) {
  // Neither "2" nor "25" lies in 5..20, and "1" is below 2, so no keystroke reaches the format.
  Retype(dialog->FWEdit(), QStringLiteral("25"));
  Retype(dialog->DPEdit(), QStringLiteral("1"));
  EXPECT_EQ(format, TNumFormat{});
  EXPECT_EQ(dialog->FWEdit()->text(), "25");
  EXPECT_EQ(redraws, 0);
  QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
  EXPECT_EQ(format.FieldWidth, 20);
  EXPECT_EQ(format.Decimals, 2);
  EXPECT_EQ(redraws, 2);
  EXPECT_TRUE(Closed());
}

TEST_F(FormatWindow, ATextThatIsNoIntegerIsReplacedByTheCurrentValue) {
  Retype(dialog->FWEdit(), QStringLiteral("1"));
  EXPECT_EQ(dialog->FWEdit()->text(), "1");
  // "1" is an integer, though too small, and stays in the edit. "1x" is none, so the edit goes
  // back to 10, the width in force, not to "1".
  QTest::keyClicks(dialog->FWEdit(), QStringLiteral("x"));
  EXPECT_EQ(dialog->FWEdit()->text(), "10");
  Retype(dialog->DPEdit(), QStringLiteral("6"));
  EXPECT_EQ(format.Decimals, 6);
  QTest::keyClick(dialog->DPEdit(), Qt::Key_Period);
  EXPECT_EQ(dialog->DPEdit()->text(), "6");
}

// The up-down controls and the arrow keys step within 5..20 and 2..8.
TEST_F(FormatWindow, TheUpDownControlsStayWithinTheirRanges) {
  // Ten steps lead from 10 to 20; the other four press against the limit. Likewise 15 of the 20
  // Down keys reach 5.
  for (int i = 0; i < 14; ++i) QTest::mouseClick(dialog->FWUp(), Qt::LeftButton);
  EXPECT_EQ(format.FieldWidth, 20);
  EXPECT_EQ(dialog->FWEdit()->text(), "20");
  for (int i = 0; i < 20; ++i) QTest::keyClick(dialog->FWEdit(), Qt::Key_Down);
  EXPECT_EQ(format.FieldWidth, 5);
  EXPECT_EQ(dialog->FWEdit()->text(), "5");
  for (int i = 0; i < 9; ++i) QTest::mouseClick(dialog->DPUp(), Qt::LeftButton);
  EXPECT_EQ(format.Decimals, 8);
  for (int i = 0; i < 9; ++i) QTest::mouseClick(dialog->DPDown(), Qt::LeftButton);
  EXPECT_EQ(format.Decimals, 2);
  EXPECT_EQ(dialog->DPEdit()->text(), "2");
  QTest::keyClick(dialog->DPEdit(), Qt::Key_Up);
  EXPECT_EQ(format.Decimals, 3);
}

TEST_F(FormatWindow, ResetPutsBackTheStartFormat) {
  Choose(dialog->ScientificButton());
  Retype(dialog->FWEdit(), QStringLiteral("14"));
  const int before = redraws;
  QTest::mouseClick(dialog->ResetButton(), Qt::LeftButton);
  EXPECT_EQ(format, TNumFormat{});
  EXPECT_EQ(dialog->FWEdit()->text(), "10");
  EXPECT_TRUE(dialog->MixedButton()->isChecked());
  // Reset changes both the letter and the width, yet redraws once.
  EXPECT_EQ(redraws, before + 1);
  EXPECT_FALSE(Closed());
}

TEST_F(FormatWindow, AnotherActiveWindowClosesItAndKeepsTheFormat) {
  Choose(dialog->FixedButton());
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_TRUE(Closed());
  // Unlike Cancel, closing this way does not bring back the format in force at opening.
  EXPECT_EQ(format.Letter, 'f');
}

TEST(FormatWindowMenu, TheEditMenuOpensItOnTheProgramsFormat) {
  MainWindow main;
  main.show();
  main.Changefloatingpointformat1->trigger();
  const auto dialogs = main.findChildren<NumberFormatDialog*>();
  ASSERT_EQ(dialogs.size(), 1);
  QPointer<NumberFormatDialog> dialog = dialogs.front();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  // Being modeless, the window is still open when trigger() returns, and the test can go on to
  // type in it.
  EXPECT_FALSE(dialog->isModal());
  dialog->FWEdit()->setFocus();
  QTest::keyClick(dialog->FWEdit(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(dialog->FWEdit(), QStringLiteral("12"));
  // Read before OK is pressed: the typed width is already in the main window's own format.
  EXPECT_EQ(main.Format().FieldWidth, 12);
  QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(main.Format().FieldWidth, 12);
}

}  // namespace
}  // namespace orvane::gui
