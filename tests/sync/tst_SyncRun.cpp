// Whole sync runs against the cloud stand-in (in-process, HTTP on loopback)
// and a real local database: the first download of the demo company, an
// incremental run, the restart chain of a long download, and faults that
// must lose nothing.

#include "cloud/CloudServer.h"
#include "platform/field.h"
#include "support/LaufStart.h"
#include "support/StoreFixture.h"
#include "sync/SyncPauses.h"
#include "sync/Thread.DatenAusCloud.h"
#include "tables/Spalten.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

namespace {

// Drives whole sync runs of TDatenAusCloudThread against an in-process CloudServer reached over
// HTTP, writing into a fresh local database from StoreFixture, and checks the local tables against
// the server's afterwards. Each test slot sets up server data through wolke() and calls laufe with
// Optionen, which starts a run, pumps the main event loop until the run's thread ends and collects
// its status and progress reports in an Ergebnis. vergleicheMitServer compares every definition
// table and the visible data rows line by line, and pruefeEndzustand checks the company keys a
// completed run must leave behind. init and cleanup rebuild the server, its temporary directory,
// the local store and the shared pause settings for every slot, so no state carries over from one
// slot to the next. M is the demo company used wherever no other company is named.
constexpr int M = cloud::CloudStore::kDemoMandantID;
// Rows over which nteAnweisungFaellt deals out its statements.
constexpr int kTeile = 8;

// One report from a run, as recorded by laufe: status, restart, pos and gesamt are filled only for
// status reports, and text only for progress reports.
struct Bericht {
    QString art; // "S" status, "F" progress
    int status = -1;
    bool restart = false;
    int pos = 0;
    int gesamt = 0;
    QString text;

    // Compact form used to compare whole report sequences. A status report becomes S followed by
    // its number, so status 3 gives S3. A progress report becomes F followed by its unchanged
    // text, so "  0 / 12" gives "F  0 / 12".
    QString kurz() const
    {
        return art == QLatin1String("S") ? QStringLiteral("S%1").arg(status) : QStringLiteral("F") + text;
    }
};

// Settings for one call of laufe. A default value gives a plain run against the local server, with
// no restart position and no hooks.
struct Optionen {
    bool restart = false;
    int pos = 0;
    int gesamt = 0;
    QString basis; // empty: the stand-in
    QString versionB = QStringLiteral("Version3b");
    // Receives every SQL text the run executes, together with whether it went to the server (true)
    // or to the local database (false). laufe calls it after its own insert counting.
    TDatenAusCloudThread::TStatementHook hook;
    // Called after each report has been recorded, with the running thread, so a test can react to
    // a report; restartKette, for example, terminates the run on SyncRestart.
    std::function<void(TDatenAusCloudThread *, const Bericht &)> beiBericht;
    // Called on the main thread once the run has started.
    std::function<void(TDatenAusCloudThread *)> nachStart;
};

// Outcome of one run: all reports in arrival order, whether the run says it completed, how many
// local data-row inserts it made, and whether every report came in on the main thread.
struct Ergebnis {
    QList<Bericht> berichte;
    bool abgeschlossen = false;
    int einfuegungen = 0; // data rows written
    // Cleared when a report arrives on a thread other than the receiver's, or when a status report
    // names a sender other than the run itself.
    bool berichteImHauptthread = true;

    QStringList kurz() const
    {
        QStringList l;
        for (const auto &b : berichte)
            l << b.kurz();
        return l;
    }
    // Status codes only, in order, so tests can compare against SyncStatus sequences without the
    // progress texts getting in the way.
    QList<int> status() const
    {
        QList<int> l;
        for (const auto &b : berichte)
            if (b.art == QLatin1String("S"))
                l << b.status;
        return l;
    }
    // Progress texts only; restartKette takes the first one of each run to see where that run
    // resumed.
    QStringList fortschritt() const
    {
        QStringList l;
        for (const auto &b : berichte)
            if (b.art == QLatin1String("F"))
                l << b.text;
        return l;
    }
};

// Brings a value into one text form so that server rows and local rows compare equal even when
// they are stored differently. Invalid or null values become NULL; this is checked first, so a
// null Zahl column is NULL and not 0. Zahl columns become doubles with 15 significant digits, so
// 2.5 and "2.5" agree. Datum columns go through platform::Field into one fixed timestamp format.
// FlagGeloescht compares by its integer value, and every other column by its text.
QString norm(const QString &spalte, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    if (spalte.startsWith(QLatin1String("Zahl")))
        return QString::number(v.toDouble(), 'g', 15);
    if (spalte.startsWith(QLatin1String("Datum")))
        return platform::Field(spalte, v).asDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    if (spalte == QLatin1String("FlagGeloescht"))
        return QString::number(v.toInt());
    return v.toString();
}

// Column names of the data table as tables::syncTabelle lists them. Both sides of the data
// comparison use this list, so they select the same columns in the same order.
QStringList datenSpalten()
{
    return tables::syncTabelle().namen();
}

} // namespace

