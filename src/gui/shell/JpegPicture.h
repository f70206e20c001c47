// Decoding a JPEG picture with libjpeg into a QImage, for the splash window.
// A damaged or unreadable picture gives a message, never a crash.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace orvane::gui {

struct JpegPicture {
  QImage Image;   // RGB, null when decoding failed
  QString Error;  // why it failed; empty on success
  bool ok() const { return Error.isEmpty(); }
};

// Pictures larger than this on either side are refused before anything is
// allocated for them.
inline constexpr int MaxJpegSide = 8192;

JpegPicture DecodeJpeg(const QByteArray& data);

}  // namespace orvane::gui
