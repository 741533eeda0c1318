#pragma once

#include "platform/sql.h"

#include <QString>

// The message of the exception being handled (call inside a catch block only).
QString AktuellerFehler();

// A row refused for its own values; every other write error (full disk, I/O
// error, read-only file, busy) says nothing about the row and must not let
// the watermark pass it.
bool IstZeilenFehler(const platform::sql::SqlError &e);