class tst_SyncRun : public QObject {
    Q_OBJECT

private:
    // Holds the server's SQLite file. cleanup destroys it last, after the server that uses it.
    std::unique_ptr<QTemporaryDir> m_cloudDir;
    // In-process server that the run reaches over HTTP at baseUrl(); its store() also gives the
    // test direct access to server data.
    std::unique_ptr<cloud::CloudServer> m_cloud;
    // The local database the run writes into; neuerLokalerSpeicher replaces it whenever a test
    // needs a fresh start.
    std::unique_ptr<StoreFixture> m_store;

    cloud::CloudStore &wolke() { return m_cloud->store(); }

    // Replaces the local database with a fresh copy of the template and writes the keys a run
    // needs before it can start. These are the company id and a device GUID in INTERNAL, and the
    // three Crypto values of the company in QXU_Grundlagen. The old fixture is reset first, so two
    // fixtures never exist at the same time.
    void neuerLokalerSpeicher(int mandant = M, int c1 = 8061, int c2 = 7190, int c3 = 6029)
    {
        m_store.reset();
        m_store = std::make_unique<StoreFixture>();
        m_store->startFromTemplate();
        m_store->exec("INSERT OR REPLACE INTO INTERNAL (KEYVALUE, INTVALUE) VALUES ('Mandant_ID', :m)",
                      {{"m", mandant}});
        m_store->exec("INSERT OR REPLACE INTO INTERNAL (KEYVALUE, TXTVALUE) VALUES ('DeviceGuid', "
                      "'{6F9619FF-8B86-D011-B42D-00C04FC964FF}')");
        for (auto [k, v] : {std::pair{"Crypto1", c1}, std::pair{"Crypto2", c2}, std::pair{"Crypto3", c3}})
            m_store->exec("INSERT OR REPLACE INTO QXU_Grundlagen (MandantID, KEYVALUE, INTVALUE) VALUES (:m, :k, :v)",
                          {{"m", mandant}, {"k", QString::fromLatin1(k)}, {"v", v}});
    }

    // Reads one company key from QXU_Grundlagen, from INTVALUE unless another column is asked for,
    // and for the demo company unless another is given. The column name is pasted straight into
    // the SQL text, so callers pass only fixed column names.
    QVariant schluessel(const QString &key, const QString &spalte = QStringLiteral("INTVALUE"), int mandant = M)
    {
        return m_store->value(
            QStringLiteral("SELECT %1 FROM QXU_Grundlagen WHERE MandantID = :m AND KEYVALUE = :k").arg(spalte),
            {{"m", mandant}, {"k", key}});
    }

    // One run, driven as the main window drives it; waits for its thread.
    void laufe(const Optionen &o, Ergebnis &e)
    {
        // Lives on the calling thread and is passed as ReportReceiver; merke checks that every
        // report arrives on this object's thread.
        QObject empfaenger;
        // Set right after creation and before start, so the status callback can compare each
        // sender with the run.
        TDatenAusCloudThread *selbst = nullptr;
        // Records a report and then hands it to beiBericht. A report that arrives on any other
        // thread clears berichteImHauptthread.
        auto merke = [&](const Bericht &b) {
            if (QThread::currentThread() != empfaenger.thread())
                e.berichteImHauptthread = false;
            e.berichte << b;
            if (o.beiBericht)
                o.beiBericht(selbst, b);
        };
        // Counts local inserts into QXU_SyncTabelle. It is atomic because the statement hook may
        // be called from the run's thread while this thread reads the value.
        std::atomic<int> einfuegungen{0};
        // An empty basis selects this server's own URL.
        TSyncStart start = LaufStartBei(o.basis.isEmpty() ? m_cloud->baseUrl() : o.basis, cloud::CloudStore::kDemoPin,
                                        QStringLiteral("palk"), 101, o.versionB);
        // Each status report must name the run itself as its sender; any other sender also clears
        // berichteImHauptthread.
        start.NotifyStatus = [&](QObject *sender, TSyncStatus s, bool r, int p, int g) {
            if (sender != selbst)
                e.berichteImHauptthread = false;
            merke({"S", s, r, p, g, {}});
        };
        start.NotifyFortschritt = [&](QObject *, const QString &t) { merke({"F", -1, false, 0, 0, t}); };
        start.IstRestart = o.restart;
        start.RestartPos = o.pos;
        start.RestartGesamt = o.gesamt;
        start.ReportReceiver = &empfaenger;
        // The run gets its own clone of the shared connection and takes the start settings by
        // move, so start must not be used after this line.
        auto lauf = TDatenAusCloudThread::CreateWithSync(TMeineFDConnection::getInstance()->clone(), std::move(start));
        selbst = lauf.get();
        lauf->SetDateienPfad(m_store->folder() + "/TARN_Files/Mandant_4772");
        auto hook = o.hook;
        // Installed before start. It counts only local statements whose text begins exactly with
        // the insert prefix, leading space included, and then forwards every statement to the
        // test's own hook.
        lauf->SetStatementHook([&einfuegungen, hook](const QString &sql, bool remote) {
            if (!remote && sql.startsWith(QLatin1String(" INSERT OR REPLACE into QXU_SyncTabelle")))
                ++einfuegungen;
            if (hook)
                hook(sql, remote);
        });
        lauf->start();
        // Runs on the main thread after the run has started and before the wait loop, so a test
        // can act on the running thread or change the server meanwhile.
        if (o.nachStart)
            o.nachStart(lauf.get());
        QElapsedTimer t;
        t.start();
        // Pumps events in slices of up to 20 ms, so queued reports reach empfaenger while the
        // thread works. The wait is limited to 240000 ms, which is 240 s.
        while (!lauf->isFinished() && t.elapsed() < 240000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QVERIFY2(lauf->isFinished(), "run did not end");
        // One more pass delivers reports that were queued just before the thread finished, such as
        // the final stop status.
        QCoreApplication::processEvents();
        e.abgeschlossen = lauf->Abgeschlossen();
        e.einfuegungen = einfuegungen.load();
    }

    // Reads every server row of a definition table for a company into normalised text lines,
    // sorted so that row order does not matter. The column list comes from the first row's keys,
    // minus SyncVersion, and is handed back through spalten so that lokaleZeilen selects the same
    // columns. A server table with no rows leaves spalten empty.
    QStringList serverDefinitionen(const QString &tabelle, QStringList &spalten, int mandant)
    {
        QStringList zeilen;
        spalten.clear();
        for (const QVariantMap &r :
             wolke().select(QStringLiteral("SELECT * FROM %1 WHERE MandantID = %2").arg(tabelle).arg(mandant))) {
            if (spalten.isEmpty()) {
                spalten = r.keys();
                spalten.removeAll(QStringLiteral("SyncVersion"));
            }
            QStringList z;
            for (const QString &s : spalten)
                z << s + "=" + norm(s, r.value(s));
            zeilen << z.join('|');
        }
        zeilen.sort();
        return zeilen;
    }

    // Builds the same text lines from the local database, for the given columns and WHERE clause.
    // With no columns it returns an empty list rather than running an empty SELECT.
    QStringList lokaleZeilen(const QString &tabelle, const QStringList &spalten, const QString &wo)
    {
        QStringList zeilen;
        if (spalten.isEmpty())
            return zeilen;
        for (const QVariantList &r :
             m_store->rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(spalten.join(", "), tabelle, wo))) {
            QStringList z;
            for (int i = 0; i < spalten.size(); ++i)
                z << spalten[i] + "=" + norm(spalten[i], r[i]);
            zeilen << z.join('|');
        }
        zeilen.sort();
        return zeilen;
    }

