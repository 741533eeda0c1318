#pragma once
// One value of a result row, read the way callers of a result set
// expect it: as string, integer, float, date or Boolean, with NULL mapped
// to the neutral value of each type.

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace platform {

class Field {
public:
    Field() = default;
    Field(QString name, QVariant value) : m_name(std::move(name)), m_value(std::move(value)) {}

    const QString &name() const { return m_name; }
    const QVariant &value() const { return m_value; }

    bool isNull() const { return !m_value.isValid() || m_value.isNull(); }
    QString asString() const;
    // A number beyond the integer's range gives the nearest end of that
    // range, a fraction is cut towards 0, NaN and a text that is no number
    // give 0.
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    // Texts in the stores' forms ("yyyy-MM-dd hh:mm:ss.zzz", ISO 8601) and
    // Julian-day numbers are read; anything else gives an invalid QDateTime.
    QDateTime asDateTime() const;

private:
    QString m_name;
    QVariant m_value;
};

// Text form in which date values are written to SQLite and sent to the server.
QString dateTimeToSqlText(const QDateTime &dt);
// The exact form dateTimeToSqlText writes ("yyyy-MM-dd hh:mm:ss.zzz", local
// time) back to a date and time; fallback for any other text or an invalid
// date or time.
QDateTime dateTimeFromSqlText(const QString &s, const QDateTime &fallback);

} // namespace platform
