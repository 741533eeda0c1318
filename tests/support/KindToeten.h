#pragma once
// Killing a child process at a point it reports on its output.

#include <QByteArray>
#include <QProcess>

#include <functional>

// Reads the child's output line by line (trimmed) until `hier` answers true
// for a line, then kills it with SIGKILL: no clean-up of any kind. False
// when the child ended or a minute passed without such a line.
bool toeteBeiZeile(QProcess &kind, const std::function<bool(const QByteArray &)> &hier);
