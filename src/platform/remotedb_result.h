#pragma once
// A statement's answer as the client holds it once read, whichever form it
// came in: the JSON answer (remotedb_json.h) or the binary one
// (remotedb_binary.h). remotedb_answer.h chooses the reader.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace platform::remotedb::wire {

struct Result {
    QStringList columns;
    std::vector<std::vector<QVariant>> rows; // each as wide as columns
    int rowsAffected = 0;
    bool hasError = false; // the answer carried "error"
    QString error;
};

} // namespace platform::remotedb::wire