    // Server data rows of a company as text lines, fetched list by list with dataRows for each
    // distinct PLD_ID. Rows with FlagGeloescht set are left out, because they are expected to be
    // absent locally.
    QStringList serverDaten(int mandant = M)
    {
        const QStringList spalten = datenSpalten();
        QStringList zeilen;
        for (const QVariantMap &p :
             wolke().select("SELECT DISTINCT PLD_ID FROM QXU_SyncTabelle WHERE MandantID = :m", {{"m", mandant}})) {
            for (const QVariantMap &r : wolke().dataRows(mandant, p.value("PLD_ID").toInt())) {
                if (r.value("FlagGeloescht").toInt() != 0)
                    continue;
                QStringList z;
                for (const QString &s : spalten)
                    z << s + "=" + norm(s, r.value(s));
                zeilen << z.join('|');
            }
        }
        zeilen.sort();
        return zeilen;
    }

    // Asserts that every definition table and the data table hold locally exactly what the server
    // holds for the company.
    void vergleicheMitServer(int mandant = M)
    {
        for (const QString &t : cloud::CloudStore::definitionTables()) {
            QStringList spalten;
            const QStringList server = serverDefinitionen(t, spalten, mandant);
            QStringList lokal = lokaleZeilen(t, spalten, QStringLiteral("MandantID = %1").arg(mandant));
            // An empty server table gives no columns to compare, so the local table must have no
            // rows for the company; the QCOMPARE after it then compares two empty lists.
            if (spalten.isEmpty())
                QCOMPARE(
                    m_store->value(QStringLiteral("SELECT count(*) FROM %1 WHERE MandantID = %2").arg(t).arg(mandant))
                        .toInt(),
                    0);
            QCOMPARE(lokal, server);
        }
        QCOMPARE(lokaleZeilen("QXU_SyncTabelle", datenSpalten(), QStringLiteral("MandantID = %1").arg(mandant)),
                 serverDaten(mandant));
    }

