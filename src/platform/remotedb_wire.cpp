#include "platform/remotedb_wire.h"

#include "platform/remotedb_binary.h"

#include "platform/field.h"
#include "platform/valuekind.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <string>

namespace platform::remotedb::wire {

namespace {

const QString kName = QStringLiteral("name");
const QString kType = QStringLiteral("type");
const QString kValue = QStringLiteral("value");
const QString kB64 = QStringLiteral("b64");

bool isNullVariant(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

QJsonObject encodeParam(const QString &name, const QVariant &value)
{
    QJsonObject o;
    o.insert(kName, name);
    switch (valueKind(value)) {
    case ValueKind::Null:
        o.insert(kType, QStringLiteral("null"));
        break;
    case ValueKind::Bool:
        o.insert(kType, QStringLiteral("bool"));
        o.insert(kValue, value.toBool());
        break;
    case ValueKind::Integer:
    case ValueKind::Character:
        o.insert(kType, QStringLiteral("int"));
        o.insert(kValue, QJsonValue(static_cast<qint64>(value.toLongLong())));
        break;
    case ValueKind::Real:
        o.insert(kType, QStringLiteral("float"));
        o.insert(kValue, value.toDouble());
        break;
    case ValueKind::DateTime:
        o.insert(kType, QStringLiteral("datetime"));
        o.insert(kValue, dateTimeToSqlText(value.toDateTime().toLocalTime()));
        break;
    case ValueKind::Date:
        o.insert(kType, QStringLiteral("datetime"));
        o.insert(kValue, dateTimeToSqlText(value.toDate().startOfDay()));
        break;
    case ValueKind::Bytes:
        o.insert(kType, QStringLiteral("blob"));
        o.insert(kValue, QString::fromLatin1(value.toByteArray().toBase64()));
        break;
    case ValueKind::Uuid:
        // GUIDs travel as braced upper-case text.
        o.insert(kType, QStringLiteral("text"));
        o.insert(kValue, value.toUuid().toString(QUuid::WithBraces).toUpper());
        break;
    default:
        o.insert(kType, QStringLiteral("text"));
        o.insert(kValue, value.toString());
        break;
    }
    return o;
}

QVariant decodeParam(const QJsonObject &param)
{
    const QString type = param.value(kType).toString();
    const QJsonValue v = param.value(kValue);
    if (type == QLatin1String("null") || v.isNull() || v.isUndefined())
        return {};
    if (type == QLatin1String("int")) {
        if (v.isString())
            return QVariant(v.toString().toLongLong());
        return QVariant(static_cast<qlonglong>(v.toInteger()));
    }
    if (type == QLatin1String("float"))
        return QVariant(v.toDouble());
    if (type == QLatin1String("bool"))
        return QVariant(v.toBool());
    if (type == QLatin1String("datetime")) {
        const QDateTime dt = Field(QString(), v.toString()).asDateTime();
        return dt.isValid() ? QVariant(dt) : QVariant(v.toString());
    }
    if (type == QLatin1String("blob"))
        return QVariant(QByteArray::fromBase64(v.toString().toLatin1()));
    return QVariant(v.toString());
}

QJsonValue encodeCell(const QVariant &value)
{
    switch (valueKind(value)) {
    case ValueKind::Null:
        return QJsonValue(QJsonValue::Null);
    case ValueKind::Bool:
        return value.toBool();
    case ValueKind::Integer:
        return QJsonValue(static_cast<qint64>(value.toLongLong()));
    case ValueKind::Real:
        return value.toDouble();
    case ValueKind::Bytes:
        return QJsonObject{{kB64, QString::fromLatin1(value.toByteArray().toBase64())}};
    case ValueKind::DateTime:
        return dateTimeToSqlText(value.toDateTime());
    default:
        return value.toString();
    }
}

QString columnKind(const std::vector<std::vector<QVariant>> &rows, int column)
{
    QString kind = QStringLiteral("null");
    for (const auto &row : rows) {
        const QVariant &v = row[static_cast<size_t>(column)];
        if (isNullVariant(v))
            continue;
        QString k;
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            k = QStringLiteral("float");
            break;
        case QMetaType::QByteArray:
            k = QStringLiteral("blob");
            break;
        case QMetaType::QString:
        case QMetaType::QDateTime:
            k = QStringLiteral("text");
            break;
        default:
            k = QStringLiteral("int");
            break;
        }
        if (kind == QLatin1String("null"))
            kind = k;
        else if (kind != k) {
            // Integers beside floats are still numbers of a float column.
            if ((kind == QLatin1String("int") && k == QLatin1String("float"))
                || (kind == QLatin1String("float") && k == QLatin1String("int")))
                kind = QStringLiteral("float");
            else
                return QStringLiteral("mixed");
        }
    }
    return kind;
}

QVariant decodeCell(const QJsonValue &cell, const QString &kind)
{
    switch (cell.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return cell.toBool();
    case QJsonValue::Double: {
        if (kind == QLatin1String("float"))
            return cell.toDouble();
        const QVariant v = cell.toVariant(); // qlonglong for whole numbers, exactly
        return v;
    }
    case QJsonValue::String:
        return cell.toString();
    case QJsonValue::Object: {
        const QJsonObject o = cell.toObject();
        if (o.contains(kB64))
            return QByteArray::fromBase64(o.value(kB64).toString().toLatin1());
        return {};
    }
    default:
        return {};
    }
}

QJsonObject encodeResult(const QStringList &columns, const std::vector<std::vector<QVariant>> &rows,
                         int rowsAffected)
{
    QJsonArray cols;
    QJsonArray kinds;
    for (int c = 0; c < columns.size(); ++c) {
        cols.append(columns[c]);
        kinds.append(columnKind(rows, c));
    }
    QJsonArray out;
    for (const auto &row : rows) {
        QJsonArray r;
        for (const QVariant &v : row)
            r.append(encodeCell(v));
        out.append(r);
    }
    return QJsonObject{{QStringLiteral("columns"), cols},
                       {QStringLiteral("types"), kinds},
                       {QStringLiteral("rows"), out},
                       {QStringLiteral("rowsAffected"), rowsAffected}};
}

// answer reader
//
// A page answer is several megabytes of JSON; building a QJsonDocument and
// then turning its values into QVariants cost about as much as the server's
// SQL. This reads the answer once, straight into the rows. It accepts any
// valid JSON (keys in any order, unknown keys skipped, whitespace anywhere)
// and gives the same values as decodeCell.

namespace {

class Leser {
public:
    Leser(const char *p, const char *ende) : m_p(p), m_ende(ende) {}

