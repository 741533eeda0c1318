#include "platform/http.h"
// Placeholder until the curl client lands.
namespace platform::http {
QByteArray Response::header(const QByteArray &) const { return {}; }
bool Response::hasHeader(const QByteArray &) const { return false; }
Response send(const Request &) { return {}; }
}
