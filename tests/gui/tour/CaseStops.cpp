// Stops of a case's life in the main window: the title with the modified mark
// after a change, the one save question for the case, the File menu's recent
// cases, Window -> Tile on the whole screen, the box that shows while a
// full-size case is read, and File -> Export Study Report with its box.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "files/RFiles.h"
#include "gui/common/QtPrompts.h"
#include "gui/run/RunWindow.h"
#include "gui/sheets/ItemsSheetWindow.h"
#include "gui/shell/MainWindow.h"
#include "support/LargeCase.h"
#include "tour/Tour.h"

namespace {

using orvane::gui::MainWindow;
using orvane::gui::tour::Tour;

// A copy of the example case under `base` in `dir`, so that the stops may
// change and save it.
QString CopyExample(const QTemporaryDir& dir, const QString& base) {
  for (const char* ext : {".dtt", ".rls"})
    QFile::copy(Tour::SourceDir() + QStringLiteral("/examples/reactor") + QLatin1String(ext),
                dir.filePath(base + QLatin1String(ext)));
  return dir.filePath(base + QStringLiteral(".dtt"));
}

// Runs `act` on the next modal box (of that name, when one is given) as soon
// as it is up, while `owner` lives.
void OnNextBox(QObject* owner, const std::function<void(QWidget*)>& act,
               const QString& name = QString()) {
  auto* timer = new QTimer(owner);
  QObject::connect(timer, &QTimer::timeout, [timer, act, name] {
    QWidget* box = QApplication::activeModalWidget();
    if (box && box->isVisible() && (name.isEmpty() || box->objectName() == name)) {
      timer->stop();
      timer->deleteLater();
      act(box);
    }
  });
  timer->start(20);
}

void Press(QWidget* box, QMessageBox::StandardButton which) {
  if (auto* q = qobject_cast<QMessageBox*>(box)) q->button(which)->click();
}

std::unique_ptr<MainWindow> ShownMain(QTemporaryDir& dir) {
  auto main = std::make_unique<MainWindow>();
  // The settings file of the tour's own folder, not the program's.
  main->SetSettingsFolders(dir.path(), dir.filePath(QStringLiteral("config")));
  main->resize(1240, 960);
  main->move(20, 20);
  main->show();
  QApplication::processEvents();
  return main;
}

}  // namespace

// A scale change touches both files: the title shows the modified mark, and
// closing the case asks one question that names both.
ORVANE_TOUR_STOP(112, SaveQuestionForACase) {
  QTemporaryDir dir;
  auto main = ShownMain(dir);
  main->OpenCaseAtStart(CopyExample(dir, QStringLiteral("reactor")));
  main->BringToFront(main->ItemsDataSheet());
  QApplication::processEvents();
  OnNextBox(main.get(), [](QWidget* box) { Press(box, QMessageBox::Yes); });
  main->ChangeallscalestoLOG1->trigger();
  QApplication::processEvents();
  tour.Snap(QStringLiteral("title-modified"));
  OnNextBox(main.get(), [&tour](QWidget* box) {
    tour.Snap(QStringLiteral("save-question-case"));
    Press(box, QMessageBox::Cancel);
  });
  main->CloseAllWindows->trigger();
  QApplication::processEvents();
}

// The File menu lists the cases opened last.
ORVANE_TOUR_STOP(114, RecentCases) {
  QTemporaryDir dir;
  auto main = ShownMain(dir);
  for (const char* base : {"pilot-study", "reactor", "reactor-2026"}) {
    // "Close the current case?" once a case is open.
    if (main->ExpertsSheet())
      OnNextBox(main.get(), [](QWidget* box) { Press(box, QMessageBox::Yes); });
    main->OpenCaseAtStart(CopyExample(dir, QString::fromLatin1(base)));
    QApplication::processEvents();
  }
  QTimer::singleShot(0, [&tour, &main] {
    tour.Snap(QStringLiteral("recent-cases"));
    main->File1->close();
  });
  QMenuBar* bar = main->menuBar();
  QTest::mouseClick(bar, Qt::LeftButton, {},
                    bar->actionGeometry(main->File1->menuAction()).center());
  QApplication::processEvents();
}

