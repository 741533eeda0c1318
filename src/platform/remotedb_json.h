#pragma once
// The reader of the JSON answer of the remote-database protocol (the form
// wire::encodeResult writes): simdjson checks the whole body, then the
// values go straight into rows, each as wire::decodeCell reads a cell.

#include "platform/remotedb_result.h"

#include <QByteArray>

namespace platform::remotedb::wire {

// False when the body is not one JSON object, or anything in it is not
// valid JSON as simdjson holds it (a bad escape, a number beyond a double or
// an integer beyond 64 bits), or the count of changed rows is no whole number
// within int; out is then unspecified. A text that is no valid Unicode (bad
// UTF-8, a lone surrogate) is read with U+FFFD in its place and logged.
// A body with 64 bytes of room to spare past its end (as appending mostly
// leaves it) is read where it lies, any other one is copied first.
bool readJsonResult(const QByteArray &body, Result &out);

} // namespace platform::remotedb::wire
