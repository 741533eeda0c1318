/*
 * Turns values into the JSON of the remote-database protocol and back. encodeParam and decodeParam
 * carry one named parameter as an object with a type tag. encodeCell and decodeCell carry one
 * result cell as a bare JSON value, with blobs wrapped in a {"b64": …} object. encodeResult puts
 * column names, one kind per column from columnKind, the encoded rows and the changed-row count
 * into one object, and decodeCell takes that kind back so that whole numbers of a float column
 * return as doubles. requestText writes a request as compact JSON text with every U+FEFF escaped.
 */
#include "platform/remotedb_wire.h"

#include "platform/field.h"
#include "platform/valuekind.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUuid>

#include <cmath>

namespace platform::remotedb::wire {

namespace {

const QString kName = QStringLiteral("name");
const QString kType = QStringLiteral("type");
const QString kValue = QStringLiteral("value");
const QString kB64 = QStringLiteral("b64");

// A value counts as null when the QVariant has no type at all or holds a null of its type;
// columnKind skips both.
bool isNullVariant(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

QJsonObject encodeParam(const QString &name, const QVariant &value)
{
    QJsonObject o;
    o.insert(kName, name);
    // Character values go out through toLongLong under the "int" tag, so decodeParam returns them
    // as qlonglong. Date and DateTime both go out as "datetime" text.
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
        // Qt writes -0.0 as 0: the sign goes as text, which decodeParam reads.
        if (value.toDouble() == 0 && std::signbit(value.toDouble()))
            o.insert(kValue, QStringLiteral("-0.0"));
        else
            o.insert(kValue, value.toDouble());
        break;
    // A date-time is turned into local time before formatting, and a bare date goes out as the
    // start of that day.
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
        // The base64 text is pure ASCII, so Latin-1 loses nothing; decodeParam reverses this with
        // toLatin1 and fromBase64.
        o.insert(kValue, QString::fromLatin1(value.toByteArray().toBase64()));
        break;
    case ValueKind::Uuid:
        // GUIDs travel as braced upper-case text.
        o.insert(kType, QStringLiteral("text"));
        o.insert(kValue, value.toUuid().toString(QUuid::WithBraces).toUpper());
        break;
    // Everything else, strings included, goes as the variant's string form under "text".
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
    // A missing or JSON-null value is null whatever the tag says, so {"type":"int"} with no value
    // decodes as QVariant().
    if (type == QLatin1String("null") || v.isNull() || v.isUndefined())
        return {};
    if (type == QLatin1String("int")) {
        // A number sent as text is accepted too; text that is not a number gives 0.
        if (v.isString())
            return QVariant(v.toString().toLongLong());
        return QVariant(static_cast<qlonglong>(v.toInteger()));
    }
    if (type == QLatin1String("float"))
        return QVariant(v.isString() ? v.toString().toDouble() : v.toDouble());
    if (type == QLatin1String("bool"))
        return QVariant(v.toBool());
    // The text goes through Field's date conversion; when that gives no valid date-time, the text
    // itself is returned as a QString rather than dropped.
    if (type == QLatin1String("datetime")) {
        const QDateTime dt = Field(QString(), v.toString()).asDateTime();
        return dt.isValid() ? QVariant(dt) : QVariant(v.toString());
    }
    if (type == QLatin1String("blob"))
        return QVariant(QByteArray::fromBase64(v.toString().toLatin1()));
    // Any other or unknown tag, "text" included, gives the value's string form;
    // QJsonValue::toString on a number or bool gives an empty string.
    return QVariant(v.toString());
}

QByteArray requestText(const QJsonObject &request)
{
    // Qt's JSON reader, the host's, takes a U+FEFF at the start of a string
    // for a byte-order mark and drops it; as the escape it is kept. In JSON
    // text these three bytes are only ever that character, in a string.
    QByteArray t = QJsonDocument(request).toJson(QJsonDocument::Compact);
    if (t.contains("\xEF\xBB\xBF"))
        t.replace("\xEF\xBB\xBF", "\\ufeff");
    return t;
}

// Unlike encodeParam, a date-time is not turned into local time, and Date, Uuid and Character
// values fall to the default string form. Cells carry no type tag; the column kind tells
// decodeCell how to read numbers.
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

// Walks the column over every row, skipping nulls, and maps each value to int, float, blob or
// text. The first non-null value sets the kind; a later one that differs either widens int to
// float or ends the walk with "mixed". Example: 1, null, 2.5 gives "int", then "float"; 1, "a"
// returns "mixed" at the second value. A column with no rows, or only nulls, stays "null". Every
// row must be wider than column.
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
        // Every other type, bools among them, counts as "int".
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
    // Only a JSON number consults the kind; every other JSON type reads the same in any column.
    switch (cell.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return cell.toBool();
    case QJsonValue::Double: {
        // In a float column a whole number such as 3 comes back as the double 3.0, like the
        // column's other values.
        if (kind == QLatin1String("float"))
            return cell.toDouble();
        const QVariant v = cell.toVariant(); // qlonglong for whole numbers, exactly
        return v;
    }
    case QJsonValue::String:
        return cell.toString();
    // An object is a blob only when it has a "b64" key; any other object, and any array, reads as
    // null.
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

// Kinds come from the same rows that are encoded, one per column name. Each row must be as wide as
// columns, because columnKind indexes every row by column.
QJsonObject encodeResult(const QStringList &columns, const std::vector<std::vector<QVariant>> &rows, int rowsAffected)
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

} // namespace platform::remotedb::wire
