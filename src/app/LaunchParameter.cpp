/*
 * Unscrambles and splits launch parameters and reads keyed values from their parts. It also keeps
 * the program's first argument unless a caller replaces it.
 */
#include "app/LaunchParameter.h"

#include "platform/logging.h"
#include "store/dm1.h"

#include <QCoreApplication>

namespace {

const QString kScheme = QStringLiteral("sorvanto://");

} // namespace

LaunchParameter::Reading LaunchParameter::read(const QString &Parameter)
{
    Reading r;
    // The length is checked before anything else, so oversized input is never unscrambled.
    if (Parameter.size() > MaxLength) {
        qCWarning(lcUi) << "launch parameter refused: longer than" << MaxLength << "characters";
        r.Ergebnis = Outcome::TooLong;
        return r;
    }
    QString nutzlast = Parameter;
    // remove takes out every occurrence of the scheme, not only a leading one.
    nutzlast.remove(kScheme);
    const QString klartext = Tdm::CryptoEntschluessleStandart(nutzlast);
    r.Teile = klartext.split(QLatin1Char('|'));
    if (klartext.startsWith(QLatin1String("KELD"))) {
        r.Code = QStringLiteral("KELD");
    } else if (klartext.startsWith(QLatin1String("NAVELO"))) {
        r.Code = QStringLiteral("NAVELO");
    } else {
        // Only the length is logged, because the plain text may hold passwords; Ergebnis keeps its
        // default, NoCaller.
        qCWarning(lcUi).noquote() << QStringLiteral("launch parameter refused: it names no calling app (%1 characters)")
                                         .arg(Parameter.size());
        r.Teile.clear();
        return r;
    }
    r.Ergebnis = Outcome::Accepted;
    return r;
}

QString LaunchParameter::value(const QStringList &Teile, const QString &Schluessel)
{
    QString wert;
    if (Schluessel.isEmpty())
        return wert;
    // Only the key's first character is compared, and the last match wins: with the parts "KELD",
    // "17" and "19", the key "1" gives "9".
    for (const QString &teil : Teile)
        if (!teil.isEmpty() && teil.at(0) == Schluessel.at(0))
            wert = teil.mid(1);
    return wert;
}

int LaunchParameter::number(const QStringList &Teile, const QString &Schluessel)
{
    bool ok = false;
    const int n = value(Teile, Schluessel).trimmed().toInt(&ok, 10);
    // " 42" gives 42, while "-3", "0" and "x" all give 0.
    return ok && n > 0 ? n : 0;
}

QString LaunchParameter::argument() const
{
    if (m_argumentSet)
        return m_argument;
    // Without a set argument and without a first program argument, the result is empty.
    return QCoreApplication::arguments().value(1);
}

void LaunchParameter::setArgument(const QString &Argument)
{
    m_argument = Argument;
    // The flag lets even an empty argument replace the program's own.
    m_argumentSet = true;
}
