#include "platform/remotedb.h"
// Placeholder until the protocol client lands.
namespace platform::remotedb {
void Database::connect() { throw RemoteError(QStringLiteral("not implemented")); }
void Query::setSql(const QString &sql) { m_sql = sql; }
void Query::setParam(const QString &, const QVariant &) {}
void Query::open() { throw RemoteError(QStringLiteral("not implemented")); }
void Query::execSql() { throw RemoteError(QStringLiteral("not implemented")); }
void Query::close() { m_active = false; }
int Query::fieldIndex(const QString &) const { return -1; }
Field Query::fieldByName(const QString &) const { return {}; }
Field Query::fields(int) const { return {}; }
void Query::run(bool) {}
}
