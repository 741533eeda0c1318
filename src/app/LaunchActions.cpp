#include "app/LaunchActions.h"

#include "app/LaunchParameter.h"
#include "app/MainForm1.h"
#include "platform/logging.h"
#include "store/dm1.h"

#include <QLineEdit>
#include <QPushButton>

void LaunchActions::keld(const QStringList &Teile)
{
    const int objektArt = LaunchParameter::number(Teile, QStringLiteral("1"));
    const int objektID = LaunchParameter::number(Teile, QStringLiteral("2"));
    if (objektArt <= 0 || objektID <= 0) {
        qCInfo(lcUi) << "KELD launch without object type or id: nothing opened";
        return;
    }
    // Only for a user who is logged in: a launch must not open records past
    // a password the user's group demands at every start.
    if (!dm->session.LoginIstAngemeldet) {
        qCInfo(lcUi) << "KELD launch while nobody is logged in: nothing opened";
        return;
    }
    int pld = 0, obj = 0, par = 0;
    if (!dm->GibStartIDs(objektArt, objektID, pld, obj, par)) {
        qCInfo(lcUi) << "KELD launch: the object is not among the local records";
        return;
    }
    dm->LogZeile(QStringLiteral("HandleAufrufParameter 2"));
    if (!m_window.iamPhone())
        dm->InternalSchreibeBool(Schluessel::AnzeigeSplitten, false);
    m_window.QXUstarteAnsicht(pld, obj, par, false);
}

void LaunchActions::navelo(const QStringList &Teile)
{
    const int pin = LaunchParameter::number(Teile, QStringLiteral("1"));
    const QString firmaPW = LaunchParameter::value(Teile, QStringLiteral("2"));
    const QString user = LaunchParameter::value(Teile, QStringLiteral("3"));
    const QString userPW = LaunchParameter::value(Teile, QStringLiteral("4"));
    const int c1 = LaunchParameter::number(Teile, QStringLiteral("5"));
    const int c2 = LaunchParameter::number(Teile, QStringLiteral("6"));
    const int c3 = LaunchParameter::number(Teile, QStringLiteral("7"));
    const int liste = LaunchParameter::number(Teile, QStringLiteral("L"));
    const int objekt = LaunchParameter::number(Teile, QStringLiteral("O"));

    if (pin == 0 || firmaPW.isEmpty() || user.isEmpty() || userPW.isEmpty()) {
        qCInfo(lcUi) << "NAVELO launch with an incomplete login: ignored";
    } else if (m_window.LoginLaeuft()) {
        qCWarning(lcUi) << "NAVELO launch while a login is under way: ignored";
    } else {
        m_window.ThreadDatenAusCloudTerminieren();
        m_window.Edit_FirmaPin->setText(QString::number(pin));
        m_window.Edit_FirmaKennwort->setText(firmaPW);
        m_window.Edit_userKurz->setText(user);
        m_window.Edit_userKennwort->setText(userPW);
        m_window.Edit_Crypto1->setText(QString::number(c1));
        m_window.Edit_Crypto2->setText(QString::number(c2));
        m_window.Edit_Crypto3->setText(QString::number(c3));
        dm->session.LoginVonAufruferApp = true;
        dm->session.AufrufStartListenID = liste;
        dm->session.AufrufStartObjektID = objekt;

        if (!m_afterLoginConnected) {
            m_afterLoginConnected = true;
            QObject::connect(&m_window, &TMainForm::LoginBeendet, &m_window, [this](bool ok) {
                // Runs at the end of a login, also while it unwinds an error.
                try {
                    afterLogin(ok);
                } catch (...) {
                    qCWarning(lcUi) << "opening the launch record failed:" << platform::logging::currentExceptionText();
                }
            });
        }
        m_loginPending = true;
        // Until this login has answered nobody counts as logged in: a login
        // that ends without an answer (the window closes) opens nothing.
        dm->session.LoginIstAngemeldet = false;
        try {
            m_window.btn_EinloggenClick(m_window.btn_Einloggen);
        } catch (...) {
            // The login reported its end (not logged in) before the error came here.
            qCWarning(lcUi) << "NAVELO launch login failed:" << platform::logging::currentExceptionText();
        }
    }
    dm->LogZeile(QStringLiteral("HandleAufrufParameter 2"));
}

void LaunchActions::afterLogin(bool bErfolg)
{
    const bool vonAufrufer = m_loginPending;
    m_loginPending = false;
    if (!vonAufrufer) {
        // A login of the user's own: nothing of an earlier launch waits for it.
        if (bErfolg) {
            dm->session.AufrufStartListenID = 0;
            dm->session.AufrufStartObjektID = 0;
        }
        return;
    }
    if (!bErfolg) {
        // Nothing opens: no record of the company logged in before, none later.
        dm->session.LoginVonAufruferApp = false;
        dm->session.AufruferAppCode.clear();
        dm->session.AufrufStartListenID = 0;
        dm->session.AufrufStartObjektID = 0;
        qCInfo(lcUi) << "NAVELO launch login refused: nothing opened";
        return;
    }
    if (dm->session.AufrufStartListenID <= 0 || dm->session.AufrufStartObjektID <= 0) {
        dm->session.AufrufStartListenID = 0;
        dm->session.AufrufStartObjektID = 0;
        return;
    }
    const int parent = dm->GibStartExistiertDatensatz(dm->session.LoginMandantID, dm->session.AufrufStartListenID,
                                                      dm->session.AufrufStartObjektID);
    if (parent < 0)
        return; // the stop report of a later run opens it once it has arrived
    if (!m_window.iamPhone())
        dm->InternalSchreibeBool(Schluessel::AnzeigeSplitten, false);
    const int liste = dm->session.AufrufStartListenID, objekt = dm->session.AufrufStartObjektID;
    dm->session.AufrufStartListenID = 0;
    dm->session.AufrufStartObjektID = 0;
    m_window.QXUstarteAnsicht(liste, objekt, parent, false);
}
