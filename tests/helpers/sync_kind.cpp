// A child process for tests: runs sync runs against a cloud stand-in into the
// local store of a given folder until one completes, as the main window
// chains them (a restart report hands over to the next run). Prints
// "ZEILEN <n>" after every 500 data rows it writes, so a test can kill it in
// the middle of the data download.
//
// A full resynchronisation flags the company's rows before it downloads;
// "MARKIERT <n>" is printed before its n-th flagging statement. With a stop
// number the child waits at that statement (inside its slice's open
// transaction) until it is killed; with a pause it sleeps that long before
// each flagging statement, so that its slices end and commit in between.
//
// With a point "GEHALTEN" the child stops at the first local statement after
// a commit that held a record back for a waiting change (a record added to
// the held-back records, or one held back again with a newer row), with
// "NACHGEHOLT" after one that took a record off them; it prints the point
// and waits there until it is killed.
//
// Arguments: <store folder> <cloud base URL> <company id> <company PIN>
//            [<stop at flagging statement n, 0: never> [<pause ms> [<point>]]]

#include "store/DM_Sqlite1.h"
#include "store/HeldBackRecords.h"
#include "store/StoreNames.h"
#include "support/LaufStart.h"
#include "support/StoreFixture.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <optional>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const QString ordner = QString::fromLocal8Bit(argv[1]);
    const QString basis = QString::fromLocal8Bit(argv[2]);
    const int mandant = QByteArray(argv[3]).toInt();
    const int pin = QByteArray(argv[4]).toInt();
    const int halt = argc > 5 ? QByteArray(argv[5]).toInt() : 0;
    const int pause = argc > 6 ? QByteArray(argv[6]).toInt() : 0;
    const QByteArray punkt = argc > 7 ? QByteArray(argv[7]) : QByteArray();
    std::optional<QString> gehalten; // the held-back records after the last commit seen

    StoreFixture store(ordner);
    store.start();
    int zeilen = 0;
    bool restart = false;
    int pos = 0, gesamt = 0;
    for (int n = 0; n < 20; ++n) {
        if (auto *c = TMeineFDConnection::getInstance())
            c->close();
        // The main window carries the saved restart state over on its first run.
        if (n == 0) {
            restart = store
                          .value("SELECT INTVALUE FROM QXU_Grundlagen WHERE MandantID = :m AND KEYVALUE = "
                                 "'threadIstRestart'",
                                 {{"m", mandant}})
                          .toInt()
                      != 0;
            pos = store
                      .value("SELECT INTVALUE FROM QXU_Grundlagen WHERE MandantID = :m AND KEYVALUE = "
                             "'threadRestartPos'",
                             {{"m", mandant}})
                      .toInt();
            gesamt = store
                         .value("SELECT INTVALUE FROM QXU_Grundlagen WHERE MandantID = :m AND KEYVALUE = "
                                "'threadRestartGesamt'",
                                {{"m", mandant}})
                         .toInt();
            if (auto *c = TMeineFDConnection::getInstance())
                c->close();
        }
        TDatenAusCloudThread *selbst = nullptr;
        bool uebergabe = false;
        TSyncStart start = LaufStartBei(basis, pin, QStringLiteral("x"));
        start.NotifyStatus = [&](QObject *, TSyncStatus s, bool r, int p, int g) {
            if (s == SyncRestart) {
                restart = r;
                pos = p;
                gesamt = g;
                uebergabe = true;
                selbst->Terminate();
            }
        };
        start.IstRestart = restart;
        start.RestartPos = pos;
        start.RestartGesamt = gesamt;
        auto lauf = TDatenAusCloudThread::CreateWithSync(TMeineFDConnection::getInstance()->clone(), std::move(start));
        selbst = lauf.get();
        lauf->SetDateienPfad(ordner + QStringLiteral("/TARN_Files"));
        int markiert = 0;
        bool nachCommit = true, imLesen = false;
        lauf->SetStatementHook([&, halt, pause](const QString &sql, bool remote) {
            if (!remote && !punkt.isEmpty() && !imLesen && nachCommit) {
                // Read on the run's own connection, on its thread.
                imLesen = true;
                const QString jetzt = selbst->GrundlagenLeseTXT(mandant, Schluessel::ZurueckgehalteneSaetze, QString());
                imLesen = false;
                nachCommit = false;
                const auto anzahl = [](const QString &t) { return HeldBackRecords::fromText(t).size(); };
                if (gehalten && jetzt != *gehalten
                    && ((punkt == "GEHALTEN" && anzahl(jetzt) >= anzahl(*gehalten))
                        || (punkt == "NACHGEHOLT" && anzahl(jetzt) < anzahl(*gehalten)))) {
                    std::printf("%s\n", punkt.constData());
                    std::fflush(stdout);
                    for (;;)
                        QThread::msleep(50); // until killed
                }
                gehalten = jetzt;
            }
            if (!remote && sql.trimmed().compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0)
                nachCommit = true;
            if (!remote && sql.startsWith(QLatin1String(" INSERT OR REPLACE into QXU_SyncTabelle"))
                && ++zeilen % 500 == 0) {
                std::printf("ZEILEN %d\n", zeilen);
                std::fflush(stdout);
            }
            if (!remote && sql.contains(QLatin1String("SET FlagGeloescht = 1"))) {
                ++markiert;
                if (pause > 0)
                    QThread::msleep(static_cast<unsigned long>(pause));
                std::printf("MARKIERT %d\n", markiert);
                std::fflush(stdout);
                while (halt > 0 && markiert == halt)
                    QThread::msleep(50); // until killed
            }
        });
        try {
            lauf->Execute();
        } catch (...) {
            // ends quietly, as on its thread
        }
        if (lauf->Abgeschlossen()) {
            std::printf("FERTIG %d\n", zeilen);
            std::fflush(stdout);
            return 0;
        }
        if (!uebergabe)
            return 1;
    }
    return 1;
}
