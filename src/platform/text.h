#pragma once
// Small text helpers that the layers above share.

#include <QString>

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

} // namespace platform::text
