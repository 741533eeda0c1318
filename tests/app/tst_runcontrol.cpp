// The main window chaining sync runs: real runs against the cloud stand-in
// (in-process, HTTP on loopback) on a real database file, the window shown
// offscreen. Covers the stop report (indicator, next run or timer), the edit
// window, the restart report, runs that end without a stop report, the
// upload bar, and closing the window while a run waits for its server.

#include "app/MainForm1.h"
#include "app/TabControl.h"
#include "records/SorvantoListe.h"
#include "store/DM_Sqlite1.h"
#include "support/CloudFixture.h"
#include "support/DemoAnmeldung.h"
#include "support/LogCapture.h"
#include "support/StoreFixture.h"
#include "support/StummerHost.h"
#include "sync/SyncPauses.h"
#include "sync/Thread.DatenAusCloud.h"
#include "sync/Thread.MeinTimer.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int M = cloud::CloudStore::kDemoMandantID;
constexpr int kLaufMs = 60000; // generous: a whole run of the demo company

// Counts how often a widget is shown.
class ShowZaehler : public QObject {
public:
    explicit ShowZaehler(QWidget *w) { w->installEventFilter(this); }
    int anzahl = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            ++anzahl;
        return false;
    }
};

TDatenAusCloudThread *lauf()
{
    return dynamic_cast<TDatenAusCloudThread *>(dm->FThreadDatenAusCloud);
}

} // namespace

class tst_RunControl : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<StoreFixture> m_store;
    std::unique_ptr<TMainForm> m_f;

    // The demo company on the stand-in (or, erreichbar False, a cloud address
    // on which nothing answers), a fresh local store logged in as its sample
    // user, and the window shown.
    void aufbauen(bool erreichbar = true)
    {
        m_cloud = std::make_unique<CloudFixture>(erreichbar);
        if (erreichbar) {
            QVERIFY(m_cloud->started());
            m_cloud->store().seedDemo(cloud::DemoOptions{});
        } else {
            qputenv("SORVANTO_CLOUD", CloudFixture::deadBaseUrl().toUtf8());
        }
        m_store = std::make_unique<StoreFixture>();
        m_store->startFromTemplate();

        m_f = std::make_unique<TMainForm>();
        m_f->SetAufrufArgument(QString());
        m_f->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_f.get()));

        // Logged in as the login page's sample account.
        DemoAnmeldungSetzen(*m_store);
    }

    QString lastSyncDate()
    {
        return m_store
            ->value("SELECT TXTVALUE FROM QXU_Grundlagen WHERE MandantID = :m AND KEYVALUE = 'LastSyncDate'",
                    {{"m", M}})
            .toString();
    }

