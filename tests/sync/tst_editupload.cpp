// The road of one edit through whole sync runs against the cloud stand-in:
// journal row, scrambled change row, server change table, acknowledgement,
// and the changed record coming back down. Faults on every step must lose
// nothing and send nothing twice.

#include "support/UploadRunFixture.h"

#include "platform/remotedb.h"
#include "platform/sql.h"

#include <QtTest>

#include <atomic>

namespace {

QString guidText(const QUuid &g)
{
    return g.toString(QUuid::WithBraces).toUpper();
}

bool beginntMit(const QString &sql, const char *anfang)
{
    return sql.trimmed().startsWith(QLatin1String(anfang), Qt::CaseInsensitive);
}

// Server change rows of one edit.
QList<QVariantMap> serverAenderungen(UploadRunFixture &f, const QUuid &g)
{
    return f.cloud().select(QStringLiteral("SELECT * FROM QXU_Aenderungen WHERE GUIDEintrag = :g"),
                            {{QStringLiteral("g"), guidText(g)}});
}

} // namespace

class tst_editupload : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        f = std::make_unique<UploadRunFixture>();
        f->laufen(); // the first run mirrors the demo company
        QCOMPARE(f->lokalWert("select Text1 from QXU_SyncTabelle where MandantID = 1 and PLD_ID = 1 and OBJ_ID = 1")
                     .toString(),
                 QStringLiteral("Bäckerei Sommer"));
        f->meldungenLeeren();
    }
    void cleanup() { f.reset(); }

    // One change: up scrambled, applied, acknowledged by the next run, both
    // local rows gone, and the record comes back down.
    void wegEinerAenderung()
    {
        const QString neu = QStringLiteral("+49 761 999 – Zentrale");
        const QUuid g = f->journalAendern(1, 1, 1, QStringLiteral("Text3"), neu);

        // Run 2 cannot read the acknowledgements: the change waits at 3 locally.
        f->laufen([](TDatenAusCloudThread &l) {
            l.SetStatementHook([](const QString &sql, bool remote) {
                if (remote && beginntMit(sql, "select GUIDEintrag"))
                    throw platform::remotedb::RemoteError(QStringLiteral("weg"));
            });
        });
        const auto st = f->status();
        QVERIFY(std::find(st.begin(), st.end(), SyncEditDatenUpLoaded) != st.end());
        QCOMPARE(f->lokalWert("select EDITstatus from QXU_SyncTabelleEDIT").toInt(), 3);
        const auto lokal = f->lokal("select EditStatus, PAT_GUID, Text3, Memo2, LPE_ID, TYPSQL from QXU_Aenderungen");
        QCOMPARE(lokal.size(), 1);
        QCOMPARE(lokal[0][0].toInt(), 3);
        QCOMPARE(lokal[0][1].toString(), guidText(g));
        QCOMPARE(lokal[0][2].toString(), f->cloud().scramble(1, neu));
        QVERIFY(lokal[0][3].isNull()); // NULL stays NULL
        QCOMPARE(lokal[0][4].toInt(), UploadRunFixture::kLPE);
        QCOMPARE(lokal[0][5].toInt(), 2);

        auto server = serverAenderungen(*f, g);
        QCOMPARE(server.size(), 1);
        QCOMPARE(server[0].value("EditStatus").toInt(), 4);
        QCOMPARE(server[0].value("GUIDDevice").toString(), f->deviceGuid());
        QCOMPARE(server[0].value("Text3").toString(), f->cloud().scramble(1, neu));
        QVERIFY(server[0].value("Text3").toString() != neu);
        QCOMPARE(f->cloud().dataRow(1, 1, 1)->value("Text3").toString(), neu);

        // Run 3 acknowledges and removes both local rows.
        f->laufen();
        server = serverAenderungen(*f, g);
        QCOMPARE(server.size(), 1);
        QCOMPARE(server[0].value("EditStatus").toInt(), 5);
        QCOMPARE(f->lokalWert("select count(*) from QXU_SyncTabelleEDIT").toInt(), 0);
        QCOMPARE(f->lokalWert("select count(*) from QXU_Aenderungen").toInt(), 0);
        QCOMPARE(f->lokalWert("select Text3 from QXU_SyncTabelle where MandantID = 1 and PLD_ID = 1 and OBJ_ID = 1")
                     .toString(),
                 neu);
    }

    // A new record arrives as a new server row; another company's finished
    // edit waits for its own company's run (and cipher numbers); an open
    // edit is not touched.
    void neuerDatensatzUndFremdeFirma()
    {
        const QUuid neu = f->journalNeu(1, 3,
                                        {{QStringLiteral("Text1"), QStringLiteral("Therme Vaillant")},
                                         {QStringLiteral("Text4"), QStringLiteral("K-1002")}});
        const QUuid fremd = f->journalNeu(2, 3, {{QStringLiteral("Text1"), QStringLiteral("Fremd")}});
        f->store().exec("insert into QXU_SyncTabelleEDIT (MandantID, PLD_ID, OBJ_ID, EDITGUID, EDITistNeu, EDITstatus, "
                        "TYPSQL) values (1, 3, -1, :g, 1, 1, 1)",
                        {{QStringLiteral("g"), QUuid::createUuid()}});
        f->laufen();

        QCOMPARE(serverAenderungen(*f, neu).value(0).value("EditStatus").toInt(), 5);
        bool gefunden = false;
        for (const QVariantMap &r : f->cloud().dataRows(1, 3))
            gefunden = gefunden || r.value("Text1").toString() == QStringLiteral("Therme Vaillant");
        QVERIFY(gefunden);
        QCOMPARE(f->lokalWert("select count(*) from QXU_SyncTabelle where MandantID = 1 and PLD_ID = 3 and "
                              "Text1 = 'Therme Vaillant'")
                     .toInt(),
                 1);

        QVERIFY(serverAenderungen(*f, fremd).isEmpty());
        QCOMPARE(f->lokalWert("select EDITstatus from QXU_SyncTabelleEDIT where MandantID = 2").toInt(), 2);
        QCOMPARE(f->lokalWert("select count(*) from QXU_Aenderungen where MandantID = 2").toInt(), 0);
        QCOMPARE(f->lokalWert("select EDITstatus from QXU_SyncTabelleEDIT where MandantID = 1").toInt(), 1);
    }

    // Each fault leaves the changes pending or marked; the next run brings
    // every change to the server exactly once.
    void fehlerVerlierenNichts_data()
    {
        QTest::addColumn<QString>("fehler");
        QTest::newRow("Einfuegen scheitert einmal") << "einfuegen";
        QTest::newRow("Antwort verloren (Status 500)") << "antwort500";
        QTest::newRow("Antwort verloren (Verbindung zu)") << "antwortZu";
        QTest::newRow("lokaler Status bleibt stehen") << "lokal";
        QTest::newRow("Lauf beendet nach erstem Einfuegen") << "beendet";
        QTest::newRow("Kopie ins Aenderungsjournal scheitert") << "kopie";
    }
    void fehlerVerlierenNichts()
    {
        QFETCH(QString, fehler);
        QList<QUuid> guids;
        guids << f->journalAendern(1, 1, 1, QStringLiteral("Text3"), QStringLiteral("eins"));
        guids << f->journalAendern(1, 1, 2, QStringLiteral("Text3"), QStringLiteral("zwei"));
        guids << f->journalAendern(1, 2, 1, QStringLiteral("Memo1"), QStringLiteral("drei"));

        cloud::CloudServer &server = f->server();
        std::atomic<int> einfuegungen{0};
        f->laufen([&](TDatenAusCloudThread &l) {
            TDatenAusCloudThread *lauf = &l;
            l.SetStatementHook([&, lauf](const QString &sql, bool remote) {
                if (remote && beginntMit(sql, "INSERT into QXU_Aenderungen")) {
                    const int n = ++einfuegungen;
                    if (n == 1 && fehler == QLatin1String("einfuegen"))
                        server.failStatementAt(1);
                    if (n == 1 && fehler == QLatin1String("antwort500"))
                        server.dropNextResponseAfterCommit(cloud::CloudServer::DropMode::ErrorStatus);
                    if (n == 2 && fehler == QLatin1String("antwortZu"))
                        server.dropNextResponseAfterCommit(cloud::CloudServer::DropMode::CloseConnection);
                    if (n == 1 && fehler == QLatin1String("beendet"))
                        lauf->Terminate();
                }
                if (!remote && fehler == QLatin1String("lokal") && beginntMit(sql, "Update QXU_Aenderungen"))
                    throw platform::sql::SqlError(QStringLiteral("Datei gesperrt"));
                if (!remote && fehler == QLatin1String("kopie") && beginntMit(sql, "Update QXU_SyncTabelleEDIT"))
                    throw platform::sql::SqlError(QStringLiteral("Datei gesperrt"));
                // Keep the changes local in this run, so the next run has to
                // find out on its own what reached the server.
                if (remote && beginntMit(sql, "select GUIDEintrag"))
                    throw platform::remotedb::RemoteError(QStringLiteral("weg"));
            });
        });
        server.resetSwitches();

        if (fehler == QLatin1String("kopie")) {
            // Copy and status change went back together: nothing half-done.
            QCOMPARE(f->lokalWert("select count(*) from QXU_Aenderungen").toInt(), 0);
            QCOMPARE(f->lokalWert("select count(*) from QXU_SyncTabelleEDIT where EDITstatus = 2").toInt(), 3);
        } else if (fehler == QLatin1String("einfuegen")) {
            // The first one failed: it and the ones saved after it wait at 2.
            QCOMPARE(f->lokalWert("select count(*) from QXU_Aenderungen where EditStatus = 2").toInt(), 3);
            QCOMPARE(f->cloud().select("SELECT count(*) AS n FROM QXU_Aenderungen").value(0).value("n").toInt(), 0);
        }

        f->laufen();
        f->laufen(); // the stand-in applies on receipt; this run acknowledges what is left
        for (const QUuid &g : guids) {
            const auto rows = serverAenderungen(*f, g);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows[0].value("EditStatus").toInt(), 5);
        }
        QCOMPARE(f->cloud().select("SELECT count(*) AS n FROM QXU_Aenderungen").value(0).value("n").toInt(), 3);
        QCOMPARE(f->lokalWert("select count(*) from QXU_SyncTabelleEDIT").toInt(), 0);
        QCOMPARE(f->lokalWert("select count(*) from QXU_Aenderungen").toInt(), 0);
        QCOMPARE(f->cloud().dataRow(1, 1, 2)->value("Text3").toString(), QStringLiteral("zwei"));
        QCOMPARE(f->cloud().dataRow(1, 2, 1)->value("Memo1").toString(), QStringLiteral("drei"));
    }

    // Every pending change is looked up by its GUID right before it is
    // inserted, and a change whose lookup failed is not inserted at all, nor
    // any change saved after it.
    void nachschlagenVorJedemEinfuegen()
    {
        for (int i = 1; i <= 3; ++i)
            f->journalAendern(1, 1, i, QStringLiteral("Text3"), QStringLiteral("Wert %1").arg(i));
        QStringList folge;
        int suchen = 0;
        f->laufen([&](TDatenAusCloudThread &l) {
            l.SetStatementHook([&](const QString &sql, bool remote) {
                if (!remote)
                    return;
                if (beginntMit(sql, "select count(ID)")) {
                    folge << "suchen";
                    if (++suchen == 2)
                        throw platform::remotedb::RemoteError(QStringLiteral("Suche verloren"));
                } else if (beginntMit(sql, "INSERT into QXU_Aenderungen")) {
                    folge << "einfuegen";
                }
            });
        });
        QCOMPARE(folge, (QStringList{"suchen", "einfuegen", "suchen"}));
        QCOMPARE(f->cloud().select("SELECT count(*) AS n FROM QXU_Aenderungen").value(0).value("n").toInt(), 1);
        QCOMPARE(f->lokalWert("select count(*) from QXU_Aenderungen where EditStatus = 2").toInt(), 2);
        f->laufen();
        f->laufen();
        QCOMPARE(f->cloud().select("SELECT count(*) AS n FROM QXU_Aenderungen").value(0).value("n").toInt(), 3);
        QCOMPARE(f->lokalWert("select count(*) from QXU_Aenderungen").toInt(), 0);
    }

    // The acknowledgement: the local rows go first; when removing them
    // fails, the server row stays at 4 and the next run finishes the job.
    void quittungNachLokalemLoeschen()
    {
        const QUuid g = f->journalAendern(1, 1, 1, QStringLiteral("Text3"), QStringLiteral("neu"));
        f->laufen([](TDatenAusCloudThread &l) { // sent and applied (4), not yet acknowledged
            l.SetStatementHook([](const QString &sql, bool remote) {
                if (remote && beginntMit(sql, "select GUIDEintrag"))
                    throw platform::remotedb::RemoteError(QStringLiteral("weg"));
            });
        });
        QCOMPARE(serverAenderungen(*f, g).value(0).value("EditStatus").toInt(), 4);
        f->laufen([](TDatenAusCloudThread &l) {
            l.SetStatementHook([](const QString &sql, bool remote) {
                if (!remote && beginntMit(sql, "delete from QXU_SyncTabelleEDIT"))
                    throw platform::sql::SqlError(QStringLiteral("disk I/O error"), 10);
            });
        });
        QCOMPARE(serverAenderungen(*f, g).value(0).value("EditStatus").toInt(), 4);
        QCOMPARE(f->lokalWert("select count(*) from QXU_SyncTabelleEDIT").toInt(), 1);
        f->laufen();
        QCOMPARE(serverAenderungen(*f, g).value(0).value("EditStatus").toInt(), 5);
        QCOMPARE(f->lokalWert("select count(*) from QXU_SyncTabelleEDIT").toInt(), 0);
        QCOMPARE(f->lokalWert("select count(*) from QXU_Aenderungen").toInt(), 0);
    }

    // The cipher numbers cannot be read: the run ends before it scrambles
    // anything (with 0/0/0 no one could read the edit back).
    void schluesselNichtLesbar()
    {
        const QUuid g = f->journalAendern(1, 1, 1, QStringLiteral("Text3"), QStringLiteral("geheim"));
        auto lauf = f->laufen([](TDatenAusCloudThread &l) {
            auto imJournal = std::make_shared<bool>(false);
            l.SetStatementHook([imJournal](const QString &sql, bool remote) {
                if (!remote && sql.contains("from QXU_SyncTabelleEDIT") && beginntMit(sql, "select"))
                    *imJournal = true;
                else if (!remote && *imJournal && sql.contains("SELECT INTVALUE FROM QXU_Grundlagen"))
                    throw platform::sql::SqlError(QStringLiteral("disk I/O error"), 10);
            });
        });
        QVERIFY(!lauf->Abgeschlossen());
        QCOMPARE(f->lokalWert("select count(*) from QXU_Aenderungen").toInt(), 0);
        QCOMPARE(f->lokalWert("select EDITstatus from QXU_SyncTabelleEDIT").toInt(), 2);
        QVERIFY(serverAenderungen(*f, g).isEmpty());
        f->laufen();
        QCOMPARE(f->cloud().dataRow(1, 1, 1)->value("Text3").toString(), QStringLiteral("geheim"));
    }

    // What the user saved arrives as saved: several changes of one record
    // waiting for one run reach the server in the order they were saved
    // (their GUIDs sort the other way round), a change that a run could not
    // send holds back every later one, and a download while a change waits
    // does not put the old values back under the next save. Steps: a save of
    // customer 2 ("Feld=Wert", "loeschen", "funktion") or a run ("lauf";
    // "lauf:seite" loses its page download, "lauf:einfuegen" every send of a
    // change, "lauf:einfuegenN" its N-th, "lauf:suchenN" its N-th look-up of
    // a change on the server, "lauf:kopieN" its N-th copy of a saved edit
    // into the change table). Two clean runs follow. After every run the
    // server holds the first saves in saving order and no later one; at the
    // end it holds all of them, its record and the device's row hold the
    // values of the second column, and it received the kinds of change of
    // the third.
    void gespeichertKommtAn_data()
    {
        QTest::addColumn<QStringList>("schritte");
        QTest::addColumn<QString>("erwartet");
        QTest::addColumn<QString>("arten");
        QStringList zwoelf;
        QStringList zwoelfArten;
        for (int i = 1; i <= 12; ++i) {
            zwoelf << QStringLiteral("Text3=O-%1").arg(i, 2, 10, QLatin1Char('0'));
            zwoelfArten << QStringLiteral("2");
        }
        QTest::newRow("zwoelf Aenderungen eines Feldes")
            << zwoelf + QStringList{"lauf"} << "Text3=O-12" << zwoelfArten.join(',');
        QTest::newRow("Aenderung, dann Loeschung") << QStringList{"Text3=vorher", "loeschen", "lauf"} << "geloescht"
                                                   << "2,3";
        QTest::newRow("Aenderung, dann Listenfunktion")
            << QStringList{"Text3=vorher", "funktion", "lauf"} << "Text3=vorher"
            << "2,1001";
        QTest::newRow("Seite verloren, Senden verloren, sauber")
            << QStringList{"Text2=a1", "lauf:seite", "Text3=v1", "lauf:einfuegen", "Text4=w1", "lauf"}
            << "Text2=a1,Text3=v1,Text4=w1"
            << "2,2,2";
        QTest::newRow("erstes Senden scheitert in zwei Laeufen")
            << QStringList{"Memo1=M-31", "lauf:einfuegen1", "Memo2=M-34", "lauf:einfuegen1"} << "Memo1=M-31,Memo2=M-34"
            << "2,2";
        QTest::newRow("erstes Nachschlagen scheitert in zwei Laeufen")
            << QStringList{"Memo1=M-31", "lauf:suchen1", "Memo2=M-34", "lauf:suchen1"} << "Memo1=M-31,Memo2=M-34"
            << "2,2";
        QTest::newRow("mittleres Senden scheitert")
            << QStringList{"Text2=b1", "Text3=b2", "Text4=b3", "lauf:einfuegen2"} << "Text2=b1,Text3=b2,Text4=b3"
            << "2,2,2";
        QTest::newRow("erste Kopie scheitert")
            << QStringList{"Text2=k1", "Text3=k2", "lauf:kopie1"} << "Text2=k1,Text3=k2"
            << "2,2";
    }
    void gespeichertKommtAn()
    {
        QFETCH(QStringList, schritte);
        QFETCH(QString, erwartet);
        QFETCH(QString, arten);
        const QVariantMap satz{{"m", 1}, {"p", 1}, {"o", 2}};
        const QString bedingung =
            QStringLiteral(" where MandantID = :m and PLD_ID = :p and OBJ_ID = :o and SUB_ID = 0");
        const QString lokalerSatz = QStringLiteral(" from QXU_SyncTabelle") + bedingung;
        uint guidNr = 0xF0000000u; // each save's GUID sorts before the one saved before it
        QStringList gespeichert;   // the saves' GUIDs, in saving order
        const auto serverHatDieErsten = [&] {
            QStringList erhalten;
            for (const QVariantMap &z :
                 f->cloud().select(QStringLiteral("SELECT GUIDEintrag FROM QXU_Aenderungen ORDER BY ID")))
                erhalten << z.value(QStringLiteral("GUIDEintrag")).toString();
            QCOMPARE(erhalten, gespeichert.mid(0, erhalten.size()));
        };
        for (const QString &schritt : schritte) {
            if (schritt.startsWith(QLatin1String("lauf"))) {
                const QString fehler = schritt.section(':', 1);
                auto gezaehlt = std::make_shared<QHash<QString, int>>();
                f->laufen([fehler, gezaehlt](TDatenAusCloudThread &l) {
                    l.SetStatementHook([fehler, gezaehlt](const QString &sql, bool remote) {
                        // Whether this statement is the one of its kind that fails.
                        const auto trifft = [&](const QString &art, bool istArt) {
                            if (!istArt || !fehler.startsWith(art))
                                return false;
                            const int n = ++(*gezaehlt)[art];
                            const QString nr = fehler.mid(art.size());
                            return nr.isEmpty() || nr.toInt() == n;
                        };
                        if ((remote && fehler == QLatin1String("seite") && sql.contains("SF_TARN_GibDatenSynctabelle"))
                            || trifft(QStringLiteral("einfuegen"),
                                      remote && beginntMit(sql, "INSERT into QXU_Aenderungen"))
                            || trifft(QStringLiteral("suchen"), remote && beginntMit(sql, "select count(ID)")))
                            throw platform::remotedb::RemoteError(QStringLiteral("Netz weg"));
                        if (trifft(QStringLiteral("kopie"), !remote && beginntMit(sql, "Update QXU_SyncTabelleEDIT")))
                            throw platform::sql::SqlError(QStringLiteral("disk I/O error"), 10);
                    });
                });
                serverHatDieErsten();
                if (QTest::currentTestFailed())
                    return;
                continue;
            }
            // As the list form saves: the journal row is a copy of the local
            // row with the change, and the local row shows the change at once.
            const QUuid guid = QUuid::fromString(
                QStringLiteral("{%1-0000-4000-8000-000000000000}").arg(--guidNr, 8, 16, QLatin1Char('0')));
            if (schritt == QLatin1String("loeschen")) {
                f->journalAendern(1, 1, 2, QStringLiteral("Text3"),
                                  f->lokalWert(QStringLiteral("select Text3") + lokalerSatz, satz), 3, guid);
                f->store().exec(QStringLiteral("delete") + lokalerSatz, satz);
            } else if (schritt == QLatin1String("funktion")) {
                f->journalAendern(1, 1, 2, QStringLiteral("Text3"),
                                  f->lokalWert(QStringLiteral("select Text3") + lokalerSatz, satz), 1001, guid);
            } else {
                const QString feld = schritt.section('=', 0, 0);
                const QString wert = schritt.section('=', 1);
                f->journalAendern(1, 1, 2, feld, wert, 2, guid);
                QVariantMap p = satz;
                p.insert(QStringLiteral("w"), wert);
                f->store().exec(
                    QStringLiteral("update QXU_SyncTabelle set ") + feld + QStringLiteral(" = :w") + bedingung, p);
            }
            gespeichert << guidText(guid);
            UploadRunFixture::gibDateiFrei();
        }
        f->laufen();
        f->laufen();
        serverHatDieErsten();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(
            f->cloud().select(QStringLiteral("SELECT count(*) AS n FROM QXU_Aenderungen")).value(0).value("n").toInt(),
            gespeichert.size());

        QStringList gesendet;
        for (const QVariantMap &z : f->cloud().select(QStringLiteral("SELECT TYPSQL FROM QXU_Aenderungen ORDER BY ID")))
            gesendet << z.value(QStringLiteral("TYPSQL")).toString();
        QCOMPARE(gesendet.join(','), arten);
        QCOMPARE(f->lokalWert("select count(*) from QXU_Aenderungen").toInt(), 0);
        const auto server = f->cloud().dataRow(1, 1, 2);
        QVERIFY(server);
        if (erwartet == QLatin1String("geloescht")) {
            QCOMPARE(server->value("FlagGeloescht").toInt(), 1);
            QCOMPARE(f->lokalWert(QStringLiteral("select count(*)") + lokalerSatz, satz).toInt(), 0);
            return;
        }
        QCOMPARE(server->value("FlagGeloescht").toInt(), 0);
        for (const QString &paar : erwartet.split(',')) {
            const QString feld = paar.section('=', 0, 0);
            const QString wert = paar.section('=', 1);
            QCOMPARE(server->value(feld).toString(), wert);
            QCOMPARE(f->lokalWert(QStringLiteral("select ") + feld + lokalerSatz, satz).toString(), wert);
        }
    }

private:
    std::unique_ptr<UploadRunFixture> f;
};

QTEST_GUILESS_MAIN(tst_editupload)
#include "tst_editupload.moc"
