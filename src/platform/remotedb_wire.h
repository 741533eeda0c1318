#pragma once
// The value encoding of the remote-database protocol (see remotedb.h), shared
// by the client and the cloud stand-in so both sides read the same types.
// The client reads whole answers through remotedb_answer.h.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace platform::remotedb::wire {

inline constexpr int kProtocolVersion = 1;

// One named parameter as {"name", "type", "value"}.
QJsonObject encodeParam(const QString &name, const QVariant &value);
// The value of an encoded parameter: QVariant() for null, qlonglong, double,
// QString, QDateTime, bool or QByteArray.
QVariant decodeParam(const QJsonObject &param);

// One result cell.
QJsonValue encodeCell(const QVariant &value);
// A column's kind from its cells: "int", "float", "text", "blob", "null" or "mixed".
QString columnKind(const std::vector<std::vector<QVariant>> &rows, int column);
// Reads one cell back; whole numbers of a "float" column become doubles.
QVariant decodeCell(const QJsonValue &cell, const QString &kind);

// A request as JSON text, every text of it as it stands (see the .cpp).
QByteArray requestText(const QJsonObject &request);

// The complete result of a statement.
QJsonObject encodeResult(const QStringList &columns, const std::vector<std::vector<QVariant>> &rows, int rowsAffected);

} // namespace platform::remotedb::wire
