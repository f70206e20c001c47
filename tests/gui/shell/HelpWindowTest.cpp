// The help window and the user guide it shows: every page is reached from the
// contents and renders as Markdown, every link leads to a page of the guide,
// the links and Back/Forward work through real clicks, and every menu command
// the guide names exists in the main window under that name.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include "gui/shell/HelpWindow.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Resources.h"

namespace orvane::gui {
namespace {

// The names are read from the guide's folder, not from a fixed list, so a page added there is
// covered by the tests below without a change here. The resources are initialised first so that
// the listing does not depend on a window having been built.
QStringList GuidePages() {
  InitShellResources();
  return QDir(QString::fromLatin1(HelpFolder)).entryList({QStringLiteral("*.md")}, QDir::Files);
}

// Returns the raw Markdown, marks included, not the rendered text. A page that cannot be opened
// fails the test but does not stop it, and its text is then empty.
QString PageText(const QString& page) {
  QFile file(QString::fromLatin1(HelpFolder) + QLatin1Char('/') + page);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
  return QString::fromUtf8(file.readAll());
}

struct Link {
  // As written in the page, so it may be relative; the tests resolve it or take its file name.
  QString Href;
  int Position;  // of the link's first character in the document
};

// The links of the shown page, as the reader sees them.
std::vector<Link> Links(const QTextBrowser& browser) {
  std::vector<Link> links;
  // A fragment is a run of characters in one format, so a link whose text is partly bold gives
  // several entries with the same Href.
  for (QTextBlock b = browser.document()->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.charFormat().isAnchor() && !f.charFormat().anchorHref().isEmpty()) {
        links.push_back({f.charFormat().anchorHref(), f.position()});
      }
    }
  }
  return links;
}

// Drops the folder and any "#section" ending, so pages compare by bare name.
QString FileOf(const QUrl& url) { return url.fileName(); }

TEST(HelpWindow, OpensOnTheContentsWhichListEveryPage) {
  HelpWindow help;
  EXPECT_EQ(help.windowTitle(), "Orvane Help");
  EXPECT_TRUE(help.isWindow());
  EXPECT_EQ(FileOf(help.Browser()->source()), "index.md");
  QSet<QString> linked;
  for (const Link& l : Links(*help.Browser())) linked.insert(QUrl(l.Href).fileName());
  const QStringList all = GuidePages();
  QSet<QString> pages(all.begin(), all.end());
  // The contents page does not list itself; a link to itself would fail the comparison below.
  pages.remove(QStringLiteral("index.md"));
  // Without this, an empty folder and a contents page without links would compare equal.
  EXPECT_GE(pages.size(), 10);
  EXPECT_EQ(linked, pages);
}

// Markdown that did not render would leave its marks in the text.
TEST(HelpWindow, EveryPageRendersAndLinksOnlyToPagesOfTheGuide) {
  HelpWindow help;
  const QStringList pages = GuidePages();
  for (const QString& page : pages) {
    SCOPED_TRACE(page.toStdString());
    help.ShowPage(page);
    const QString text = help.Browser()->document()->toPlainText();
    const QTextBlock first = help.Browser()->document()->begin();
    // An ordinary paragraph has heading level 0.
    EXPECT_GT(first.blockFormat().headingLevel(), 0) << "a page opens with its title";
    EXPECT_FALSE(first.text().isEmpty());
    EXPECT_FALSE(text.contains(QStringLiteral("**")));
    EXPECT_FALSE(text.contains(QStringLiteral("](")));
    EXPECT_FALSE(text.contains(QStringLiteral("\n# ")));
    for (const Link& l : Links(*help.Browser())) {
      // A relative link takes the scheme of the page shown, while a web address keeps its own and
      // fails the next check.
      const QUrl target = help.Browser()->source().resolved(QUrl(l.Href));
      EXPECT_EQ(target.scheme(), "qrc") << l.Href.toStdString();
      EXPECT_TRUE(pages.contains(target.fileName())) << l.Href.toStdString();
    }
  }
}

