// orvane_tour OUTDIR [STOP ...]: runs the registered stops (all, or those
// named) and writes one picture per snap into OUTDIR.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "gui/shell/Resources.h"
#include "tour/Tour.h"

namespace orvane::gui::tour {
namespace {

struct Stop {
  int Order;
  const char* Name;
  StopFn Fn;
};

std::vector<Stop>& Stops() {
  static std::vector<Stop> stops;
  return stops;
}

}  // namespace

StopRegistrar::StopRegistrar(int order, const char* name, StopFn fn) {
  Stops().push_back({order, name, fn});
}

void Tour::Snap(const QString& name) {
  // Two rounds of events with a pause between: layouts, then paints.
  QTest::qWait(250);
  QApplication::processEvents();
  QTest::qWait(250);
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  const QString path = QDir(dir_).filePath(name + QStringLiteral(".png"));
  if (!shot.save(path)) std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
  std::printf("%s\n", qPrintable(path));
}

QString Tour::SourceDir() { return QStringLiteral(ORVANE_SOURCE_DIR); }

}  // namespace orvane::gui::tour

int main(int argc, char** argv) {
  using namespace orvane::gui::tour;
  QApplication app(argc, argv);
  // The windows carry the program's name and icon, as in the program.
  orvane::gui::SetProgramIdentity();
  if (argc < 2) {
    std::fprintf(stderr, "usage: orvane_tour OUTDIR [STOP ...]\n");
    return 2;
  }
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  Tour tour(QString::fromLocal8Bit(argv[1]));
  std::vector<Stop> stops = Stops();
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Stop& a, const Stop& b) { return a.Order < b.Order; });
  int ran = 0;
  for (const Stop& s : stops) {
    bool wanted = argc == 2;
    for (int i = 2; i < argc; ++i) wanted = wanted || QString::fromLocal8Bit(argv[i]) == s.Name;
    if (!wanted) continue;
    s.Fn(tour);
    QApplication::processEvents();
    ++ran;
  }
  std::printf("%d stops\n", ran);
  return ran > 0 ? 0 : 1;
}
