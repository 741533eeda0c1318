#pragma once
// One blocking HTTP(S) request over libcurl. TLS certificates are verified;
// platform::config::caFile() names an extra CA bundle when set. Compressed
// answers are accepted (every encoding libcurl can decode) and arrive
// decoded. A request gives up at once when platform::transferSollEnden says
// so (its own abort predicate, an interruption of the calling thread, the
// program ending).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "platform/transferabbruch.h"

namespace platform::http {

struct Request {
    QString method = QStringLiteral("GET");
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Longest time for the whole exchange; 0: no limit, so that a large
    // answer on a slow line is not cut off (lowSpeed* ends a stalled one).
    int timeoutMs = 30000;
    // Longest time to reach the host; 0: timeoutMs.
    int connectTimeoutMs = 0;
    // Give up when fewer than lowSpeedBytesPerSec bytes per second moved
    // over lowSpeedSecs seconds (a silent host included); 0: off.
    int lowSpeedBytesPerSec = 0;
    int lowSpeedSecs = 0;
    // Asked about once a second and with every chunk; true ends the request.
    AbortCheck abort;
};

struct Response {
    bool transportOk = false; // false: no answer at all (see error)
    bool aborted = false;     // ended by the abort predicate or program end
    bool timedOut = false;    // no answer in time (a time-out or the low-speed limit)
    // The host was reached, but its TLS certificate was not accepted (or
    // could not be checked: the CA file cannot be read). Not the same as a
    // host that cannot be reached, and not mended by another try.
    bool certificateRefused = false;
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

// Why a request got no answer, for a log line: the certificate (with the CA
// file of SORVANTO_CA_FILE where one is set), a time-out or the transport's
// own words. Empty when an answer came.
QString failureReason(const Response &response);

} // namespace platform::http
