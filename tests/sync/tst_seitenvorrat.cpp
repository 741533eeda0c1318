// The page fetcher a run keeps for the next run of its restart chain: only
// the run of the same download, from the same watermark, may take it over,
// its pages then chain on from that watermark with every row once, and a
// run stopped while its fetcher waits on a silent page keeps nothing.
// Against the cloud stand-in over loopback HTTP; the run on a real file.

#include "cloud/CloudServer.h"
#include "platform/config.h"
#include "store/DM_Sqlite1.h"
#include "support/LaufStart.h"
#include "support/MassenMandant.h"
#include "support/StoreFixture.h"
#include "sync/SyncSeitenAbholer.h"
#include "sync/SyncSeitenQuelle.h"
#include "sync/SyncSeitenVorrat.h"
#include "sync/Thread.DatenAusCloud.h"
#include "tables/SyncTabelle.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <map>

namespace {

constexpr int MM = 7;
constexpr int kZeilen = 5000; // three pages of 2000
constexpr int kAnderer = 8;   // a second company on the same server

} // namespace

class tst_seitenvorrat : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_cloudDir;
    std::unique_ptr<cloud::CloudServer> m_cloud;

    QString remoteDbUrl() const { return m_cloud->baseUrl() + QStringLiteral("/sorvanto/remotedb/Version3b/"); }

    TSeitenVorratSchluessel schluessel() const { return {remoteDbUrl(), MM, false, {11, 22, 33}}; }

    std::shared_ptr<TSyncSeitenQuelle> quelle(const TSeitenVorratSchluessel &s) const
    {
        TSyncSeitenQuelle::TDaten d;
        d.serverUri = s.server;
        d.user = QString::fromLatin1(platform::config::kRemoteDbUser);
        d.password = QString::fromLatin1(platform::config::kRemoteDbPassword);
        d.mandant = s.mandant;
        d.ohneGeloeschte = s.ohneGeloeschte;
        d.zahlen = s.zahlen;
        return std::make_shared<TSyncSeitenQuelle>(std::move(d));
    }

    // The company's change counters in order.
    QList<qint64> muts(int mandant) const
    {
        QList<qint64> l;
        for (const QVariantMap &r : m_cloud->store().select(
                 "SELECT MUTZahl FROM QXU_SyncTabelle WHERE MandantID = :m ORDER BY MUTZahl", {{"m", mandant}}))
            l << r.value("MUTZahl").toLongLong();
        return l;
    }

    // One run on the company, its reports handled on this thread.
    std::unique_ptr<TDatenAusCloudThread> neuerLauf(StoreFixture &store, QObject &empfaenger,
                                                    std::function<void(TSyncStatus)> beiStatus)
    {
        TSyncStart start = LaufStartBei(m_cloud->baseUrl(), 5000 + MM, QStringLiteral("x"));
        start.NotifyStatus = [beiStatus](QObject *, TSyncStatus s, bool, int, int) { beiStatus(s); };
        start.ReportReceiver = &empfaenger;
        auto lauf = TDatenAusCloudThread::CreateWithSync(TMeineFDConnection::getInstance()->clone(), std::move(start));
        lauf->SetDateienPfad(store.folder() + "/TARN_Files");
        return lauf;
    }