    // Asserts the keys a completed run leaves behind. SyncVersion must equal the server's version
    // and LastSyncTimeStamp the server's highest MUTZahl. All restart keys and
    // threadFlagGeloeschtNichtLaden must be back to 0, SyncTimeStamp must be empty and
    // LastMandantID must be 0. The three sync dates must be set and must not lie in the future.
    void pruefeEndzustand(int mandant = M)
    {
        QCOMPARE(schluessel("SyncVersion", "INTVALUE", mandant).toInt(), wolke().syncVersion(mandant));
        QCOMPARE(schluessel("LastSyncTimeStamp", "TXTVALUE", mandant).toString().toLongLong(), wolke().maxMUTZahl());
        QCOMPARE(schluessel("threadIstRestart", "INTVALUE", mandant).toInt(), 0);
        QCOMPARE(schluessel("threadRestartPos", "INTVALUE", mandant).toInt(), 0);
        QCOMPARE(schluessel("threadRestartGesamt", "INTVALUE", mandant).toInt(), 0);
        QCOMPARE(schluessel("threadFlagGeloeschtNichtLaden", "INTVALUE", mandant).toInt(), 0);
        QCOMPARE(schluessel("SyncTimeStamp", "TXTVALUE", mandant).toString(), QString());
        QCOMPARE(m_store->value("SELECT INTVALUE FROM INTERNAL WHERE KEYVALUE = 'LastMandantID'").toInt(), 0);
        // Fallback date for TextAlsDatum, so a date that is unset or cannot be read fails the
        // check below.
        const QDateTime nie(QDate(1900, 1, 1), QTime(0, 0));
        for (const char *k : {"LastSyncDate", "DTLastLocalFullSync", "LastFullSyncDate"}) {
            const QDateTime d = TDatenAusCloudThread::TextAlsDatum(schluessel(k, "TXTVALUE", mandant).toString(), nie);
            QVERIFY2(d != nie && d <= QDateTime::currentDateTime(), k);
        }
    }

    // Counts every local data row of the company, whether or not FlagGeloescht is set.
    int lokaleDatenzeilen(int mandant = M)
    {
        return m_store->value("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = :m", {{"m", mandant}}).toInt();
    }

    // A company that has nothing but `anzahl` data rows in list 1.
    void massenMandant(int mandant, int anzahl)
    {
        cloud::MandantInfo mi;
        mi.id = mandant;
        // The pin is 5000 plus the company id, so company 7 gets 5007.
        mi.pin = 5000 + mandant;
        mi.kennwort = "x";
        mi.firma = "Massen";
        mi.crypto1 = 11;
        mi.crypto2 = 22;
        mi.crypto3 = 33;
        wolke().addMandant(mi);
        wolke().bulkInsertDataRows(mandant, 1, anzahl, 1);
        // The local store gets the same Crypto values the server company was given.
        neuerLokalerSpeicher(mandant, 11, 22, 33);
    }

private slots:
    // Resets the shared pause settings first, so a shortened retry set by an earlier slot does not
    // carry over. It then starts a fresh server on a new temporary file, seeds the demo company
    // and builds a fresh local store.
    void init()
    {
        syncPauses().reset();
        m_cloudDir = std::make_unique<QTemporaryDir>();
        m_cloud = std::make_unique<cloud::CloudServer>(m_cloudDir->filePath("cloud.sqlite"));
        QVERIFY(m_cloud->start());
        wolke().seedDemo({});
        neuerLokalerSpeicher();
    }
    // Tears down in the reverse order of init: the store, then the server, then the server's
    // directory.
    void cleanup()
    {
        m_store.reset();
        m_cloud.reset();
        m_cloudDir.reset();
        syncPauses().reset();
    }

