#include "platform/remotedb_wire.h"

#include "platform/remotedb_binary.h"

#include "platform/field.h"
#include "platform/logging.h"
#include "platform/valuekind.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUuid>

#include <simdjson.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <future>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>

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
// A page answer is several megabytes of JSON. simdjson checks and parses the
// whole body at once (every value is checked, also those nobody reads); the
// values are then taken exactly as the JSON classes and decodeCell give them,
// straight into the rows. Where simdjson cannot hold a value that the JSON
// classes read (an integer beyond 64 bits, a lone UTF-16 surrogate written
// as an escape) or gives a zero that may stand for a number too small for a
// double (which the JSON classes refuse), the answer is read by the JSON
// classes instead: rare, and slower, never different.

namespace {

// Deeper nesting than this is no answer of ours: refused.
constexpr size_t kMaxDepth = 64;
// Bodies from this size on have their rows converted by this many threads.
constexpr size_t kParallelFrom = 256 * 1024;
constexpr size_t kConverters = 2;

enum class Outcome { Read, Broken, AskJsonClasses };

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
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Whether a value holds a double zero anywhere: "0.0", or "1e-999" that
// vanished to 0, which the JSON classes refuse; only the text tells, so such
// an answer goes to them. Also for the values nobody reads.
bool holdsZeroDouble(simdjson::dom::element e)
{
    switch (e.type()) {
    case simdjson::dom::element_type::DOUBLE:
        return e.get_double().value_unsafe() == 0.0;
    case simdjson::dom::element_type::ARRAY: {
        const simdjson::dom::array a = e.get_array().value_unsafe();
        return std::any_of(a.begin(), a.end(), holdsZeroDouble);
    }
    case simdjson::dom::element_type::OBJECT: {
        const simdjson::dom::object o = e.get_object().value_unsafe();
        return std::any_of(o.begin(), o.end(), [](const simdjson::dom::key_value_pair &f) { return holdsZeroDouble(f.value); });
    }
    default:
        return false;
    }
}

// Strings as they are; any other value reads as an empty string (as toString does).
QStringList textList(simdjson::dom::element e, bool &askJsonClasses)
{
    QStringList out;
    simdjson::dom::array a;
    if (e.get_array().get(a) != simdjson::SUCCESS) {
        askJsonClasses |= holdsZeroDouble(e);
        return out;
    }
    for (simdjson::dom::element v : a) {
        std::string_view s;
        if (v.get_string().get(s) == simdjson::SUCCESS) {
            out << textOf(s);
        } else {
            askJsonClasses |= holdsZeroDouble(v);
            out << QString();
        }
    }
    return out;
}

// One cell: null, Boolean, number, string or {"b64": "..."}; anything else
// reads as null.
QVariant cellOf(simdjson::dom::element e, bool floatColumn, bool &askJsonClasses)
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
    case T::DOUBLE: {
        const double d = e.get_double().value_unsafe();
        askJsonClasses |= d == 0.0;
        return fromDouble(d, floatColumn);
    }
    case T::BOOL:
        return QVariant(e.get_bool().value_unsafe());
    case T::OBJECT: {
        askJsonClasses |= holdsZeroDouble(e);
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
    case T::ARRAY:
        askJsonClasses |= holdsZeroDouble(e);
        return {};
    default:
        return {};
    }
}

// Rows as wide as the columns: cells beyond them are dropped, missing ones
// and those of a row that is no list are null. False when a cell needs the
// JSON classes.
bool convertRows(const simdjson::dom::element *from, const simdjson::dom::element *to, const QList<bool> &floats,
                 std::vector<std::vector<QVariant>> &out)
{
    bool askJsonClasses = false;
    const size_t width = static_cast<size_t>(floats.size());
    out.reserve(static_cast<size_t>(to - from));
    for (const simdjson::dom::element *r = from; r != to; ++r) {
        std::vector<QVariant> row(width);
        simdjson::dom::array cells;
        if (r->get_array().get(cells) == simdjson::SUCCESS) {
            size_t c = 0;
            for (simdjson::dom::element cell : cells) {
                if (c < width)
                    row[c] = cellOf(cell, floats[static_cast<qsizetype>(c)], askJsonClasses);
                else
                    askJsonClasses |= holdsZeroDouble(cell);
                ++c;
            }
        } else {
            askJsonClasses |= holdsZeroDouble(*r);
        }
        out.push_back(std::move(row));
    }
    return !askJsonClasses;
}

