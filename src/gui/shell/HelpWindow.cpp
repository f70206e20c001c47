/*
 * Shows the built-in guide as Markdown pages in a text browser under a small tool bar. The
 * constructor builds and wires the bar, then loads the contents page; later pages come through
 * ShowPage, which has PageUrl turn a file name into a full address. The browser keeps the page
 * history, and its signals switch Back and Forward on and off.
 */
#include "gui/shell/HelpWindow.h"

#include <QAction>
#include <QKeySequence>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

#include "gui/shell/Resources.h"

namespace orvane::gui {

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  InitShellResources();
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("Orvane Help"));
  resize(820, 700);

  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("HelpBrowser"));
  // The guide links only to its own pages; nothing is handed to other programs.
  browser_->setOpenExternalLinks(false);
  browser_->setSearchPaths({QString::fromLatin1(HelpFolder)});
  browser_->document()->setDocumentMargin(14);

  auto* bar = new QToolBar(this);
  QStyle* st = style();
  back_ = bar->addAction(st->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("&Back"));
  back_->setShortcut(QKeySequence::Back);
  forward_ = bar->addAction(st->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("&Forward"));
  forward_->setShortcut(QKeySequence::Forward);
  contents_ = bar->addAction(st->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("&Contents"));
  // text() returns a copy, so "&Back" gives the tip "Back" while the action keeps its mnemonic.
  for (QAction* a : {back_, forward_, contents_}) a->setToolTip(a->text().remove(QLatin1Char('&')));
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Actions start enabled, and no page has been visited yet, so both are off until the browser
  // signals some history.
  back_->setEnabled(false);
  forward_->setEnabled(false);

  connect(back_, &QAction::triggered, browser_, &QTextBrowser::backward);
  connect(forward_, &QAction::triggered, browser_, &QTextBrowser::forward);
  connect(contents_, &QAction::triggered, this, [this] { ShowPage(QStringLiteral("index.md")); });
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(browser_);

  browser_->setSource(QUrl(QString::fromLatin1(HelpContentsUrl)), QTextDocument::MarkdownResource);
}

// A relative name replaces the last segment of the contents address, so "tutorial.md" lands beside
// the contents page.
QUrl HelpWindow::PageUrl(const QString& page) {
  return QUrl(QString::fromLatin1(HelpContentsUrl)).resolved(QUrl(page));
}

void HelpWindow::ShowPage(const QString& page) {
  browser_->setSource(PageUrl(page), QTextDocument::MarkdownResource);
}

}  // namespace orvane::gui
