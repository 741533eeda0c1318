/*
 * Shows the main window on a private store: the constructor points the update and cloud addresses
 * at the given targets, shortens the timer thread's slice, turns off tab slides and forces the
 * desktop layout, then starts the store from its template. The destructor closes the window before
 * stopping the store and restores the saved slice and device override. The login helpers write
 * rows and INTERNAL keys a test prepares before zeige().
 */
#include "support/MainFormFixture.h"

#include "app/TabControl.h"
#include "support/CloudFixture.h"
#include "sync/SyncPauses.h"
#include "tables/classMeineVerschluesselung.h"

#include <QTest>

MainFormFixture::MainFormFixture(CloudFixture *cloud) : MainFormFixture(cloud, CloudFixture::deadBaseUrl()) {}

MainFormFixture::MainFormFixture(CloudFixture *cloud, const QString &tot)
    : m_update("SORVANTO_UPDATE", tot.toUtf8()),
      m_cloud("SORVANTO_CLOUD", (cloud && cloud->started() ? cloud->baseUrl() : tot).toUtf8()),
      m_timerSliceMs(syncPauses().timerSliceMs.load())
{
    // 20 ms slices; the value from before is kept in m_timerSliceMs for the destructor.
    syncPauses().timerSliceMs = 20;
    TTabControl::SetSlideDurationMs(0);
    TMyCustomMultiView::SetDeviceOverride(TDeviceClass::Desktop);
    m_store.startFromTemplate();
}

MainFormFixture::~MainFormFixture()
{
    // The window is closed while the store still runs, as the window works on it.
    schliesse();
    m_store.stop();
    TMyCustomMultiView::SetDeviceOverride(std::nullopt);
    syncPauses().timerSliceMs = m_timerSliceMs;
}

TMainForm *MainFormFixture::zeige(const QString &aufrufArgument)
{
    m_fenster = std::make_unique<TMainForm>();
    m_fenster->SetAufrufArgument(aufrufArgument);
    m_fenster->show();
    if (!QTest::qWaitForWindowExposed(m_fenster.get()))
        qWarning("window not exposed");
    return m_fenster.get();
}

void MainFormFixture::schliesse()
{
    if (!m_fenster)
        return;
    m_fenster->close();
    m_fenster.reset();
}

void MainFormFixture::speichereLogin(int pin, const QString &firmaPW, const QString &user, const QString &userPW,
                                     const QString &firma, const QString &userName, int mandant)
{
    // Only the user password is encrypted with CryptoVerschluessleStandart; the company password
    // is passed as given.
    tdm().LoginDatenSpeichern(pin, firmaPW, user, Tdm::CryptoVerschluessleStandart(userPW), firma, userName, mandant);
}

void MainFormFixture::spiegeleUser(int mandant, const QString &user, const QString &userPW, int berId,
                                   bool immerAnmelden)
{
    // INSERT OR REPLACE makes repeated calls overwrite the row; the user id is always 1, its
    // password encrypted as in speichereLogin.
    m_store.exec(QStringLiteral("INSERT OR REPLACE INTO QXU_User (MandantID, USR_UserID, USR_Kurz, USR_UserPW, "
                                "USR_BER_ID, USR_UserBO) VALUES (:m, 1, :k, :p, :b, 77)"),
                 {{QStringLiteral("m"), mandant},
                  {QStringLiteral("k"), user},
                  {QStringLiteral("p"), Tdm::CryptoVerschluessleStandart(userPW)},
                  {QStringLiteral("b"), berId}});
    // The group may see all lists and create, edit and delete data, with both scan options off.
    m_store.exec(
        QStringLiteral("INSERT OR REPLACE INTO QXU_UserGruppen (MandantID, BER_ID, BER_AlleListen, "
                       "BER_ImmerAnmelden, BER_DataNEU, BER_DataEDIT, BER_DataDelete, BER_ScanAktivListe, "
                       "BER_ScanAktivAuswahl) VALUES (:m, :b, 1, :i, 1, 1, 1, 0, 0)"),
        {{QStringLiteral("m"), mandant}, {QStringLiteral("b"), berId}, {QStringLiteral("i"), immerAnmelden ? 1 : 0}});
}

void MainFormFixture::merkeLetztenLogin(int mandant, const QString &user)
{
    tdm().InternalSchreibeINT(QStringLiteral("Mandant_ID"), mandant);
    tdm().InternalSchreibeTXT(QStringLiteral("User_Kurz"), user);
}
