#pragma once
// SQLite's clock, moved by a test: a file layer that is the default one in
// all but the time it reports ('now', date(), datetime(), unixepoch() ...),
// which is the real time plus an offset the test sets. Installed as the
// default file layer, it serves every connection opened afterwards.

#include <QtGlobal>

namespace uhrvfs {

// Installs the layer (once per process); connections opened later use it.
void einsetzen();
// SQLite's clock runs this far ahead of the real one (negative: behind).
void verschieben(qint64 ms);

} // namespace uhrvfs
