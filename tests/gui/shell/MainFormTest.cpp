#include <gtest/gtest.h>

#include <QMdiArea>

#include "gui/shell/Main.h"

namespace orvane::gui {
namespace {

TEST(MainForm, StartsWithTheBaseTitleAndAnEmptyWorkspace) {
  TMainForm main;
  EXPECT_EQ(main.windowTitle().toStdString(), "Orvane v1.0");
  ASSERT_NE(main.MdiArea(), nullptr);
  EXPECT_TRUE(main.MdiArea()->subWindowList().isEmpty());
}

}  // namespace
}  // namespace orvane::gui
