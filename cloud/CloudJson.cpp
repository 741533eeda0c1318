/*
 * Writes a statement's answer either as JSON text or in the binary row form. Each form can start
 * from rows already held as QVariants or be written while stepping a SQLite cursor. The JSON form
 * is one object holding columns, types, rows and rowsAffected, built by appending each cell into a
 * single std::string. Large QVariant results are cut into contiguous row ranges that are written
 * in parallel and joined in order. The binary paths pass each cell to BinaryWriter and throw when
 * finish() fails.
 */
#include "cloud/CloudJson.h"

#include "platform/field.h"
#include "platform/remotedb_binary.h"
#include "platform/remotedb_wire.h"
#include "platform/sql.h"
#include "platform/valuekind.h"

#include <QDateTime>

#include <charconv>
#include <cmath>
#include <future>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace cloud {

namespace {

// Rows are written by up to this many threads once a result has this many rows.
constexpr size_t kWriters = 4;
constexpr size_t kRowsForThreads = 256;

void appendInteger(std::string &out, qint64 v)
{
    // 24 bytes hold the longest qint64 text, "-9223372036854775808", which is 20 characters.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendFloat(std::string &out, double d)
{
    if (!std::isfinite(d)) {
        out += "null"; // JSON has no infinities
        return;
    }
    if (d == 0 && std::signbit(d)) {
        out += "-0.0"; // "-0" would read as the integer 0, and a float column's 0 has no sign
        return;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, d); // shortest text that reads back exactly
    // A whole double of 19 digits or more ("23456789012345678000") would
    // read as an integer, one beyond 64 bits that the client's reader
    // refuses: such a one goes with an exponent.
    const std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
    // Text without '.' or 'e' would read as an integer. The sign is not counted, so only 19 or
    // more digits switch to the exponent form.
    if (text.find_first_of(".e") == std::string_view::npos && text.size() - (d < 0 ? 1 : 0) >= 19)
        r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    out.append(buf, r.ptr);
}

// A JSON string of UTF-16 text, written as UTF-8. A lone surrogate has no
// UTF-8 form and goes as U+FFFD (the client's reader refuses its escape).
void appendText(std::string &out, std::u16string_view s)
{
    const char16_t *p = s.data();
    const size_t n = s.size();
    // A lower bound: two quotes plus one byte per UTF-16 unit; escapes and multi-byte characters
    // grow it further.
    out.reserve(out.size() + n + 2);
    out += '"';
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != u'"' && c != u'\\') {
                out += static_cast<char>(c);
                continue;
            }
            switch (c) {
            case u'"':
                out += "\\\"";
                break;
            case u'\\':
                out += "\\\\";
                break;
            case u'\b':
                out += "\\b";
                break;
            case u'\f':
                out += "\\f";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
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
            // Example: the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            u = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            u = 0xFFFD; // a lone surrogate has no UTF-8 form
        }
        // Here u is at least 0x80: two bytes up to 0x7FF, three for the rest of the BMP (including
        // U+FFFD), four above it.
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

void appendText(std::string &out, const QString &s)
{
    // Views the QString's UTF-16 storage without copying; the view is only used while s is alive.
    appendText(out, std::u16string_view(reinterpret_cast<const char16_t *>(s.utf16()), static_cast<size_t>(s.size())));
}

// One cell, as wire::encodeCell encodes it.
void appendCell(std::string &out, const QVariant &v)
{
    switch (platform::valueKind(v)) {
    case platform::ValueKind::Null:
        out += "null";
        break;
    case platform::ValueKind::Bool:
        out += v.toBool() ? "true" : "false";
        break;
    case platform::ValueKind::Integer:
        appendInteger(out, v.toLongLong());
        break;
    case platform::ValueKind::Real:
        appendFloat(out, v.toDouble());
        break;
    case platform::ValueKind::Bytes:
        out += "{\"b64\":\"";
        out += v.toByteArray().toBase64().toStdString();
        out += "\"}";
        break;
    case platform::ValueKind::DateTime:
        // Dates go as the platform's SQL text form; every kind not listed above falls to toString.
        appendText(out, platform::dateTimeToSqlText(v.toDateTime()));
        break;
    default:
        appendText(out, v.toString());
        break;
    }
}

std::string rowsText(const std::vector<std::vector<QVariant>> &rows, size_t von, size_t bis)
{
    std::string out;
    for (size_t r = von; r < bis; ++r) {
        // Tests r > 0 rather than r > von, so a chunk that starts after row 0 begins with a comma,
        // and concatenated chunks form one valid list.
        if (r > 0)
            out += ',';
        out += '[';
        const auto &row = rows[r];
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += ',';
            appendCell(out, row[c]);
        }
        out += ']';
    }
    return out;
}

} // namespace

