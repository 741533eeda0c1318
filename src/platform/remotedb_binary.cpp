#include "platform/remotedb_binary.h"

#include "platform/field.h"
#include "platform/logging.h"
#include "platform/text.h"
#include "platform/valuekind.h"

#include <QDateTime>

#include <array>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <utility>

namespace platform::remotedb::wire {

namespace {

constexpr unsigned char kMagic[4] = {0x89, 'S', 'R', 'W'};

enum Tag : unsigned char {
    kNull = 0,
    kFalse = 1,
    kTrue = 2,
    kInteger = 3,
    kDouble = 4,
    kText = 5,
    kHexText = 6,
    kBlob = 7,
};

// Column kinds, in the order of their names in the JSON answer.
enum Kind : unsigned char { kKindNull = 0, kKindInt = 1, kKindFloat = 2, kKindText = 3, kKindBlob = 4, kKindMixed = 5 };

// The value of an upper-case hex digit, -1 for every other byte: lower case
// must stay text, or it would come back changed.
constexpr std::array<signed char, 256> hexValues()
{
    std::array<signed char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<size_t>(i)] = -1;
    for (int i = 0; i < 10; ++i)
        t[static_cast<size_t>('0' + i)] = static_cast<signed char>(i);
    for (int i = 0; i < 6; ++i)
        t[static_cast<size_t>('A' + i)] = static_cast<signed char>(10 + i);
    return t;
}
constexpr std::array<signed char, 256> kHexValue = hexValues();

// Each byte as its two upper-case digits, ready to be copied as UTF-16.
struct HexPair {
    char16_t z[2];
};
constexpr std::array<HexPair, 256> hexPairs()
{
    constexpr char ziffern[] = "0123456789ABCDEF";
    std::array<HexPair, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<size_t>(i)] =
            HexPair{{static_cast<char16_t>(ziffern[i >> 4]), static_cast<char16_t>(ziffern[i & 15])}};
    return t;
}
constexpr std::array<HexPair, 256> kHexPair = hexPairs();

quint64 zigzag(qint64 v)
{
    return (static_cast<quint64>(v) << 1) ^ static_cast<quint64>(v >> 63);
}

qint64 unzigzag(quint64 v)
{
    return static_cast<qint64>(v >> 1) ^ -static_cast<qint64>(v & 1);
}

// A column's kind as wire::columnKind sorts a cell's type (a null cell does
// not count).
unsigned char kindOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return kKindFloat;
    case QMetaType::QByteArray:
        return kKindBlob;
    case QMetaType::QString:
    case QMetaType::QDateTime:
        return kKindText;
    default:
        return kKindInt;
    }
}

// The hex form of a text, when it is upper-case hex of even, non-zero length.
bool isHex(const char16_t *p, size_t n)
{
    if (n == 0 || (n & 1) != 0)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (p[i] > 0xFF || kHexValue[p[i]] < 0)
            return false;
    return true;
}

class Reader {
public:
    Reader(const char *p, const char *ende)
        : m_p(reinterpret_cast<const unsigned char *>(p)), m_ende(reinterpret_cast<const unsigned char *>(ende))
    {}

