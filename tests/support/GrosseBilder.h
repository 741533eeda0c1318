#pragma once
// Pictures whose headers state sizes far past what Qt decodes whole, made
// without ever holding that many pixels.
//
// grauesJpeg: a real baseline JPEG of any size in little memory: three colour
// components, every coefficient zero, so each 8x8 block costs two bits and
// the picture decodes to an even mid grey. 10000 x 10000 pixels take about
// 1.2 MB on disk; the header states the full size, and a decoder reading it
// whole needs the full amount of memory.

#include <QByteArray>

namespace testdatei {

QByteArray grauesJpeg(int breite, int hoehe);
// The same with an EXIF orientation tag (1 to 8) after the start marker.
QByteArray grauesJpeg(int breite, int hoehe, int orientierung);

// A PNG of that size that holds its header and a scrap of picture data: enough for a
// reader to learn the size and to refuse decoding it.
QByteArray pngKopf(int breite, int hoehe);

} // namespace testdatei