TEST(HelpWindow, ALinkClickedOpensItsPageAndBackAndForwardReturn) {
  HelpWindow help;
  help.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
  const std::vector<Link> links = Links(*help.Browser());
  ASSERT_FALSE(links.empty());
  const Link& link = links.front();
  QTextCursor at(help.Browser()->document());
  // One character into the link, between its first and second letters: a link starting at 40 is
  // clicked at 41, not on its left edge.
  at.setPosition(link.Position + 1);
  // cursorRect gives viewport coordinates, which is why the click goes to the viewport and not to
  // the browser.
  const QPoint point = help.Browser()->cursorRect(at).center();
  QTest::mouseClick(help.Browser()->viewport(), Qt::LeftButton, {}, point);
  EXPECT_EQ(FileOf(help.Browser()->source()), QUrl(link.Href).fileName());
  EXPECT_FALSE(help.Browser()->document()->toPlainText().contains(QStringLiteral("**")));
  EXPECT_TRUE(help.BackAction()->isEnabled());

  help.BackAction()->trigger();
  EXPECT_EQ(FileOf(help.Browser()->source()), "index.md");
  EXPECT_TRUE(help.ForwardAction()->isEnabled());
  help.ForwardAction()->trigger();
  EXPECT_EQ(FileOf(help.Browser()->source()), QUrl(link.Href).fileName());
  EXPECT_FALSE(help.Browser()->document()->toPlainText().contains(QStringLiteral("**")));
  help.ContentsAction()->trigger();
  EXPECT_EQ(FileOf(help.Browser()->source()), "index.md");
}

// Captions without their access-key marks: "File → Open Case".
void CollectPaths(const QList<QAction*>& actions, const QString& prefix, QSet<QString>& paths) {
  for (QAction* a : actions) {
    if (a->isSeparator()) continue;
    const QString caption = a->text().remove(QLatin1Char('&'));
    const QString path = prefix.isEmpty() ? caption : prefix + QStringLiteral(" → ") + caption;
    // A menu's own caption goes in as well as its entries, so "File" alone is a path; the menu bar
    // citations are looked up that way.
    paths.insert(path);
    if (a->menu() != nullptr) CollectPaths(a->menu()->actions(), path, paths);
  }
}

TEST(HelpWindow, EveryMenuCommandTheGuideNamesExists) {
  MainWindow main;
  QSet<QString> paths;
  CollectPaths(main.menuBar()->actions(), QString(), paths);
  ASSERT_TRUE(paths.contains(QStringLiteral("File → Open Case")));
  // Bold text holding a spaced arrow is a command path; bold text without one counts only when "on
  // the menu bar" follows it.
  const QRegularExpression path(QStringLiteral("\\*\\*([^*\\n]+ → [^*\\n]+)\\*\\*"));
  const QRegularExpression barItem(QStringLiteral("\\*\\*([^*\\n→]+)\\*\\* on the menu bar"));
  int cited = 0;
  for (const QString& page : GuidePages()) {
    SCOPED_TRACE(page.toStdString());
    // A citation may wrap over two lines. The line break becomes a space here, and simplified()
    // below reduces any run of spaces to one, so "File →   Open Case" is looked up as "File → Open
    // Case".
    const QString text = PageText(page).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (const auto& re : {path, barItem}) {
      for (auto it = re.globalMatch(text); it.hasNext();) {
        const QString cite = it.next().captured(1).simplified();
        EXPECT_TRUE(paths.contains(cite)) << cite.toStdString();
        ++cited;
      }
    }
  }
  // Guards against patterns that no longer match, since the loop would then pass without checking
  // a single command.
  EXPECT_GT(cited, 30);
}

TEST(HelpWindow, TheHelpMenuShowsOneHelpWindowOwnedByTheMainWindow) {
  MainWindow main;
  main.show();
  main.WORVANEHelp1->trigger();
  // The second trigger must reuse the window of the first, or two would be found below.
  main.WORVANEHelp1->trigger();
  const auto windows = main.findChildren<HelpWindow*>();
  ASSERT_EQ(windows.size(), 1);
  EXPECT_TRUE(windows.front()->isVisible());
  EXPECT_TRUE(windows.front()->isWindow());
  EXPECT_EQ(FileOf(windows.front()->Browser()->source()), "index.md");
}

}  // namespace
}  // namespace orvane::gui
