#pragma once
// One blocking HTTP(S) request over libcurl. TLS certificates are verified;
// platform::config::caFile() names an extra CA bundle when set.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace platform::http {

struct Request {
    QString method = QStringLiteral("GET");
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 30000;
};

struct Response {
    bool transportOk = false; // false: no answer at all (see error)
    QString error;
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Value of a response header, name matched without regard to case;
    // empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

Response send(const Request &request);

} // namespace platform::http
