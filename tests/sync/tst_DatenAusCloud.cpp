// The pieces of a sync run that need no cloud: its store accessors and date
// texts, the watermark encoding, its own query count and connection, and the
// way its reports reach (or give up on) the main thread.

#include "support/StoreFixture.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QPointer>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

std::unique_ptr<TDatenAusCloudThread> neuerLauf(QObject *receiver = nullptr, TNotifySync status = {},
                                                TNotifyFortschritt fortschritt = {})
{
    return TDatenAusCloudThread::CreateWithSync(TMeineFDConnection::getInstance()->clone(),
                                                {.MandantPin = 4772,
                                                 .MandantKennwort = QStringLiteral("palk"),
                                                 .LPE_ID = 7,
                                                 .NotifyStatus = std::move(status),
                                                 .NotifyFortschritt = std::move(fortschritt),
                                                 .ReportReceiver = receiver});
}

// Gives the file back: the main connection closes 100 ms after its last query.
void hauptverbindungSchliessen()
{
    if (auto *c = TMeineFDConnection::getInstance())
        c->close();
}

} // namespace

class tst_DatenAusCloud : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_store = std::make_unique<StoreFixture>();
        m_store->startFromTemplate();
        hauptverbindungSchliessen();
    }
    void cleanup() { m_store.reset(); }

    void textAlsDatum_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("erwartet");
        const QDateTime std(QDate(2000, 1, 1), QTime(0, 0));
        QTest::newRow("voll") << "2024-02-29 13:05:09.007" << QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9, 7));
        QTest::newRow("ohne ms") << "2024-02-29 13:05:09" << std;
        QTest::newRow("leer") << "" << std;
        QTest::newRow("strich") << "-" << std;
        QTest::newRow("kein Tag") << "2023-02-29 13:05:09.007" << std;
        QTest::newRow("Buchstaben") << "2024-0x-29 13:05:09.007" << std;
    }
    void textAlsDatum()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, erwartet);
        const QDateTime std(QDate(2000, 1, 1), QTime(0, 0));
        QCOMPARE(TDatenAusCloudThread::TextAlsDatum(text, std), erwartet);
        const QDateTime t(QDate(2031, 12, 3), QTime(4, 5, 6, 78));
        QCOMPARE(TDatenAusCloudThread::DatumAlsText(t), QStringLiteral("2031-12-03 04:05:06.078"));
        QCOMPARE(TDatenAusCloudThread::TextAlsDatum(TDatenAusCloudThread::DatumAlsText(t), std), t);
    }

    void sichererDateiname_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sicher");
        QTest::newRow("normal") << "20240101120000000_1_2.jpg" << true;
        QTest::newRow("leer") << "" << false;
        QTest::newRow("punktpunkt") << ".." << false;
        QTest::newRow("aufwaerts") << "../x.jpg" << false;
        QTest::newRow("slash") << "a/b.jpg" << false;
        QTest::newRow("backslash") << "a\\b.jpg" << false;
        QTest::newRow("laufwerk") << "C:x.jpg" << false;
        QTest::newRow("steuerzeichen") << QStringLiteral("a\nb.jpg") << false;
        QTest::newRow("versteckt") << "..jpg" << false;
    }
    void sichererDateiname()
    {
        QFETCH(QString, name);
        QFETCH(bool, sicher);
        QCOMPARE(TDatenAusCloudThread::IstSichererDateiname(name), sicher);
    }

    // The run's own copies of the stores keep the encodings of the data module.
    void schluesselspeicher()
    {
        auto lauf = neuerLauf();
        QCOMPARE(lauf->GrundlagenLeseINT(1, "nie", 42), 42);
        QCOMPARE(lauf->GrundlagenLeseTXT(1, "nie", "x"), QStringLiteral("x"));
        QCOMPARE(lauf->InternalLeseINT("nie", -3), -3);

        lauf->GrundlagenSchreibeTXT(1, "K", "text");
        lauf->GrundlagenSchreibeINT(1, "K", 5); // replaces the row: the text goes back to ''
        QCOMPARE(lauf->GrundlagenLeseINT(1, "K", 0), 5);
        QCOMPARE(lauf->GrundlagenLeseTXT(1, "K", "std"), QString());
        QCOMPARE(lauf->GrundlagenLeseINT(2, "K", 9), 9); // other company

        lauf->GrundlagenSchreibeINT(1, "B", 2);
        QVERIFY(lauf->GrundlagenLeseBool(1, "B", false));
        lauf->GrundlagenSchreibeBool(1, "B", false);
        QVERIFY(!lauf->GrundlagenLeseBool(1, "B", true));

        const QDateTime t(QDate(2024, 2, 29), QTime(13, 5, 9, 7));
        lauf->GrundlagenSchreibeDT(1, "D", t);
        QCOMPARE(lauf->GrundlagenLeseTXT(1, "D", {}), QStringLiteral("2024-02-29 13:05:09.007"));
        QCOMPARE(lauf->GrundlagenLeseDT(1, "D", {}), t);

        // A NULL value reads as the default.
        lauf.reset();
        m_store->exec("INSERT INTO QXU_Grundlagen (MandantID, KEYVALUE, INTVALUE) VALUES (1, 'N', NULL)");
        m_store->exec("INSERT INTO INTERNAL (KEYVALUE, INTVALUE, TXTVALUE) VALUES ('T', 1, 'bleibt')");
        hauptverbindungSchliessen();
        lauf = neuerLauf();
        QCOMPARE(lauf->GrundlagenLeseINT(1, "N", 17), 17);
        // InternalSchreibeINT changes only the number.
        lauf->InternalSchreibeINT("T", 8);
        lauf->InternalSchreibeINT("Neu", 3);
        QCOMPARE(lauf->InternalLeseINT("T", 0), 8);
        QCOMPARE(lauf->InternalLeseTXT("T", {}), QStringLiteral("bleibt"));
        QCOMPARE(lauf->InternalLeseINT("Neu", 0), 3);
    }

    // A key written alone that already holds the value is left alone: every
    // run of a chain writes the same versions again, and each write would be
    // a transaction with its fsyncs. Whatever the write would change (the
    // other column's default included) is still written.
    void unveraenderterSchluessel_data()
    {
        QTest::addColumn<QString>("vorher"); // statement run first, or empty
        QTest::addColumn<QString>("art");    // int, txt, device
        QTest::addColumn<QString>("wert");
        QTest::addColumn<bool>("geschrieben");
        const QString g = "INSERT INTO QXU_Grundlagen (MandantID, KEYVALUE, INTVALUE, TXTVALUE) VALUES (1, 'K', %1)";
        const QString d = "INSERT INTO INTERNAL (KEYVALUE, INTVALUE, TXTVALUE) VALUES ('K', %1)";
        QTest::newRow("gleiche Zahl") << g.arg("5, ''") << "int"
                                      << "5" << false;
        QTest::newRow("andere Zahl") << g.arg("5, ''") << "int"
                                     << "6" << true;
        QTest::newRow("Zahl gleich, Text fort") << g.arg("5, 'x'") << "int"
                                                << "5" << true;
        QTest::newRow("Zahl statt NULL") << g.arg("NULL, ''") << "int"
                                         << "0" << true;
        QTest::newRow("gleicher Text") << g.arg("0, 'a b'") << "txt"
                                       << "a b" << false;
        QTest::newRow("anderer Text") << g.arg("0, 'a b'") << "txt"
                                      << "a B" << true;
        QTest::newRow("Text gleich, Zahl fort") << g.arg("3, 'a'") << "txt"
                                                << "a" << true;
        QTest::newRow("neuer Schluessel") << QString() << "int"
                                          << "0" << true;
        QTest::newRow("Geraet gleich") << d.arg("4, 'bleibt'") << "device"
                                       << "4" << false;
        QTest::newRow("Geraet anders") << d.arg("4, 'bleibt'") << "device"
                                       << "5" << true;
        QTest::newRow("Geraet neu") << QString() << "device"
                                    << "0" << true;
    }
    void unveraenderterSchluessel()
    {
        QFETCH(QString, vorher);
        QFETCH(QString, art);
        QFETCH(QString, wert);
        QFETCH(bool, geschrieben);
        if (!vorher.isEmpty())
            m_store->exec(vorher);
        hauptverbindungSchliessen();
        // The file change counter of the header rises with every commit
        // that changed the file.
        auto zaehler = [this] {
            QFile f(m_store->dbPath());
            if (!f.open(QIODevice::ReadOnly) || !f.seek(24))
                return QByteArray();
            return f.read(4);
        };
        const QByteArray vor = zaehler();
        auto lauf = neuerLauf();
        if (art == "int")
            lauf->GrundlagenSchreibeINT(1, "K", wert.toInt());
        else if (art == "txt")
            lauf->GrundlagenSchreibeTXT(1, "K", wert);
        else
            lauf->InternalSchreibeINT("K", wert.toInt());
        QCOMPARE(zaehler() != vor, geschrieben);
        // The row is what the write leaves either way.
        if (art == "int") {
            QCOMPARE(lauf->GrundlagenLeseINT(1, "K", -1), wert.toInt());
            QCOMPARE(lauf->GrundlagenLeseTXT(1, "K", "std"), QString());
        } else if (art == "txt") {
            QCOMPARE(lauf->GrundlagenLeseTXT(1, "K", "std"), wert);
            QCOMPARE(lauf->GrundlagenLeseINT(1, "K", -1), 0);
        } else {
            QCOMPARE(lauf->InternalLeseINT("K", -1), wert.toInt());
        }
    }

    void wasserstand_data()
    {
        QTest::addColumn<QVariant>("gespeichert"); // invalid: no key
        QTest::addColumn<qlonglong>("erwartet");
        QTest::newRow("fehlt") << QVariant() << -1LL;
        QTest::newRow("leer nach Vollabgleich") << QVariant(QString()) << -1LL;
        QTest::newRow("zahl") << QVariant(QStringLiteral("123456789012")) << 123456789012LL;
        QTest::newRow("datumstext") << QVariant(QStringLiteral("2023-05-06 07:08:09.010")) << 20230506070809010LL;
        QTest::newRow("altes jahr") << QVariant(QStringLiteral("1999-05-06 07:08:09.010")) << 0LL;
        QTest::newRow("unsinn") << QVariant(QStringLiteral("abc")) << 0LL;
    }
    void wasserstand()
    {
        QFETCH(QVariant, gespeichert);
        QFETCH(qlonglong, erwartet);
        auto lauf = neuerLauf();
        lauf->FmandantID = 1;
        if (gespeichert.isValid())
            lauf->GrundlagenSchreibeTXT(1, "LastSyncTimeStamp", gespeichert.toString());
        QCOMPARE(lauf->GibLastSyncTimeStamp(), erwartet);
        // Stored only when it rises.
        lauf->LastSyncTimeStampSpeichern(erwartet + 10);
        QCOMPARE(lauf->GibLastSyncTimeStamp(), erwartet + 10);
        lauf->LastSyncTimeStampSpeichern(erwartet + 5);
        QCOMPARE(lauf->GibLastSyncTimeStamp(), erwartet + 10);
    }

    // Each run counts its own queries and lets go of the file when the last
    // one is gone, so the main thread gets the file back between steps; the
    // run's connection stays open and sees what the main thread wrote.
    void abfragenZaehlen()
    {
        auto a = neuerLauf();
        auto b = neuerLauf();
        {
            auto q1 = a->GibQuery();
            auto q2 = a->GibQuery();
            q1->setSql("SELECT 1");
            q1->open();
            QCOMPARE(a->AnzahlQueries(), 2);
            QCOMPARE(b->AnzahlQueries(), 0);
            QVERIFY(a->Verbindung()->connected());
            q1.reset();
            QVERIFY(a->Verbindung()->connected());
        }
        QCOMPARE(a->AnzahlQueries(), 0);
        QVERIFY(a->Verbindung()->connected());
        QVERIFY(!b->Verbindung()->connected());
        // Once the run let go of the file the main thread can write.
        m_store->exec("INSERT OR REPLACE INTO INTERNAL (KEYVALUE, INTVALUE) VALUES ('X', 1)");
        hauptverbindungSchliessen();
        QCOMPARE(b->InternalLeseINT("X", 0), 1);
        QCOMPARE(a->InternalLeseINT("X", 0), 1);
    }

    void dateienPfad()
    {
        auto lauf = neuerLauf();
        const QString pfad = m_store->folder() + "/Mandant_4772";
        lauf->SetDateienPfad(pfad);
        QVERIFY(QDir(pfad + "/Unterschriften").exists());
        QVERIFY(QDir(pfad + "/Dokumente").exists());
        QCOMPARE(lauf->DateienPfadDokumente(), pfad + "/Dokumente");
    }

    // A status report runs on the receiver's thread and the run waits for it.
    void berichtWartetAufHandler()
    {
        QObject empfaenger;
        QList<int> gesehen;
        QThread *handlerThread = nullptr;
        auto lauf = neuerLauf(
            &empfaenger,
            [&](QObject *, TSyncStatus s, bool r, int p, int g) {
                handlerThread = QThread::currentThread();
                gesehen << s << r << p << g;
            },
            [&](QObject *, const QString &t) { gesehen << t.toInt(); });
        lauf->FAktuellerSyncStatus = SyncRestart;
        lauf->FIstRestart = true;
        lauf->FRestartPos = 10000;
        lauf->FRestartGesamt = 25000;
        std::atomic<bool> zurueck{false};
        std::thread t([&] {
            lauf->SendeStatus();
            lauf->FNotifyFortschrittText = QStringLiteral("77");
            lauf->SendeFortschritt();
            zurueck = true;
        });
        QTRY_VERIFY(zurueck.load());
        t.join();
        QCOMPARE(handlerThread, QThread::currentThread());
        QCOMPARE(gesehen, (QList<int>{SyncRestart, 1, 10000, 25000, 77}));
    }

    // A run blocked in a report gives up when it is terminated or when its
    // receiver goes, without the main thread handling a single event.
    void blockierterBerichtGibtAuf_data()
    {
        QTest::addColumn<bool>("empfaengerWeg");
        QTest::newRow("Terminate") << false;
        QTest::newRow("Empfaenger zerstoert") << true;
    }
    void blockierterBerichtGibtAuf()
    {
        QFETCH(bool, empfaengerWeg);
        auto *empfaenger = new QObject;
        int aufrufe = 0;
        auto lauf = neuerLauf(empfaenger, [&](QObject *, TSyncStatus, bool, int, int) { ++aufrufe; });
        lauf->FAktuellerSyncStatus = SyncStatusStart;
        std::atomic<bool> imBericht{false};
        std::thread t([&] {
            imBericht = true;
            lauf->SendeStatus();
        });
        // No events are handled here, so the report stays posted and the run waits for it.
        QElapsedTimer uhr;
        uhr.start();
        while ((!imBericht.load() || !lauf->WartetAufBericht()) && uhr.elapsed() < 20000)
            std::this_thread::yield();
        if (!lauf->WartetAufBericht()) {
            lauf->Terminate();
            t.join();
            QFAIL("the run never waited for its report");
        }
        if (empfaengerWeg)
            delete empfaenger;
        else
            lauf->Terminate();
        t.join(); // would hang if the report did not give up
        QCoreApplication::processEvents();
        QCOMPARE(aufrufe, 0);
        if (!empfaengerWeg) {
            // Later reports are dropped at once.
            lauf->SendeStatus();
            QCOMPARE(aufrufe, 0);
            delete empfaenger;
        }
    }

    // Upload reports are queued with the values of their moment and never
    // touch the run afterwards, so the run may be gone when they are handled.
    void uploadBerichteMitWertenIhresMoments()
    {
        QObject empfaenger;
        QList<qint64> gesehen;
        auto lauf = neuerLauf(&empfaenger);
        lauf->SetNotifyFileUpload([&](int s, qint64 c) { gesehen << s << c; });
        lauf->SetNotifyFileUplaodAnzDateien([&](int n) { gesehen << -n; });
        std::thread t([&] {
            lauf->FTPAnzahlDateien = 3;
            lauf->DateienFTPSendAnzahlSynchronice();
            lauf->FTPSendStatus = 1;
            lauf->FTPSendCounter = 100;
            lauf->DateienFTPSendSynchronice();
            lauf->FTPSendStatus = 2;
            lauf->FTPSendCounter = 20480;
            lauf->DateienFTPSendSynchronice();
            lauf->FTPSendStatus = 3;
            lauf->FTPSendCounter = 0;
        });
        t.join();
        lauf.reset();
        QCoreApplication::processEvents();
        QCOMPARE(gesehen, (QList<qint64>{-3, 1, 100, 2, 20480}));
    }

    // A run terminated before it starts reads nothing and reports nothing.
    void vorDemStartTerminiert()
    {
        QObject empfaenger;
        int berichte = 0;
        int anweisungen = 0;
        auto lauf = neuerLauf(&empfaenger, [&](QObject *, TSyncStatus, bool, int, int) { ++berichte; });
        lauf->SetStatementHook([&](const QString &, bool remote) {
            if (remote)
                ++anweisungen;
        });
        lauf->Terminate();
        lauf->start();
        QVERIFY(lauf->wait(30000));
        QCoreApplication::processEvents();
        QCOMPARE(berichte, 0);
        QCOMPARE(anweisungen, 0);
    }

private:
    std::unique_ptr<StoreFixture> m_store;
};

QTEST_GUILESS_MAIN(tst_DatenAusCloud)
#include "tst_DatenAusCloud.moc"
