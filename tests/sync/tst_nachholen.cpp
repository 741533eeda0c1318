// A record whose row a download held back, because a saved change of the
// user waited for it, catches up once that change is done: per record, at
// the cost of the held-back records and not of the table, behind restart
// chains, after a kill, and beside a change the server never finishes.
//
// Each case starts from a device that holds a company of more rows than one
// restart chain's share, plays its steps against the cloud stand-in and ends
// with the device holding exactly the server's rows, the runs after the
// mark "zaehlen" having written fewer than 100 rows, and only the records of
// changes that never finish still held back.

#include "cloud/CloudServer.h"
#include "store/DM_Sqlite1.h"
#include "store/HeldBackRecords.h"
#include "support/KindToeten.h"
#include "support/LaufStart.h"
#include "support/MassenMandant.h"
#include "support/StoreFixture.h"
#include "sync/Thread.DatenAusCloud.h"
#include "tables/Spalten.h"

#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <atomic>
#include <optional>

namespace {

constexpr int MM = 7;
// More than two restart chains' share (10,000 rows each).
constexpr int kZeilen = 25000;
constexpr int kPin = 5000 + MM;
// The server has taken a change but not finished it (any status but 3 and 4).
constexpr int kServerHaelt = 9;

bool beginntMit(const QString &sql, const char *text)
{
    return sql.trimmed().startsWith(QLatin1String(text), Qt::CaseInsensitive);
}

} // namespace

class tst_nachholen : public QObject {
    Q_OBJECT

private:
    std::optional<QTemporaryDir> m_cloudDir, m_ordner;
    std::optional<cloud::CloudServer> m_wolke;
    std::optional<StoreFixture> m_store;
    int m_geschrieben = 0; // data rows written since "zaehlen"

    cloud::CloudStore &server() { return m_wolke->store(); }

    QVariant lokal(const QString &sql, const QVariantMap &p = {})
    {
        const QVariant v = m_store->value(sql, p);
        TMeineFDConnection::getInstance()->close();
        return v;
    }

    int gehalteneSaetze()
    {
        return static_cast<int>(
            HeldBackRecords::fromText(lokal("SELECT TXTVALUE FROM QXU_Grundlagen WHERE MandantID = :m AND KEYVALUE = "
                                            "'ZurueckgehalteneSaetze'",
                                            {{"m", MM}})
                                          .toString())
                .size());
    }

    // Runs until one completes, on this thread, as the main window chains
    // them: a restart report hands over to a fresh run, and the first run
    // takes the restart state that an earlier process left.
    bool kette(const QStringList &optionen)
    {
        const auto key = [&](const char *k) {
            return lokal(QStringLiteral("SELECT INTVALUE FROM QXU_Grundlagen WHERE MandantID = :m AND KEYVALUE = '%1'")
                             .arg(QLatin1String(k)),
                         {{"m", MM}})
                .toInt();
        };
        bool restart = key("threadIstRestart") != 0;
        int pos = key("threadRestartPos"), gesamt = key("threadRestartGesamt");
        std::atomic<int> geschrieben{0};
        for (int n = 0; n < 20; ++n) {
            TMeineFDConnection::getInstance()->close();
            TDatenAusCloudThread *selbst = nullptr;
            bool uebergabe = false;
            TSyncStart start = LaufStartBei(m_wolke->baseUrl(), kPin, QStringLiteral("x"));
            start.NotifyStatus = [&](QObject *, TSyncStatus s, bool r, int p, int g) {
                if (s != SyncRestart)
                    return;
                restart = r;
                pos = p;
                gesamt = g;
                uebergabe = true;
                selbst->Terminate();
            };
            start.IstRestart = restart;
            start.RestartPos = pos;
            start.RestartGesamt = gesamt;
            auto lauf =
                TDatenAusCloudThread::CreateWithSync(TMeineFDConnection::getInstance()->clone(), std::move(start));
            selbst = lauf.get();
            lauf->SetDateienPfad(m_ordner->filePath(QStringLiteral("TARN_Files")));
            cloud::CloudStore *wolke = &server();
            lauf->SetStatementHook([&geschrieben, optionen, wolke](const QString &sql, bool remote) {
                if (!remote) {
                    if (beginntMit(sql, "INSERT OR REPLACE into QXU_SyncTabelle"))
                        ++geschrieben;
                    return;
                }
                if (optionen.contains(QLatin1String("senden-scheitert"))
                    && beginntMit(sql, "INSERT into QXU_Aenderungen"))
                    throw platform::remotedb::RemoteError(QStringLiteral("Netz weg"));
                if (beginntMit(sql, "select GUIDEintrag from QXU_Aenderungen")) {
                    if (optionen.contains(QLatin1String("antwort-weg")))
                        throw platform::remotedb::RemoteError(QStringLiteral("Antwort verloren"));
                    if (optionen.contains(QLatin1String("haelt")))
                        wolke->exec(QStringLiteral("UPDATE QXU_Aenderungen SET EditStatus = %1 WHERE EditStatus = 4")
                                        .arg(kServerHaelt));
                }
            });
            try {
                lauf->Execute();
            } catch (...) {
                // ends quietly, as on its thread
            }
            if (lauf->Abgeschlossen()) {
                m_geschrieben += geschrieben.load();
                return true;
            }
            if (!uebergabe)
                return false;
        }
        return false;
    }

