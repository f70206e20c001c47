// The screenshot tour: a program that shows the desktop program's windows one
// after another on a real display (Xvfb under scripts/screenshots.sh) and
// saves a picture of the screen at each stop, so that every window can be
// looked at. Each window's file adds its stops with ORVANE_TOUR_STOP; the
// stops run in the order of their numbers.
#pragma once

#include <QString>
#include <memory>

namespace orvane::gui {
class MainWindow;
}

namespace orvane::gui::tour {

class Tour {
 public:
  explicit Tour(QString outputDir) : dir_(std::move(outputDir)) {}
  // Lets the windows settle and paint, then saves the whole screen as
  // NAME.png in the output folder.
  void Snap(const QString& name);
  // The source tree, for the example case (examples/reactor.rls).
  static QString SourceDir();
  const QString& OutputDir() const { return dir_; }

 private:
  QString dir_;
};

// The main window in its place on the screen with the example case open in
// its sheets and "&Calculate" chosen: the run window at the right of the work
// space, writing no side file.
std::unique_ptr<MainWindow> MainWithExample();

using StopFn = void (*)(Tour&);

struct StopRegistrar {
  StopRegistrar(int order, const char* name, StopFn fn);
};

}  // namespace orvane::gui::tour

// Defines a stop: ORVANE_TOUR_STOP(100, MainWindowWithExample) { ... tour.Snap("main"); }
// A stop builds what it shows, snaps it, and leaves no window open.
#define ORVANE_TOUR_STOP(order, name)                                                             \
  static void TourStop_##name(::orvane::gui::tour::Tour& tour);                                   \
  static const ::orvane::gui::tour::StopRegistrar TourReg_##name(order, #name, &TourStop_##name); \
  static void TourStop_##name(::orvane::gui::tour::Tour& tour)
