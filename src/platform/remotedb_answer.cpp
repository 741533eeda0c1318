/*
 * Hands a statement's answer body to the binary reader when it starts with the binary magic,
 * otherwise to the JSON reader.
 */
#include "platform/remotedb_answer.h"

#include "platform/remotedb_binary.h"
#include "platform/remotedb_json.h"

namespace platform::remotedb::wire {

bool readResult(const QByteArray &body, Result &out)
{
    // No JSON text starts with the binary magic, so a JSON body falls through to readJsonResult.
    if (isBinaryResult(body))
        return readBinaryResult(body, out);
    return readJsonResult(body, out);
}

} // namespace platform::remotedb::wire