    // The same chain in a child process, killed at the first local statement
    // after the commit that held a record back ("gehalten") or that took
    // one off the held-back records ("nachgeholt").
    bool ketteGetoetet(const QString &punkt)
    {
        m_store->stop();
        QProcess kind;
        kind.start(QCoreApplication::applicationDirPath() + QStringLiteral("/sync_kind"),
                   {m_ordner->path(), m_wolke->baseUrl(), QString::number(MM), QString::number(kPin), "0", "0",
                    punkt.toUpper()});
        if (!kind.waitForStarted(10000))
            return false;
        const bool getoetet =
            toeteBeiZeile(kind, [&](const QByteArray &zeile) { return zeile == punkt.toUpper().toLatin1(); });
        kind.waitForFinished(10000);
        m_store->startFromTemplate();
        return getoetet && kind.exitStatus() == QProcess::CrashExit;
    }

    // As the list form saves: the journal row is a copy of the local row with
    // the change (finished), and the local row shows the change at once.
    void journal(int obj, int typSql, const QString &feld, const QString &wert)
    {
        const QString satz = QStringLiteral(" FROM QXU_SyncTabelle WHERE MandantID = :m AND PLD_ID = 1 AND OBJ_ID = :o "
                                            "AND SUB_ID = 0");
        QStringList spalten{"MandantID", "PLD_ID", "OBJ_ID", "PAR_ID", "Sortierung", "Header"};
        spalten << tables::wertSpaltenNamen();
        const QString liste = spalten.join(QStringLiteral(", "));
        const QUuid guid = QUuid::createUuid();
        m_store->exec(QStringLiteral("INSERT INTO QXU_SyncTabelleEDIT (") + liste
                          + QStringLiteral(", FlagGeloescht, EDITGUID, EDITistNeu, EDITstatus, LPE_ID, MUTTimeStamp, "
                                           "TYPSQL, SUB_ID) SELECT ")
                          + liste + QStringLiteral(", 0, :g, 0, 2, 101, :ts, :t, SUB_ID") + satz,
                      {{"m", MM}, {"o", obj}, {"g", guid}, {"ts", QDateTime::currentDateTime()}, {"t", typSql}});
        if (!feld.isEmpty()) {
            m_store->exec(QStringLiteral("UPDATE QXU_SyncTabelleEDIT SET %1 = :w WHERE EDITGUID = :g").arg(feld),
                          {{"w", wert}, {"g", guid}});
            m_store->exec(QStringLiteral("UPDATE QXU_SyncTabelle SET %1 = :w WHERE MandantID = :m AND PLD_ID = 1 AND "
                                         "OBJ_ID = :o AND SUB_ID = 0")
                              .arg(feld),
                          {{"w", wert}, {"m", MM}, {"o", obj}});
        }
        TMeineFDConnection::getInstance()->close();
    }

