#pragma once

#include <QtGlobal>

// An upper time bound of a test, stretched on a slow machine by the factor in
// SORVANTO_TEST_ZEITFAKTOR (at least 1), so that a loaded machine does not
// fail a test whose behaviour is right.
inline qint64 zeitGrenzeMs(qint64 ms)
{
    const double faktor = qMax(1.0, qEnvironmentVariable("SORVANTO_TEST_ZEITFAKTOR").toDouble());
    return qint64(double(ms) * faktor);
}
