#include "support/GrosseBilder.h"

#include <QByteArray>

namespace testdatei {

namespace {

void u16(QByteArray &j, int v)
{
    j.append(char((v >> 8) & 0xFF));
    j.append(char(v & 0xFF));
}

void u32(QByteArray &j, quint32 v)
{
    u16(j, int(v >> 16));
    u16(j, int(v & 0xFFFF));
}

quint32 crc32(const QByteArray &b)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : b) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

void pngBlock(QByteArray &j, const char *typ, const QByteArray &daten)
{
    u32(j, quint32(daten.size()));
    const QByteArray teil = QByteArray(typ, 4) + daten;
    j.append(teil);
    u32(j, crc32(teil));
}

} // namespace

QByteArray pngKopf(int breite, int hoehe)
{
    QByteArray j("\x89PNG\r\n\x1A\n", 8);
    QByteArray ihdr;
    u32(ihdr, quint32(breite));
    u32(ihdr, quint32(hoehe));
    ihdr.append("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    pngBlock(j, "IHDR", ihdr);
    // The start of the picture data (a reader stops reading the header
    // there); far too short for the picture.
    pngBlock(j, "IDAT", qCompress(QByteArray(16, 0)).mid(4));
    pngBlock(j, "IEND", {});
    return j;
}

QByteArray grauesJpeg(int breite, int hoehe)
{
    QByteArray j("\xFF\xD8", 2); // start of image
    // One quantisation table; with zero coefficients its values do not matter.
    j.append("\xFF\xDB", 2);
    u16(j, 2 + 1 + 64);
    j.append(char(0));
    j.append(QByteArray(64, 1));
    // Baseline frame: 8 bits, the size, three components sampled 1x1.
    j.append("\xFF\xC0", 2);
    u16(j, 8 + 3 * 3);
    j.append(char(8));
    u16(j, hoehe);
    u16(j, breite);
    j.append(char(3));
    for (int c = 1; c <= 3; ++c) {
        j.append(char(c));
        j.append(char(0x11));
        j.append(char(0));
    }
    // A DC and an AC table of one code each ("0", length 1), both for the
    // symbol 0: DC difference 0, and end of block.
    for (const char klasse : {char(0x00), char(0x10)}) {
        j.append("\xFF\xC4", 2);
        u16(j, 2 + 1 + 16 + 1);
        j.append(klasse);
        QByteArray laengen(16, 0);
        laengen[0] = 1;
        j.append(laengen);
        j.append(char(0));
    }
    // The scan: all three components, full spectrum.
    j.append("\xFF\xDA", 2);
    u16(j, 6 + 2 * 3);
    j.append(char(3));
    for (int c = 1; c <= 3; ++c) {
        j.append(char(c));
        j.append(char(0x00));
    }
    j.append(char(0));
    j.append(char(63));
    j.append(char(0));
    const qint64 bloecke = qint64((breite + 7) / 8) * ((hoehe + 7) / 8) * 3;
    j.append(QByteArray((bloecke * 2 + 7) / 8, 0)); // two zero bits per block
    j.append("\xFF\xD9", 2);                        // end of image
    return j;
}

QByteArray grauesJpeg(int breite, int hoehe, int orientierung)
{
    const QByteArray j = grauesJpeg(breite, hoehe);
    // APP1 "Exif", big-endian TIFF header, one IFD entry 0x0112 (SHORT, 1).
    QByteArray exif = QByteArray::fromHex("FFE10022457869660000"
                                          "4D4D002A00000008"
                                          "0001"
                                          "01120003000000010000"
                                          "0000"
                                          "00000000");
    exif[2 + 2 + 6 + 8 + 2 + 9] = char(orientierung); // low byte of the value
    return j.left(2) + exif + j.mid(2);
}

} // namespace testdatei
