// The JPEG decoder: the program's own picture decodes; damaged or foreign
// data gives a message and no picture, never a crash.
#include <gtest/gtest.h>

#include <QFile>

#include "gui/shell/JpegPicture.h"
#include "gui/shell/Resources.h"

namespace orvane::gui {
namespace {

QByteArray SplashBytes() {
  InitShellResources();
  QFile file(QString::fromLatin1(SplashPicturePath));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

TEST(JpegPicture, TheSplashPictureDecodesAtSixHundredFortyByFourHundredEighty) {
  const JpegPicture picture = DecodeJpeg(SplashBytes());
  ASSERT_TRUE(picture.ok()) << picture.Error.toStdString();
  EXPECT_EQ(picture.Image.size(), QSize(640, 480));
  // The generator paints the top edge deep blue (0x10 0x24 0x3e) and the
  // bottom teal (0x1d 0x5c 0x6b), with a faint grid every 32 pixels.
  const QColor top = picture.Image.pixelColor(16, 2);
  const QColor bottom = picture.Image.pixelColor(16, 477);
  EXPECT_NEAR(top.red(), 0x10, 12);
  EXPECT_NEAR(top.green(), 0x24, 12);
  EXPECT_NEAR(top.blue(), 0x3e, 12);
  EXPECT_NEAR(bottom.green(), 0x5c, 12);
  EXPECT_NEAR(bottom.blue(), 0x6b, 12);
}

TEST(JpegPicture, DamagedDataGivesAMessageAndNoPicture) {
  const QByteArray good = SplashBytes();
  ASSERT_GT(good.size(), 1000);
  QByteArray scrambled = good;
  for (int i = good.size() / 3; i < good.size() / 3 + 400; ++i) scrambled[i] = char(i * 37);
  QByteArray badMarker = good;
  badMarker[2] = '\x00';  // the first marker after SOI
  struct Row {
    const char* name;
    QByteArray data;
  };
  const Row rows[] = {
      {"empty", QByteArray()},
      {"text", QByteArray("* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95")},
      {"start marker only", QByteArray("\xff\xd8", 2)},
      {"header only", good.left(600)},
      {"cut in the middle", good.left(good.size() / 2)},
      {"scrambled scan data", scrambled},
      {"bad marker", badMarker},
      {"a PNG signature", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const JpegPicture picture = DecodeJpeg(row.data);
    EXPECT_FALSE(picture.ok());
    EXPECT_TRUE(picture.Image.isNull());
    EXPECT_TRUE(picture.Error.startsWith(QStringLiteral("The picture is not a readable JPEG: ")))
        << picture.Error.toStdString();
    EXPECT_GT(picture.Error.size(), 36) << "the message says why";
  }
}

// A header that claims a huge picture is refused before anything is
// allocated for it: the frame size fields of the splash's SOF0 segment are
// set to 60000 x 60000.
TEST(JpegPicture, AnOversizedPictureIsRefusedFromItsHeader) {
  QByteArray data = SplashBytes();
  const int sof = data.indexOf(QByteArray("\xff\xc0", 2));
  ASSERT_GT(sof, 0);
  // FF C0, length (2 bytes), precision (1), height (2), width (2)
  for (int at : {sof + 5, sof + 7}) {
    data[at] = char(0xea);
    data[at + 1] = char(0x60);
  }
  const JpegPicture picture = DecodeJpeg(data);
  EXPECT_FALSE(picture.ok());
  EXPECT_TRUE(picture.Error.contains(QStringLiteral("60000 x 60000")))
      << picture.Error.toStdString();
}

}  // namespace
}  // namespace orvane::gui
