// The window's side of the launch parameter of the sibling apps: a later
// start's parameter, handing a read parameter on to its steps, and the way
// back to a calling app.

#include "app/LaunchParameter.h"
#include "app/MainForm1.h"

#include "platform/logging.h"
#include "platform/ui/Dialogs.h"
#include "records/SorvantoListe.h"
#include "records/uOpenViewUrl.h"
#include "store/dm1.h"

#include <QToolButton>

QString TMainForm::GibAufrufParameterWert(const QStringList &Teile, const QString &Schluessel)
{
    return LaunchParameter::value(Teile, Schluessel);
}

void TMainForm::HandleAufrufParameter(const QString &Parameter)
{
    dm->session.AufruferAppCode.clear();
    dm->LogZeile(QStringLiteral("HandleAufrufParameter 1"));

    const LaunchParameter::Reading aufruf = LaunchParameter::read(Parameter);
    switch (aufruf.Ergebnis) {
    case LaunchParameter::Outcome::TooLong:
        dm->LogZeile(QStringLiteral("HandleAufrufParameter: Parameter zu lang, ignoriert"));
        break;
    case LaunchParameter::Outcome::NoCaller:
        dm->LogZeile(QStringLiteral("HandleAufrufParameter: kein Aufrufer erkannt, ignoriert"));
        break;
    case LaunchParameter::Outcome::Accepted:
        dm->session.AufruferAppCode = aufruf.Code;
        dm->LogZeile(QStringLiteral("HandleAufrufParameter: ") + aufruf.Code);
        if (aufruf.Code == QLatin1String("KELD"))
            FAufrufSchritte.keld(aufruf.Teile);
        else
            FAufrufSchritte.navelo(aufruf.Teile);
        break;
    }
    Button_RetourOben->setVisible(AufruferAppAktiv());
}

void TMainForm::ZweiterStart(const QString &Parameter)
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    qCInfo(lcUi) << "a later start brought the window to the front";
    if (Tdm::TrimSteuerzeichen(Parameter).isEmpty())
        return;
    if (FQXUSyncGesperrt) {
        // The later start has ended already; only this window can tell the
        // user that the call did nothing.
        qCWarning(lcUi) << "launch parameter of a later start ignored: an edit is open";
        platform::ui::dialogs().showMessage(this, QStringLiteral("Der Aufruf wurde nicht ausgeführt, weil gerade ein "
                                                                 "Datensatz bearbeitet wird. Bitte speichern oder "
                                                                 "verwerfen Sie die Änderungen und rufen Sie ihn "
                                                                 "erneut auf."));
        return;
    }
    ++FAufruf.Anzahl;
    HandleAufrufParameter(Parameter);
}

bool TMainForm::AufruferAppAktiv()
{
    // No way leads back to a calling app on this platform.
    Image_AufruferAppIcon->hide();
    return false;
}

void TMainForm::ZurueckZurAufruferApp()
{
    if (!AufruferAppAktiv())
        return;
    const QString leer = Tdm::CryptoVerschluessleStandart(QString());
    if (dm->session.AufruferAppCode == QLatin1String("NAVELO"))
        OpenURL(QStringLiteral("navelo://"), leer);
    else if (dm->session.AufruferAppCode == QLatin1String("KELD"))
        OpenURL(QStringLiteral("halvexo://"), leer);
    dm->session.AufruferAppCode.clear();
    Button_RetourOben->setVisible(AufruferAppAktiv());
}
