#pragma once
// JPEG decoding through libjpeg, into a QImage.
#include <QByteArray>
#include <QImage>

// An RGB image, or a null image when data is no JPEG libjpeg can read.
QImage DecodeJpeg(const QByteArray& data);