    bool read(Result &out)
    {
        if (rest() < 5 || std::memcmp(m_p, kMagic, 4) != 0 || m_p[4] != kBinaryVersion)
            return false;
        m_p += 5;
        quint64 v = 0;
        if (!varint(v))
            return false;
        const qint64 betroffen = unzigzag(v);
        if (betroffen < std::numeric_limits<int>::min() || betroffen > std::numeric_limits<int>::max())
            return false;
        out.rowsAffected = static_cast<int>(betroffen);

        quint64 spalten = 0;
        // Each name takes at least its length byte and each kind one byte.
        if (!varint(spalten) || spalten > rest() / 2)
            return false;
        out.columns.reserve(static_cast<qsizetype>(spalten));
        for (quint64 c = 0; c < spalten; ++c) {
            quint64 n = 0;
            if (!varint(n) || n > rest())
                return false;
            out.columns << textAt(n);
            m_p += n;
        }
        if (rest() < spalten + 4)
            return false;
        std::vector<bool> gleit(spalten);
        for (quint64 c = 0; c < spalten; ++c) {
            if (m_p[c] > kKindMixed)
                return false;
            gleit[c] = m_p[c] == kKindFloat;
        }
        m_p += spalten;
        quint32 zeilen = 0;
        for (int i = 3; i >= 0; --i)
            zeilen = (zeilen << 8) | m_p[i];
        m_p += 4;
        // Every cell takes at least its tag byte, and rows without columns
        // are never written: a count the body cannot hold is refused before
        // any room is taken for it.
        if (zeilen > 0 && (spalten == 0 || zeilen > rest() / spalten))
            return false;

        out.rows.resize(zeilen);
        if (zeilen < 2 || rest() < kParallelAb)
            return readRows(out.rows.data(), zeilen, gleit) && m_p == m_ende;
        // A large page is read by two threads, the second from the middle
        // row, which a quick walk over the cells' tags and lengths finds.
        const size_t haelfte = zeilen / 2;
        const unsigned char *mitte = m_p;
        {
            Reader suche(*this);
            for (size_t z = 0; z < haelfte * spalten; ++z)
                if (!suche.skipCell())
                    return false;
            mitte = suche.m_p;
        }
        Reader zweiter(reinterpret_cast<const char *>(mitte), reinterpret_cast<const char *>(m_ende));
        auto lauf = std::async(std::launch::async, [&] {
            return zweiter.readRows(out.rows.data() + haelfte, zeilen - haelfte, gleit)
                   && zweiter.m_p == zweiter.m_ende;
        });
        m_ende = mitte;
        const bool ok = readRows(out.rows.data(), haelfte, gleit) && m_p == m_ende;
        const bool zweiterOk = lauf.get();
        m_falscheTexte += zweiter.m_falscheTexte;
        return zweiterOk && ok;
    }

    // Texts that were no valid UTF-8, read with U+FFFD in place of what was bad.
    int falscheTexte() const { return m_falscheTexte; }

private:
    // Bodies from this size on are read by two threads.
    static constexpr quint64 kParallelAb = 256 * 1024;

    bool readRows(std::vector<QVariant> *zeilen, size_t anzahl, const std::vector<bool> &gleit)
    {
        const size_t spalten = gleit.size();
        for (size_t z = 0; z < anzahl; ++z) {
            std::vector<QVariant> &zeile = zeilen[z];
            zeile.resize(spalten);
            for (size_t c = 0; c < spalten; ++c)
                if (!readCell(zeile[c], gleit[c]))
                    return false;
        }
        return true;
    }

    // Steps over one cell, checking its form as readCell() does.
    bool skipCell()
    {
        if (m_p >= m_ende)
            return false;
        quint64 n = 0;
        switch (*m_p++) {
        case kNull:
        case kFalse:
        case kTrue:
            return true;
        case kInteger:
            return varint(n);
        case kDouble:
            n = 8;
            break;
        case kText:
        case kBlob:
            if (!readLength(n))
                return false;
            break;
        case kHexText:
            if (!readLength(n) || n == 0)
                return false;
            break;
        default:
            return false;
        }
        if (rest() < n)
            return false;
        m_p += n;
        return true;
    }

    quint64 rest() const { return static_cast<quint64>(m_ende - m_p); }

    // The n bytes from here as text, as the JSON reader reads a string: a
    // leading U+FEFF kept, bad UTF-8 as U+FFFD (and counted).
    QString textAt(quint64 n)
    {
        const char *t = reinterpret_cast<const char *>(m_p);
        const auto laenge = static_cast<qsizetype>(n);
        if (!QByteArrayView(t, laenge).isValidUtf8())
            ++m_falscheTexte;
        return text::fromUtf8KeepingBom(t, laenge);
    }

