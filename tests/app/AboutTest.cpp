// What the about box says and where its text block goes.
#include <gtest/gtest.h>

#include "app/About.h"

namespace orvane {
namespace {

TEST(About, TheLimitsLineNamesTheCaseLimitsWithoutLeadingSpaces) {
  EXPECT_EQ(AboutLimitsText(), "(max 1000 experts / 1000 items supported)");
}

// Nine lines in four paragraphs: the description (3 lines), the notice, the
// note on the algorithms (4 lines) and the invitation; one empty line
// between paragraphs, and every line narrow enough for the window.
TEST(About, TheTextBlockIsFourParagraphsOnTheLinePitch) {
  const auto lines = AboutTextLines();
  ASSERT_EQ(lines.size(), 9u);
  const int tops[] = {46, 60, 74, 88, 116, 130, 144, 158, 186};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].Text);
    EXPECT_EQ(lines[i].Top, tops[i]);
    EXPECT_EQ((lines[i].Top - AboutTextTop) % AboutLinePitch, 0);
    EXPECT_LE(std::string(lines[i].Text).size(), 62u);
    EXPECT_FALSE(std::string(lines[i].Text).empty());
  }
}

}  // namespace
}  // namespace orvane