    bool ergebnis(Result &out)
    {
        leer();
        if (!zeichen('{'))
            return false;
        leer();
        if (zeichen('}'))
            return ende();
        for (;;) {
            leer();
            QString schluessel;
            if (!text(schluessel))
                return false;
            leer();
            if (!zeichen(':'))
                return false;
            leer();
            bool ok = true;
            if (schluessel == QLatin1String("columns")) {
                ok = textListe(out.columns);
                m_spalten = static_cast<size_t>(out.columns.size());
            }
            else if (schluessel == QLatin1String("types"))
                ok = textListe(m_arten);
            else if (schluessel == QLatin1String("rows"))
                ok = zeilen(out.rows);
            else if (schluessel == QLatin1String("rowsAffected"))
                ok = ganzzahl(out.rowsAffected);
            else if (schluessel == QLatin1String("error")) {
                QVariant v;
                ok = wert(v);
                out.hasError = true;
                out.error = v.typeId() == QMetaType::QString ? v.toString() : QString();
            } else
                ok = ueberspringen(0);
            if (!ok)
                return false;
            leer();
            if (zeichen(','))
                continue;
            if (zeichen('}'))
                break;
            return false;
        }
        if (!ende())
            return false;
        nachbereiten(out);
        return true;
    }

private:
    static constexpr int kTiefe = 64;
    // Bodies from this size on are read by this many threads.
    static constexpr std::ptrdiff_t kParallelAb = 256 * 1024;
    static constexpr size_t kLeser = 2;

