#include "platform/remotedb_json.h"

#include "platform/logging.h"
#include "platform/text.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>

namespace platform::remotedb::wire {

// A page answer is several megabytes of JSON. simdjson checks and parses the
// whole body at once (every value is checked, also those nobody reads); the
// values are then taken as decodeCell gives them, straight into the rows.
// What simdjson refuses is refused: our host never writes it (an integer
// beyond 64 bits, a number beyond a double). A number too small for a double
// is valid JSON, and reads as the double nearest to it, a zero. A text that
// is no valid Unicode (bad UTF-8, a lone surrogate written as an escape) is
// the exception: refusing the answer would refuse every page that holds the
// record, in every run, so such a text is read with U+FFFD in place of what
// is bad, and the log says so.

namespace {

// Deeper nesting than this is no answer of ours: refused.
constexpr size_t kMaxDepth = 64;
// Bodies from this size on have their rows converted by this many threads.
constexpr size_t kParallelFrom = 256 * 1024;
constexpr size_t kConverters = 2;

// Parsers kept for the whole process and lent to readers. A parser's buffers
// are about fifteen times the largest body it read, most of them never
// touched; were they given back to the allocator (a parser that ends with its
// thread, or grows a little with each larger page), glibc would raise its
// mmap threshold to their size, and from then on serve multi-megabyte bodies
// and rows from its arenas, which keep what they once held: measured, the
// first sync's peak memory doubled. So they are never given back, and grow
// by half again at once when they must grow.
class ParserPool {
public:
    std::unique_ptr<simdjson::dom::parser> take()
    {
        std::lock_guard g(m_lock);
        if (m_free.empty())
            return std::make_unique<simdjson::dom::parser>();
        auto p = std::move(m_free.back());
        m_free.pop_back();
        return p;
    }
    void giveBack(std::unique_ptr<simdjson::dom::parser> p)
    {
        std::lock_guard g(m_lock);
        m_free.push_back(std::move(p));
    }

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<simdjson::dom::parser>> m_free;
};

ParserPool &parserPool()
{
    static ParserPool pool;
    return pool;
}

class LentParser {
public:
    LentParser() : m_parser(parserPool().take()) {}
    ~LentParser() { parserPool().giveBack(std::move(m_parser)); }
    LentParser(const LentParser &) = delete;
    LentParser &operator=(const LentParser &) = delete;
    simdjson::dom::parser &operator*() { return *m_parser; }

private:
    std::unique_ptr<simdjson::dom::parser> m_parser;
};

// A whole number within 64 bits reads as an integer, as with the JSON
// classes; in a float column every number is a double, as decodeCell has it.
QVariant fromDouble(double d, bool floatColumn)
{
    if (!floatColumn && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        return QVariant(static_cast<qlonglong>(d));
    return QVariant(d);
}

// The statement's count of changed rows: a whole number within int's range,
// or null for none. Anything else (a fraction, a number beyond int, a text)
// is a broken answer rather than a count of 0 that would look like a
// statement that changed nothing.
bool countFrom(const QVariant &v, int &out)
{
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
    return v.isNull();
}

// Which columns are of kind "float".
QList<bool> floatColumns(const QStringList &columns, const QStringList &kinds)
{
    QList<bool> f(columns.size(), false);
    for (qsizetype c = 0; c < columns.size() && c < kinds.size(); ++c)
        f[c] = kinds[c] == QLatin1String("float");
    return f;
}

// simdjson's DOM

QString textOf(std::string_view s)
{
    return text::fromUtf8KeepingBom(s.data(), static_cast<qsizetype>(s.size()));
}

// Strings as they are; any other value reads as an empty string (as toString does).
QStringList textList(simdjson::dom::element e)
{
    QStringList out;
    simdjson::dom::array a;
    if (e.get_array().get(a) != simdjson::SUCCESS)
        return out;
    for (simdjson::dom::element v : a) {
        std::string_view s;
        out << (v.get_string().get(s) == simdjson::SUCCESS ? textOf(s) : QString());
    }
    return out;
}

// One cell: null, Boolean, number, string or {"b64": "..."}; anything else
// reads as null.
QVariant cellOf(simdjson::dom::element e, bool floatColumn)
{
    using T = simdjson::dom::element_type;
    switch (e.type()) {
    case T::STRING:
        return textOf(e.get_string().value_unsafe());
    case T::INT64: {
        const qint64 v = e.get_int64().value_unsafe();
        return floatColumn ? QVariant(static_cast<double>(v)) : QVariant(static_cast<qlonglong>(v));
    }
    case T::UINT64: // from 2^63 on: a double, as the JSON classes read it
        return QVariant(static_cast<double>(e.get_uint64().value_unsafe()));
    case T::DOUBLE:
        return fromDouble(e.get_double().value_unsafe(), floatColumn);
    case T::BOOL:
        return QVariant(e.get_bool().value_unsafe());
    case T::OBJECT: {
        simdjson::dom::element b;
        if (e.get_object().value_unsafe().at_key("b64").get(b) != simdjson::SUCCESS)
            return {};
        // Base64 ignores what is not its alphabet, so the bytes decode as
        // the text's Latin-1 form does.
        std::string_view s;
        if (b.get_string().get(s) != simdjson::SUCCESS)
            return QVariant(QByteArray());
        return QVariant(QByteArray::fromBase64(QByteArray::fromRawData(s.data(), static_cast<qsizetype>(s.size()))));
    }
    default:
        return {};
    }
}

// Rows as wide as the columns: cells beyond them are dropped, missing ones
// and those of a row that is no list are null.
void convertRows(const simdjson::dom::element *from, const simdjson::dom::element *to, const QList<bool> &floats,
                 std::vector<std::vector<QVariant>> &out)
{
    const size_t width = static_cast<size_t>(floats.size());
    out.reserve(static_cast<size_t>(to - from));
    for (const simdjson::dom::element *r = from; r != to; ++r) {
        std::vector<QVariant> row(width);
        simdjson::dom::array cells;
        if (r->get_array().get(cells) == simdjson::SUCCESS) {
            size_t c = 0;
            for (simdjson::dom::element cell : cells) {
                if (c >= width)
                    break;
                row[c] = cellOf(cell, floats[static_cast<qsizetype>(c)]);
                ++c;
            }
        }
        out.push_back(std::move(row));
    }
}

// False for an answer that is no object, or whose count of changed rows is
// none. A key given twice counts with its last value.
bool readDocument(simdjson::dom::element root, size_t bodySize, Result &out)
{
    simdjson::dom::object top;
    if (root.get_object().get(top) != simdjson::SUCCESS)
        return false;
    QStringList kinds;
    std::vector<simdjson::dom::element> rows;
    for (const simdjson::dom::key_value_pair field : top) {
        if (field.key == "columns") {
            out.columns = textList(field.value);
        } else if (field.key == "types") {
            kinds = textList(field.value);
        } else if (field.key == "rows") {
            rows.clear();
            simdjson::dom::array a;
            if (field.value.get_array().get(a) == simdjson::SUCCESS) {
                rows.reserve(a.size());
                for (simdjson::dom::element r : a)
                    rows.push_back(r);
            }
        } else if (field.key == "rowsAffected") {
            if (!countFrom(cellOf(field.value, false), out.rowsAffected))
                return false;
        } else if (field.key == "error") {
            std::string_view s;
            out.hasError = true;
            out.error = field.value.get_string().get(s) == simdjson::SUCCESS ? textOf(s) : QString();
        }
    }
    const QList<bool> floats = floatColumns(out.columns, kinds);
    const simdjson::dom::element *begin = rows.data(), *end = rows.data() + rows.size();
    if (bodySize < kParallelFrom || rows.size() < kConverters) {
        convertRows(begin, end, floats, out.rows);
        return true;
    }

    // A large page: its rows in parts, the DOM only read.
    std::vector<std::vector<std::vector<QVariant>>> parts(kConverters);
    auto convert = [&](size_t t) {
        convertRows(begin + rows.size() * t / kConverters, begin + rows.size() * (t + 1) / kConverters, floats,
                    parts[t]);
    };
    std::vector<std::future<void>> running;
    for (size_t t = 1; t < kConverters; ++t)
        running.push_back(std::async(std::launch::async, convert, t));
    convert(0);
    for (auto &f : running)
        f.get();
    out.rows = std::move(parts[0]);
    out.rows.reserve(rows.size());
    for (size_t t = 1; t < kConverters; ++t)
        std::move(parts[t].begin(), parts[t].end(), std::back_inserter(out.rows));
    return true;
}

// The value of four hex digits, -1 when they are none.
int hexUnit(const char *p)
{
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// The body with its texts made valid Unicode: each bad UTF-8 sequence as
// QString::fromUtf8 reads it (as the reader of the binary form does), each
// escape of a lone surrogate as "\ufffd". Only a body that is JSON but for
// its texts reads after this; what else is wrong with it stays wrong.
// Answers what was mended, empty for nothing.
QString mendTexts(QByteArray &body)
{
    QStringList was;
    if (!QByteArrayView(body).isValidUtf8()) {
        body = text::fromUtf8KeepingBom(body.constData(), body.size()).toUtf8();
        was << QStringLiteral("bad UTF-8");
    }
    // Escapes are looked for inside strings only; a lone one is replaced in
    // place (the same length).
    int einzeln = 0;
    char *p = body.data();
    const qsizetype n = body.size();
    bool inText = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == '"') {
            inText = !inText;
            continue;
        }
        if (!inText || p[i] != '\\')
            continue;
        if (i + 5 >= n || p[i + 1] != 'u') {
            ++i; // a two-character escape (or the end)
            continue;
        }
        const int u = hexUnit(p + i + 2);
        if (u >= 0xD800 && u < 0xDC00 && i + 11 < n && p[i + 6] == '\\' && p[i + 7] == 'u') {
            const int tief = hexUnit(p + i + 8);
            if (tief >= 0xDC00 && tief < 0xE000) {
                i += 11; // a pair
                continue;
            }
        }
        if (u >= 0xD800 && u < 0xE000) {
            std::memcpy(p + i + 2, "fffd", 4);
            ++einzeln;
        }
        i += 5;
    }
    if (einzeln > 0)
        was << QStringLiteral("%1 lone surrogate(s)").arg(einzeln);
    return was.join(QStringLiteral(", "));
}

// Parses the body with a parser lent from the pool; false (with the error)
// when simdjson refuses it.
bool parseBody(const QByteArray &body, Result &out, simdjson::error_code &e)
{
    LentParser lent;
    simdjson::dom::parser &parser = *lent;
    const auto size = static_cast<size_t>(body.size());
    if (parser.max_depth() != kMaxDepth || parser.capacity() < size) {
        e = parser.allocate(std::max<size_t>(size + size / 2, 64 * 1024), kMaxDepth);
        if (e != simdjson::SUCCESS) {
            qCWarning(lcHttp) << "no room to read an answer:" << simdjson::error_message(e);
            return false;
        }
    }
    // simdjson reads in blocks up to SIMDJSON_PADDING bytes past the end: a
    // body with that much room to spare (as one grown by appending mostly
    // has) is read in place, any other is copied into the parser's buffer.
    // (data_ptr() has no const form here; it only hands out the pointer.)
    const qsizetype spare = const_cast<QByteArray &>(body).data_ptr().freeSpaceAtEnd();
    const bool inPlace = spare >= static_cast<qsizetype>(simdjson::SIMDJSON_PADDING);
    simdjson::dom::element root;
    e = parser.parse(reinterpret_cast<const uint8_t *>(body.constData()), size, !inPlace).get(root);
    if (e != simdjson::SUCCESS)
        return false;
    if (!readDocument(root, size, out)) {
        qCDebug(lcHttp) << "unreadable JSON answer: no object, or a count of changed rows that is none";
        return false;
    }
    return true;
}

} // namespace

bool readJsonResult(const QByteArray &body, Result &out)
{
    out = Result();
    simdjson::error_code e = simdjson::SUCCESS;
    if (parseBody(body, out, e))
        return true;
    if (e == simdjson::SUCCESS || e == simdjson::MEMALLOC)
        return false;
    QByteArray mended = body;
    const QString was = mendTexts(mended);
    if (!was.isEmpty()) {
        out = Result();
        simdjson::error_code e2 = simdjson::SUCCESS;
        if (parseBody(mended, out, e2)) {
            qCWarning(lcHttp).noquote() << "an answer holds text that is no valid Unicode (" + was
                                               + "): read with U+FFFD in its place";
            return true;
        }
    }
    qCDebug(lcHttp) << "unreadable JSON answer:" << simdjson::error_message(e);
    return false;
}

} // namespace platform::remotedb::wire
