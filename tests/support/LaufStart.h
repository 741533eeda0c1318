#pragma once
// The start parameters of a sync run against the cloud stand-in at basis:
// its four service addresses, the company's PIN and password and the person.
// Callers add what their run needs (reports, restart state, receiver).

#include "sync/Thread.DatenAusCloud.h"

#include <QString>

TSyncStart LaufStartBei(const QString &basis, int pin, const QString &kennwort, int lpe = 101,
                        const QString &versionB = QStringLiteral("Version3b"));
