// The main thread and sync runs taking turns on the exclusively locked
// database file: while a first download with restarts and the edit-window
// runs after it write, the window saves edits every few milliseconds through
// its own connection. None of its statements may fail for a lock, every edit
// arrives whole, and the download still ends with every row exactly once.

#include "cloud/CloudServer.h"
#include "store/DM_Sqlite1.h"
#include "support/LaufStart.h"
#include "support/MassenMandant.h"
#include "support/StoreFixture.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QtTest>

namespace {

constexpr int MM = 7;
constexpr int kZeilen = 10500; // two runs: the hand-over after 10000 rows

} // namespace

class tst_dateiteilen : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_cloudDir;
    std::unique_ptr<cloud::CloudServer> m_cloud;
    std::unique_ptr<StoreFixture> m_store;

    struct Schreiber {
        QString guid;
        int werte = 0;
        int anweisungen = 0;
        int edits = 0;
        int fehler = 0;
        qint64 laengsteMs = 0;
        QStringList meldungen;
    };

    // The editor at work: a journal row is opened, each changed value is
    // written at once (here: every few milliseconds), and every so often the
    // edit is saved and the next one opened.
    void bearbeite(Schreiber &s)
    {
        QString text;
        QVariantMap p{{"m", MM}, {"g", s.guid}, {"t", QStringLiteral("Wert %1").arg(s.werte)}};
        if (s.guid.isEmpty()) {
            s.guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
            p["g"] = s.guid;
            text = "INSERT INTO QXU_SyncTabelleEDIT (MandantID, PLD_ID, OBJ_ID, EDITGUID, EDITistNeu, EDITstatus, "
                   "TYPSQL, Text1) VALUES (:m, 2, -1, :g, 1, 1, 1, :t)";
        } else if (++s.werte % 25 == 0) {
            text = "UPDATE QXU_SyncTabelleEDIT SET EDITstatus = 2 WHERE EDITGUID = :g";
        } else {
            text = "UPDATE QXU_SyncTabelleEDIT SET Text1 = :t WHERE EDITGUID = :g";
        }
        QElapsedTimer t;
        t.start();
        try {
            auto q = dm->GetQueryInstance();
            q->setSql(text);
            for (auto it = p.cbegin(); it != p.cend(); ++it)
                if (text.contains(":" + it.key()))
                    q->setParam(it.key(), it.value());
            q->execSql();
            if (q->rowsAffected() != 1)
                throw std::runtime_error("journal row missing");
        } catch (const std::exception &e) {
            ++s.fehler;
            if (s.meldungen.size() < 5)
                s.meldungen << QString::fromUtf8(e.what());
            return;
        }
        s.laengsteMs = std::max(s.laengsteMs, t.elapsed());
        ++s.anweisungen;
        if (text.contains("EDITstatus = 2")) {
            ++s.edits;
            s.guid.clear();
        }
    }

    // One run registered as the main window registers it, its reports
    // handled on this thread; answers whether it reported its stop and the
    // restart state it handed over.
    bool laufe(bool &restart, int &pos, int &gesamt)
    {
        QObject empfaenger;
        bool gestoppt = false;
        TDatenAusCloudThread *selbst = nullptr;
        TSyncStart start = LaufStartBei(m_cloud->baseUrl(), 5000 + MM, QStringLiteral("x"));
        start.NotifyStatus = [&](QObject *, TSyncStatus s, bool r, int p, int g) {
            if (s == SyncRestart) {
                restart = r;
                pos = p;
                gesamt = g;
                selbst->Terminate();
            }
            if (s == SyncStatusStop)
                gestoppt = true;
        };
        start.IstRestart = restart;
        start.RestartPos = pos;
        start.RestartGesamt = gesamt;
        start.ReportReceiver = &empfaenger;
        auto lauf = TDatenAusCloudThread::CreateWithSync(TMeineFDConnection::getInstance()->clone(), std::move(start));
        selbst = lauf.get();
        lauf->SetDateienPfad(m_store->folder() + "/TARN_Files");
        dm->FThreadDatenAusCloud = lauf.get();
        lauf->start();
        QElapsedTimer t;
        t.start();
        while (!lauf->isFinished() && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        dm->FThreadDatenAusCloud = nullptr;
        return lauf->isFinished() && gestoppt;
    }

private slots:
    void initTestCase()
    {
        m_cloud = std::make_unique<cloud::CloudServer>(m_cloudDir.filePath("cloud.sqlite"));
        QVERIFY(m_cloud->start());
        MassenMandantInCloud(*m_cloud, MM, kZeilen);

        m_store = std::make_unique<StoreFixture>();
        m_store->start();
        MassenMandantInStore(*m_store, MM);
    }
    void cleanupTestCase()
    {
        m_store.reset();
        m_cloud.reset();
    }

    void bearbeitenWaehrendLaeufen()
    {
        // Shortened from the usual several seconds: a run that kept the file
        // for longer than this would fail the window's statement.
        TMeineFDConnection::getInstance()->setBusyTimeoutMs(1500);

        Schreiber s;
        QTimer takt;
        takt.setInterval(3);
        connect(&takt, &QTimer::timeout, this, [&] { bearbeite(s); });
        takt.start();

        bool restart = false;
        int pos = 0, gesamt = 0;
        int laeufe = 0;
        // The first download with its hand-over, then back-to-back runs as
        // in the edit window, which take the edits up.
        bool fertig = false;
        for (; laeufe < 6 && !fertig; ++laeufe)
            fertig = laufe(restart, pos, gesamt);
        QVERIFY2(fertig, "the download did not complete");
        QVERIFY(laeufe >= 2); // the hand-over happened
        QVERIFY(laufe(restart, pos, gesamt));
        takt.stop();
        TMeineFDConnection::getInstance()->setBusyTimeoutMs(platform::sql::Connection::kDefaultBusyTimeoutMs);

        qInfo() << "statements" << s.anweisungen << "edits" << s.edits << "longest statement" << s.laengsteMs << "ms";
        QVERIFY2(s.fehler == 0, qPrintable(QStringLiteral("%1 failed: %2").arg(s.fehler).arg(s.meldungen.join("; "))));
        QVERIFY(s.edits >= 1);
        // No journal row stopped half-way: only the edit still open is at 1.
        QCOMPARE(m_store->value("SELECT count(*) FROM QXU_SyncTabelleEDIT WHERE EDITstatus = 1").toInt(),
                 s.guid.isEmpty() ? 0 : 1);
        // The download: every row exactly once.
        QCOMPARE(m_store->value("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = :m AND PLD_ID = 1", {{"m", MM}})
                     .toInt(),
                 kZeilen);
    }
};

QTEST_GUILESS_MAIN(tst_dateiteilen)
#include "tst_dateiteilen.moc"