    bool varint(quint64 &out)
    {
        out = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_p >= m_ende)
                return false;
            const unsigned char b = *m_p++;
            // The tenth byte holds the top bit only.
            if (shift == 63 && b > 1)
                return false;
            out |= static_cast<quint64>(b & 0x7F) << shift;
            if ((b & 0x80) == 0)
                return true;
        }
        return false;
    }

    bool readLength(quint64 &n) { return varint(n) && n <= rest(); }

    bool readCell(QVariant &out, bool gleit)
    {
        if (m_p >= m_ende)
            return false;
        switch (*m_p++) {
        case kNull:
            return true; // out is null already
        case kFalse:
            out = QVariant(false);
            return true;
        case kTrue:
            out = QVariant(true);
            return true;
        case kInteger: {
            quint64 v = 0;
            if (!varint(v))
                return false;
            const qint64 i = unzigzag(v);
            out = gleit ? QVariant(static_cast<double>(i)) : QVariant(static_cast<qlonglong>(i));
            return true;
        }
        case kDouble: {
            if (rest() < 8)
                return false;
            quint64 bits = 0;
            for (int i = 7; i >= 0; --i)
                bits = (bits << 8) | m_p[i];
            m_p += 8;
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            if (!std::isfinite(d))
                return false; // never written: not finite goes as null
            // A whole number read from JSON is an integer unless the column is float.
            if (!gleit && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
                out = QVariant(static_cast<qlonglong>(d));
            else
                out = QVariant(d);
            return true;
        }
        case kText: {
            quint64 n = 0;
            if (!readLength(n))
                return false;
            out = QVariant(textAt(n));
            m_p += n;
            return true;
        }
        case kHexText: {
            quint64 n = 0;
            if (!readLength(n) || n == 0)
                return false; // never written: an empty text goes as text
            QString s(static_cast<qsizetype>(2 * n), Qt::Uninitialized);
            char16_t *z = reinterpret_cast<char16_t *>(s.data());
            for (quint64 i = 0; i < n; ++i, z += 2)
                std::memcpy(z, kHexPair[m_p[i]].z, sizeof(HexPair));
            m_p += n;
            out = QVariant(std::move(s));
            return true;
        }
        case kBlob: {
            quint64 n = 0;
            if (!readLength(n))
                return false;
            out = QVariant(QByteArray(reinterpret_cast<const char *>(m_p), static_cast<qsizetype>(n)));
            m_p += n;
            return true;
        }
        default:
            return false;
        }
    }

    const unsigned char *m_p;
    const unsigned char *m_ende;
    int m_falscheTexte = 0;
};

} // namespace

bool isBinaryResult(const QByteArray &body)
{
    return body.size() >= 4 && std::memcmp(body.constData(), kMagic, 4) == 0;
}

bool readBinaryResult(const QByteArray &body, Result &out)
{
    out = Result();
    Reader leser(body.constData(), body.constData() + body.size());
    if (!leser.read(out))
        return false;
    // Refusing the answer would refuse every page that holds the record, in
    // every run: the text is read, and the log says so.
    if (leser.falscheTexte() > 0)
        qCWarning(lcHttp).noquote() << QStringLiteral("an answer holds text that is no valid Unicode (%1 text(s) of "
                                                      "bad UTF-8): read with U+FFFD in its place")
                                           .arg(leser.falscheTexte());
    return true;
}

// BinaryWriter

BinaryWriter::BinaryWriter(std::string &out, const QStringList &columns, int rowsAffected)
    : m_out(out), m_spalten(static_cast<size_t>(columns.size()))
{
    m_out.clear();
    m_out.append(reinterpret_cast<const char *>(kMagic), 4);
    m_out += static_cast<char>(kBinaryVersion);
    varint(zigzag(rowsAffected));
    varint(m_spalten);
    for (const QString &c : columns) {
        const QByteArray u = c.toUtf8();
        varint(static_cast<quint64>(u.size()));
        m_out.append(u.constData(), static_cast<size_t>(u.size()));
    }
    m_artenAb = m_out.size();
    m_arten.assign(m_spalten, static_cast<char>(kKindNull));
    m_out.append(m_spalten, '\0');
    m_out.append(4, '\0'); // the row count, filled in by finish()
}

