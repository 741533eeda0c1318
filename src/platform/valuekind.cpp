/*
 * Maps a QVariant's type id onto ValueKind. Null and invalid variants are caught before the
 * switch, so a null string or null number counts as Null, not as its type.
 */
#include "platform/valuekind.h"

namespace platform {

ValueKind valueKind(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return ValueKind::Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return ValueKind::Bool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return ValueKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueKind::Real;
    case QMetaType::QByteArray:
        return ValueKind::Bytes;
    case QMetaType::QDateTime:
        return ValueKind::DateTime;
    case QMetaType::QDate:
        return ValueKind::Date;
    case QMetaType::QUuid:
        return ValueKind::Uuid;
    // The char types get a kind of their own instead of Integer, though they hold small integers.
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return ValueKind::Character;
    default:
        return ValueKind::Other;
    }
}

} // namespace platform