    // One step: "aendern <record> <field>=<value>" and "funktion <record>"
    // (the user's acts), "buero <record> <field>=<value>" and "buero-loescht
    // <record>" (the office changes the server's row), "voll" (a full
    // resynchronisation falls due), "lauf [senden-scheitert] [antwort-weg]
    // [haelt]" (a chain of runs: the changes cannot be sent; the answer to
    // the query for applied changes is lost; the server holds off finishing
    // the changes it has applied), "server-fertig <record>" (it finishes
    // them), "kill gehalten|nachgeholt" (a chain in a child process, killed
    // there), "lokal <record> <field>=<value>" (the device shows that value
    // now) and "zaehlen" (rows written are counted from here).
    void schritt(const QString &s)
    {
        const QStringList w = s.split(u' ');
        const QString was = w[0];
        const auto feldWert = [&] {
            return std::pair{s.section(u' ', 2).section(u'=', 0, 0), s.section(u' ', 2).section(u'=', 1)};
        };
        if (was == QLatin1String("aendern")) {
            const auto [feld, wert] = feldWert();
            journal(w[1].toInt(), 2, feld, wert);
        } else if (was == QLatin1String("funktion")) {
            journal(w[1].toInt(), 1001, QString(), QString());
        } else if (was == QLatin1String("buero")) {
            const auto [feld, wert] = feldWert();
            server().putDataRow(MM, 1, w[1].toInt(), {{feld, wert}});
        } else if (was == QLatin1String("buero-loescht")) {
            server().flagDataRowDeleted(MM, 1, w[1].toInt());
        } else if (was == QLatin1String("voll")) {
            m_store->exec(
                QStringLiteral("INSERT OR REPLACE INTO QXU_Grundlagen (MandantID, KEYVALUE, TXTVALUE) "
                               "VALUES (:m, 'LastFullSyncDate', :d)"),
                {{"m", MM}, {"d", TDatenAusCloudThread::DatumAlsText(QDateTime::currentDateTime().addDays(-91))}});
        } else if (was == QLatin1String("server-fertig")) {
            server().exec(
                QStringLiteral("UPDATE QXU_Aenderungen SET EditStatus = 4 WHERE EditStatus = %1 AND OBJ_ID = :o")
                    .arg(kServerHaelt),
                {{"o", w[1].toInt()}});
        } else if (was == QLatin1String("lauf")) {
            QVERIFY2(kette(w.mid(1)), qPrintable(s));
        } else if (was == QLatin1String("kill")) {
            QVERIFY2(ketteGetoetet(w[1]), qPrintable(s));
        } else if (was == QLatin1String("lokal")) {
            // The device shows the value now.
            const auto [feld, wert] = feldWert();
            QCOMPARE(lokal(QStringLiteral("SELECT %1 FROM QXU_SyncTabelle WHERE MandantID = :m AND PLD_ID = 1 AND "
                                          "OBJ_ID = :o AND FlagGeloescht = 0")
                               .arg(feld),
                           {{"m", MM}, {"o", w[1].toInt()}})
                         .toString(),
                     wert);
        } else if (was == QLatin1String("veraltet")) {
            // The device holds an older value than the server, as after a
            // row held back by an earlier build.
            const auto [feld, wert] = feldWert();
            m_store->exec(QStringLiteral("UPDATE QXU_SyncTabelle SET %1 = :w WHERE MandantID = :m AND PLD_ID = 1 AND "
                                         "OBJ_ID = :o AND SUB_ID = 0")
                              .arg(feld),
                          {{"w", wert}, {"m", MM}, {"o", w[1].toInt()}});
            TMeineFDConnection::getInstance()->close();
        } else if (was == QLatin1String("alter-schluessel")) {
            // What an earlier build kept of a held-back row: its counter only.
            m_store->exec(QStringLiteral("INSERT OR REPLACE INTO QXU_Grundlagen (MandantID, KEYVALUE, TXTVALUE) "
                                         "VALUES (:m, 'ZurueckgehaltenAbMUT', :w)"),
                          {{"m", MM}, {"w", w[1]}});
            TMeineFDConnection::getInstance()->close();
        } else if (was == QLatin1String("kein-alter-schluessel")) {
            QCOMPARE(lokal("SELECT ifnull(max(TXTVALUE), '') FROM QXU_Grundlagen WHERE MandantID = :m AND KEYVALUE = "
                           "'ZurueckgehaltenAbMUT'",
                           {{"m", MM}})
                         .toString(),
                     QString());
        } else if (was == QLatin1String("zaehlen")) {
            m_geschrieben = 0;
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + s));
        }
    }

    // Every row the server holds, with its texts, and no other.
    void geraetGleichServer()
    {
        QHash<int, QString> server;
        for (const QVariantMap &z : m_wolke->store().dataRows(MM, 1)) {
            if (z.value(QStringLiteral("FlagGeloescht")).toInt() != 0)
                continue;
            server.insert(
                z.value(QStringLiteral("OBJ_ID")).toInt(),
                QStringList{z.value("Text1").toString(), z.value("Text2").toString(), z.value("Text3").toString()}.join(
                    u'|'));
        }
        const QList<QVariantList> lokaleZeilen = m_store->rows("SELECT OBJ_ID, Text1, Text2, Text3, FlagGeloescht FROM "
                                                               "QXU_SyncTabelle WHERE MandantID = :m AND PLD_ID = 1",
                                                               {{"m", MM}});
        TMeineFDConnection::getInstance()->close();
        int abweichend = 0;
        QString erste;
        for (const QVariantList &z : lokaleZeilen) {
            const int obj = z[0].toInt();
            const QString lokalText = QStringList{z[1].toString(), z[2].toString(), z[3].toString()}.join(u'|');
            const auto it = server.constFind(obj);
            if (it == server.constEnd() || *it != lokalText || z[4].toInt() != 0) {
                if (++abweichend == 1)
                    erste = QStringLiteral("record %1: device %2, server %3")
                                .arg(obj)
                                .arg(lokalText, it == server.constEnd() ? QStringLiteral("none") : *it);
            }
        }
        QVERIFY2(abweichend == 0, qPrintable(QStringLiteral("%1 records differ, first %2").arg(abweichend).arg(erste)));
        QCOMPARE(lokaleZeilen.size(), server.size());
    }

