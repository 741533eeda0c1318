#pragma once
// Sorts a QVariant into the few kinds a value is stored or sent as, so the
// SQLite binding and both JSON encoders agree on what counts as a number.

#include <QVariant>

namespace platform {

enum class ValueKind {
    Null, // invalid or null
    Bool,
    Integer,   // any integer type except the character types
    Real,      // double or float
    Bytes,     // QByteArray
    DateTime,  // QDateTime
    Date,      // QDate
    Uuid,      // QUuid
    Character, // char, signed char, unsigned char
    Other,     // QString and everything else: use toString()
};

ValueKind valueKind(const QVariant &v);

} // namespace platform
