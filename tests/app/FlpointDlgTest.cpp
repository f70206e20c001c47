// The format dialog's logic: what typing, the up-down controls and the
// buttons do to the program-wide format, and when the sheets are redrawn.
#include <gtest/gtest.h>

#include "app/FLPDlg.h"

namespace orvane {
namespace {

struct DialogFixture : ::testing::Test {
  TNumFormat format;
  int redraws = 0;
  TFlpointDlg dialog{format, [this] { ++redraws; }};
};

TEST_F(DialogFixture, CreationShowsTheFormatInTheControls) {
  format = {12, 6, 'e'};
  TFlpointDlg shown(format, nullptr);
  EXPECT_EQ(shown.FWEdit(), "12");
  EXPECT_EQ(shown.DPEdit(), "6");
  EXPECT_EQ(shown.CheckedLetter(), 'e');
  EXPECT_TRUE(shown.IsOpen());
}

// Typing: an integer in range applies at once, one out of range is ignored
// but stays in the edit, anything else is replaced by the current value.
struct TypingRow {
  const char* text;
  Int16 fieldWidth;
  const char* edit;
  int redraws;
};
constexpr TypingRow kWidthTyping[] = {
    {"12", 12, "12", 1},
    {"5", 5, "5", 1},
    {"20", 20, "20", 1},
    {" 15 ", 15, " 15 ", 1},
    {"10", 10, "10", 0},
    {"25", 10, "25", 0},
    {"4", 10, "4", 0},
    {"-7", 10, "-7", 0},
    {"", 10, "10", 0},
    {"1x", 10, "10", 0},
    {"1.5", 10, "10", 0},
    {"+-5", 10, "10", 0},
    {"99999999999", 10, "10", 0},
};

TEST(FlpointDlg, TypingAWidthAppliesOnlyIntegersInRange) {
  for (const auto& row : kWidthTyping) {
    SCOPED_TRACE(row.text);
    TNumFormat format;
    int redraws = 0;
    TFlpointDlg dialog(format, [&] { ++redraws; });
    dialog.TypeFieldWidth(row.text);
    EXPECT_EQ(format.FieldWidth, row.fieldWidth);
    EXPECT_EQ(dialog.FWEdit(), row.edit);
    EXPECT_EQ(redraws, row.redraws);
  }
}

TEST_F(DialogFixture, DecimalsFollowTheirOwnRange) {
  dialog.TypeDecimals("9");
  EXPECT_EQ(format.Decimals, 4);
  dialog.TypeDecimals("2");
  EXPECT_EQ(format.Decimals, 2);
  dialog.TypeDecimals("8");
  EXPECT_EQ(format.Decimals, 8);
  dialog.TypeDecimals("1");
  EXPECT_EQ(format.Decimals, 8);
  EXPECT_EQ(redraws, 2);
}

TEST_F(DialogFixture, TypingTwentyFiveChangesNothingUntilOkClampsIt) {
  dialog.TypeFieldWidth("25");
  dialog.TypeDecimals("0");
  EXPECT_EQ(format, TNumFormat{});
  EXPECT_EQ(redraws, 0);
  dialog.Ok();
  EXPECT_EQ(format.FieldWidth, 20);
  EXPECT_EQ(format.Decimals, 2);
  EXPECT_EQ(dialog.FWEdit(), "20");
  EXPECT_EQ(dialog.DPEdit(), "2");
  EXPECT_EQ(redraws, 2);
  EXPECT_FALSE(dialog.IsOpen());
}

TEST_F(DialogFixture, UpDownControlsStayInTheirRange) {
  for (int i = 0; i < 15; ++i) dialog.StepFieldWidth(+1);
  EXPECT_EQ(format.FieldWidth, 20);
  EXPECT_EQ(dialog.FWEdit(), "20");
  for (int i = 0; i < 5; ++i) dialog.StepDecimals(-1);
  EXPECT_EQ(format.Decimals, 2);
  EXPECT_EQ(redraws, 10 + 2);  // one per actual change
}

TEST_F(DialogFixture, CancelRestoresTheFormatOfTheOpening) {
  format = {14, 6, 'f'};
  TFlpointDlg opened(format, [this] { ++redraws; });
  opened.SelectLetter('e');
  opened.TypeFieldWidth("8");
  opened.Reset();
  opened.TypeDecimals("3");
  ASSERT_EQ(redraws, 4);
  opened.Cancel();
  EXPECT_EQ(format, (TNumFormat{14, 6, 'f'}));
  EXPECT_EQ(redraws, 5);
  EXPECT_FALSE(opened.IsOpen());
}

TEST_F(DialogFixture, CancelWithoutChangesDoesNotRedraw) {
  dialog.SelectLetter('g');
  dialog.TypeFieldWidth("abc");
  dialog.Cancel();
  EXPECT_EQ(redraws, 0);
}

TEST_F(DialogFixture, ResetGoesBackToTheStartFormat) {
  dialog.SelectLetter('f');
  dialog.TypeFieldWidth("17");
  dialog.TypeDecimals("7");
  dialog.Reset();
  EXPECT_EQ(format, TNumFormat{});
  EXPECT_EQ(dialog.FWEdit(), "10");
  EXPECT_EQ(dialog.DPEdit(), "4");
  EXPECT_EQ(dialog.CheckedLetter(), 'g');
  EXPECT_TRUE(dialog.IsOpen());
}

TEST_F(DialogFixture, ActivationRereadsAFormatChangedElsewhere) {
  format.FieldWidth = 2;  // e.g. a range graph being built
  dialog.Activate();
  EXPECT_EQ(dialog.FWEdit(), "2");
  dialog.Deactivate();
  EXPECT_FALSE(dialog.IsOpen());
}

}  // namespace
}  // namespace orvane