private slots:
    void init()
    {
        m_cloudDir.emplace();
        m_ordner.emplace();
        m_wolke.emplace(m_cloudDir->filePath(QStringLiteral("cloud.sqlite")));
        QVERIFY(m_wolke->start());
        MassenMandantInCloud(*m_wolke, MM, kZeilen);
        m_store.emplace(m_ordner->path());
        m_store->startFromTemplate();
        MassenMandantInStore(*m_store, MM);
        // The company's first sync; its full resynchronisation is not due.
        QVERIFY(kette({}));
        m_store->exec(QStringLiteral("INSERT OR REPLACE INTO QXU_Grundlagen (MandantID, KEYVALUE, TXTVALUE) VALUES "
                                     "(:m, 'LastFullSyncDate', :d)"),
                      {{"m", MM}, {"d", TDatenAusCloudThread::DatumAlsText(QDateTime::currentDateTime())}});
        TMeineFDConnection::getInstance()->close();
    }

    void cleanup()
    {
        m_store.reset();
        m_wolke.reset();
        m_ordner.reset();
        m_cloudDir.reset();
    }

    void holtNach_data()
    {
        // Steps separated by "; " (see schritt()).
        QTest::addColumn<QString>("schritte");
        QTest::addColumn<int>("bleibt"); // records still held back at the end

        // A due full resynchronisation while the user's edit of an old record
        // (counter 26) cannot be sent: the record is held back with its old
        // counter; the next run sends the edit.
        const QString altGehalten =
            QStringLiteral("aendern 26 Text2=Kunde; voll; lauf senden-scheitert; lokal 26 Text2=Kunde; lauf; ");

        QTest::newRow("a-vollabgleich-alter-satz") << altGehalten + "zaehlen; lauf; lauf; lauf; lauf" << 0;
        // The server applies our edit, its acknowledgement is lost twice, and
        // the office changes another field meanwhile: both pages are held back.
        QTest::newRow("b-buero-aendert-antwort-weg")
            << altGehalten
                   + "aendern 20000 Text2=Kunde; lauf antwort-weg; buero 20000 Text3=Buero; lauf antwort-weg; "
                     "zaehlen; lauf; lauf"
            << 0;
        QTest::newRow("c-funktion-buero-loescht")
            << altGehalten
                   + "funktion 21000; lauf antwort-weg; buero-loescht 21000; lauf antwort-weg; zaehlen; lauf; lauf"
            << 0;
        // Customer 22000's change is never finished by the server; 23000's is.
        QTest::newRow("d-eine-nie-fertig")
            << QStringLiteral("aendern 22000 Text2=Nie; lauf haelt; aendern 23000 Text2=Kunde; lauf antwort-weg; "
                              "buero 23000 Text3=Buero; lauf antwort-weg; zaehlen; lauf; lauf")
            << 1;
        QTest::newRow("e-kill-gehalten-nachgeholt")
            << QStringLiteral("aendern 26 Text2=Kunde; lauf haelt; buero 26 Text3=Buero; voll; kill gehalten; "
                              "lokal 26 Text2=Kunde; lokal 26 Text3=Nummer 26; lauf; server-fertig 26; "
                              "kill nachgeholt; lauf; zaehlen; lauf; lauf")
            << 0;
        // The edit cannot be sent while the full resynchronisation runs, and
        // the office changes another field of the record meanwhile: the
        // record keeps the user's value throughout (its row must not be
        // deleted with the rows the server no longer has).
        QTest::newRow("f-vollabgleich-waehrend-warten")
            << QStringLiteral("aendern 26 Text2=Kunde; voll; lauf senden-scheitert; lokal 26 Text2=Kunde; "
                              "buero 26 Text3=Buero; lauf senden-scheitert; lokal 26 Text2=Kunde; zaehlen; lauf; lauf")
            << 0;
        // 24000 is held back, then 24500 in a later run; then the office
        // changes 24000 while its edit still waits.
        QTest::newRow("g-zwei-saetze-zwei-laeufe")
            << altGehalten
                   + "aendern 24000 Text2=Eins; lauf antwort-weg; aendern 24500 Text2=Zwei; lauf antwort-weg; "
                     "buero 24000 Text3=Buero; lauf antwort-weg; zaehlen; lauf; lauf"
            << 0;
        // A device that held a row back under an earlier build knows only
        // that row's counter: it fetches the company once more, then no more.
        QTest::newRow("h-schluessel-frueherer-version")
            << QStringLiteral("veraltet 100 Text3=Alt; alter-schluessel 26; lauf; kein-alter-schluessel; zaehlen; "
                              "lauf; lauf")
            << 0;
    }
    void holtNach()
    {
        QFETCH(QString, schritte);
        QFETCH(int, bleibt);
        for (const QString &s : schritte.split(QStringLiteral("; "))) {
            schritt(s);
            if (QTest::currentTestFailed())
                return;
        }
        qInfo() << "rows written after the mark:" << m_geschrieben;
        geraetGleichServer();
        QVERIFY2(m_geschrieben < 100, qPrintable(QString::number(m_geschrieben)));
        QCOMPARE(gehalteneSaetze(), bleibt);
    }
};

QTEST_GUILESS_MAIN(tst_nachholen)
#include "tst_nachholen.moc"