// Window -> Tile with the run window and a solution, the main window on the
// whole 1280 x 1024 screen: it keeps its size and its status bar.
ORVANE_TOUR_STOP(116, TileOnTheScreen) {
  QTemporaryDir dir;
  auto main = ShownMain(dir);
  main->ShowAtStart();
  main->OpenCaseAtStart(CopyExample(dir, QStringLiteral("reactor")));
  main->CalculateItem->trigger();
  QApplication::processEvents();
  orvane::gui::RunWindow* run = main->RunWindowIfOpen();
  if (!run) return;
  run->Dlg().SideFilePath.clear();
  run->RunButton->click();
  (void)QTest::qWaitFor([run] { return !run->Working(); }, 20000);
  run->DSolutionButton->click();
  QApplication::processEvents();
  main->WindowTileItem->trigger();
  QApplication::processEvents();
  tour.Snap(QStringLiteral("tile"));
}

// A full-size case (1000 experts, 1000 items) is read off the window: the box
// with its progress bar and Cancel.
ORVANE_TOUR_STOP(118, OpeningAFullSizeCase) {
  QTemporaryDir dir;
  auto big = orvane::test::LargePanel(1000, 500, 500);
  const QString path = dir.filePath(QStringLiteral("full-size.dtt"));
  if (!orvane::WriteCaseFiles(*big, orvane::DeriveCaseFileNames(path.toStdString())).Ok) return;
  big.reset();
  auto main = ShownMain(dir);
  main->OpenCaseAtStart(CopyExample(dir, QStringLiteral("reactor")));
  QApplication::processEvents();
  // "Close the current case?", then the reading's box.
  QObject* owner = main.get();
  OnNextBox(owner, [&tour, owner](QWidget* question) {
    Press(question, QMessageBox::Yes);
    OnNextBox(
        owner, [&tour](QWidget*) { tour.Snap(QStringLiteral("opening-progress")); },
        QStringLiteral("LongWorkBox"));
  });
  // The readers take well under a second for it: the box shows at once here,
  // not after its usual moment.
  main->Dialogs().SetLongWorkDelay(0);
  main->OpenCaseAtStart(path);
  QApplication::processEvents();
}

// File -> Export Study Report with the run window open: the entry in the File
// menu, then the box with its progress bar and Cancel while the report is
// made; the save dialog after it is cancelled.
ORVANE_TOUR_STOP(119, ExportStudyReport) {
  QTemporaryDir dir;
  auto main = ShownMain(dir);
  main->OpenCaseAtStart(CopyExample(dir, QStringLiteral("reactor")));
  main->CalculateItem->trigger();
  QApplication::processEvents();
  if (orvane::gui::RunWindow* run = main->RunWindowIfOpen()) run->Dlg().SideFilePath.clear();
  QTimer::singleShot(0, [&tour, &main] {
    main->File1->setActiveAction(main->ExportStudyReport1);
    tour.Snap(QStringLiteral("study-report-menu"));
    main->File1->close();
  });
  QMenuBar* bar = main->menuBar();
  QTest::mouseClick(bar, Qt::LeftButton, {},
                    bar->actionGeometry(main->File1->menuAction()).center());
  QApplication::processEvents();

  // The example's report takes a moment only; a larger panel keeps the box
  // up long enough to be seen. Its save dialog is cancelled.
  QTemporaryDir panelDir;
  auto panel = orvane::test::LargePanel(120, 80, 20);
  const QString path = panelDir.filePath(QStringLiteral("panel.dtt"));
  if (!orvane::WriteCaseFiles(*panel, orvane::DeriveCaseFileNames(path.toStdString())).Ok) return;
  panel.reset();
  OnNextBox(main.get(), [](QWidget* question) { Press(question, QMessageBox::Yes); });
  main->OpenCaseAtStart(path);
  // The windows of the example go before the run window opens again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  main->CalculateItem->trigger();
  QApplication::processEvents();
  if (orvane::gui::RunWindow* run = main->RunWindowIfOpen()) run->Dlg().SideFilePath.clear();
  main->Dialogs().SetLongWorkDelay(0);
  auto* watch = new QTimer(main.get());
  bool snapped = false;
  QObject::connect(watch, &QTimer::timeout, [&tour, &snapped, watch] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* save = qobject_cast<QFileDialog*>(modal)) {
      watch->stop();
      save->reject();
    } else if (modal && modal->objectName() == QStringLiteral("LongWorkBox") && !snapped) {
      snapped = true;
      tour.Snap(QStringLiteral("study-report-progress"));
    }
  });
  watch->start(20);
  main->ExportStudyReport1->trigger();
  QApplication::processEvents();
  watch->stop();
}
