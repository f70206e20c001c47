// make_splash OUT.jpg: paints the splash picture of the desktop program (640 x
// 480) and writes it as a JPEG with libjpeg. The picture in the resources
// (src/gui/shell/resources/splash.jpg) was made with this program.
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

namespace {

constexpr int Width = 640;
constexpr int Height = 480;

// A mixture of three normal densities, the shape a decision maker's
// distribution often takes: the curve drawn over the range graph.
double Density(double x) {
  // The constant 1/sqrt(2 pi) is left out, so the result is only proportional to a true density.
  // That is enough here, since the caller scales it to pixels; the sum peaks at about 7.9 near x =
  // 0.52.
  const auto normal = [](double v, double mean, double sd) {
    const double z = (v - mean) / sd;
    return std::exp(-0.5 * z * z) / sd;
  };
  return 0.45 * normal(x, 0.42, 0.08) + 0.35 * normal(x, 0.55, 0.06) + 0.20 * normal(x, 0.30, 0.10);
}

// Has to run first, because the gradient fill covers the whole picture.
void PaintBackground(QPainter& p) {
  QLinearGradient sky(0, 0, 0, Height);
  sky.setColorAt(0.0, QColor(0x10, 0x24, 0x3e));
  sky.setColorAt(1.0, QColor(0x1d, 0x5c, 0x6b));
  p.fillRect(0, 0, Width, Height, sky);
  // A faint grid, as on graph paper.
  p.setPen(QPen(QColor(255, 255, 255, 18), 1));
  for (int x = 0; x <= Width; x += 32) p.drawLine(x, 0, x, Height);
  for (int y = 0; y <= Height; y += 32) p.drawLine(0, y, Width, y);
}

void PaintTitle(QPainter& p) {
  p.setPen(QColor(0xf4, 0xf1, 0xe8));
  QFont title(QStringLiteral("DejaVu Serif"));
  // Sizes are in pixels, not points, so the text fits its fixed rectangles whatever the screen
  // resolution.
  title.setPixelSize(72);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRect(48, 26, 560, 90), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvane"));
  QFont subtitle(QStringLiteral("DejaVu Sans"));
  subtitle.setPixelSize(22);
  p.setFont(subtitle);
  p.setPen(QColor(0xc9, 0xdd, 0xe0));
  p.drawText(QRect(52, 110, 560, 30), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Structured expert judgment"));
  subtitle.setPixelSize(15);
  // The painter keeps its own copy of the font, so the new size takes effect only when the font is
  // set again.
  p.setFont(subtitle);
  p.setPen(QColor(0x9f, 0xbf, 0xc6));
  p.drawText(QRect(52, 138, 560, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Version 1.0"));
}

// Experts' 5 %, 50 % and 95 % quantiles as brackets with a median dot, the
// decision maker's in gold below them, and the realisation as a dashed line.
void PaintRangeGraph(QPainter& p) {
  const int left = 80;
  const int span = 480;
  // Maps a value from 0 to 1 onto x = 80 to 560, which leaves equal margins of 80 on the 640 wide
  // picture; 0.5 lands at 320.
  const auto at = [&](double v) { return left + v * span; };
  struct Range {
    double low, mid, high;
  };
  const std::vector<Range> experts = {
      {0.18, 0.40, 0.62}, {0.05, 0.12, 0.22}, {0.50, 0.72, 0.95},
      {0.33, 0.45, 0.58}, {0.25, 0.52, 0.80}, {0.38, 0.44, 0.50},
  };
  const int top = 262;
  const int step = 22;
  for (std::size_t i = 0; i < experts.size(); ++i) {
    const Range& r = experts[i];
    const double y = top + static_cast<double>(i) * step;
    // Set anew in each round, because the median dot below leaves the painter without a pen.
    p.setPen(QPen(QColor(0xc9, 0xdd, 0xe0), 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(at(r.low), y), QPointF(at(r.high), y));
    p.drawLine(QPointF(at(r.low), y - 6), QPointF(at(r.low), y + 6));
    p.drawLine(QPointF(at(r.high), y - 6), QPointF(at(r.high), y + 6));
    p.setBrush(QColor(0xf4, 0xf1, 0xe8));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(at(r.mid), y), 4.0, 4.0);
  }
  // One row after the last expert plus a gap of 10: with six experts 262 + 6 * 22 + 10 = 404.
  // Another expert moves this row and the end of the dashed line down by 22, towards the footer
  // text that starts at 436.
  const double dmY = top + static_cast<double>(experts.size()) * step + 10;
  const Range dm{0.26, 0.44, 0.64};
  p.setPen(QPen(QColor(0xf2, 0xb1, 0x34), 5, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(at(dm.low), dmY), QPointF(at(dm.high), dmY));
  p.drawLine(QPointF(at(dm.low), dmY - 9), QPointF(at(dm.low), dmY + 9));
  p.drawLine(QPointF(at(dm.high), dmY - 9), QPointF(at(dm.high), dmY + 9));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xf2, 0xb1, 0x34));
  p.drawEllipse(QPointF(at(dm.mid), dmY), 7.0, 7.0);

  // The density over the ranges.
  QPainterPath curve;
  // The curve stands on y = 242, above the first bracket, whose ends reach up to 256. At 8 pixels
  // per unit of density its peak rises about 63 pixels to y = 179, just below the version line,
  // which ends at 162.
  const double base = top - 20;
  curve.moveTo(at(0.0), base);
  for (int k = 0; k <= 200; ++k) {
    const double v = k / 200.0;
    curve.lineTo(at(v), base - Density(v) * 8.0);
  }
  // Returning to the base line before closing gives the translucent fill a flat lower edge.
  curve.lineTo(at(1.0), base);
  curve.closeSubpath();
  p.setBrush(QColor(0xf2, 0xb1, 0x34, 60));
  p.setPen(QPen(QColor(0xf2, 0xb1, 0x34), 2));
  p.drawPath(curve);

  // Drawn last so that it crosses over the brackets, from y = 248 to 420.
  p.setPen(QPen(QColor(0xe8, 0x6a, 0x5c), 2, Qt::DashLine));
  p.drawLine(QPointF(at(0.47), base + 6), QPointF(at(0.47), dmY + 16));
}

void PaintFooter(QPainter& p) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(14);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  p.setFont(font);
  p.setPen(QColor(0x9f, 0xbf, 0xc6));
  p.drawText(QRect(0, Height - 44, Width, 24), Qt::AlignCenter,
             QStringLiteral("CALIBRATION  \u00b7  INFORMATION  \u00b7  COMBINATION"));
}

// Returns false when the file cannot be opened or closed. Errors that libjpeg itself finds fatal
// don't come back here: its standard handler prints a message and exits the program.
bool WriteJpeg(const QImage& image, const char* path) {
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) {
    std::perror(path);
    return false;
  }
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // The error handler must be in place before the compressor is created, since creation can
  // already report errors.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  cinfo.image_width = static_cast<JDIMENSION>(image.width());
  cinfo.image_height = static_cast<JDIMENSION>(image.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set before; the quality comes after,
  // or the defaults would overwrite it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // Three bytes per pixel in the order red, green, blue, matching input_components and JCS_RGB;
  // the painted image uses four.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  // jpeg_write_scanlines advances next_scanline, which is what ends the loop. The const_cast is
  // needed only for the parameter type, as the rows are just read.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // Buffered bytes may be written only now, so a full disk can first show up in this result.
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_splash OUT.jpg\n");
    return 2;
  }
  // Must precede the application object, which picks its platform plugin on construction;
  // offscreen lets the program run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QImage image(Width, Height, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  PaintBackground(p);
  PaintTitle(p);
  PaintRangeGraph(p);
  PaintFooter(p);
  // Painting has to be finished before the image is read for writing.
  p.end();
  return WriteJpeg(image, argv[1]) ? 0 : 1;
}
