#include "cloud/CloudJson.h"

#include "platform/field.h"
#include "platform/remotedb_wire.h"

#include <QDateTime>

#include <charconv>
#include <cmath>
#include <future>
#include <thread>

namespace cloud {

namespace {

// Rows are written by up to this many threads once a result has this many rows.
constexpr size_t kSchreiber = 4;
constexpr size_t kZeilenFuerThreads = 256;

void zahl(std::string &out, qint64 v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void gleitzahl(std::string &out, double d)
{
    if (!std::isfinite(d)) {
        out += "null"; // JSON has no infinities
        return;
    }
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, d); // shortest text that reads back exactly
    out.append(buf, r.ptr);
}

// A JSON string of UTF-16 text, written as UTF-8.
void text(std::string &out, const QString &s)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(s.utf16());
    const qsizetype n = s.size();
    out.reserve(out.size() + static_cast<size_t>(n) + 2);
    out += '"';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != u'"' && c != u'\\') {
                out += static_cast<char>(c);
                continue;
            }
            switch (c) {
            case u'"': out += "\\\""; break;
            case u'\\': out += "\\\\"; break;
            case u'\b': out += "\\b"; break;
            case u'\f': out += "\\f"; break;
            case u'\n': out += "\\n"; break;
            case u'\r': out += "\\r"; break;
            case u'\t': out += "\\t"; break;
            default: {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            }
            }
            continue;
        }
        char32_t u = c;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
            u = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            u = 0xFFFD; // a lone surrogate has no UTF-8 form
        }
        if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (u >> 18));
            out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    out += '"';
}

// One cell, as wire::encodeCell encodes it.
void zelle(std::string &out, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        out += "null";
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        text(out, v.toString());
        break;
    case QMetaType::Bool:
        out += v.toBool() ? "true" : "false";
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        zahl(out, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        gleitzahl(out, v.toDouble());
        break;
    case QMetaType::QByteArray:
        out += "{\"b64\":\"";
        out += v.toByteArray().toBase64().toStdString();
        out += "\"}";
        break;
    case QMetaType::QDateTime:
        text(out, platform::dateTimeToSqlText(v.toDateTime()));
        break;
    default:
        text(out, v.toString());
        break;
    }
}

std::string zeilen(const std::vector<std::vector<QVariant>> &rows, size_t von, size_t bis)
{
    std::string out;
    for (size_t r = von; r < bis; ++r) {
        if (r > 0)
            out += ',';
        out += '[';
        const auto &row = rows[r];
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += ',';
            zelle(out, row[c]);
        }
        out += ']';
    }
    return out;
}

} // namespace

std::string ergebnisJson(const QStringList &columns, const std::vector<std::vector<QVariant>> &rows,
                         int rowsAffected)
{
    std::string out = "{\"columns\":[";
    for (int c = 0; c < columns.size(); ++c) {
        if (c > 0)
            out += ',';
        text(out, columns[c]);
    }
    out += "],\"types\":[";
    for (int c = 0; c < columns.size(); ++c) {
        if (c > 0)
            out += ',';
        text(out, platform::remotedb::wire::columnKind(rows, c));
    }
    out += "],\"rows\":[";
    const size_t n = rows.size();
    const size_t teile = n < kZeilenFuerThreads ? 1 : std::min<size_t>(kSchreiber, std::max(1u, std::thread::hardware_concurrency()));
    if (teile <= 1) {
        out += zeilen(rows, 0, n);
    } else {
        const size_t je = (n + teile - 1) / teile;
        std::vector<std::future<std::string>> stuecke;
        for (size_t t = 1; t < teile && t * je < n; ++t)
            stuecke.push_back(std::async(std::launch::async, zeilen, std::cref(rows), t * je, std::min(n, (t + 1) * je)));
        out += zeilen(rows, 0, std::min(n, je));
        for (auto &s : stuecke)
            out += s.get();
    }
    out += "],\"rowsAffected\":";
    zahl(out, rowsAffected);
    out += '}';
    return out;
}

} // namespace cloud
