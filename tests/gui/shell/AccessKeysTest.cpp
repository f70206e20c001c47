// The access keys of the main window's menus: every menu, opened from the
// menu bar as the user opens it (so that the recent cases and the window list
// are in it), and every submenu give each entry a key of its own; so does the
// menu bar itself.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <map>
#include <string>
#include <vector>

#include "gui/run/RunWindow.h"
#include "support/GuiSupport.h"

namespace orvane::gui {
namespace {

using test::Settle;

// The captions of the menu's entries that share an access key with an
// earlier entry, each with the one it clashes with; the walk goes into the
// submenus, whose entries are a menu of their own.
void CollectClashes(QMenu* menu, const std::string& path, std::vector<std::string>& clashes) {
  std::map<int, std::string> taken;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    const std::string caption = a->text().toStdString();
    if (QMenu* sub = a->menu()) CollectClashes(sub, path + " > " + caption, clashes);
    const QKeySequence key = QKeySequence::mnemonic(a->text());
    if (key.isEmpty()) continue;
    const int code = key[0].toCombined();
    if (const auto it = taken.find(code); it != taken.end())
      clashes.push_back(path + ": \"" + caption + "\" and \"" + it->second + "\"");
    else
      taken.emplace(code, caption);
  }
}

struct AccessKeys : test::ExampleCaseFixture, ::testing::Test {
  AccessKeys() {
    // The run window in the window list too.
    main.CalculateItem->trigger();
    Settle();
  }
  // Opens the menu of the menu bar's entry with a click on it, as the user
  // would, collects its clashes and closes it again. (The Graphics menu is
  // also the tool bar button's, whose action it then reports as its own.)
  void WalkMenu(QAction* entry, std::vector<std::string>& clashes) {
    QMenuBar* bar = main.menuBar();
    QMenu* menu = entry->menu();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(entry).center());
    Settle();
    EXPECT_TRUE(menu->isVisible()) << entry->text().toStdString();
    CollectClashes(menu, entry->text().toStdString(), clashes);
    menu->close();
    Settle();
  }
};

TEST_F(AccessKeys, NoTwoEntriesOfAMenuShareAnAccessKey) {
  ASSERT_NE(main.RunWindowIfOpen(), nullptr);
  std::vector<std::string> clashes;
  std::vector<std::string> walked;
  std::map<int, std::string> bar;
  for (QAction* a : main.menuBar()->actions()) {
    const QKeySequence key = QKeySequence::mnemonic(a->text());
    if (!key.isEmpty() && !bar.emplace(key[0].toCombined(), a->text().toStdString()).second)
      clashes.push_back("menu bar: \"" + a->text().toStdString() + "\"");
    if (a->menu()) {
      WalkMenu(a, clashes);
      walked.push_back(a->text().toStdString());
    }
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"&File", "&Edit", "&Graphics", "&Window", "&Help"}));
  // The window list was there: the experts, items and run windows.
  EXPECT_GE(main.Window1->actions().size(), 8 + 1 + 3);
  EXPECT_TRUE(clashes.empty()) << [&] {
    std::string all;
    for (const std::string& c : clashes) all += c + "\n";
    return all;
  }();
}

}  // namespace
}  // namespace orvane::gui
