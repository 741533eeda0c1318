// Standard-key wrappers of the text cipher: stored passwords, the FTP account
// secrets of the company settings and the launch parameter.

#include "store/dm1.h"

#include "tables/classMeineVerschluesselung.h"

QString Tdm::cryptoStandart(const QString &s, bool verschluesseln)
{
    const TVerschluesseln v = TVerschluesseln::CreateWithStandart();
    return verschluesseln ? v.Verschluesseln(s) : v.Entschluesseln(s);
}

QString Tdm::CryptoVerschluessleStandart(const QString &s)
{
    return cryptoStandart(s, true);
}

QString Tdm::CryptoEntschluessleStandart(const QString &s)
{
    return cryptoStandart(s, false);
}