private slots:
    void initTestCase()
    {
        m_cloud = std::make_unique<cloud::CloudServer>(m_cloudDir.filePath("cloud.sqlite"));
        QVERIFY(m_cloud->start());
        MassenMandantInCloud(*m_cloud, MM, kZeilen);
        MassenMandantInCloud(*m_cloud, kAnderer, 10);
    }
    void cleanup()
    {
        TSeitenVorrat::Verwerfen();
        m_cloud->resetSwitches();
    }
    void cleanupTestCase() { m_cloud.reset(); }

    // A kept fetcher asked for by a download it does not belong to, or from
    // another watermark, is stopped and not handed out; nothing stays kept.
    void anderenNichtHerausgeben_data()
    {
        QTest::addColumn<QString>("was");
        QTest::newRow("other server") << "server";
        QTest::newRow("other company") << "mandant";
        QTest::newRow("other query variant") << "variante";
        QTest::newRow("other first cipher number") << "zahl0";
        QTest::newRow("other second cipher number") << "zahl1";
        QTest::newRow("other third cipher number") << "zahl2";
        QTest::newRow("earlier watermark") << "frueher";
        QTest::newRow("watermark of its second page") << "spaeter";
    }
    void anderenNichtHerausgeben()
    {
        QFETCH(QString, was);
        const QList<qint64> m = muts(MM);
        const qint64 W = m[999];
        auto q = quelle(schluessel());
        TSeitenVorrat::Ablegen(std::make_shared<TSyncSeitenAbholer>(q, W, 4));

        TSeitenVorratSchluessel s = schluessel();
        qint64 ab = W;
        if (was == "server")
            s.server = m_cloud->baseUrl() + QStringLiteral("/sorvanto/remotedb/Version3a/");
        else if (was == "mandant")
            s.mandant = kAnderer;
        else if (was == "variante")
            s.ohneGeloeschte = true;
        else if (was.startsWith("zahl"))
            s.zahlen[was.mid(4).toInt()] += 1;
        else if (was == "frueher")
            ab = m[998];
        else if (was == "spaeter")
            ab = m[999 + 2000];
        QVERIFY(!(s == schluessel()) || ab != W);

        QVERIFY(!TSeitenVorrat::Nehmen(s, ab));
        // The refused fetcher was stopped, and the matching download finds
        // nothing kept either.
        QVERIFY(q->Beendet());
        QVERIFY(!TSeitenVorrat::Nehmen(schluessel(), W));
    }

    // The matching download gets the very fetcher; its pages start at the
    // watermark and chain on, with every later row once and unscrambled.
    void eigenerLaufUebernimmt()
    {
        const QList<qint64> m = muts(MM);
        const qint64 W = m[999];
        auto q = quelle(schluessel());
        auto kept = std::make_shared<TSyncSeitenAbholer>(q, W, 4);
        TSyncSeitenAbholer *roh = kept.get();
        TSeitenVorrat::Ablegen(std::move(kept));

        std::shared_ptr<TSyncSeitenAbholer> a = TSeitenVorrat::Nehmen(schluessel(), W);
        QCOMPARE(a.get(), roh);
        QVERIFY(!TSeitenVorrat::Nehmen(schluessel(), W));

        const int obj = QXU_SyncTabelleSpalten().indexOf("OBJ_ID");
        const int text1 = QXU_SyncTabelleSpalten().indexOf("Text1");
        QVERIFY(obj >= 0 && text1 >= 0);
        std::map<qint64, int> erwartet; // MUTZahl -> OBJ_ID
        for (const QVariantMap &r : m_cloud->store().dataRows(MM, 1))
            if (r.value("MUTZahl").toLongLong() > W)
                erwartet[r.value("MUTZahl").toLongLong()] = r.value("OBJ_ID").toInt();
        QCOMPARE(int(erwartet.size()), kZeilen - 1000);

        std::map<qint64, int> bekommen;
        QList<qint64> anfaenge;
        qint64 ab = W;
        for (int seiten = 0; seiten < 10; ++seiten) {
            TSyncSeite s = a->Nimm(ab);
            QCOMPARE(s.ab, ab);
            anfaenge << s.ab;
            if (!s.zeilen)
                break;
            QCOMPARE(s.muts.size(), s.werte.size());
            for (size_t i = 0; i < s.werte.size(); ++i) {
                QVERIFY(s.muts[i] > ab);
                const int o = s.werte[i][size_t(obj)].toInt();
                QVERIFY2(bekommen.emplace(s.muts[i], o).second, "a row came twice");
                QCOMPARE(s.werte[i][size_t(text1)].toString(),
                         QStringLiteral("Datensatz %1").arg(o, 6, 10, QChar('0')));
            }
            ab = s.muts.back();
        }
        QCOMPARE(anfaenge, (QList<qint64>{W, m[999 + 2000], m[kZeilen - 1]}));
        QVERIFY(bekommen == erwartet);
    }

    // A run told to stop while its fetcher waits on a page the server holds,
    // after it has already reported its hand-over, ends (the request in
    // flight is ended) and keeps nothing for a next run.
    void gestopptBeimWartenNichtsAbgelegt()
    {
        constexpr int M2 = 9;
        constexpr int kViele = 12000; // one hand-over after 10000 rows
        MassenMandantInCloud(*m_cloud, M2, kViele);
        StoreFixture store;
        store.start();
        MassenMandantInStore(store, M2);
        const QList<qint64> m = muts(M2);
        const qint64 W = m[10000 - 1]; // where the second run would start

        QObject empfaenger;
        std::atomic<bool> uebergeben{false};
        auto lauf = neuerLauf(store, empfaenger, [&](TSyncStatus s) {
            if (s == SyncRestart)
                uebergeben = true;
        });
        // The sixth page (rows 10001..) is held by the server.
        std::atomic<int> seiten{0};
        lauf->SetStatementHook([&](const QString &sql, bool remote) {
            if (remote && sql.contains("SF_TARN_GibDatenSynctabelle") && ++seiten == 6)
                m_cloud->holdStatementsContaining("SF_TARN_GibDatenSynctabelle");
        });
        dm->FThreadDatenAusCloud = lauf.get();
        lauf->start();
        QTRY_VERIFY_WITH_TIMEOUT(uebergeben.load() && m_cloud->heldCount() >= 1 && lauf->WartetAufSeite(), 30000);
        QVERIFY(!lauf->isFinished());
        lauf->Terminate();
        const bool geendet = lauf->wait(10000);
        m_cloud->releaseHeld();
        dm->FThreadDatenAusCloud = nullptr;
        QVERIFY2(geendet, "the run did not end while its page was held");
        QVERIFY(!TSeitenVorrat::Nehmen({remoteDbUrl(), M2, true, {11, 22, 33}}, W));
        lauf.reset();
    }
};

QTEST_GUILESS_MAIN(tst_seitenvorrat)
#include "tst_seitenvorrat.moc"
