#include "gui/plots/PlotFile.h"

#include <QGuiApplication>
#include <cctype>
#include <iostream>

#include "gui/plots/PlotPainter.h"

namespace orvane::plots {

namespace {

// Qt's own notes (a runtime folder it had to choose, fonts it looked for)
// are not the command's business; only its errors reach stderr.
void QtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << text.toStdString() << '\n';
}

}  // namespace

std::string PlotFormatOf(const std::string& path) {
  const auto dot = path.find_last_of('.');
  const auto slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext == "png" || ext == "svg" || ext == "pdf" ? ext : std::string();
}

std::string DrawPlotFile(const TPlot& plot, const std::string& format, int width, int height) {
  // The drawing needs Qt's fonts, and no display: the offscreen platform.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QtMessages);
  int argc = 1;
  char name[] = "orvane-cli";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  const QSize size(width, height);
  const QByteArray bytes = format == "svg"   ? PlotSvg(plot, size)
                           : format == "pdf" ? PlotPdf(plot, size)
                                             : PlotPng(plot, size);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace orvane::plots
