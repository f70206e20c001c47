// make_icons ICON.svg OUTDIR SIZE...: renders the program's icon at each size,
// as OUTDIR/NxN/apps/NAME.png (the layout of the hicolor icon theme) with
// NAME the SVG's base name. The build runs it, so the pictures always follow
// the drawing.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

namespace {

bool WriteIcon(QSvgRenderer& svg, int size, const QString& path) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter, QRectF(0, 0, size, size));
  painter.end();
  return QDir().mkpath(QFileInfo(path).path()) && image.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: make_icons ICON.svg OUTDIR SIZE...\n", stderr);
    return 2;
  }
  // The drawing has no text, so no font and no window system are needed.
  const QString source = QString::fromLocal8Bit(argv[1]);
  QSvgRenderer svg(source);
  if (!svg.isValid()) {
    std::fprintf(stderr, "make_icons: cannot read %s\n", argv[1]);
    return 1;
  }
  const QString name = QFileInfo(source).completeBaseName();
  const QString out = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024) {
      std::fprintf(stderr, "make_icons: not a size: %s\n", argv[i]);
      return 2;
    }
    const QString path = QStringLiteral("%1/%2x%2/apps/%3.png").arg(out).arg(size).arg(name);
    if (!WriteIcon(svg, size, path)) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
