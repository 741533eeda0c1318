#pragma once
// Small text helpers that the layers above share.

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace platform::text {

// A whole number as text: company, list and record ids are written into SQL
// text, file names and object names this way.
inline QString numberText(int i)
{
    return QString::number(i);
}

// The text without the blanks at both ends, where every character up to the
// space counts as a blank (line breaks and other control characters too).
inline QString trimmedBlanks(const QString &s)
{
    qsizetype a = 0, e = s.size();
    while (a < e && s.at(a).unicode() <= 32)
        ++a;
    while (e > a && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(a, e - a);
}

// UTF-8 as text, every character kept. QString::fromUtf8 takes a leading
// U+FEFF for a byte-order mark and drops it; a text that begins with one
// (a value the host holds, say) must keep it. Invalid sequences become
// U+FFFD, as with QString::fromUtf8.
inline QString fromUtf8KeepingBom(const char *p, qsizetype n)
{
    if (n >= 3 && p[0] == '\xEF' && p[1] == '\xBB' && p[2] == '\xBF') {
        QStringDecoder d(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return d.decode(QByteArrayView(p, n));
    }
    return QString::fromUtf8(p, n);
}

} // namespace platform::text