    bool ende()
    {
        leer();
        return m_p == m_ende;
    }
    void leer()
    {
        while (m_p < m_ende && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool zeichen(char c)
    {
        if (m_p < m_ende && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    bool wort(const char *w, size_t n)
    {
        if (static_cast<size_t>(m_ende - m_p) < n || std::memcmp(m_p, w, n) != 0)
            return false;
        m_p += n;
        return true;
    }

    static int hexWert(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
    bool vier(char32_t &u)
    {
        if (m_ende - m_p < 4)
            return false;
        u = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexWert(m_p[i]);
            if (h < 0)
                return false;
            u = (u << 4) | static_cast<char32_t>(h);
        }
        m_p += 4;
        return true;
    }
    bool text(QString &out)
    {
        if (!zeichen('"'))
            return false;
        const char *s = m_p;
        while (m_p < m_ende && *m_p != '"' && *m_p != '\\') {
            if (static_cast<unsigned char>(*m_p) < 0x20)
                return false;
            ++m_p;
        }
        if (m_p >= m_ende)
            return false;
        if (*m_p == '"') {
            out = QString::fromUtf8(s, m_p - s);
            ++m_p;
            return true;
        }
        out = QString::fromUtf8(s, m_p - s);
        for (;;) {
            // at a backslash
            ++m_p;
            if (m_p >= m_ende)
                return false;
            switch (*m_p++) {
            case '"': out += u'"'; break;
            case '\\': out += u'\\'; break;
            case '/': out += u'/'; break;
            case 'b': out += u'\b'; break;
            case 'f': out += u'\f'; break;
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'u': {
                char32_t u;
                if (!vier(u))
                    return false;
                out += QChar(static_cast<char16_t>(u));
                break;
            }
            default:
                return false;
            }
            s = m_p;
            while (m_p < m_ende && *m_p != '"' && *m_p != '\\') {
                if (static_cast<unsigned char>(*m_p) < 0x20)
                    return false;
                ++m_p;
            }
            if (m_p >= m_ende)
                return false;
            if (m_p > s)
                out += QString::fromUtf8(s, m_p - s);
            if (*m_p == '"') {
                ++m_p;
                return true;
            }
        }
    }

    bool zahl(QVariant &out)
    {
        const char *s = m_p;
        bool ganz = true;
        if (m_p < m_ende && *m_p == '-')
            ++m_p;
        if (m_p >= m_ende || *m_p < '0' || *m_p > '9')
            return false;
        while (m_p < m_ende) {
            const char c = *m_p;
            if (c >= '0' && c <= '9') {
                ++m_p;
            } else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
                ganz = false;
                ++m_p;
            } else {
                break;
            }
        }
        if (ganz) {
            qint64 v = 0;
            const auto r = std::from_chars(s, m_p, v);
            if (r.ec == std::errc() && r.ptr == m_p) {
                out = QVariant(static_cast<qlonglong>(v));
                return true;
            }
            // Beyond 64 bits: a double, as the JSON classes read it.
        }
        double d = 0;
        const auto r = std::from_chars(s, m_p, d);
        // A number beyond a double's range (1e999, or 1e-999 that would
        // vanish to 0) leaves d untouched: a value that was never sent must
        // not arrive as 0, so the answer is not readable.
        if (r.ptr != m_p || r.ec != std::errc() || !std::isfinite(d))
            return false;
        // A whole number within 64 bits reads as an integer, as with the JSON classes.
        if (d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            out = QVariant(static_cast<qlonglong>(d));
        else
            out = QVariant(d);
        return true;
    }

    bool ganzzahl(int &out)
    {
        QVariant v;
        if (!wert(v))
            return false;
        // A whole number within int's range. Anything else (a fraction, a
        // number beyond int, a text) is a broken answer rather than a count
        // of 0 that would look like a statement that changed nothing.
        out = 0;
        if (v.typeId() == QMetaType::LongLong) {
            const qlonglong n = v.toLongLong();
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                return false;
            out = static_cast<int>(n);
            return true;
        }
        if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) || d != std::floor(d))
                return false;
            out = static_cast<int>(d);
            return true;
        }
        return v.isNull(); // null: no count
    }

    // One cell: null, Boolean, number, string or {"b64": "..."}; anything
    // else reads as null, as decodeCell has it.
    bool wert(QVariant &out, int tiefe = 0)
    {
        if (m_p >= m_ende)
            return false;
        switch (*m_p) {
        case 'n':
            out = QVariant();
            return wort("null", 4);
        case 't':
            out = QVariant(true);
            return wort("true", 4);
        case 'f':
            out = QVariant(false);
            return wort("false", 5);
        case '"': {
            QString s;
            if (!text(s))
                return false;
            out = QVariant(std::move(s));
            return true;
        }
        case '{':
            return blobObjekt(out, tiefe);
        case '[':
            out = QVariant();
            return ueberspringen(tiefe);
        default:
            return zahl(out);
        }
    }

    bool blobObjekt(QVariant &out, int tiefe)
    {
        out = QVariant();
        ++m_p;
        leer();
        if (zeichen('}'))
            return true;
        for (;;) {
            leer();
            QString schluessel;
            if (!text(schluessel))
                return false;
            leer();
            if (!zeichen(':'))
                return false;
            leer();
            if (schluessel == QLatin1String("b64") && m_p < m_ende && *m_p == '"') {
                QString b;
                if (!text(b))
                    return false;
                out = QVariant(QByteArray::fromBase64(b.toLatin1()));
            } else if (!ueberspringen(tiefe + 1)) {
                return false;
            }
            leer();
            if (zeichen(','))
                continue;
            return zeichen('}');
        }
    }

    // Any JSON value, checked and dropped.
    bool ueberspringen(int tiefe)
    {
        if (tiefe > kTiefe || m_p >= m_ende)
            return false;
        if (*m_p == '[') {
            ++m_p;
            leer();
            if (zeichen(']'))
                return true;
            for (;;) {
                leer();
                if (!ueberspringen(tiefe + 1))
                    return false;
                leer();
                if (zeichen(','))
                    continue;
                return zeichen(']');
            }
        }
        if (*m_p == '{') {
            ++m_p;
            leer();
            if (zeichen('}'))
                return true;
            for (;;) {
                leer();
                QString k;
                if (!text(k))
                    return false;
                leer();
                if (!zeichen(':'))
                    return false;
                leer();
                if (!ueberspringen(tiefe + 1))
                    return false;
                leer();
                if (zeichen(','))
                    continue;
                return zeichen('}');
            }
        }
        QVariant v;
        return wert(v, tiefe);
    }

    // A list of strings; other values read as empty strings (as toString does).
    bool textListe(QStringList &out)
    {
        out.clear();
        if (!zeichen('['))
            return ueberspringen(0);
        leer();
        if (zeichen(']'))
            return true;
        for (;;) {
            leer();
            if (m_p < m_ende && *m_p == '"') {
                QString s;
                if (!text(s))
                    return false;
                out << s;
            } else {
                if (!ueberspringen(1))
                    return false;
                out << QString();
            }
            leer();
            if (zeichen(','))
                continue;
            return zeichen(']');
        }
    }

    bool zeilen(std::vector<std::vector<QVariant>> &out)
    {
        out.clear();
        if (!zeichen('['))
            return ueberspringen(0);
        leer();
        if (zeichen(']'))
            return true;
        // A large page is read by several threads, each from a row boundary
        // that a quick scan (strings skipped, brackets counted) finds.
        std::vector<const char *> kommas;
        const char *schluss = nullptr;
        if (m_ende - m_p >= kParallelAb && grenzen(kommas, schluss) && !kommas.empty()) {
            const size_t teile = std::min<size_t>(kLeser, kommas.size() + 1);
            std::vector<const char *> von{m_p}, bis;
            for (size_t t = 1; t < teile; ++t) {
                const char *k = kommas[t * kommas.size() / teile];
                bis.push_back(k);
                von.push_back(k + 1);
            }
            bis.push_back(schluss);
            std::vector<std::vector<std::vector<QVariant>>> stuecke(teile);
            std::vector<std::future<bool>> laeufe;
            auto lies = [&](size_t t) {
                Leser l(von[t], bis[t]);
                l.m_spalten = m_spalten;
                return l.zeilenfolge(stuecke[t]) && l.ende();
            };
            for (size_t t = 1; t < teile; ++t)
                laeufe.push_back(std::async(std::launch::async, lies, t));
            bool ok = lies(0);
            for (auto &f : laeufe)
                ok = f.get() && ok;
            if (!ok)
                return false;
            size_t n = 0;
            for (const auto &st : stuecke)
                n += st.size();
            out.reserve(n);
            for (auto &st : stuecke)
                for (auto &z : st)
                    out.push_back(std::move(z));
            m_p = schluss + 1;
            return true;
        }
        if (!zeilenfolge(out))
            return false;
        return zeichen(']');
    }

    // Finds the commas between rows and the list's closing bracket, from just
    // inside the opening one. False when the text ends first.
    bool grenzen(std::vector<const char *> &kommas, const char *&schluss) const
    {
        int tiefe = 0;
        const char *p = m_p;
        while (p < m_ende) {
            const char c = *p;
            if (c == '"') {
                ++p;
                for (;;) {
                    const void *q = std::memchr(p, '"', static_cast<size_t>(m_ende - p));
                    if (!q)
                        return false;
                    const char *e = static_cast<const char *>(q);
                    const char *r = e;
                    while (r > p && r[-1] == '\\')
                        --r;
                    p = e + 1;
                    if (((e - r) & 1) == 0)
                        break; // not escaped
                }
                continue;
            }
            if (c == '[' || c == '{') {
                ++tiefe;
            } else if (c == ']' || c == '}') {
                if (--tiefe < 0) {
                    if (c != ']')
                        return false;
                    schluss = p;
                    return true;
                }
            } else if (c == ',' && tiefe == 0) {
                kommas.push_back(p);
            }
            ++p;
        }
        return false;
    }

    // Rows separated by commas up to the end of this reader's text.
    bool zeilenfolge(std::vector<std::vector<QVariant>> &out)
    {
        out.reserve(static_cast<size_t>(m_ende - m_p) / 512 + 1);
        for (;;) {
            leer();
            std::vector<QVariant> zeile;
            if (zeichen('[')) {
                leer();
                if (!zeichen(']')) {
                    // Only a row with cells gets room, and never more than
                    // the columns it is cut or padded to: an answer of many
                    // empty or short rows must not cost a wide row each.
                    if (m_spalten)
                        zeile.reserve(m_spalten);
                    for (;;) {
                        leer();
                        QVariant v;
                        if (!wert(v, 2))
                            return false;
                        zeile.push_back(std::move(v));
                        leer();
                        if (zeichen(','))
                            continue;
                        if (zeichen(']'))
                            break;
                        return false;
                    }
                }
            } else if (!ueberspringen(1)) { // a row that is no list has no cells
                return false;
            }
            out.push_back(std::move(zeile));
            leer();
            if (!zeichen(','))
                return true;
        }
    }

    // Rows as wide as the columns; whole numbers of a float column as doubles.
    void nachbereiten(Result &out) const
    {
        const size_t breite = static_cast<size_t>(out.columns.size());
        std::vector<size_t> gleit;
        for (size_t c = 0; c < breite && c < static_cast<size_t>(m_arten.size()); ++c)
            if (m_arten[static_cast<qsizetype>(c)] == QLatin1String("float"))
                gleit.push_back(c);
        for (auto &z : out.rows) {
            const bool zuBreit = z.size() > breite;
            z.resize(breite);
            if (zuBreit)
                z.shrink_to_fit(); // cells beyond the columns are dropped, and their room with them
            for (size_t c : gleit)
                if (z[c].typeId() == QMetaType::LongLong)
                    z[c] = QVariant(static_cast<double>(z[c].toLongLong()));
        }
    }

    const char *m_p;
    const char *m_ende;
    QStringList m_arten;
    size_t m_spalten = 0; // the number of columns, once they have been read
};

} // namespace

bool readResult(const QByteArray &body, Result &out)
{
    if (isBinaryResult(body))
        return readBinaryResult(body, out);
    out = Result();
    Leser leser(body.constData(), body.constData() + body.size());
    return leser.ergebnis(out);
}

} // namespace platform::remotedb::wire