    void ersterAbgleichUndInkrementell()
    {
        // G is the number of server rows of company 1 not flagged as deleted; the first run must
        // insert exactly these rows and report G as its total.
        const int G = wolke()
                          .select("SELECT count(*) n FROM QXU_SyncTabelle WHERE MandantID = 1 AND FlagGeloescht = 0")
                          .first()
                          .value("n")
                          .toInt();
        QVERIFY(G > 0);
        Ergebnis e;
        laufe({}, e);
        QVERIFY(e.abgeschlossen);
        QVERIFY(e.berichteImHauptthread);
        vergleicheMitServer();
        pruefeEndzustand();
        // Texts arrive unscrambled, NULL stays NULL.
        QCOMPARE(m_store->value("SELECT Text1 FROM QXU_SyncTabelle WHERE MandantID = 1 AND PLD_ID = 1 AND OBJ_ID = 1")
                     .toString(),
                 QStringLiteral("Bäckerei Sommer"));
        QCOMPARE(m_store->value("SELECT count(*) FROM QXU_SyncTabelle WHERE PLD_ID = 2 AND Memo2 IS NULL").toInt(), 4);
        QCOMPARE(m_store->value("SELECT count(*) FROM QXU_SyncTabelle WHERE PLD_ID = 3 AND Text5 IS NULL").toInt(), 3);
        QCOMPARE(schluessel("GrundlagenChanged").toInt(), 1);
        QCOMPARE(schluessel("ServerVersion").toInt(), 20);
        // Reports: start, one per reporting definition table and one after
        // all eight, the data download (start again, progress), stop.
        const QString g = QString::number(G);
        // Each progress text is two spaces, the position, a slash and the total. With G = 12, for
        // example, the first text is "  0 / 12" and the last two are "  12 / 12".
        QCOMPARE(e.kurz(), (QStringList{"S1", "S3", "S3", "S3", "S3", "S3", "S3", "F  0 / " + g, "S1",
                                        "F  " + g + " / " + g, "F  " + g + " / " + g, "S2"}));
        // Every visible server row is inserted exactly once.
        QCOMPARE(e.einfuegungen, G);

        // The server changes, adds, flags and removes rows and definitions.
        wolke().putDataRow(M, 1, 2, {{"Text1", QStringLiteral("Weingut Albrecht & Söhne")}, {"Text3", QVariant()}});
        wolke().putDataRow(M, 3, 4, {{"Text1", QStringLiteral("Wärmepumpe")}, {"Text4", "K-1003"}, {"Zahl3", 2.5}});
        wolke().flagDataRowDeleted(M, 2, 2);
        wolke().removeDataRow(M, 3, 1); // without trace: no client learns of it
        auto liste3 = wolke().select("SELECT * FROM QXU_ListenDef WHERE MandantID = 1 AND PLD_ID = 3").first();
        liste3.remove("SyncVersion");
        liste3.remove("MandantID");
        liste3["PLD_Bezeichnung"] = QStringLiteral("Anlagen");
        wolke().putDefinition("QXU_ListenDef", M, liste3);
        wolke().putDefinition("QXU_FelderDef", M,
                              {{"PFD_KEY", 45},
                               {"PFD_PLD_ID", 3},
                               {"PFD_Bezeichnung", "Leistung"},
                               {"PFD_FeldName", "Zahl3"},
                               {"PFD_Reihenfolge", 6},
                               {"PFD_FeldTyp", 4}});
        wolke().removeDefinition("QXU_UserFilter", M, 1);
        wolke().removeDefinition("QXU_FilterDef", M, 1);

        // A second run on the same local store, so this one is incremental.
        Ergebnis e2;
        laufe({}, e2);
        QVERIFY(e2.abgeschlossen);
        QCOMPARE(e2.einfuegungen, 3); // only what changed
        QCOMPARE(e2.status(),
                 (QList<int>{SyncStatusStart, SyncStatusListen, SyncStatusListen, SyncStatusStart, SyncStatusStop}));
        // The row flagged on the server has been removed locally.
        QCOMPARE(m_store->value("SELECT count(*) FROM QXU_SyncTabelle WHERE PLD_ID = 2 AND OBJ_ID = 2").toInt(), 0);
        QCOMPARE(m_store->value("SELECT count(*) FROM QXU_FilterDef").toInt(), 0);
        QCOMPARE(m_store->value("SELECT PLD_Bezeichnung FROM QXU_ListenDef WHERE PLD_ID = 3").toString(),
                 QStringLiteral("Anlagen"));
        // The silently removed row is still here; everything else matches.
        QCOMPARE(m_store->value("SELECT count(*) FROM QXU_SyncTabelle WHERE PLD_ID = 3 AND OBJ_ID = 1").toInt(), 1);
        // Removed by hand so the full comparison can pass; an incremental run keeps rows the
        // server dropped without a flag.
        m_store->exec("DELETE FROM QXU_SyncTabelle WHERE PLD_ID = 3 AND OBJ_ID = 1");
        vergleicheMitServer();
        pruefeEndzustand();
    }

    // A full resynchronisation (every 90 days) clears rows the server lost
    // without trace and still brings rows whose change counter is 0.
    void vollabgleich()
    {
        Ergebnis e;
        laufe({}, e);
        QVERIFY(e.abgeschlossen);
        wolke().removeDataRow(M, 3, 1);
        // This row's change counter is set to 0; after the full run below it must still be present
        // locally.
        wolke().exec("UPDATE QXU_SyncTabelle SET MUTZahl = 0 WHERE MandantID = 1 AND PLD_ID = 3 AND OBJ_ID = 2");
        QCOMPARE(wolke()
                     .select("SELECT MUTZahl FROM QXU_SyncTabelle WHERE PLD_ID = 3 AND OBJ_ID = 2")
                     .first()
                     .value("MUTZahl")
                     .toInt(),
                 0);
        // One day short of the interval: no full resynchronisation.
        m_store->exec("UPDATE QXU_Grundlagen SET TXTVALUE = :d WHERE MandantID = 1 AND KEYVALUE = 'LastFullSyncDate'",
                      {{"d", TDatenAusCloudThread::DatumAlsText(QDateTime::currentDateTime().addDays(-89))}});
        Ergebnis e2;
        laufe({}, e2);
        QVERIFY(e2.abgeschlossen);
        // Still present, because the run was incremental.
        QCOMPARE(m_store->value("SELECT count(*) FROM QXU_SyncTabelle WHERE PLD_ID = 3 AND OBJ_ID = 1").toInt(), 1);

        // 2160 hours, that is 2160 * 3600 seconds, is exactly 90 days, so this run falls due for
        // the full resynchronisation.
        m_store->exec("UPDATE QXU_Grundlagen SET TXTVALUE = :d WHERE MandantID = 1 AND KEYVALUE = 'LastFullSyncDate'",
                      {{"d", TDatenAusCloudThread::DatumAlsText(QDateTime::currentDateTime().addSecs(-2160 * 3600))}});
        Ergebnis e3;
        laufe({}, e3);
        QVERIFY(e3.abgeschlossen);
        // The silently removed row is gone, while the row with counter 0 is kept.
        QCOMPARE(m_store->value("SELECT count(*) FROM QXU_SyncTabelle WHERE PLD_ID = 3 AND OBJ_ID = 1").toInt(), 0);
        QCOMPARE(m_store->value("SELECT count(*) FROM QXU_SyncTabelle WHERE PLD_ID = 3 AND OBJ_ID = 2").toInt(), 1);
        vergleicheMitServer();
    }

