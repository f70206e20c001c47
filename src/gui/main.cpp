// orvane: the desktop program. `orvane [CASEFILE]` opens that case at start,
// as if it had been chosen in the open dialog; `--help` and `--version` print
// and exit.
#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

#include "gui/shell/MainWindow.h"
#include "gui/shell/Resources.h"
#include "gui/shell/SplashWindow.h"

namespace {

constexpr const char* kUsage =
    "Usage: orvane [CASEFILE]\n"
    "\n"
    "The desktop program for structured expert judgment. CASEFILE is either file\n"
    "of a case (NAME.dtt or NAME.rls) or its base name; it is opened at start as\n"
    "if it had been chosen with File > Open Case.\n"
    "\n"
    "Options:\n"
    "  --help      print this text and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "The batch program orvane-cli does the same work without a window\n"
    "(orvane-cli --help).\n";

}  // namespace

int main(int argc, char** argv) {
  // The options that only print are handled before the window system is
  // needed, so that they also work without a display.
  const char* caseFile = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("orvane %s\n", ORVANE_VERSION);
      return 0;
    }
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "orvane: unknown option %s\n\n%s", argv[i], kUsage);
      return 2;
    }
    if (caseFile) {
      std::fprintf(stderr, "orvane: one case file at most\n\n%s", kUsage);
      return 2;
    }
    caseFile = argv[i];
  }

  QApplication app(argc, argv);
  orvane::gui::SetProgramIdentity();
  orvane::gui::MainWindow main;
  main.ShowAtStart();
  if (caseFile) main.OpenCaseAtStart(QFileInfo(QFile::decodeName(caseFile)).absoluteFilePath());
  // The splash shows over the main window for a few seconds; with
  // ORVANE_NO_SPLASH set the program starts without it.
  if (qEnvironmentVariableIsEmpty("ORVANE_NO_SPLASH")) orvane::gui::SplashWindow::ShowOver(&main);
  return QApplication::exec();
}
