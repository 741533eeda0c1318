/*
 * Turns a result value held in a QVariant into each requested type, with NULL giving that type's
 * neutral value. Text is trimmed and parsed, and doubles are clamped before any integer
 * conversion. Dates come from date-time variants, from Julian-day numbers or from a fixed list of
 * text forms. The two free functions write, and read back, the one text form dates are stored in.
 */
#include "platform/field.h"

#include <cmath>
#include <limits>

namespace platform {

namespace {

// A number outside the target range is clamped to its nearest end, and a
// NaN is 0: converting such a double to an integer type directly is
// undefined, and the numbers come from the server or the file.
qint64 clampedInteger(double d)
{
    // For example, 1e30 gives the qint64 maximum, and -2.9 gives -2 because the cast cuts toward
    // 0.
    if (std::isnan(d))
        return 0;
    // 2^63 is exactly representable; every double below it converts.
    constexpr double grenze = 9223372036854775808.0;
    if (d >= grenze)
        return std::numeric_limits<qint64>::max();
    if (d < -grenze)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

} // namespace

QString Field::asString() const
{
    if (isNull())
        return {};
    if (m_value.typeId() == QMetaType::QDateTime)
        return dateTimeToSqlText(m_value.toDateTime());
    if (m_value.typeId() == QMetaType::Double) {
        // Whole values below 1e15 print as plain integers, so 1e14 gives "100000000000000" rather
        // than "1e+14". Other values keep 15 significant digits.
        const double d = m_value.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    return m_value.toString();
}

int Field::asInteger() const
{
    // 3e9 gives 2147483647.
    const qint64 v = asLargeInt();
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

qint64 Field::asLargeInt() const
{
    if (isNull())
        return 0;
    switch (m_value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return clampedInteger(m_value.toDouble());
    case QMetaType::QString: {
        // For example, " 42 " gives 42. "2.7" fails toLongLong, reads as the double 2.7 and is cut
        // to 2. "abc" gives 0.
        const QString s = m_value.toString().trimmed();
        bool ok = false;
        const qint64 v = s.toLongLong(&ok);
        if (ok)
            return v;
        // "nan", "inf", "1e30" and digits beyond 64 bits read as doubles.
        const double d = s.toDouble(&ok);
        return ok ? clampedInteger(d) : 0;
    }
    case QMetaType::Bool:
        return m_value.toBool() ? 1 : 0;
    case QMetaType::ULongLong: {
        const qulonglong u = m_value.toULongLong();
        return u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                               : static_cast<qint64>(u);
    }
    default:
        return m_value.toLongLong();
    }
}

double Field::asFloat() const
{
    if (isNull())
        return 0.0;
    if (m_value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = m_value.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    return m_value.toDouble();
}

bool Field::asBoolean() const
{
    if (isNull())
        return false;
    if (m_value.typeId() == QMetaType::QString) {
        // "TRUE" and "false" match in any case, and the empty text is false. Any other text is
        // read as a number, so "2" is true and "yes" is read as 0 and gives false.
        const QString s = m_value.toString().trimmed().toLower();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false") || s.isEmpty())
            return false;
    }
    return asLargeInt() != 0;
}

QDateTime Field::asDateTime() const
{
    if (isNull())
        return {};
    if (m_value.typeId() == QMetaType::QDateTime)
        return m_value.toDateTime();
    if (m_value.typeId() == QMetaType::Double || m_value.typeId() == QMetaType::LongLong
        || m_value.typeId() == QMetaType::Int) {
        // Julian day number, as SQLite's julianday() gives it. Days beyond
        // any date a QDateTime holds give no date.
        const double jd = m_value.toDouble();
        if (!std::isfinite(jd) || std::fabs(jd) > 1e11)
            return {};
        // 2440587.5 is the Julian day of the Unix epoch at midnight UTC, so jd 2440588.0 gives
        // 43,200,000 ms, which is noon UTC, shown in local time. The 1e11 bound keeps the product
        // inside qint64.
        const qint64 msecs = static_cast<qint64>(std::llround((jd - 2440587.5) * 86400000.0));
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toLocalTime();
    }
    const QString s = m_value.toString().trimmed();
    // The forms go from most to least specific. The final ISO parse also accepts a zone suffix
    // such as "Z".
    for (const char *fmt : {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss.zzz",
                            "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    return QDateTime::fromString(s, Qt::ISODateWithMs);
}

QString dateTimeToSqlText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

QDateTime dateTimeFromSqlText(const QString &s, const QDateTime &fallback)
{
    // Only the 23-character layout is read, with fields at fixed positions: year 0–3, month 5–6,
    // day 8–9, hour 11–12, minute 14–15, second 17–18, milliseconds 20–22. A field that is no
    // number, or a month 13, gives the fallback. The result is local time.
    if (s.size() != 23)
        return fallback;
    bool ok = true;
    auto number = [&s, &ok](int from, int len) {
        bool good = false;
        const int v = s.mid(from, len).toInt(&good);
        ok = ok && good;
        return v;
    };
    const int y = number(0, 4), mo = number(5, 2), d = number(8, 2);
    const int h = number(11, 2), mi = number(14, 2), se = number(17, 2), ms = number(20, 3);
    if (!ok)
        return fallback;
    const QDate date(y, mo, d);
    const QTime time(h, mi, se, ms);
    if (!date.isValid() || !time.isValid())
        return fallback;
    return QDateTime(date, time);
}

} // namespace platform