    // 25,000 rows arrive in three runs of 10,000, 10,000 and 5,000, each
    // later run resuming from the position the company keys carry.
    void restartKette()
    {
        constexpr int MM = 7;
        massenMandant(MM, 25000);
        // Definitions of the company: the first run of the chain downloads
        // them, the next ones only what changed on the server meanwhile.
        wolke().putDefinition("QXU_ListenDef", MM, {{"PLD_ID", 1}, {"PLD_Bezeichnung", "Objekte"}});
        wolke().putDefinition("QXU_FelderDef", MM,
                              {{"PFD_KEY", 1},
                               {"PFD_PLD_ID", 1},
                               {"PFD_Bezeichnung", "Name"},
                               {"PFD_FeldName", "Text1"},
                               {"PFD_Reihenfolge", 1},
                               {"PFD_FeldTyp", 1}});
        wolke().putDefinition("QXU_FelderDef", MM,
                              {{"PFD_KEY", 2},
                               {"PFD_PLD_ID", 1},
                               {"PFD_Bezeichnung", "Ort"},
                               {"PFD_FeldName", "Text2"},
                               {"PFD_Reihenfolge", 2},
                               {"PFD_FeldTyp", 1}});
        int gesamtEinfuegungen = 0;
        QList<QStringList> ersteFortschritte;
        QList<int> proLauf;
        QList<int> definitionsZeilen; // definition rows written per run
        QList<int> listenBerichte;    // SyncStatusListen reports per run
        // Counts local inserts into any definition table during one run; it is reset before each
        // run.
        std::atomic<int> defZeilen{0};
        Optionen o;
        // Ends each run of the chain at its restart report; the loop then reads the restart keys
        // that the run stored.
        o.beiBericht = [](TDatenAusCloudThread *lauf, const Bericht &b) {
            if (b.art == "S" && b.status == SyncRestart)
                lauf->Terminate(); // as the main window does
        };
        const QStringList defTabellen = cloud::CloudStore::definitionTables();
        // The prefix ends with a space after the table name, so only that exact table matches and
        // not a longer name that starts with it.
        o.hook = [&defZeilen, defTabellen](const QString &sql, bool remote) {
            if (remote)
                return;
            for (const QString &t : defTabellen)
                if (sql.startsWith(QStringLiteral(" INSERT OR REPLACE into ") + t + u' '))
                    ++defZeilen;
        };
        for (int n = 0; n < 3; ++n) {
            if (n == 2) // between two runs of the chain
                wolke().putDefinition("QXU_ListenDef", MM, {{"PLD_ID", 1}, {"PLD_Bezeichnung", "Objekte neu"}});
            defZeilen = 0;
            Ergebnis e;
            laufe(o, e);
            gesamtEinfuegungen += e.einfuegungen;
            proLauf << e.einfuegungen;
            // mid(0, 1) keeps at most the first progress text, so a run without any progress adds
            // an empty list and the comparison below fails.
            ersteFortschritte << e.fortschritt().mid(0, 1);
            definitionsZeilen << defZeilen.load();
            listenBerichte << int(e.status().count(SyncStatusListen));
            // The first two runs stop at their restart point: pos is 10000 after run 0 and 20000
            // after run 1, with a total of 25000 each time.
            if (n < 2) {
                QVERIFY(!e.abgeschlossen);
                const Bericht letzter = e.berichte.last();
                QCOMPARE(letzter.status, int(SyncRestart));
                QVERIFY(letzter.restart);
                QCOMPARE(letzter.pos, 10000 * (n + 1));
                QCOMPARE(letzter.gesamt, 25000);
                // What the main window carries over.
                o.restart = schluessel("threadIstRestart", "INTVALUE", MM).toBool();
                o.pos = schluessel("threadRestartPos", "INTVALUE", MM).toInt();
                o.gesamt = schluessel("threadRestartGesamt", "INTVALUE", MM).toInt();
                QVERIFY(o.restart);
                QCOMPARE(o.pos, letzter.pos);
                QCOMPARE(o.gesamt, 25000);
            } else {
                QVERIFY(e.abgeschlossen);
            }
        }
        // 10000 + 10000 + 5000 = 25000, so each run picked up where the previous one stopped.
        QCOMPARE(proLauf, (QList<int>{10000, 10000, 5000}));
        QCOMPARE(gesamtEinfuegungen, 25000); // none twice
        QCOMPARE(ersteFortschritte, (QList<QStringList>{{"  0 / 25000"}, {"  10000 / 25000"}, {"  20000 / 25000"}}));
        QCOMPARE(lokaleDatenzeilen(MM), 25000);
        // The number of distinct OBJ_IDs equals the row count, so no object was written twice.
        QCOMPARE(m_store->value("SELECT count(DISTINCT OBJ_ID) FROM QXU_SyncTabelle WHERE MandantID = 7").toInt(),
                 25000);
        // Three definition rows in the first run, none in the second, the
        // changed list in the third.
        QCOMPARE(definitionsZeilen, (QList<int>{3, 0, 1}));
        // The first and third runs report definition work; the middle one, with nothing changed on
        // the server, reports none.
        QVERIFY(listenBerichte[0] > 0);
        QCOMPARE(listenBerichte[1], 0);
        QVERIFY(listenBerichte[2] > 0);
        QCOMPARE(
            m_store->value("SELECT PLD_Bezeichnung FROM QXU_ListenDef WHERE MandantID = 7 AND PLD_ID = 1").toString(),
            QStringLiteral("Objekte neu"));
        vergleicheMitServer(MM); // every row with the server's values
        pruefeEndzustand(MM);
    }

