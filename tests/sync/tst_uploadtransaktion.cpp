// The edit upload's two transactions (a finished journal row copied into the
// change table with its status change; an applied change removed from journal
// and change table) are the run's own: the run's statement hook sees their
// BEGIN and COMMIT. A fault at either leaves journal, change table and the
// record as they were, and the next runs bring the change through once.

#include "support/UploadRunFixture.h"

#include "platform/remotedb.h"
#include "platform/sql.h"

#include <QtTest>

#include <memory>

namespace {

bool beginntMit(const QString &sql, const char *anfang)
{
    return sql.trimmed().startsWith(QLatin1String(anfang), Qt::CaseInsensitive);
}

// What the upload may touch locally, row by row.
QList<QList<QVariantList>> lokalerStand(UploadRunFixture &f)
{
    return {f.lokal("select * from QXU_SyncTabelleEDIT order by EDITGUID"),
            f.lokal("select * from QXU_Aenderungen order by PAT_GUID"),
            f.lokal("select * from QXU_SyncTabelle where MandantID = 1 and PLD_ID = 1 and OBJ_ID = 1")};
}

// The hook's state outlives the run (a page fetcher may call it later).
struct TFehler {
    QString nach;        // the statement after which ...
    bool remote = false; // ... (on the server or locally) ...
    QString anweisung;   // ... this local statement fails
    bool gesehen = false;
    bool ausgeloest = false;
};

} // namespace

class tst_uploadtransaktion : public QObject {
    Q_OBJECT

private slots:
    void fehlerLaesstAllesStehen_data()
    {
        QTest::addColumn<bool>("quittung"); // the removal step, else the copy step
        QTest::addColumn<QString>("nach");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<QString>("anweisung");
        QTest::newRow("Kopie: BEGIN") << false << "select * from QXU_SyncTabelleEDIT" << false << "BEGIN";
        QTest::newRow("Kopie: COMMIT") << false << "Update QXU_SyncTabelleEDIT" << false << "COMMIT";
        QTest::newRow("Entfernen: BEGIN") << true << "select GUIDEintrag" << true << "BEGIN";
        QTest::newRow("Entfernen: COMMIT") << true << "delete from QXU_Aenderungen" << false << "COMMIT";
    }
    void fehlerLaesstAllesStehen()
    {
        QFETCH(bool, quittung);
        QFETCH(QString, nach);
        QFETCH(bool, remote);
        QFETCH(QString, anweisung);

        UploadRunFixture f;
        f.laufen(); // the first run mirrors the demo company
        const QUuid g = f.journalAendern(1, 1, 1, QStringLiteral("Text3"), QStringLiteral("neu"));
        const auto serverStatus = [&] {
            return f.cloud()
                .select(QStringLiteral("SELECT EditStatus FROM QXU_Aenderungen WHERE GUIDEintrag = :g"),
                        {{QStringLiteral("g"), g.toString(QUuid::WithBraces).toUpper()}})
                .value(0)
                .value("EditStatus");
        };
        if (quittung) { // sent and applied, not yet acknowledged
            f.laufen([](TDatenAusCloudThread &l) {
                l.SetStatementHook([](const QString &sql, bool remote) {
                    if (remote && beginntMit(sql, "select GUIDEintrag"))
                        throw platform::remotedb::RemoteError(QStringLiteral("weg"));
                });
            });
            QCOMPARE(serverStatus().toInt(), 4);
        }
        const auto vorher = lokalerStand(f);

        auto fehler = std::make_shared<TFehler>(TFehler{nach, remote, anweisung});
        f.laufen([fehler](TDatenAusCloudThread &l) {
            l.SetStatementHook([fehler](const QString &sql, bool remote) {
                if (remote == fehler->remote && beginntMit(sql, qPrintable(fehler->nach)))
                    fehler->gesehen = true;
                else if (!remote && fehler->gesehen && !fehler->ausgeloest
                         && beginntMit(sql, qPrintable(fehler->anweisung))) {
                    fehler->ausgeloest = true;
                    throw platform::sql::SqlError(QStringLiteral("disk I/O error"), 10);
                }
            });
        });
        QVERIFY(fehler->ausgeloest);
        QCOMPARE(lokalerStand(f), vorher);
        if (quittung)
            QCOMPARE(serverStatus().toInt(), 4);
        else
            QVERIFY(serverStatus().isNull());

        f.laufen();
        f.laufen(); // the stand-in applies on receipt; this run acknowledges
        QCOMPARE(serverStatus().toInt(), 5);
        QCOMPARE(f.cloud().select("SELECT count(*) AS n FROM QXU_Aenderungen").value(0).value("n").toInt(), 1);
        QCOMPARE(f.lokalWert("select count(*) from QXU_SyncTabelleEDIT").toInt(), 0);
        QCOMPARE(f.lokalWert("select count(*) from QXU_Aenderungen").toInt(), 0);
        QCOMPARE(f.lokalWert("select Text3 from QXU_SyncTabelle where MandantID = 1 and PLD_ID = 1 and OBJ_ID = 1")
                     .toString(),
                 QStringLiteral("neu"));
    }
};

QTEST_GUILESS_MAIN(tst_uploadtransaktion)
#include "tst_uploadtransaktion.moc"
