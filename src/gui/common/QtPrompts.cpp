/*
 * Carries out the core's prompts with Qt dialogs and converts its 8-bit strings at that boundary.
 * Case texts, file names and messages each have their own conversion, and picking the wrong one
 * garbles accented letters. The boxes share busy_, the count of wait cursors pushed by BusyCursor:
 * while it is above 0 they lay an arrow cursor on top and take it off afterwards. RunLongWork puts
 * the work on a BackgroundJob and waits in a local event loop, so the program goes on handling
 * events meanwhile.
 */
#include "gui/common/QtPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStringConverter>
#include <QStringDecoder>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "gui/common/BackgroundJob.h"

namespace orvane::gui {

// Each byte becomes the character of the same number, so byte 0xE9 gives é. The length is passed
// on, so a zero byte does not end the text.
QString FromCase(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Only characters up to U+00FF survive this; others have no Latin-1 byte and are lost.
std::string ToCase(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromPath(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string ToPath(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromMessage(const std::string& text) {
  // Stateless makes a sequence cut off at the end count as an error instead of being held back for
  // a next call.
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  QString decoded = utf8.decode(bytes);
  // One invalid byte sends the whole message to Latin-1, not just the part around it. Plain ASCII
  // reads the same either way.
  if (!utf8.hasError()) return decoded;
  return FromCase(text);
}

QString QtFilter(const std::string& filter) {
  // Pairs of description and pattern; a description that already names its
  // extension in brackets gets the pattern in brackets too, as Qt wants it.
  const QStringList parts = QString::fromLatin1(filter.c_str()).split(QLatin1Char('|'));
  // For example "Name (.ext)|*.ext|Other (.xyz)|*.xyz" splits into four parts and gives "Name
  // (.ext) (*.ext);;Other (.xyz) (*.xyz)".
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    out << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
  // A last part without a partner is passed on as it is. An empty filter splits into one empty
  // part, which the test keeps out of the list.
  if (parts.size() % 2 == 1 && !parts.back().isEmpty()) out << parts.back();
  return out.join(QStringLiteral(";;"));
}

namespace {

QMessageBox::Icon IconOf(TBoxKind kind) {
  switch (kind) {
    case TBoxKind::Warning:
      return QMessageBox::Warning;
    case TBoxKind::Error:
      return QMessageBox::Critical;
    case TBoxKind::Confirmation:
      return QMessageBox::Question;
    case TBoxKind::Information:
      break;
  }
  return QMessageBox::Information;
}

// Each TButton needs a Qt button of its own, because Ask finds the answer by comparing the pressed
// button with these values again.
QMessageBox::StandardButton StandardOf(TButton b) {
  switch (b) {
    case TButton::Ok:
      return QMessageBox::Ok;
    case TButton::Cancel:
      return QMessageBox::Cancel;
    case TButton::Yes:
      return QMessageBox::Yes;
    case TButton::No:
      return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

// The dialogs start in the folder of the offered name, or in the working
// folder for a bare name.
QString StartPath(const std::string& name) {
  if (name.empty()) return QString();
  return FromPath(name);
}

}  // namespace

QtPrompts::QtPrompts(QWidget* parent, std::function<void(const QString&)> setTitle)
    : parent_(parent), setTitle_(std::move(setTitle)) {}

// Qt's override cursors belong to the whole application, so those still pushed would outlast this
// object if they were not taken off here.
QtPrompts::~QtPrompts() {
  while (busy_ > 0) {
    QApplication::restoreOverrideCursor();
    --busy_;
  }
}

void QtPrompts::ShowMessage(const std::string& text, TBoxKind kind) {
  // Whatever busy cursor is up stays out of the box's way.
  QMessageBox box(IconOf(kind), QApplication::applicationName(), FromMessage(text), QMessageBox::Ok,
                  parent_);
  // The arrow goes on top of the cursor stack and the restore below removes just that one, which
  // brings the wait cursor back. busy_ must be the same on both sides of exec for the two to
  // match.
  if (busy_ > 0) QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  if (busy_ > 0) QApplication::restoreOverrideCursor();
}

void QtPrompts::ShowWarnings(const std::vector<std::string>& warnings) {
  if (warnings.empty()) return;
  QDialog box(parent_);
  box.setObjectName(QStringLiteral("WarningsBox"));
  box.setWindowTitle(QApplication::applicationName());
  auto* layout = new QVBoxLayout(&box);
  layout->addWidget(new QLabel(QString::fromLatin1(WarningsHeading), &box));
  auto* list = new QPlainTextEdit(&box);
  list->setObjectName(QStringLiteral("WarningsList"));
  list->setReadOnly(true);
  list->setLineWrapMode(QPlainTextEdit::NoWrap);
  QStringList lines;
  for (const std::string& w : warnings) lines << FromMessage(w);
  list->setPlainText(lines.join(QLatin1Char('\n')));
  // Allows 18 pixels a line up to a limit: 3 warnings ask for 40 + 54 = 94, and from 20 warnings
  // on it stays at 400 and the list scrolls.
  list->setMinimumSize(560, std::min(400, 40 + 18 * static_cast<int>(lines.size())));
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  layout->addWidget(buttons);
  if (busy_ > 0) QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  if (busy_ > 0) QApplication::restoreOverrideCursor();
}

// The first button offered is the default one. With an empty list the answer is Ok, however the
// box is closed.
TButton QtPrompts::Ask(const std::string& text, TBoxKind kind,
                       const std::vector<TButton>& buttons) {
  QMessageBox box(IconOf(kind), QApplication::applicationName(), FromMessage(text),
                  QMessageBox::NoButton, parent_);
  QMessageBox::StandardButtons set;
  for (TButton b : buttons) set |= StandardOf(b);
  // The buttons must be in the box before the default and escape buttons are set, as Qt looks both
  // up among those present.
  box.setStandardButtons(set);
  if (!buttons.empty()) box.setDefaultButton(StandardOf(buttons.front()));
  // Closing the box answers Cancel when offered, else the last button.
  bool hasCancel = false;
  for (TButton b : buttons) hasCancel = hasCancel || b == TButton::Cancel;
  const TButton onClose =
      hasCancel ? TButton::Cancel : (buttons.empty() ? TButton::Ok : buttons.back());
  box.setEscapeButton(StandardOf(onClose));
  if (busy_ > 0) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int pressed = box.exec();
  if (busy_ > 0) QApplication::restoreOverrideCursor();
  for (TButton b : buttons)
    if (pressed == StandardOf(b)) return b;
  return onClose;
}

std::optional<std::string> QtPrompts::ChooseOpenFile(const std::string& initialName,
                                                     const std::string& filter) {
  const QString chosen = QFileDialog::getOpenFileName(parent_, QStringLiteral("Open"),
                                                      StartPath(initialName), QtFilter(filter));
  if (chosen.isEmpty()) return std::nullopt;
  return ToPath(chosen);
}

std::optional<std::string> QtPrompts::ChooseSaveFile(const std::string& fileName,
                                                     const std::string& filter) {
  // The command asks the overwrite question itself, in its own words.
  const QString chosen =
      QFileDialog::getSaveFileName(parent_, QStringLiteral("Save As"), StartPath(fileName),
                                   QtFilter(filter), nullptr, QFileDialog::DontConfirmOverwrite);
  if (chosen.isEmpty()) return std::nullopt;
  return ToPath(chosen);
}

void QtPrompts::BusyCursor(bool busy) {
  // Calls nest: each true needs its own false. A false too many is ignored, so it cannot take off
  // a cursor that someone else pushed.
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++busy_;
  } else if (busy_ > 0) {
    QApplication::restoreOverrideCursor();
    --busy_;
  }
}

void QtPrompts::SetTitle(const std::string& title) {
  if (setTitle_) setTitle_(FromMessage(title));
}

void QtPrompts::RepaintMainWindow() {
  if (!parent_) return;
  // repaint draws at once, where update would wait for the event loop, which a command at work may
  // not reach for a while.
  parent_->repaint();
}

void QtPrompts::ShowStatus(const std::string& text) {
  if (auto* main = qobject_cast<QMainWindow*>(parent_))
    main->statusBar()->showMessage(FromMessage(text), 10000);
}

// Returns true when the work has ended and false when the wait was cancelled. After false the work
// may still be running until its next step report, so it must not refer to locals of the caller.
bool QtPrompts::RunLongWork(const std::string& what,
                            const std::function<void(const TStep& step)>& work) {
  // The job outlives a cancelled wait: it owns what it works on, ends on its
  // own and then goes; the application takes (and waits for) one still
  // running when it ends.
  auto* job = new BackgroundJob(qApp);
  QDialog box(parent_, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  box.setObjectName(QStringLiteral("LongWorkBox"));
  box.setWindowTitle(QApplication::applicationName());
  box.setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(&box);
  auto* label = new QLabel(FromMessage(what), &box);
  label->setObjectName(QStringLiteral("LongWorkText"));
  layout->addWidget(label);
  auto* bar = new QProgressBar(&box);
  bar->setObjectName(QStringLiteral("LongWorkProgress"));
  bar->setMinimumWidth(360);
  // An empty range shows a moving bar without a percentage, until the job first reports a total
  // above 0.
  bar->setRange(0, 0);
  layout->addWidget(bar);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &box);
  layout->addWidget(buttons);

  QEventLoop loop;
  bool finished = false;
  QObject::connect(job, &BackgroundJob::Finished, &loop, [&finished, &loop] {
    finished = true;
    loop.quit();
  });
  // Cancel, Esc or the box's close end the wait at once.
  QObject::connect(&box, &QDialog::rejected, &loop, [job, &loop] {
    // The request only sets a flag, which the job sees as false from its next step; the wait does
    // not stay for that.
    job->RequestCancel();
    loop.quit();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  // The steps are reported on the job's thread, which may not touch widgets, so the bar fetches
  // the latest progress every 100 ms on this one.
  QTimer progress;
  QObject::connect(&progress, &QTimer::timeout, &box, [job, bar] {
    const TWorkProgress p = job->Progress();
    if (p.Total > 0) {
      bar->setRange(0, p.Total);
      bar->setValue(p.Done);
    }
  });
  // Work that ends within the delay never shows the box, which avoids a flicker.
  QTimer show;
  show.setSingleShot(true);
  QObject::connect(&show, &QTimer::timeout, &box, [&box, &progress] {
    box.show();
    progress.start(100);
  });

  // A job that ends before loop.exec is still heard: its end is posted to this thread and waits
  // there until the loop runs. The function is copied into the job, which may outlive this call.
  job->Start([work](TWorkCallback& steps) {
    work([&steps](int done, int total) { return steps.Step(done, total, {}); });
  });
  show.start(longWorkDelayMs_);
  if (busy_ > 0) QApplication::setOverrideCursor(Qt::ArrowCursor);
  loop.exec();
  if (busy_ > 0) QApplication::restoreOverrideCursor();
  show.stop();
  progress.stop();
  box.hide();
  if (finished) {
    job->deleteLater();
  } else {
    // The connected function refers to finished and loop, which end with this call, so it is cut
    // off first. The job then deletes itself once its thread has ended.
    QObject::disconnect(job, nullptr, &loop, nullptr);
    QObject::connect(job, &BackgroundJob::Finished, job, &QObject::deleteLater);
  }
  return finished;
}

std::string QtClipboard::GetText() const { return ToCase(QGuiApplication::clipboard()->text()); }

void QtClipboard::SetText(std::string text) {
  QGuiApplication::clipboard()->setText(FromCase(text));
}

}  // namespace orvane::gui