Outcome readDocument(simdjson::dom::element root, size_t bodySize, Result &out)
{
    simdjson::dom::object top;
    if (root.get_object().get(top) != simdjson::SUCCESS)
        return Outcome::Broken;
    QStringList kinds;
    std::vector<simdjson::dom::element> rows;
    bool seenRows = false;
    bool askJsonClasses = false;
    for (const simdjson::dom::key_value_pair field : top) {
        if (field.key == "columns") {
            out.columns = textList(field.value, askJsonClasses);
        } else if (field.key == "types") {
            kinds = textList(field.value, askJsonClasses);
        } else if (field.key == "rows") {
            // Rows given twice: the JSON classes keep the last, and check
            // the first for what only they see.
            askJsonClasses |= seenRows;
            seenRows = true;
            simdjson::dom::array a;
            if (field.value.get_array().get(a) == simdjson::SUCCESS) {
                rows.reserve(a.size());
                for (simdjson::dom::element r : a)
                    rows.push_back(r);
            } else {
                askJsonClasses |= holdsZeroDouble(field.value);
            }
        } else if (field.key == "rowsAffected") {
            bool zeroDouble = false;
            const QVariant count = cellOf(field.value, false, zeroDouble);
            if (zeroDouble)
                return Outcome::AskJsonClasses;
            if (!countFrom(count, out.rowsAffected))
                return Outcome::Broken;
        } else if (field.key == "error") {
            std::string_view s;
            out.hasError = true;
            out.error = field.value.get_string().get(s) == simdjson::SUCCESS ? textOf(s) : QString();
            askJsonClasses |= holdsZeroDouble(field.value);
        } else {
            askJsonClasses |= holdsZeroDouble(field.value);
        }
    }
    if (askJsonClasses)
        return Outcome::AskJsonClasses;
    const QList<bool> floats = floatColumns(out.columns, kinds);
    const simdjson::dom::element *begin = rows.data(), *end = rows.data() + rows.size();
    if (bodySize < kParallelFrom || rows.size() < kConverters)
        return convertRows(begin, end, floats, out.rows) ? Outcome::Read : Outcome::AskJsonClasses;

    // A large page: its rows in parts, the DOM only read.
    std::vector<std::vector<std::vector<QVariant>>> parts(kConverters);
    auto convert = [&](size_t t) {
        return convertRows(begin + rows.size() * t / kConverters, begin + rows.size() * (t + 1) / kConverters, floats,
                           parts[t]);
    };
    std::vector<std::future<bool>> running;
    for (size_t t = 1; t < kConverters; ++t)
        running.push_back(std::async(std::launch::async, convert, t));
    bool ok = convert(0);
    for (auto &f : running)
        ok = f.get() && ok;
    if (!ok)
        return Outcome::AskJsonClasses;
    out.rows = std::move(parts[0]);
    out.rows.reserve(rows.size());
    for (size_t t = 1; t < kConverters; ++t)
        std::move(parts[t].begin(), parts[t].end(), std::back_inserter(out.rows));
    return Outcome::Read;
}

// The JSON classes

QStringList textList(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &e : v.toArray())
        out << e.toString();
    return out;
}

// The JSON classes take an unknown escape ("\q") as the letter: JSON has
// none, so such an answer stays refused. In a text the JSON classes read, a
// backslash stands only inside strings.
bool escapesValid(const QByteArray &body)
{
    const char *p = body.constData(), *end = p + body.size();
    while ((p = static_cast<const char *>(std::memchr(p, '\\', static_cast<size_t>(end - p))))) {
        if (end - p < 2)
            return false;
        const char c = p[1];
        if (c == 'u') {
            if (end - p < 6 || !std::all_of(p + 2, p + 6, [](char h) { return std::isxdigit(static_cast<unsigned char>(h)); }))
                return false;
            p += 6;
        } else if (c != '\0' && std::strchr("\"\\/bfnrt", c)) {
            p += 2;
        } else {
            return false;
        }
    }
    return true;
}

bool readWithJsonClasses(const QByteArray &body, Result &out)
{
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject() || !escapesValid(body))
        return false;
    const QJsonObject o = doc.object();
    if (o.contains(QStringLiteral("rowsAffected"))
        && !countFrom(o.value(QStringLiteral("rowsAffected")).toVariant(), out.rowsAffected))
        return false;
    out.hasError = o.contains(QStringLiteral("error"));
    out.error = o.value(QStringLiteral("error")).toString();
    out.columns = textList(o.value(QStringLiteral("columns")));
    const QStringList kinds = textList(o.value(QStringLiteral("types")));
    const size_t width = static_cast<size_t>(out.columns.size());
    const QJsonArray rows = o.value(QStringLiteral("rows")).toArray();
    out.rows.reserve(static_cast<size_t>(rows.size()));
    for (const QJsonValue &rv : rows) {
        const QJsonArray r = rv.toArray();
        std::vector<QVariant> row(width);
        for (qsizetype c = 0; c < r.size() && c < out.columns.size(); ++c)
            row[static_cast<size_t>(c)] = decodeCell(r[c], kinds.value(c));
        out.rows.push_back(std::move(row));
    }
    return true;
}

bool readJson(const QByteArray &body, Result &out)
{
    LentParser lent;
    simdjson::dom::parser &parser = *lent;
    const auto size = static_cast<size_t>(body.size());
    if (parser.max_depth() != kMaxDepth || parser.capacity() < size) {
        const simdjson::error_code e = parser.allocate(std::max<size_t>(size + size / 2, 64 * 1024), kMaxDepth);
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
    const simdjson::error_code e =
        parser.parse(reinterpret_cast<const uint8_t *>(body.constData()), size, !inPlace).get(root);
    Outcome outcome = Outcome::AskJsonClasses;
    if (e == simdjson::SUCCESS)
        outcome = readDocument(root, size, out);
    else if (e != simdjson::NUMBER_ERROR && e != simdjson::STRING_ERROR)
        outcome = Outcome::Broken;
    if (outcome == Outcome::Broken)
        qCDebug(lcHttp) << "unreadable JSON answer:"
                        << (e ? simdjson::error_message(e) : "no object, or a count of changed rows that is none");
    if (outcome != Outcome::AskJsonClasses)
        return outcome == Outcome::Read;
    out = Result();
    return readWithJsonClasses(body, out);
}

} // namespace

bool readResult(const QByteArray &body, Result &out)
{
    if (isBinaryResult(body))
        return readBinaryResult(body, out);
    out = Result();
    return readJson(body, out);
}

} // namespace platform::remotedb::wire
