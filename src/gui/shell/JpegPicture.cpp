#include "gui/shell/JpegPicture.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace orvane::gui {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the decoder. Warnings (damaged data that libjpeg would
// paper over with grey) are counted and make the decoding fail too.
struct ErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
  int Warnings;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->Message);
  std::longjmp(err->Jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (level >= 0) return;  // trace messages
  if (err->Warnings++ == 0) (*cinfo->err->format_message)(cinfo, err->Message);
}

// The decoding proper. Only plain data lives in this frame, so the jump from
// ErrorExit skips no destructor; the image belongs to the caller. Returns
// false with the message in err.
bool Decode(const unsigned char* data, std::size_t size, QImage& image, ErrorManager& err) {
  jpeg_decompress_struct cinfo;
  cinfo.err = jpeg_std_error(&err.Base);
  err.Base.error_exit = ErrorExit;
  err.Base.emit_message = EmitMessage;
  err.Warnings = 0;
  err.Message[0] = '\0';
  if (setjmp(err.Jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width > MaxJpegSide || cinfo.image_height > MaxJpegSide) {
    std::snprintf(err.Message, sizeof err.Message, "the picture is %u x %u pixels, more than %d",
                  cinfo.image_width, cinfo.image_height, MaxJpegSide);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  image = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                 QImage::Format_RGB888);
  if (image.isNull()) {
    std::snprintf(err.Message, sizeof err.Message, "not enough memory for the picture");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = image.scanLine(static_cast<int>(cinfo.output_scanline));
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return err.Warnings == 0;
}

}  // namespace

JpegPicture DecodeJpeg(const QByteArray& data) {
  JpegPicture picture;
  ErrorManager err;
  if (data.isEmpty()) {
    picture.Error = QStringLiteral("The picture is not a readable JPEG: it is empty");
    return picture;
  }
  QImage image;
  if (!Decode(reinterpret_cast<const unsigned char*>(data.constData()),
              static_cast<std::size_t>(data.size()), image, err)) {
    picture.Error = QStringLiteral("The picture is not a readable JPEG: ") +
                    QString::fromLocal8Bit(err.Message);
    return picture;
  }
  picture.Image = std::move(image);
  return picture;
}

}  // namespace orvane::gui
