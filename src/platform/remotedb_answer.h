#pragma once
// Reads a statement's answer body in the form it came in: the binary answer
// (remotedb_binary.h), told apart by its first bytes, or the JSON one
// (remotedb_json.h).

#include "platform/remotedb_result.h"

#include <QByteArray>

namespace platform::remotedb::wire {

// False when the body is neither form, or broken; out is then unspecified.
bool readResult(const QByteArray &body, Result &out);

} // namespace platform::remotedb::wire