void ergebnisJsonAusCursor(platform::sql::Cursor &cursor, std::string &out)
{
    const int n = cursor.columnCount();
    // A column's kind as wire::columnKind finds it: 0 null, 1 int, 2 float,
    // 3 text, 4 blob, 5 mixed.
    std::vector<int> art(static_cast<size_t>(n), 0);
    // Rows are buffered, because a column's type is known only after the last row, yet "types"
    // precedes "rows".
    std::string zeilen;
    bool erste = true;
    while (cursor.next()) {
        if (!erste)
            zeilen += ',';
        erste = false;
        zeilen += '[';
        for (int c = 0; c < n; ++c) {
            if (c > 0)
                zeilen += ',';
            // k stays 0 for a null, which leaves the column's kind unchanged.
            int k = 0;
            using Kind = platform::sql::Cursor::Kind;
            switch (cursor.kind(c)) {
            case Kind::Integer:
                appendInteger(zeilen, cursor.integer(c));
                k = 1;
                break;
            case Kind::Real:
                appendFloat(zeilen, cursor.real(c));
                k = 2;
                break;
            case Kind::Text:
                appendText(zeilen, cursor.utf16(c));
                k = 3;
                break;
            case Kind::Blob: {
                const QByteArrayView b = cursor.blob(c);
                zeilen += "{\"b64\":\"";
                zeilen += QByteArray::fromRawData(b.data(), b.size()).toBase64().toStdString();
                zeilen += "\"}";
                k = 4;
                break;
            }
            default:
                zeilen += "null";
                break;
            }
            int &a = art[static_cast<size_t>(c)];
            // The first non-null kind is kept, int and float together give float, any other mix
            // gives mixed, and mixed is final: the values 1, 2.5 and 'x' go int, float, mixed.
            if (k == 0 || a == k || a == 5)
                continue;
            if (a == 0)
                a = k;
            else if ((a == 1 && k == 2) || (a == 2 && k == 1))
                a = 2; // whole numbers beside floats are still a float column
            else
                a = 5;
        }
        zeilen += ']';
    }
    static const char *const namen[] = {"null", "int", "float", "text", "blob", "mixed"};
    // Assigns rather than appends, so any earlier content of out is replaced.
    out = "{\"columns\":[";
    for (int c = 0; c < n; ++c) {
        if (c > 0)
            out += ',';
        appendText(out, cursor.columnName(c));
    }
    out += "],\"types\":[";
    for (int c = 0; c < n; ++c) {
        if (c > 0)
            out += ',';
        out += '"';
        out += namen[art[static_cast<size_t>(c)]];
        out += '"';
    }
    out += "],\"rows\":[";
    out += zeilen;
    // A cursor answer always reports 0 affected rows.
    out += "],\"rowsAffected\":0}";
}

std::string ergebnisJson(const QStringList &columns, const std::vector<std::vector<QVariant>> &rows, int rowsAffected)
{
    std::string out = "{\"columns\":[";
    for (int c = 0; c < columns.size(); ++c) {
        if (c > 0)
            out += ',';
        appendText(out, columns[c]);
    }
    out += "],\"types\":[";
    for (int c = 0; c < columns.size(); ++c) {
        if (c > 0)
            out += ',';
        appendText(out, platform::remotedb::wire::columnKind(rows, c));
    }
    out += "],\"rows\":[";
    const size_t n = rows.size();
    const size_t teile =
        n < kRowsForThreads ? 1 : std::min<size_t>(kWriters, std::max(1u, std::thread::hardware_concurrency()));
    if (teile <= 1) {
        out += rowsText(rows, 0, n);
    } else {
        // Each part gets the rounded-up share: 1000 rows with 4 parts gives 250 each, three async
        // tasks for rows 250 to 1000 and the calling thread for 0 to 250. t * je < n keeps a task
        // from getting an empty range.
        const size_t je = (n + teile - 1) / teile;
        std::vector<std::future<std::string>> stuecke;
        for (size_t t = 1; t < teile && t * je < n; ++t)
            stuecke.push_back(
                std::async(std::launch::async, rowsText, std::cref(rows), t * je, std::min(n, (t + 1) * je)));
        out += rowsText(rows, 0, std::min(n, je));
        // get() in start order keeps the row order and rethrows a task's exception; rows stays
        // referenced until the last get().
        for (auto &s : stuecke)
            out += s.get();
    }
    out += "],\"rowsAffected\":";
    appendInteger(out, rowsAffected);
    out += '}';
    return out;
}

std::string ergebnisBinaer(const QStringList &columns, const std::vector<std::vector<QVariant>> &rows, int rowsAffected)
{
    std::string out;
    platform::remotedb::wire::BinaryWriter w(out, columns, rowsAffected);
    for (const auto &row : rows)
        for (int c = 0; c < columns.size(); ++c)
            w.cell(static_cast<size_t>(c) < row.size() ? row[static_cast<size_t>(c)] : QVariant());
    if (!w.finish())
        throw std::runtime_error("the answer has more rows than its form can count");
    return out;
}

void ergebnisBinaerAusCursor(platform::sql::Cursor &cursor, std::string &out)
{
    const int n = cursor.columnCount();
    QStringList namen;
    for (int c = 0; c < n; ++c)
        namen << cursor.columnName(c);
    // Names are collected before the first step; rowsAffected is 0 as in the JSON cursor path.
    platform::remotedb::wire::BinaryWriter w(out, namen, 0);
    using Kind = platform::sql::Cursor::Kind;
    while (cursor.next()) {
        for (int c = 0; c < n; ++c) {
            switch (cursor.kind(c)) {
            case Kind::Integer:
                w.integer(cursor.integer(c));
                break;
            case Kind::Real:
                w.real(cursor.real(c));
                break;
            case Kind::Text:
                w.utf16Text(cursor.utf16(c));
                break;
            case Kind::Blob: {
                const QByteArrayView b = cursor.blob(c);
                w.blob(b.data(), static_cast<size_t>(b.size()));
                break;
            }
            default:
                w.null();
                break;
            }
        }
    }
    if (!w.finish())
        throw std::runtime_error("the answer has more rows than its form can count");
}

} // namespace cloud
