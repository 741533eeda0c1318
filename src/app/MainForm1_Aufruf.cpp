// The window's side of the launch parameter of the sibling apps: what a
// parameter that has been read opens, and the login a calling app asks for.

#include "app/LaunchParameter.h"
#include "app/MainForm1.h"

#include "platform/logging.h"
#include "platform/ui/Dialogs.h"
#include "records/SorvantoListe.h"
#include "records/uOpenViewUrl.h"
#include "store/dm1.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <exception>

QString TMainForm::GibAufrufParameterWert(const QStringList &Teile, const QString &Schluessel)
{
    return LaunchParameter::value(Teile, Schluessel);
}

void TMainForm::HandleAufrufParameter(const QString &Parameter)
{
    AufruferAppCode.clear();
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
        AufruferAppCode = aufruf.Code;
        dm->LogZeile(QStringLiteral("HandleAufrufParameter: ") + aufruf.Code);
        if (aufruf.Code == QLatin1String("KELD"))
            AufrufKELD(aufruf.Teile);
        else
            AufrufNAVELO(aufruf.Teile);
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

void TMainForm::AufrufKELD(const QStringList &Teile)
{
    const int objektArt = LaunchParameter::number(Teile, QStringLiteral("1"));
    const int objektID = LaunchParameter::number(Teile, QStringLiteral("2"));
    if (objektArt <= 0 || objektID <= 0) {
        qCInfo(lcUi) << "KELD launch without object type or id: nothing opened";
        return;
    }
    // Only for a user who is logged in: a launch must not open records past
    // a password the user's group demands at every start.
    if (!LoginIstAngemeldet) {
        qCInfo(lcUi) << "KELD launch while nobody is logged in: nothing opened";
        return;
    }
    int pld = 0, obj = 0, par = 0;
    if (!dm->GibStartIDs(objektArt, objektID, pld, obj, par)) {
        qCInfo(lcUi) << "KELD launch: the object is not among the local records";
        return;
    }
    dm->LogZeile(QStringLiteral("HandleAufrufParameter 2"));
    if (!FiamPhone)
        dm->InternalSchreibeBool(Schluessel::AnzeigeSplitten, false);
    QXUstarteAnsicht(pld, obj, par, false);
}

void TMainForm::AufrufNAVELO(const QStringList &Teile)
{
    const int pin = LaunchParameter::number(Teile, QStringLiteral("1"));
    const QString firmaPW = GibAufrufParameterWert(Teile, QStringLiteral("2"));
    const QString user = GibAufrufParameterWert(Teile, QStringLiteral("3"));
    const QString userPW = GibAufrufParameterWert(Teile, QStringLiteral("4"));
    const int c1 = LaunchParameter::number(Teile, QStringLiteral("5"));
    const int c2 = LaunchParameter::number(Teile, QStringLiteral("6"));
    const int c3 = LaunchParameter::number(Teile, QStringLiteral("7"));
    const int liste = LaunchParameter::number(Teile, QStringLiteral("L"));
    const int objekt = LaunchParameter::number(Teile, QStringLiteral("O"));

    if (pin == 0 || firmaPW.isEmpty() || user.isEmpty() || userPW.isEmpty()) {
        qCInfo(lcUi) << "NAVELO launch with an incomplete login: ignored";
    } else if (LoginLaeuft()) {
        qCWarning(lcUi) << "NAVELO launch while a login is under way: ignored";
    } else {
        ThreadDatenAusCloudTerminieren();
        Edit_FirmaPin->setText(QString::number(pin));
        Edit_FirmaKennwort->setText(firmaPW);
        Edit_userKurz->setText(user);
        Edit_userKennwort->setText(userPW);
        Edit_Crypto1->setText(QString::number(c1));
        Edit_Crypto2->setText(QString::number(c2));
        Edit_Crypto3->setText(QString::number(c3));
        LoginVonAufruferApp = true;
        AufrufStartListenID = liste;
        AufrufStartObjektID = objekt;

        if (!FAufruf.NachLoginVerbunden) {
            FAufruf.NachLoginVerbunden = true;
            connect(this, &TMainForm::LoginBeendet, this, [this](bool ok) {
                // Runs at the end of a login, also while it unwinds an error.
                try {
                    AufrufNachLogin(ok);
                } catch (...) {
                    qCWarning(lcUi) << "opening the launch record failed:"
                                    << platform::logging::currentExceptionText();
                }
            });
        }
        FAufruf.LoginLaeuft = true;
        // Until this login has answered nobody counts as logged in: a login
        // that ends without an answer (the window closes) opens nothing.
        LoginIstAngemeldet = false;
        try {
            btn_EinloggenClick(btn_Einloggen);
        } catch (...) {
            // The login reported its end (not logged in) before the error came here.
            qCWarning(lcUi) << "NAVELO launch login failed:" << platform::logging::currentExceptionText();
        }
    }
    dm->LogZeile(QStringLiteral("HandleAufrufParameter 2"));
}

void TMainForm::AufrufNachLogin(bool bErfolg)
{
    const bool vonAufrufer = FAufruf.LoginLaeuft;
    FAufruf.LoginLaeuft = false;
    if (!vonAufrufer) {
        // A login of the user's own: nothing of an earlier launch waits for it.
        if (bErfolg) {
            AufrufStartListenID = 0;
            AufrufStartObjektID = 0;
        }
        return;
    }
    if (!bErfolg) {
        // Nothing opens: no record of the company logged in before, none later.
        LoginVonAufruferApp = false;
        AufruferAppCode.clear();
        AufrufStartListenID = 0;
        AufrufStartObjektID = 0;
        qCInfo(lcUi) << "NAVELO launch login refused: nothing opened";
        return;
    }
    if (AufrufStartListenID <= 0 || AufrufStartObjektID <= 0) {
        AufrufStartListenID = 0;
        AufrufStartObjektID = 0;
        return;
    }
    const int parent = dm->GibStartExistiertDatensatz(LoginMandantID, AufrufStartListenID, AufrufStartObjektID);
    if (parent < 0)
        return; // the stop report of a later run opens it once it has arrived
    if (!FiamPhone)
        dm->InternalSchreibeBool(Schluessel::AnzeigeSplitten, false);
    const int liste = AufrufStartListenID, objekt = AufrufStartObjektID;
    AufrufStartListenID = 0;
    AufrufStartObjektID = 0;
    QXUstarteAnsicht(liste, objekt, parent, false);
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
    if (AufruferAppCode == QLatin1String("NAVELO"))
        OpenURL(QStringLiteral("navelo://"), leer);
    else if (AufruferAppCode == QLatin1String("KELD"))
        OpenURL(QStringLiteral("halvexo://"), leer);
    AufruferAppCode.clear();
    Button_RetourOben->setVisible(AufruferAppAktiv());
}
