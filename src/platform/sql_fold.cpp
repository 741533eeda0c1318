#include "platform/sql_fold.h"

#include <QHash>

#include <vector>

namespace platform::sql {

bool startsWithByteOrderMark(QStringView s)
{
    return !s.isEmpty() && (s.front().unicode() == 0xFEFF || s.front().unicode() == 0xFFFE);
}

bool sqliteReadsAsIs(QStringView s)
{
    const qsizetype n = s.size();
    const char16_t *p = s.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c == 0 || c == 0xFFFE || c == 0xFFFF)
            return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= n || p[i + 1] < 0xDC00 || p[i + 1] > 0xDFFF)
                return false;
            ++i; // a pair
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

QString sqliteUpper(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    return r;
}

namespace {

// The fold of every UTF-16 unit outside the surrogates, made once: upper
// first, then lower, so "ß" and "SS" meet as "ss", "Ü" and "ü" as "ü".
// Qt's case mappings take no context, so folding a text character by
// character gives what folding it whole gives.
struct FoldTable {
    std::vector<char16_t> single;      // the one unit a unit folds to; 0: see multiple
    QHash<char16_t, QString> multiple; // units that fold to more than one

    FoldTable() : single(0x10000, 0)
    {
        for (int c = 1; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) {
                single[c] = static_cast<char16_t>(c); // a lone surrogate stays
                continue;
            }
            const QChar ch(static_cast<char16_t>(c));
            const QString f = QString(ch).toUpper().toLower();
            if (f.size() == 1 && f.at(0).unicode() != 0)
                single[c] = f.at(0).unicode();
            else
                multiple.insert(static_cast<char16_t>(c), f);
        }
    }
};

const FoldTable &foldTable()
{
    static const FoldTable t;
    return t;
}

} // namespace

void unicodeFoldAppend(QStringView s, QString &out)
{
    const FoldTable &t = foldTable();
    const qsizetype n = s.size();
    const char16_t *p = s.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            // Outside the basic plane: folded as a pair, as the whole text is.
            out += QString(s.mid(i, 2).toString()).toUpper().toLower();
            ++i;
            continue;
        }
        const char16_t f = c == 0 ? 0 : t.single[c];
        if (f != 0 || c == 0)
            out += QChar(f);
        else
            out += t.multiple.value(c);
    }
}

QString unicodeFold(const QString &s)
{
    QString r;
    r.reserve(s.size());
    unicodeFoldAppend(s, r);
    return r;
}

} // namespace platform::sql
