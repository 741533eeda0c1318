#pragma once
// Small file helpers the transfer tests share.

#include <QByteArray>
#include <QString>

namespace testdatei {

// n random bytes: contents no compression or cipher leaves alike.
QByteArray zufall(int n);
// The whole file; empty when it cannot be read.
QByteArray lesen(const QString &pfad);
// Writes the file whole, its folder created first; false on any failure.
bool schreiben(const QString &pfad, const QByteArray &inhalt);

} // namespace testdatei