    // faults

    void hostWegUndWieder()
    {
        // The port is kept so the server can come back at the same address the run was started
        // with.
        const int port = m_cloud->port();
        m_cloud->stop();
        // The run tries again every 100 ms instead of every 5.1 s.
        syncPauses().hostRetryMs = 100;
        Optionen o;
        // Pumps events for about 500 ms, time for several 100 ms retries against the stopped
        // server, and then restarts the server on the same port.
        o.nachStart = [&](TDatenAusCloudThread *) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 500)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QVERIFY(m_cloud->start(port));
        };
        Ergebnis e;
        laufe(o, e);
        QVERIFY(e.abgeschlossen);
        vergleicheMitServer();
        pruefeEndzustand();
    }

    void nurVersion3a()
    {
        // With the Version3b base path down, the run must still complete and reach the server's
        // state.
        m_cloud->setBasePathDown("Version3b", true);
        Ergebnis e;
        laufe({}, e);
        QVERIFY(e.abgeschlossen);
        vergleicheMitServer();
        pruefeEndzustand();
    }

    // Without the version the stored version becomes 0, so the next run
    // fetches every definition again: nothing is lost.
    void versionsEndpunktFaellt()
    {
        m_cloud->setVersionEndpointFails(true);
        Ergebnis e;
        laufe({}, e);
        QVERIFY(e.abgeschlossen);
        // The run completes, but the stored version is 0.
        QCOMPARE(schluessel("SyncVersion").toInt(), 0);
        vergleicheMitServer();
        m_cloud->setVersionEndpointFails(false);
        wolke().putDefinition("QXU_FilterDef", M,
                              {{"PFI_ID", 2}, {"PFI_PLD_ID", 1}, {"PFI_Name", "Neu"}, {"PFI_SQL", "1=1"}});
        Ergebnis e2;
        laufe({}, e2);
        QVERIFY(e2.abgeschlossen);
        // At least two definition reports, because the stored version 0 makes the run fetch the
        // definitions again.
        QVERIFY(e2.status().count(SyncStatusListen) >= 2);
        vergleicheMitServer();
        pruefeEndzustand();
    }

    // The connection goes after the first definition table and cannot be
    // made again: the other tables are skipped, so the run must not store
    // the new definition version, or they would never come.
    void verbindungWegWaehrendDefinitionen()
    {
        Optionen o;
        // Atomic because nachStart writes it on the main thread while the statement hook may read
        // it from the run's thread.
        std::atomic<TDatenAusCloudThread *> lauf{nullptr};
        o.nachStart = [&](TDatenAusCloudThread *l) { lauf = l; };
        o.hook = [&](const QString &sql, bool remote) {
            // At the first local delete from QXU_ListenDef, both base paths are taken down and the
            // run's remote connection is closed. Nothing happens until nachStart has stored the
            // run.
            if (!remote && sql.startsWith(QLatin1String(" delete from QXU_ListenDef")) && lauf.load()) {
                m_cloud->setBasePathDown("Version3a", true);
                m_cloud->setBasePathDown("Version3b", true);
                lauf.load()->FRemoteDBDatabase1.disconnect();
            }
        };
        Ergebnis e;
        laufe(o, e);
        // The 3 list definitions written before the cut stay, the field definitions never arrive,
        // and the version stays 0.
        QCOMPARE(m_store->value("SELECT count(*) FROM QXU_ListenDef").toInt(), 3);
        QCOMPARE(m_store->value("SELECT count(*) FROM QXU_FelderDef").toInt(), 0);
        QCOMPARE(schluessel("SyncVersion").toInt(), 0);

        // With all server switches reset, a clean run catches up.
        m_cloud->resetSwitches();
        Ergebnis e2;
        laufe({}, e2);
        QVERIFY(e2.abgeschlossen);
        vergleicheMitServer();
        pruefeEndzustand();
    }

    // The n-th statement of a run fails (on the server, or locally because
    // the file is locked); the next clean run reaches the server's state.
    // The statements are dealt out in turn over kTeile rows (row k takes
    // n = k, k + kTeile, ...), so that ctest runs the rows side by side;
    // together they make every statement fail once.
    void nteAnweisungFaellt_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::addColumn<int>("teil");
        // Server rows make the server fail; the lokal gesperrt rows make a local statement fail.
        // Row t covers n = t, t + 8, and so on.
        for (int t = 1; t <= kTeile; ++t)
            QTest::addRow("server-%d", t) << true << t;
        for (int t = 1; t <= kTeile; ++t)
            QTest::addRow("lokal gesperrt-%d", t) << false << t;
    }
    void nteAnweisungFaellt()
    {
        QFETCH(bool, remote);
        QFETCH(int, teil);
        // Count the statements of a clean first run.
        std::atomic<int> zaehler{0};
        {
            Optionen o;
            // Counts only the statements on the side that the row makes fail.
            o.hook = [&](const QString &, bool r) {
                if (r == remote)
                    ++zaehler;
            };
            Ergebnis e;
            laufe(o, e);
            QVERIFY(e.abgeschlossen);
        }
        const int anzahl = zaehler.load();
        // More than 10 means each of the eight rows, with teil from 1 to 8, gets at least one n to
        // test.
        QVERIFY(anzahl > 10);
        // With teil 3 and anzahl 20, n takes the values 3, 11 and 19; each n starts from a fresh
        // local store.
        for (int n = teil; n <= anzahl; n += kTeile) {
            neuerLokalerSpeicher();
            std::atomic<int> i{0};
            Optionen o;
            if (remote) {
                m_cloud->failStatementAt(n);
            } else {
                // Counts local statements and throws a busy error on the n-th one, as a locked
                // database file would.
                o.hook = [&](const QString &, bool r) {
                    if (!r && ++i == n)
                        throw platform::sql::SqlError(QStringLiteral("database is locked"), 5 /* SQLITE_BUSY */);
                };
            }
            Ergebnis e;
            laufe(o, e);
            // Reset to 0 before the recovery run, which runs without any hook.
            m_cloud->failStatementAt(0);
            Ergebnis e2;
            laufe({}, e2);
            QVERIFY2(e2.abgeschlossen, qPrintable(QStringLiteral("n = %1").arg(n)));
            vergleicheMitServer();
            // Stops at the first n that fails, so the warning names it and later values of n are
            // not tried.
            if (QTest::currentTestFailed()) {
                qWarning() << "failing statement" << n;
                return;
            }
            pruefeEndzustand();
        }
    }

    // A run terminated in the middle of the data download keeps what it
    // wrote, never claims a row it did not write, stores neither the
    // definition version nor the end state, and the next run completes.
    void terminiertImDatendownload()
    {
        constexpr int MM = 8;
        massenMandant(MM, 6000);
        Optionen o;
        TDatenAusCloudThread *lauf = nullptr;
        std::atomic<int> n{0};
        o.nachStart = [&](TDatenAusCloudThread *l) { lauf = l; };
        o.hook = [&](const QString &sql, bool remote) {
            // Terminates the run at the 3001st local data insert it sees, about halfway through
            // 6000 rows.
            if (!remote && sql.startsWith(QLatin1String(" INSERT OR REPLACE into QXU_SyncTabelle")) && ++n == 3001)
                lauf->Terminate();
        };
        Ergebnis e;
        laufe(o, e);
        QVERIFY(!e.abgeschlossen);
        QVERIFY(!e.status().contains(SyncStatusStop));
        QCOMPARE(schluessel("SyncVersion", "INTVALUE", MM).toInt(), 0);
        // threadFlagGeloeschtNichtLaden stays at 1 after the cut.
        QCOMPARE(schluessel("threadFlagGeloeschtNichtLaden", "INTVALUE", MM).toInt(), 1);
        // w is the stored LastSyncTimeStamp. bisW counts the server rows with MUTZahl up to w, and
        // the local row count must equal it exactly, so the stored mark covers only rows that were
        // really written.
        const qint64 w = schluessel("LastSyncTimeStamp", "TXTVALUE", MM).toString().toLongLong();
        const int bisW =
            wolke()
                .select("SELECT count(*) n FROM QXU_SyncTabelle WHERE MandantID = 8 AND MUTZahl <= :w", {{"w", w}})
                .first()
                .value("n")
                .toInt();
        // Strictly between 0 and 6000, so the cut fell inside the download.
        QVERIFY(bisW > 0 && bisW < 6000);
        QCOMPARE(lokaleDatenzeilen(MM), bisW);

        Ergebnis e2;
        laufe({}, e2);
        QVERIFY(e2.abgeschlossen);
        QCOMPARE(lokaleDatenzeilen(MM), 6000);
        // The next run inserts only the rows above w; with bisW = 3000, for example, it inserts
        // 3000.
        QCOMPARE(e2.einfuegungen, 6000 - bisW);
        vergleicheMitServer(MM);
        pruefeEndzustand(MM);
    }

    // A run that waits for an unreachable host ends as soon as it is
    // terminated, not after its 5.1 s pause.
    void terminiertBeimWartenAufHost()
    {
        // The server is stopped and the retry pause keeps the value that init reset.
        m_cloud->stop();
        Optionen o;
        int berichte = 0;
        o.beiBericht = [&](TDatenAusCloudThread *, const Bericht &) { ++berichte; };
        // Terminates the waiting run after 300 ms; its thread must end within 4 s, shorter than
        // the 5.1 s pause it was waiting out.
        o.nachStart = [&](TDatenAusCloudThread *lauf) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            lauf->Terminate();
            QVERIFY(lauf->wait(4000));
        };
        Ergebnis e;
        laufe(o, e);
        QVERIFY(!e.abgeschlossen);
        // No report reached the test, and nothing was written locally.
        QCOMPARE(berichte, 0);
        QCOMPARE(lokaleDatenzeilen(), 0);
    }
};

// Runs the slots with a QCoreApplication, whose event loop laufe pumps while it waits.
QTEST_GUILESS_MAIN(tst_SyncRun)
#include "tst_SyncRun.moc"
