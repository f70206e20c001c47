// The help window: the user guide that ships in the program, shown in a
// browser with Back, Forward and Contents. One non-modal window of its own,
// owned by the main window.
#pragma once

#include <QUrl>
#include <QWidget>

class QAction;
class QTextBrowser;

namespace orvane::gui {

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* owner = nullptr);

  QTextBrowser* Browser() const { return browser_; }
  QAction* BackAction() const { return back_; }
  QAction* ForwardAction() const { return forward_; }
  QAction* ContentsAction() const { return contents_; }

  // A page of the guide by its file name ("tutorial.md").
  void ShowPage(const QString& page);
  static QUrl PageUrl(const QString& page);

 private:
  QTextBrowser* browser_ = nullptr;
  QAction* back_ = nullptr;
  QAction* forward_ = nullptr;
  QAction* contents_ = nullptr;
};

}  // namespace orvane::gui
