/*
 * Decodes a JPEG held in memory into a QImage row by row, with libjpeg's error exit replaced by a
 * jump back into DecodeJpeg, which then releases the decompressor and returns a null image.
 */
#include "dialogs/jpegimage.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// libjpeg's default error handler ends the process; this one jumps back.
struct TJpegError {
  // Must stay the first member: JumpOnError casts libjpeg's pointer to this manager back to
  // TJpegError.
  jpeg_error_mgr Manager;
  std::jmp_buf Return;
};

[[noreturn]] void JumpOnError(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  std::longjmp(error->Return, 1);
}

void IgnoreMessage(j_common_ptr) {}

}  // namespace

QImage DecodeJpeg(const QByteArray& data) {
  jpeg_decompress_struct info{};
  TJpegError error{};
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JumpOnError;
  error.Manager.output_message = IgnoreMessage;
  // Declared before setjmp so that the jump back leaves it well defined.
  QImage image;
  if (setjmp(error.Return)) {
    jpeg_destroy_decompress(&info);
    return QImage();
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
               static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  // Has to sit between reading the header, which sets the default colour space, and the start,
  // which uses it; Format_RGB888 holds three bytes a pixel.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                 QImage::Format_RGB888);
  while (info.output_scanline < info.output_height) {
    // Rows go through scanLine because QImage pads them to a multiple of four bytes.
    JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return image;
}