void BinaryWriter::varint(quint64 v)
{
    while (v >= 0x80) {
        m_out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    m_out += static_cast<char>(v);
}

void BinaryWriter::tag(unsigned char t, int kind)
{
    m_out += static_cast<char>(t);
    if (m_artVorgabe >= 0)
        kind = std::exchange(m_artVorgabe, -1);
    if (m_spalte < m_spalten && kind != kKindNull) {
        char &a = m_arten[m_spalte];
        if (a == kKindNull)
            a = static_cast<char>(kind);
        else if (a != kind && a != kKindMixed)
            // Whole numbers beside floats are still a float column.
            a = (a == kKindInt && kind == kKindFloat) || (a == kKindFloat && kind == kKindInt) ? kKindFloat
                                                                                               : kKindMixed;
    }
    weiter();
}

// Advances to the next cell; rows are counted as they are begun.
void BinaryWriter::weiter()
{
    if (m_spalte == 0)
        ++m_zeilen;
    if (++m_spalte >= m_spalten)
        m_spalte = 0;
}

void BinaryWriter::null()
{
    tag(kNull, kKindNull);
}

void BinaryWriter::boolean(bool v)
{
    tag(v ? kTrue : kFalse, kKindInt);
}

void BinaryWriter::integer(qint64 v)
{
    tag(kInteger, kKindInt);
    varint(zigzag(v));
}

void BinaryWriter::real(double v)
{
    if (!std::isfinite(v)) {
        tag(kNull, kKindFloat);
        return;
    }
    tag(kDouble, kKindFloat);
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof v);
    char b[8];
    for (int i = 0; i < 8; ++i, bits >>= 8)
        b[i] = static_cast<char>(bits & 0xFF);
    m_out.append(b, 8);
}

void BinaryWriter::text(const QString &v)
{
    utf16Text(std::u16string_view(reinterpret_cast<const char16_t *>(v.utf16()), static_cast<size_t>(v.size())));
}

void BinaryWriter::utf16Text(std::u16string_view v)
{
    const char16_t *p = v.data();
    const size_t n = v.size();
    if (isHex(p, n)) {
        tag(kHexText, kKindText);
        varint(n / 2);
        const size_t ab = m_out.size();
        m_out.resize(ab + n / 2);
        char *z = m_out.data() + ab;
        for (size_t i = 0; i < n; i += 2)
            *z++ = static_cast<char>((kHexValue[p[i]] << 4) | kHexValue[p[i + 1]]);
        return;
    }
    // UTF-8 as the JSON answer writes it: a lone surrogate becomes U+FFFD
    // (QString::toUtf8 would make it '?').
    std::string &u = m_utf8;
    u.clear();
    for (size_t i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            u += static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            u += static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            u += static_cast<char>(0xE0 | (c >> 12));
            u += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            u += static_cast<char>(0xF0 | (c >> 18));
            u += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            u += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        u += static_cast<char>(0x80 | (c & 0x3F));
    }
    tag(kText, kKindText);
    varint(u.size());
    m_out += u;
}

void BinaryWriter::blob(const char *data, size_t size)
{
    tag(kBlob, kKindBlob);
    varint(size);
    if (size)
        m_out.append(data, size);
}

void BinaryWriter::cell(const QVariant &v)
{
    // The value as encodeCell sends it, the kind as columnKind counts it
    // (a date sent as text counts as int there).
    const ValueKind k = valueKind(v);
    if (k == ValueKind::Null) {
        null();
        return;
    }
    m_artVorgabe = kindOf(v);
    switch (k) {
    case ValueKind::Bool:
        boolean(v.toBool());
        break;
    case ValueKind::Integer:
        integer(v.toLongLong());
        break;
    case ValueKind::Real:
        real(v.toDouble());
        break;
    case ValueKind::Bytes: {
        const QByteArray b = v.toByteArray();
        blob(b.constData(), static_cast<size_t>(b.size()));
        break;
    }
    case ValueKind::DateTime:
        text(dateTimeToSqlText(v.toDateTime()));
        break;
    default:
        text(v.toString());
        break;
    }
}

bool BinaryWriter::finish()
{
    if (m_spalte != 0 || m_zeilen > std::numeric_limits<quint32>::max() || (m_spalten == 0 && m_zeilen > 0))
        return false;
    std::memcpy(m_out.data() + m_artenAb, m_arten.data(), m_spalten);
    quint32 z = static_cast<quint32>(m_zeilen);
    char *p = m_out.data() + m_artenAb + m_spalten;
    for (int i = 0; i < 4; ++i, z >>= 8)
        p[i] = static_cast<char>(z & 0xFF);
    return true;
}

} // namespace platform::remotedb::wire
