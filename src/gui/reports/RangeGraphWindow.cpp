/*
 * Shows range graphs as text in MDI subwindows and keeps at most one per mode. A window builds its
 * lines in its constructor and saves those same lines later, so it does not follow changes of the
 * case. The pair keeps two records that must agree: windows_ with the subwindows and state_ with
 * the open and current modes. Show() fills both, and Forget() clears both whether the user closed
 * the window or the program did.
 */
#include "gui/reports/RangeGraphWindow.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "gui/common/QtPrompts.h"

namespace orvane::gui {

namespace {

// The view's text: the graph's lines up to what the view holds.
QString ViewText(const std::vector<std::string>& lines) {
  // Lines past the limit are left out of the view only; they stay in lines_, which Save() hands
  // over whole.
  const std::size_t shown = std::min(lines.size(), RangeGraphViewLines);
  std::string text;
  std::size_t size = 0;
  for (std::size_t i = 0; i < shown; ++i) size += lines[i].size() + 1;
  text.reserve(size);
  for (std::size_t i = 0; i < shown; ++i) {
    text += lines[i];
    // No line break after the last line, or the view would end with an empty one: three lines get
    // two breaks.
    if (i + 1 < shown) text += '\n';
  }
  return FromCase(text);
}

}  // namespace

RangeGraphWindow::RangeGraphWindow(TCase& c, const TEngine& eng, TNumFormat& format, int mode,
                                   QWidget* parent)
    : QWidget(parent), mode_(mode), lines_(BuildRangeGraph(c, eng, format, mode)) {
  setObjectName(QStringLiteral("RangeGraphWindow"));
  setWindowTitle(FromCase(RangeGraphCaption(mode)));

  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("RangeGraphText"));
  text_->setReadOnly(true);
  // A wrapped line would break the columns of the graph; a long one scrolls sideways instead.
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setWordWrapMode(QTextOption::NoWrap);
  // Always there, so the width worked out below can count it in.
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::TypeWriter);
  text_->setFont(font);
  text_->setPlainText(ViewText(lines_));

  hint_ = new QLabel(QStringLiteral("Right-click inside the window to export the text"), this);
  hint_->setObjectName(QStringLiteral("RangeGraphHint"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->addWidget(text_, 1);
  layout->addWidget(hint_);

  // Room for a whole line of the graph and about thirty lines.
  const QFontMetrics fm(font);
  const int width = fm.horizontalAdvance(QString(RangeGraphLineLimit + 1, QLatin1Char('M'))) +
                    text_->verticalScrollBar()->sizeHint().width() + 2 * text_->frameWidth() + 8;
  // With a line spacing of 15 and a hint 17 high, the height is 450 + 17 + 16 = 483.
  resize(width, fm.lineSpacing() * 30 + hint_->sizeHint().height() + 16);
}

TOutputOutcome RangeGraphWindow::Save(TOutputChannel& out, IOutputPrompts& prompts,
                                      const std::string& caseName) {
  return SaveRangeGraph(lines_, mode_, out, prompts, caseName);
}

RangeGraphWindows::RangeGraphWindows(QMdiArea& area, TCase& c, TNumFormat& format, QObject* parent)
    : QObject(parent), area_(area), c_(c), format_(format) {
  connect(&area_, &QMdiArea::subWindowActivated, this, &RangeGraphWindows::Activated);
}

RangeGraphWindows::~RangeGraphWindows() = default;

RangeGraphWindow* RangeGraphWindows::Window(int mode) const {
  QMdiSubWindow* w = windows_[Index(mode)];
  return w ? qobject_cast<RangeGraphWindow*>(w->widget()) : nullptr;
}

QMdiSubWindow* RangeGraphWindows::SubWindow(int mode) const { return windows_[Index(mode)]; }

void RangeGraphWindows::Activated(QMdiSubWindow* w) {
  // The area also reports a null window or one that is no range graph; the current mode then stays
  // as it was.
  for (int mode : {RangeItemwise, RangeExpertwise})
    if (w && w == windows_[Index(mode)]) state_.Activate(mode);
}

void RangeGraphWindows::Forget(int mode) {
  // Both records are cleared before the signal, so a receiver already sees the pair without this
  // window.
  windows_[Index(mode)] = nullptr;
  state_.Close(mode);
  Q_EMIT Changed();
}

void RangeGraphWindows::Drop(int mode) {
  QMdiSubWindow* w = windows_[Index(mode)];
  if (!w) return;
  // Forgotten before it is closed, so the destroyed handler set in Show() finds another value in
  // the slot and does not forget the mode twice.
  Forget(mode);
  w->close();
}

void RangeGraphWindows::Show(int mode, bool reuse, const TEngine& eng, IPrompts& prompts) {
  if (QMdiSubWindow* old = windows_[Index(mode)]) {
    if (reuse) {
      if (old->isMinimized()) old->showNormal();
      // Repaints the old text; reusing a window does not build the graph again.
      old->widget()->update();
      area_.setActiveSubWindow(old);
      state_.Activate(mode);
      return;
    }
    // At most one window of a kind: the old graph gives way to the new one.
    Drop(mode);
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto* graph = new RangeGraphWindow(c_, eng, format_, mode);
  QApplication::restoreOverrideCursor();
  QMdiSubWindow* sub = area_.addSubWindow(graph);
  // Closing must destroy the subwindow, because its destroyed signal is how a close by the user is
  // noticed.
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowTitle(graph->windowTitle());
  sub->resize(sub->sizeHint().expandedTo(graph->size() + QSize(16, 32)));
  windows_[Index(mode)] = sub;
  state_.Open(mode);
  connect(sub, &QObject::destroyed, this, [this, mode, sub] {
    // A replaced window may be destroyed after its successor took the slot; the comparison keeps
    // the successor. The pointer is compared, never followed.
    if (windows_[Index(mode)] == sub) Forget(mode);
  });
  sub->show();
  area_.setActiveSubWindow(sub);
  state_.Activate(mode);
  Q_EMIT Changed();
  if (graph->Truncated()) prompts.ShowMessage(RangeGraphTooLong);
}

void RangeGraphWindows::CloseAll() {
  for (int mode : {RangeExpertwise, RangeItemwise}) Drop(mode);
}

TOutputOutcome RangeGraphWindows::Save(TOutputChannel& out, IOutputPrompts& prompts,
                                       const std::string& caseName) {
  int mode = state_.CurrentMode();
  // If the current mode is itemwise but that window is closed, an open expertwise one is saved.
  // With neither open, w is null and the result is a cancel.
  if (!Window(mode)) mode = Window(RangeExpertwise) ? RangeExpertwise : RangeItemwise;
  RangeGraphWindow* w = Window(mode);
  if (!w) return TOutputOutcome::Cancel();
  return w->Save(out, prompts, caseName);
}

}  // namespace orvane::gui
