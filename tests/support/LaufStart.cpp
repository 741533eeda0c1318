/*
 * Fills a TSyncStart for a sync run: the "a" addresses of both services always use Version3a, the
 * "b" addresses use versionB, for example basis + "/sorvanto/remotedb/Version3a/".
 */
#include "support/LaufStart.h"

TSyncStart LaufStartBei(const QString &basis, int pin, const QString &kennwort, int lpe, const QString &versionB)
{
    auto url = [&](const char *dienst, const QString &version) {
        return basis + QStringLiteral("/sorvanto/%1/%2/").arg(QLatin1String(dienst), version);
    };
    TSyncStart s;
    s.RemoteDBURLa = url("remotedb", QStringLiteral("Version3a"));
    s.RemoteDBURLb = url("remotedb", versionB);
    s.RemoteSparkleURLa = url("sparkle", QStringLiteral("Version3a"));
    s.RemoteSparkleURLb = url("sparkle", versionB);
    s.MandantPin = pin;
    s.MandantKennwort = kennwort;
    s.LPE_ID = lpe;
    return s;
}