private slots:
    // The timer sees a termination within 20 ms instead of 1 s, so closing
    // the window and forgetting a timer do not wait out a whole second.
    void initTestCase() { syncPauses().timerSliceMs = 20; }
    void cleanupTestCase() { syncPauses().reset(); }

    void init() { TTabControl::SetSlideDurationMs(0); }

    void cleanup()
    {
        if (m_f) {
            m_f->close();
            m_f.reset();
        }
        m_store.reset();
        m_cloud.reset();
    }

    void stopBerichtVerstecktAnzeigeUndPlantNaechstenLauf_data()
    {
        QTest::addColumn<bool>("alle30Sekunden");
        QTest::newRow("Timer an") << true;
        QTest::newRow("Timer aus") << false;
    }

    // A completed run: the start report shows the indicator, the stop report
    // hides it, forgets the run and (setting on) arms the timer; the run
    // object is released after its thread has ended.
    void stopBerichtVerstecktAnzeigeUndPlantNaechstenLauf()
    {
        QFETCH(bool, alle30Sekunden);
        aufbauen();
        dm->InternalSchreibeBool(QStringLiteral("AktualisiereAlle30Sekunden"), alle30Sekunden);
        ShowZaehler gezeigt(m_f->Image_Synch);
        QVERIFY(lastSyncDate().isEmpty());

        m_f->ThreadDatenAusCloudStarten(false);
        QPointer<TDatenAusCloudThread> erster = lauf();
        QVERIFY(erster);
        QVERIFY(!erster->bAniIndikatorAusblenden());

        QTRY_VERIFY_WITH_TIMEOUT(!dm->FThreadDatenAusCloud, kLaufMs);
        QVERIFY(!lastSyncDate().isEmpty()); // the run completed
        QVERIFY(gezeigt.anzahl >= 1);
        QVERIFY(m_f->Image_Synch->isHidden());
        QVERIFY(m_f->LabelSyncFortschritt->isHidden());
        QCOMPARE(dm->FMeinTimer != nullptr, alle30Sekunden);
        if (alle30Sekunden)
            QVERIFY(qobject_cast<TMeinTimer *>(dm->FMeinTimer));
        QVERIFY(m_store->value("SELECT COUNT(*) FROM QXU_ListenDef").toInt() > 0);
        QTRY_VERIFY(erster.isNull());
    }

    // While the edit window is open every stop report starts the next run at
    // once, without the indicator; once it has closed, the timer takes over.
    void editFensterStartetNaechstenLaufSofort()
    {
        aufbauen();
        dm->FTimeStampEditAbholen = QDateTime::currentDateTime().addSecs(600);

        m_f->ThreadDatenAusCloudStarten(false);
        QPointer<TDatenAusCloudThread> erster = lauf();
        QVERIFY(erster);
        QTRY_VERIFY_WITH_TIMEOUT(dm->FThreadDatenAusCloud && lauf() != erster.data(), kLaufMs);
        QVERIFY(lauf()->bAniIndikatorAusblenden());
        QVERIFY(!dm->FMeinTimer);
        QVERIFY(!lastSyncDate().isEmpty());

        dm->FTimeStampEditAbholen = QDateTime::currentDateTime().addSecs(-1);
        QTRY_VERIFY_WITH_TIMEOUT(!dm->FThreadDatenAusCloud && dm->FMeinTimer, kLaufMs);
    }

    // Inside the edit window the runs follow one another, but a run starts
    // no sooner than the chained-run gap after the one before (on a fast
    // link a run takes a few dozen milliseconds); after the window the timer
    // takes over. A run's start is a debug line, not a warning.
    void editFensterKettetHoechstensEinLaufProAbstand()
    {
        aufbauen();
        constexpr int kAbstandMs = 300;
        constexpr int kFensterMs = 2400;
        syncPauses().chainedRunGapMs = kAbstandMs;
        QLoggingCategory::setFilterRules(QStringLiteral("sorvanto.sync.debug=true"));
        LogCapture log;
        QList<qint64> starts;
        QPointer<QObject> letzter;
        QElapsedTimer uhr;
        QTimer blick;
        blick.setInterval(0);
        connect(&blick, &QTimer::timeout, this, [&] {
            if (lauf() && (letzter.isNull() || letzter.data() != lauf())) {
                letzter = lauf();
                starts << uhr.elapsed();
            }
        });
        dm->FTimeStampEditAbholen = QDateTime::currentDateTime().addMSecs(kFensterMs);
        uhr.start();
        blick.start();
        m_f->ThreadDatenAusCloudStarten(true);
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTime() > dm->FTimeStampEditAbholen && !dm->FThreadDatenAusCloud
                                     && dm->FMeinTimer,
                                 kLaufMs);
        blick.stop();
        QLoggingCategory::setFilterRules(QString());

        qInfo() << "runs started at" << starts;
        QVERIFY(starts.size() >= 3); // the window chained runs
        QVERIFY(starts.size() <= kFensterMs / kAbstandMs + 2);
        for (qsizetype i = 1; i < starts.size(); ++i)
            QVERIFY2(starts[i] - starts[i - 1] >= kAbstandMs - 30,
                     qPrintable(QString::number(starts[i] - starts[i - 1])));
        int debugStarts = 0;
        for (const LogCapture::Line &l : log.lines()) {
            if (!l.text.contains(QLatin1String("sync run starts")))
                continue;
            QCOMPARE(l.type, QtDebugMsg);
            ++debugStarts;
        }
        QCOMPARE(debugStarts, starts.size());
        QStringList warnungen;
        for (const LogCapture::Line &l : log.lines())
            if (l.category.startsWith(QLatin1String("sorvanto.sync"))
                && (l.type == QtWarningMsg || l.type == QtCriticalMsg))
                warnungen << l.text;
        QVERIFY2(warnungen.isEmpty(), qPrintable(warnungen.join(QStringLiteral(" | "))));
    }

    // What the list form reports at the end of an edit, with no run
    // registered: a save starts a silent run and opens the edit window; a
    // cancel starts the run too, but leaves the edit window closed.
    void editEndeOhneLauf_data()
    {
        QTest::addColumn<bool>("speichern");
        QTest::newRow("abbrechen") << false;
        QTest::newRow("speichern") << true;
    }

    void editEndeOhneLauf()
    {
        QFETCH(bool, speichern);
        aufbauen();
        m_f->QXUstarteAnsicht(0, 0, 0, true);
        TSorvantoListe *liste = m_f->Listenform();
        QVERIFY(liste);
        QVERIFY(!dm->FThreadDatenAusCloud);
        const QDateTime vorher = QDateTime::currentDateTime().addSecs(-1);
        dm->FTimeStampEditAbholen = vorher;

        liste->QXUReagiereAufEditStart();
        QVERIFY(!dm->FThreadDatenAusCloud);
        if (speichern)
            liste->QXUReagiereAufEditSpeichern(liste);
        else
            liste->QXUReagiereAufEditCancel();

        QVERIFY(lauf());
        QVERIFY(lauf()->bAniIndikatorAusblenden());
        QCOMPARE(dm->FTimeStampEditAbholen > QDateTime::currentDateTime(), speichern);
        if (!speichern)
            QCOMPARE(dm->FTimeStampEditAbholen, vorher);
    }

    // A restart report replaces the run by one that resumes with the
    // reported values; the next report resets the window's copy. Reports of
    // the replaced run are ignored.
    void restartBerichtStartetFortsetzung()
    {
        aufbauen(false);
        m_f->ThreadDatenAusCloudStarten(false);
        TDatenAusCloudThread *alt = lauf();
        QVERIFY(alt);
        QVERIFY(!alt->IstRestart());

        QPointer<TDatenAusCloudThread> altGuard(alt);
        m_f->GetThreadStatus(alt, SyncRestart, true, 10000, 25000);
        QVERIFY(alt->Terminated());
        // The next run starts once the replaced one has ended.
        QTRY_VERIFY_WITH_TIMEOUT(lauf() != nullptr, 10000);
        TDatenAusCloudThread *neu = lauf();
        QVERIFY(neu != alt);
        QVERIFY(!neu->Terminated());
        QCOMPARE(neu->IstRestart(), true);
        QCOMPARE(neu->RestartPos(), 10000);
        QCOMPARE(neu->RestartGesamt(), 25000);
        QCOMPARE(dm->session.SyncIstRestart, true);
        QCOMPARE(dm->session.SyncRestartPos, 10000);
        QCOMPARE(dm->session.SyncRestartGesamt, 25000);

        // The replaced run is no longer heard (its object may be gone already).
        QObject ersatz;
        QObject *altSender = altGuard ? static_cast<QObject *>(altGuard.data()) : &ersatz;
        m_f->GetThreadFortschritt(altSender, QStringLiteral("alt"));
        QVERIFY(m_f->LabelSyncFortschritt->text() != QLatin1String("alt"));
        m_f->GetThreadStatus(altSender, SyncStatusStop, false, 0, 0);
        QCOMPARE(lauf(), neu);
        QVERIFY(!dm->FMeinTimer);
        QCOMPARE(dm->session.SyncIstRestart, true);

        m_f->GetThreadFortschritt(neu, QStringLiteral("12 / 25000"));
        QCOMPARE(m_f->LabelSyncFortschritt->text(), QStringLiteral("12 / 25000"));
        m_f->GetThreadStatus(neu, SyncStatusNone, false, 0, 0);
        QCOMPARE(dm->session.SyncIstRestart, false);
        QCOMPARE(dm->session.SyncRestartPos, 0);
        QCOMPARE(dm->session.SyncRestartGesamt, 0);
        QCOMPARE(lauf(), neu);
    }

    // The timer's tick starts a run only outside the edit window and only
    // when none is registered; with the setting off there is no timer.
    void timerTick()
    {
        aufbauen(false);
        dm->InternalSchreibeBool(QStringLiteral("AktualisiereAlle30Sekunden"), false);
        m_f->ThreadMeinTimerStarten();
        QVERIFY(!dm->FMeinTimer);
        dm->InternalSchreibeBool(QStringLiteral("AktualisiereAlle30Sekunden"), true);
        m_f->ThreadMeinTimerStarten();
        QPointer<QObject> timer = dm->FMeinTimer;
        QVERIFY(qobject_cast<TMeinTimer *>(timer));

        dm->FTimeStampEditAbholen = QDateTime::currentDateTime().addSecs(600);
        m_f->MeinTimerCallback();
        QVERIFY(!dm->FThreadDatenAusCloud);

        dm->FTimeStampEditAbholen = QDateTime::currentDateTime().addSecs(-1);
        m_f->MeinTimerCallback();
        TDatenAusCloudThread *erster = lauf();
        QVERIFY(erster);
        m_f->MeinTimerCallback(); // a run is registered: nothing more
        QCOMPARE(lauf(), erster);

        // A terminated timer is forgotten and released once its thread ends.
        m_f->ThreadMeinTimerTerminieren();
        QVERIFY(!dm->FMeinTimer);
        QTRY_VERIFY(timer.isNull());
    }

    // The bar follows the work the run counts: every byte of the files (the
    // rows of the download: zeilenAnteil); UploadFortschrittPos keeps the
    // file's units of 10240 bytes.
    void laufBalken()
    {
        aufbauen(false);
        QVERIFY(m_f->Layout_ProgressBarMain->isHidden());
        const auto wert = [this] { return m_f->TMSFMXProgressBar1->value(); };

        // Two files of 30000 bytes: no step of the bar above 1/10.
        m_f->ZeigeAnzahlDateienUpload(2);
        QVERIFY(m_f->Layout_ProgressBarMain->isVisible());
        QCOMPARE(wert(), 0);
        int vorher = 0;
        for (int datei = 0; datei < 2; ++datei) {
            m_f->ZeigeFileUploadFortschritt(1, 30000);
            QCOMPARE(dm->session.UploadFortschrittPos, 0.0f);
            for (qint64 bytes = 10240; bytes <= 30000; bytes += 10240) {
                m_f->ZeigeFileUploadFortschritt(2, bytes);
                QVERIFY2(wert() > vorher && wert() - vorher <= 200, qPrintable(QString::number(wert())));
                vorher = wert();
            }
            QCOMPARE(dm->session.UploadFortschrittPos, 2.0f);
            m_f->ZeigeFileUploadFortschritt(3, 0);
            QCOMPARE(wert(), (datei + 1) * 500);
            m_f->ZeigeAnzahlDateienUpload(1 - datei);
            vorher = wert();
        }
        QVERIFY(m_f->Layout_ProgressBarMain->isHidden());
        QCOMPARE(m_f->Label_AnzahlDateienUpload->text(), QStringLiteral("0 Fotos"));

        // Bytes beyond the size stay on the end; a single file alone, a
        // cancelled one and the run's end take the bar away.
        m_f->ZeigeFileUploadFortschritt(1, 5 * 1024 * 1024);
        QVERIFY(m_f->Layout_ProgressBarMain->isVisible());
        m_f->ZeigeFileUploadFortschritt(2, 1024 * 1024 + 5000);
        QCOMPARE(dm->session.UploadFortschrittPos, 102.0f);
        QCOMPARE(wert(), 201);
        m_f->ZeigeFileUploadFortschritt(2, 5 * 1024 * 1024 + 100);
        QCOMPARE(wert(), RunProgress::kSkala);
        m_f->ZeigeFileUploadFortschritt(4, 0);
        QVERIFY(m_f->Layout_ProgressBarMain->isHidden());
        m_f->ZeigeAnzahlDateienUpload(3);
        QVERIFY(m_f->Layout_ProgressBarMain->isVisible());
        m_f->SyncAnzeigeSichtbar(false);
        QVERIFY(m_f->Layout_ProgressBarMain->isHidden());
    }

    // The bar follows the rows of the download ("P / G") in a run that shows
    // its progress; a quiet run shows none, and while files go up the rows
    // leave the bar to them. A count of files that grows during the upload
    // (a photo added meanwhile) starts a new set of files.
    void laufBalkenFolgtDenZeilen()
    {
        aufbauen(false);
        StummerHost stumm; // the run waits for its server while the test reports for it
        QVERIFY(stumm.ok());
        qputenv("SORVANTO_CLOUD", stumm.baseUrl().toUtf8());
        QWidget *balken = m_f->Layout_ProgressBarMain;
        const auto wert = [this] { return m_f->TMSFMXProgressBar1->value(); };

        // A quiet run shows no indicator (no start report yet): no bar.
        m_f->ThreadDatenAusCloudStarten(true);
        QObject *run = lauf();
        QVERIFY(run);
        m_f->GetThreadFortschritt(run, QStringLiteral("  20 / 40"));
        QVERIFY(balken->isHidden());

        // Its start report shows the progress, and the rows move the bar.
        m_f->GetThreadStatus(run, SyncStatusStart, false, 0, 0);
        m_f->GetThreadFortschritt(run, QStringLiteral("  20 / 40"));
        QVERIFY(balken->isVisible());
        QCOMPARE(wert(), RunProgress::kSkala / 2);
        m_f->GetThreadFortschritt(run, QStringLiteral("  30 / 40"));
        QCOMPARE(wert(), 750);
        m_f->GetThreadFortschritt(run, QStringLiteral("alt")); // no counts
        QCOMPARE(wert(), 750);

        // Files go up: two of 40960 bytes; rows meanwhile leave the bar alone.
        m_f->ZeigeAnzahlDateienUpload(2);
        QCOMPARE(wert(), 0);
        m_f->ZeigeFileUploadFortschritt(1, 40960);
        m_f->ZeigeFileUploadFortschritt(2, 20480);
        QCOMPARE(wert(), 250);
        m_f->GetThreadFortschritt(run, QStringLiteral("  36 / 40"));
        QCOMPARE(wert(), 250);
        m_f->ZeigeFileUploadFortschritt(3, 0);
        m_f->ZeigeAnzahlDateienUpload(1);
        QCOMPARE(wert(), 500);

        // A photo added meanwhile: three files wait now, a set of their own.
        m_f->ZeigeAnzahlDateienUpload(3);
        QCOMPARE(m_f->Label_AnzahlDateienUpload->text(), QStringLiteral("3 Fotos"));
        QCOMPARE(wert(), 0);
        for (int rest = 2; rest >= 0; --rest) {
            m_f->ZeigeFileUploadFortschritt(1, 10240);
            m_f->ZeigeFileUploadFortschritt(2, 5120);
            QCOMPARE(wert(), RunProgress::barValue((2.5 - rest) / 3));
            m_f->ZeigeFileUploadFortschritt(3, 0);
            m_f->ZeigeAnzahlDateienUpload(rest);
            if (rest > 0)
                QCOMPARE(wert(), RunProgress::barValue((3.0 - rest) / 3));
        }

        // The upload is through: the rows have the bar again, until the run ends.
        QVERIFY(balken->isHidden());
        m_f->GetThreadFortschritt(run, QStringLiteral("  20 / 40"));
        QVERIFY(balken->isVisible());
        QCOMPARE(wert(), RunProgress::kSkala / 2);
        m_f->SyncAnzeigeSichtbar(false);
        QVERIFY(balken->isHidden());
    }

    // Progress texts without counts leave the bar alone.
    void zeilenAnteil_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("anteil");
        QTest::newRow("Anfang") << "  0 / 40" << 0.0;
        QTest::newRow("Mitte") << "  20 / 40" << 0.5;
        QTest::newRow("über das Ende") << "  50 / 40" << 1.0;
        QTest::newRow("ohne Gesamt") << "  5 / 0" << -1.0;
        QTest::newRow("Text") << "alt" << -1.0;
        QTest::newRow("leer") << "" << -1.0;
    }
    void zeilenAnteil()
    {
        QFETCH(QString, text);
        QFETCH(double, anteil);
        const std::optional<double> a = RunProgress::rowShare(text);
        QCOMPARE(a.value_or(-1.0), anteil);
    }

    // A server of version 2 ends the run without a stop report. The window
    // forgets the run and arms the timer, even inside the edit window: it
    // does not ask that server again at once.
    void laufOhneStopWirdVergessen()
    {
        aufbauen();
        m_cloud->store().setServerVersion(M, 2);
        dm->FTimeStampEditAbholen = QDateTime::currentDateTime().addSecs(600);

        m_f->ThreadDatenAusCloudStarten(false);
        QPointer<TDatenAusCloudThread> erster = lauf();
        QVERIFY(erster);
        QTRY_VERIFY_WITH_TIMEOUT(!dm->FThreadDatenAusCloud, kLaufMs);
        QVERIFY(qobject_cast<TMeinTimer *>(dm->FMeinTimer));
        QVERIFY(lastSyncDate().isEmpty()); // no stop: the run did not complete
        QVERIFY(m_f->Image_Synch->isHidden());
        QTRY_VERIFY(erster.isNull());
        QVERIFY(!dm->FThreadDatenAusCloud);
    }

    // Closing the window while the run waits for an unreachable server: the
    // run and the timer end before the window is gone and the database is
    // closed.
    void schliessenWaehrendLaufWartet()
    {
        aufbauen(false);
        m_f->ThreadDatenAusCloudStarten(false);
        m_f->ThreadMeinTimerStarten();
        QPointer<TDatenAusCloudThread> run = lauf();
        QPointer<QThread> timer = qobject_cast<TMeinTimer *>(dm->FMeinTimer);
        QVERIFY(run && timer);
        // Closing at once: the run may still wait for the database file,
        // which the window's connection holds until its delayed close.

        m_f->close();
        QVERIFY(!dm->FThreadDatenAusCloud);
        QVERIFY(!dm->FMeinTimer);
        QVERIFY(!run || run->isFinished());
        QVERIFY(!timer || timer->isFinished());
        QVERIFY(!TMeineFDConnection::getInstance()->connected());
        QTRY_VERIFY(run.isNull() && timer.isNull());
    }

    // A window freed without being closed still ends its run and timer, and
    // the data module keeps no reference to a freed one.
    void fensterFreigebenBeendetLauf()
    {
        aufbauen(false);
        m_f->ThreadDatenAusCloudStarten(false);
        m_f->ThreadMeinTimerStarten();
        QPointer<TDatenAusCloudThread> run = lauf();
        QPointer<QThread> timer = qobject_cast<TMeinTimer *>(dm->FMeinTimer);
        QVERIFY(run && timer);

        m_f.reset();
        QVERIFY(run.isNull());
        QVERIFY(timer.isNull());
        QVERIFY(!dm->FThreadDatenAusCloud);
        QVERIFY(!dm->FMeinTimer);
    }
};

QTEST_MAIN(tst_RunControl)
#include "tst_runcontrol.moc"
