// Every write of a sync run to the data rows reports its change (DatenStand)
// inside its transaction, before its commit is visible, and once more after
// it: the flags of a full resynchronisation, each download slice and the
// final delete of the flagged rows. A list's copy in memory is current only
// while the count is unchanged, so a fill made right after such a commit
// never answers from a copy of the old rows, and a copy read in between
// is not kept.

#include "cloud/CloudServer.h"
#include "store/DM_Sqlite1.h"
#include "store/DatenStand.h"
#include "support/LaufStart.h"
#include "support/MassenMandant.h"
#include "support/StoreFixture.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int MM = 9;
constexpr int Liste = 1; // the list of MassenMandant's rows

// What the run's statements showed about one write transaction.
struct Schreiben {
    QString art;                // what it wrote
    bool vorDemCommit = false;  // the count had moved when its COMMIT was about to run
    bool nachDemCommit = false; // and moved again by the run's next statement (or its end)
};

} // namespace

class tst_aenderungsmeldung : public QObject {
    Q_OBJECT

private slots:
    void jedeSchreibendeTransaktionMeldet()
    {
        QTemporaryDir cloudDir;
        cloud::CloudServer wolke(cloudDir.filePath(QStringLiteral("cloud.sqlite")));
        QVERIFY(wolke.start());
        MassenMandantInCloud(wolke, MM, 300);
        StoreFixture store;
        store.startFromTemplate();
        MassenMandantInStore(store, MM);
        // Rows the server no longer has (the final delete removes them), and
        // a full resynchronisation that is due.
        store.exec(QStringLiteral("INSERT INTO QXU_SyncTabelle (MandantID, PLD_ID, OBJ_ID, PAR_ID, Sortierung, "
                                  "FlagGeloescht, SUB_ID) VALUES (:m, :pld, 100001, 0, 'alt', 0, 0), "
                                  "(:m, :pld, 100002, 0, 'alt', 0, 0)"),
                   {{"m", MM}, {"pld", Liste}});
        store.exec(QStringLiteral("INSERT OR REPLACE INTO QXU_Grundlagen (MandantID, KEYVALUE, TXTVALUE) "
                                  "VALUES (:m, 'LastFullSyncDate', :d)"),
                   {{"m", MM}, {"d", TDatenAusCloudThread::DatumAlsText(QDateTime::currentDateTime().addDays(-91))}});
        auto *verbindung = TMeineFDConnection::getInstance();
        verbindung->close();

        auto lauf = TDatenAusCloudThread::CreateWithSync(verbindung->clone(),
                                                         LaufStartBei(wolke.baseUrl(), 5000 + MM, QStringLiteral("x")));
        QList<Schreiben> schreiben;
        bool inTransaktion = false, geschrieben = false, nachCommitOffen = false;
        quint64 standBeimBegin = 0, standBeimCommit = 0;
        QString art;
        const auto stand = [] { return DatenStand::Stand(MM, Liste); };
        const auto nachCommitPruefen = [&] {
            if (nachCommitOffen)
                schreiben.last().nachDemCommit = stand() != standBeimCommit;
            nachCommitOffen = false;
        };
        static const QRegularExpression schreibtDaten(
            QStringLiteral("^(insert( or \\w+)? into|update|delete from)\\s+QXU_SyncTabelle\\b"),
            QRegularExpression::CaseInsensitiveOption);
        lauf->SetStatementHook([&](const QString &sql, bool remote) {
            if (remote)
                return;
            nachCommitPruefen();
            const QString s = sql.trimmed();
            if (s.startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive)) {
                inTransaktion = true;
                geschrieben = false;
                standBeimBegin = stand();
            } else if (s.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0) {
                if (geschrieben) {
                    standBeimCommit = stand();
                    schreiben << Schreiben{art, standBeimCommit != standBeimBegin, false};
                    nachCommitOffen = true;
                }
                inTransaktion = false;
            } else if (s.contains(schreibtDaten)) {
                art = s.section(QLatin1Char(' '), 0, 0).toUpper();
                if (inTransaktion) {
                    geschrieben = true;
                } else {
                    // Committed by itself: nothing can report before that.
                    schreiben << Schreiben{s + QStringLiteral(" (no transaction)"), false, false};
                }
            }
        });
        lauf->Execute();
        nachCommitPruefen();
        QVERIFY(lauf->Abgeschlossen());
        QCOMPARE(store.value(QStringLiteral("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = :m"), {{"m", MM}})
                     .toInt(),
                 300);

        QStringList arten, fehlend;
        for (const Schreiben &w : std::as_const(schreiben)) {
            if (!arten.contains(w.art))
                arten << w.art;
            if (!w.vorDemCommit || !w.nachDemCommit)
                fehlend << QStringLiteral("%1 (before the commit: %2, after it: %3)")
                               .arg(w.art, w.vorDemCommit ? QStringLiteral("yes") : QStringLiteral("no"),
                                    w.nachDemCommit ? QStringLiteral("yes") : QStringLiteral("no"));
        }
        QVERIFY2(fehlend.isEmpty(), qPrintable(fehlend.join(QLatin1Char('\n'))));
        // The flags, the slices and the final delete were all seen.
        QVERIFY2(arten.contains(QStringLiteral("UPDATE")) && arten.contains(QStringLiteral("INSERT"))
                     && arten.contains(QStringLiteral("DELETE")),
                 qPrintable(arten.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(tst_aenderungsmeldung)
#include "tst_aenderungsmeldung.moc"
