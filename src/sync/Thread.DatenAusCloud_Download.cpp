// The download of the data table: the run's orchestration of the page
// fetcher, the page converter and the slice writer.

#include "store/ChangeTable.h"
#include "store/DataTable.h"
#include "store/EditJournal.h"
#include "store/HeldBackRecords.h"
#include "sync/Thread.DatenAusCloud.h"

#include "platform/logging.h"
#include "store/StoreNames.h"
#include "sync/SyncFehler.h"
#include "sync/SyncPauses.h"
#include "sync/SyncSeite.h"
#include "sync/SyncSeitenAbholer.h"
#include "sync/SyncSeitenQuelle.h"
#include "sync/SyncSeitenVorrat.h"
#include "tables/ListIdsFieldTypes.h"
#include "tables/SyncTabelle.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>
#include <tuple>

#include <QSet>

using platform::sql::SqlError;

namespace {

// A page whose writes found the file locked is tried again this often.
constexpr int kSeitenVersuche = 10;
// A page's inserts are committed in one slice unless the main thread asks
// for the file (then once the run has had its turn, see SyncPauses) or the
// slice has held the file this long (every commit costs a sync of the file,
// so slices are not cut shorter).
constexpr int kScheibeMs = 250;
// A page's cells are converted (unscrambled) by at most this many threads.
constexpr size_t kWandelThreads = 4;
// Pages fetched ahead of the one being written, at most.
constexpr size_t kVorausSeiten = 4;
// The progress is reported (and the position saved) at most this often.
constexpr qint64 kMeldungMs = 1000;

// The restart keys as last committed; the keys of a page's end are committed
// with its last rows, so they are not written again when the next round finds
// them unchanged.
struct RestartPosition {
    bool written = false;
    bool flag = false, restart = false;
    int pos = 0, total = 0;
    bool operator==(const RestartPosition &) const = default;
};

// Inserts one row. A row refused for its own values is skipped; any other
// error rolls the slice back and ends the page (and, unless busy, the run).
void insertRow(DataTable::Change &change, DataTable::RowInsert &einfuegen, const TSyncZeile &w, qint64 mut)
{
    try {
        change.insertRow(einfuegen, w);
    } catch (const SqlError &e) {
        if (!IstZeilenFehler(e))
            throw;
        qCWarning(lcSync) << "data row skipped: MandantID" << w[0].toInt() << "PLD_ID" << w[1].toInt() << "OBJ_ID"
                          << w[2].toInt() << "SUB_ID" << w[kSyncSpaltenAnzahl - 1].toInt() << "MUTZahl" << mut
                          << e.what();
    }
}

} // namespace

// Where a download stands: the numbers to unscramble with, the watermark, the
// rows written and the rows to come.
struct TDatenAusCloudThread::TDownloadStand {
    int c1 = 0, c2 = 0, c3 = 0;
    qint64 W = 0; // the watermark the next page is asked from
    qint64 H = 0; // the highest watermark saved
    // A full resynchronisation asks for the rows without the deleted ones. A
    // row that it brought down and that is deleted on the server before the
    // chain ends would stay here, so the chain remembers the server's highest
    // change counter at its start (S) and, when it has run through, fetches
    // everything changed after S again, deletion flags included.
    qint64 S = -1;
    std::atomic<bool> nachlauf{false}; // the pass from S (read by the page fetcher too)
    int P = 0;                         // position in the chain
    int G = 0;                         // rows of the chain
    int N = 0;                         // rows written by this run
    QElapsedTimer letzteMeldung;
    RestartPosition zuletzt;
    QString aufgeschoben; // a progress text held back until the file is given back

    QString FortschrittText() const
    {
        return QStringLiteral("  ") + QString::number(P) + QStringLiteral(" / ") + QString::number(G);
    }
};

namespace {

RestartPosition restartPositionNow(const TDatenAusCloudThread &run, const TDatenAusCloudThread::TDownloadStand &st)
{
    return RestartPosition{true, run.FFlagGeloeschtNichtLaden, run.FIstRestart || st.P < st.G, st.P, st.G};
}

void writeRestartPosition(TDatenAusCloudThread &run, const RestartPosition &r)
{
    run.GrundlagenSchreibeBool(run.FmandantID, Schluessel::threadFlagGeloeschtNichtLaden, r.flag);
    run.GrundlagenSchreibeBool(run.FmandantID, Schluessel::threadIstRestart, r.restart);
    run.GrundlagenSchreibeINT(run.FmandantID, Schluessel::threadRestartPos, r.pos);
    run.GrundlagenSchreibeINT(run.FmandantID, Schluessel::threadRestartGesamt, r.total);
}

} // namespace

void TDatenAusCloudThread::SyncTabelleLaden()
{
    if (!RemoteDBVerbinden())
        return;
    TDownloadStand st;
    DownloadVorbereiten(st);
    ZurueckgehalteneNachholen(st);
    // The fetcher of the run before, when this run goes on with its chain;
    // it has read ahead while this run set itself up.
    TSyncSeitenQuelle::TDaten quelle = SeitenQuelle(st);
    std::shared_ptr<TSyncSeitenAbholer> abholer = TSeitenVorrat::Nehmen(TSyncSeitenQuelle::SchluesselVon(quelle), st.W);
    if (!abholer)
        abholer = std::make_shared<TSyncSeitenAbholer>(std::make_shared<TSyncSeitenQuelle>(std::move(quelle)), st.W,
                                                       kVorausSeiten);
    // The insert stays prepared and the file open from page to page; the
    // file goes to the main thread when it asks (between slices, or while
    // the run waits for a page).
    std::optional<DataTable::RowInsert> einfuegen;
    einfuegen.emplace(Daten());
    bool hatteZeilen = false;
    bool uebergeben = false;
    do {
        RestartstandSichern(st);
        // 5.2 hand over to a fresh run.
        if (st.N >= kRestartNachZeilen) {
            FRestartPos = st.P;
            FRestartGesamt = st.G;
            FIstRestart = true;
            FAktuellerSyncStatus = SyncRestart;
            uebergeben = true;
            SendeStatus();
        }
        if (Terminated())
            break;
        TSyncSeite seite = abholer->Nimm(st.W, [this] {
            FWartetAufSeite = true;
            SQLiteAbgeben();
            return !Terminated();
        });
        FWartetAufSeite = false;
        hatteZeilen = seite.zeilen;
        if (hatteZeilen && !Terminated())
            SyncSeiteSchreiben(st, seite, *einfuegen);
        hatteZeilen = KetteGehtWeiter(st, hatteZeilen);
        if (st.nachlauf.load())
            abholer->Quelle().AlleZeilen();
    } while (hatteZeilen && !Terminated());
    einfuegen.reset();
    // The next run of the chain goes on with the fetcher; otherwise it stops.
    if (uebergeben && hatteZeilen)
        TSeitenVorrat::Ablegen(std::move(abholer));
    abholer.reset();
    DownloadAbschliessen(st);
}

// What one transaction of data rows works with: the records a saved change
// waits for and the held-back records, both read inside the transaction
// (the user's act writes the record and its journal row in one commit of
// the window, so the transaction sees both or neither).
struct TDatenAusCloudThread::TZeilenSchreiber {
    std::optional<DataTable::Change> change;
    std::set<std::tuple<int, int, int>> warten;
    HeldBackRecords::Counters gehalten;
    bool gehaltenGeaendert = false;
    DataTable::RowInsert *einfuegen = nullptr;
};

// What the page fetcher needs to ask for this download's pages on its own.
TSyncSeitenQuelle::TDaten TDatenAusCloudThread::SeitenQuelle(const TDownloadStand &st) const
{
    TSyncSeitenQuelle::TDaten d;
    d.serverUri = FRemoteDBDatabase1.serverUri();
    d.user = FRemoteDBDatabase1.userName();
    d.password = FRemoteDBDatabase1.password();
    d.mandant = FmandantID;
    d.ohneGeloeschte = FFlagGeloeschtNichtLaden && !st.nachlauf.load();
    d.zahlen = {st.c1, st.c2, st.c3};
    d.seitenGroesse = kSeitenGroesse;
    d.wandelThreads = kWandelThreads;
    d.hook = FStatementHook;
    return d;
}

std::array<int, 3> TDatenAusCloudThread::Schluesselzahlen()
{
    return {GrundlagenLeseINTStrikt(FmandantID, Schluessel::Crypto1, 0),
            GrundlagenLeseINTStrikt(FmandantID, Schluessel::Crypto2, 0),
            GrundlagenLeseINTStrikt(FmandantID, Schluessel::Crypto3, 0)};
}

void TDatenAusCloudThread::DownloadVorbereiten(TDownloadStand &st)
{
    // Unscrambling with default numbers would store garbage past the
    // watermark, so a failed read ends the run.
    const std::array<int, 3> c = Schluesselzahlen();
    st.c1 = c[0];
    st.c2 = c[1];
    st.c3 = c[2];
    st.W = FStartFromSyncTimeStamp;
    st.H = st.W;
    InternalSchreibeINT(Schluessel::LastMandantID, FmandantID);
    if (FIstRestart) {
        st.G = FRestartGesamt;
        st.P = FRestartPos;
    } else {
        st.G = ZeilenAufDemServer(st.W);
    }
    if (st.G > 0) {
        FNotifyFortschrittText = st.FortschrittText();
        SendeFortschritt();
    }
    st.letzteMeldung.start();
    if (FFlagGeloeschtNichtLaden)
        st.S = NachlaufStart();
}

int TDatenAusCloudThread::ZeilenAufDemServer(qint64 ab)
{
    auto q = GibRemoteDataset();
    q->setSql(QStringLiteral(" select count(*) Anzahl from  ") + QXU_SyncTabelle
              + QStringLiteral(" where MandantID = :MandantID and MUTZahl > :MUTZahl ")
              + (FFlagGeloeschtNichtLaden ? QStringLiteral(" AND FlagGeloescht = 0 ") : QStringLiteral(" ")));
    q->setParam(QStringLiteral("MandantID"), FmandantID);
    q->setParam(QStringLiteral("MUTZahl"), ab);
    q->open();
    return q->eof() ? 0 : q->fields(0).asInteger();
}

// The change counter a full resynchronisation's chain started at, kept across
// its runs; taken from the server on the chain's first run.
qint64 TDatenAusCloudThread::NachlaufStart()
{
    bool ok = false;
    qint64 S = GrundlagenLeseTXT(FmandantID, Schluessel::threadVollabgleichAbMUT, QString()).trimmed().toLongLong(&ok);
    if (ok)
        return S;
    auto q = GibRemoteDataset();
    q->setSql(QStringLiteral(" select max(MUTZahl) m from ") + QXU_SyncTabelle
              + QStringLiteral(" where MandantID = :MandantID "));
    q->setParam(QStringLiteral("MandantID"), FmandantID);
    q->open();
    S = q->eof() || q->fields(0).isNull() ? -1 : q->fields(0).asLargeInt();
    GrundlagenSchreibeTXT(FmandantID, Schluessel::threadVollabgleichAbMUT, QString::number(S));
    return S;
}

// 5.1 restart state of this moment, the four keys in one commit.
void TDatenAusCloudThread::RestartstandSichern(TDownloadStand &st)
{
    const RestartPosition jetzt = restartPositionNow(*this, st);
    if (jetzt == st.zuletzt)
        return;
    try {
        platform::sql::TransactionHolder tr(GibQuery(), transactionOptions());
        writeRestartPosition(*this, jetzt);
        tr.commit();
        st.zuletzt = jetzt;
    } catch (const std::exception &e) {
        // as each single write: errors are ignored
        qCWarning(lcSync) << "cannot store the resume position:" << e.what();
    }
}

// Rows are written in slices, each committed with the watermark that covers
// it (and the last with the restart keys of the page's end). A slice ends
// early when the main thread waits for the file and the run has had its
// turn; the file is then left to the main thread until it closes.
void TDatenAusCloudThread::SyncSeiteSchreiben(TDownloadStand &st, const TSyncSeite &seite,
                                              DataTable::RowInsert &einfuegen)
{
    if (!FIstRestart && FAktuellerSyncStatus != SyncStatusStart) {
        FAktuellerSyncStatus = SyncStatusStart;
        SendeStatus();
    }
    const size_t n = seite.werte.size();
    size_t k = 0;
    st.aufgeschoben.clear();
    while (k < n && !Terminated()) {
        ScheibeMitWiederholung(st, seite, k, einfuegen);
        if (k < n)
            SQLiteAbgeben();
    }
    // Reports only now, with the file given back.
    if (!st.aufgeschoben.isEmpty()) {
        FNotifyFortschrittText = st.aufgeschoben;
        SendeFortschritt();
    }
    // 5.6 next page from the last row of this one.
    if (!Terminated() && k == n) {
        st.W = seite.muts.back();
        if (st.W > st.H) {
            st.H = st.W;
            LastSyncTimeStampSpeichern(st.W);
        }
    }
}

// A locked file rolls the slice back and it is tried again, after the file
// went to the main thread that holds it (letting go of the file drops this
// run's read lock, which the main thread's write may wait for).
void TDatenAusCloudThread::ScheibeMitWiederholung(TDownloadStand &st, const TSyncSeite &seite, size_t &k,
                                                  DataTable::RowInsert &einfuegen)
{
    const int P0 = st.P, N0 = st.N;
    const size_t k0 = k;
    for (int versuch = 1;; ++versuch) {
        st.P = P0;
        st.N = N0;
        k = k0;
        try {
            ScheibeSchreiben(st, seite, k, einfuegen);
            return;
        } catch (const SqlError &e) {
            st.zuletzt = RestartPosition{};
            if (!e.isBusy() || versuch >= kSeitenVersuche || Terminated())
                throw;
        }
        DateiLoslassen();
        WarteAufHauptthread();
    }
}

// The records of the company that a saved change of the user waits for:
// deleted or edited here, and not yet applied by the server.
std::set<std::tuple<int, int, int>> TDatenAusCloudThread::WartendeAenderungen()
{
    auto queries = [this] { return GibQuery(); };
    std::set<std::tuple<int, int, int>> warten = EditJournal(queries).waitingRecords(FmandantID);
    warten.merge(ChangeTable(queries).waitingRecords(FmandantID));
    return warten;
}

void TDatenAusCloudThread::SchreibenBeginnen(TZeilenSchreiber &z, DataTable::RowInsert &einfuegen)
{
    z.change.emplace(Daten().begin(FmandantID, transactionOptions()));
    z.warten = WartendeAenderungen();
    z.gehalten = HeldBackRecords([this] { return GibQuery(); }).read(FmandantID);
    z.einfuegen = &einfuegen;
}

// A row of a record that the user has deleted or changed here, and whose
// change the server has not applied yet, is not written: it would bring
// back the record as it was before the change, and an edit saved after that
// would carry the old values up again. The record keeps the user's values
// and is remembered with the row's counter: its row is asked for again once
// the change is done (ZurueckgehalteneNachholen), unless a row of it at
// least as new is written before.
void TDatenAusCloudThread::ZeileSchreiben(TZeilenSchreiber &z, const TSyncZeile &w, qint64 mut)
{
    const std::tuple<int, int, int> satz{w[1].toInt(), w[2].toInt(), w[kSyncSpaltenAnzahl - 1].toInt()};
    const auto gehalten = z.gehalten.find(satz);
    if (!z.warten.contains(satz)) {
        insertRow(*z.change, *z.einfuegen, w, mut);
        if (gehalten != z.gehalten.end() && mut >= gehalten->second) {
            z.gehalten.erase(gehalten);
            z.gehaltenGeaendert = true;
        }
        if (w[1].toInt() == tables::listid::CompanySettings)
            GrundlagenSchreibeBool(FmandantID, Schluessel::GrundlagenChanged, true);
        return;
    }
    // A full resynchronisation has flagged every row of the company and
    // deletes those its pages do not bring again: the record keeps its row.
    if (FFlagGeloeschtNichtLaden)
        z.change->keepRecord(std::get<0>(satz), std::get<1>(satz), std::get<2>(satz));
    if (gehalten == z.gehalten.end() || mut > gehalten->second) {
        z.gehalten[satz] = mut;
        z.gehaltenGeaendert = true;
    }
}

// The held-back records go with the rows.
void TDatenAusCloudThread::SchreibenAbschliessen(TZeilenSchreiber &z)
{
    if (z.gehaltenGeaendert)
        HeldBackRecords([this] { return GibQuery(); }).write(FmandantID, z.gehalten);
    QElapsedTimer commit;
    commit.start();
    z.change->commit();
    FLetzteCommitsMs[FNaechsterCommit++ % FLetzteCommitsMs.size()] = commit.elapsed();
}

// One slice from row k on, in one transaction.
void TDatenAusCloudThread::ScheibeSchreiben(TDownloadStand &st, const TSyncSeite &seite, size_t &k,
                                            DataTable::RowInsert &q)
{
    const size_t n = seite.werte.size();
    TZeilenSchreiber z;
    SchreibenBeginnen(z, q);
    QElapsedTimer scheibe;
    scheibe.start();
    qint64 letzteMut = 0;
    bool geschrieben = false;
    while (k < n && !Terminated()) {
        ZeileSchreiben(z, seite.werte[k], seite.muts[k]);
        ++st.P;
        ++st.N;
        letzteMut = seite.muts[k];
        geschrieben = true;
        if (st.letzteMeldung.elapsed() >= kMeldungMs) {
            st.aufgeschoben = st.FortschrittText();
            GrundlagenSchreibeINT(FmandantID, Schluessel::threadRestartPos, st.P);
            st.letzteMeldung.restart();
        }
        ++k;
        // A main thread waiting for the file ends the slice once the run has
        // had its turn.
        if ((bSQLiteGesperrt() && ZugVorbei()) || scheibe.elapsed() >= kScheibeMs)
            break;
    }
    if (geschrieben)
        LastSyncTimeStampSpeichern(letzteMut);
    const RestartPosition ende = restartPositionNow(*this, st);
    if (k == n)
        writeRestartPosition(*this, ende);
    SchreibenAbschliessen(z);
    st.zuletzt = k == n ? ende : RestartPosition{};
}

// A held-back record whose change is done now catches up: the server's rows
// are asked for once more from its counter on, one row, deletion flags
// included, and written as a page's rows are. When the record is unchanged
// since, that row is its version; when it changed since, its newer version
// lies above every watermark this device had then and comes with the pages,
// and the row that came is the current version of another record, which is
// safe to write (unless a change waits for that one too: then it is held
// back in turn). Every run does this, restart or not, and before its pages:
// the watermark is never lowered, so a restart chain cannot cut it short.
// A record whose change never finishes stays held back alone.
void TDatenAusCloudThread::ZurueckgehalteneNachholen(const TDownloadStand &st)
{
    if (Terminated())
        return;
    const HeldBackRecords::Counters gehalten = HeldBackRecords([this] { return GibQuery(); }).read(FmandantID);
    if (gehalten.empty())
        return;
    const std::set<std::tuple<int, int, int>> warten = WartendeAenderungen();
    TSyncSeitenQuelle::TDaten d = SeitenQuelle(st);
    d.ohneGeloeschte = false;
    d.seitenGroesse = 1;
    d.wandelThreads = 1;
    TSyncSeitenQuelle quelle(std::move(d));
    TNachgeholt geholt;
    for (const auto &[satz, mut] : gehalten) {
        if (warten.contains(satz))
            continue;
        if (Terminated())
            return;
        // Asked again by the next run when the server does not answer.
        try {
            TSyncSeite s = quelle.Abfragen(mut - 1);
            quelle.Wandeln(s);
            geholt.emplace_back(satz, mut, std::move(s));
        } catch (const std::exception &e) {
            qCWarning(lcSync) << "held-back record not asked for again: PLD_ID" << std::get<0>(satz) << "OBJ_ID"
                              << std::get<1>(satz) << "SUB_ID" << std::get<2>(satz) << e.what();
        }
    }
    if (geholt.empty() || Terminated())
        return;
    DataTable::RowInsert einfuegen(Daten());
    for (int versuch = 1;; ++versuch) {
        try {
            NachgeholteSchreiben(geholt, einfuegen);
            return;
        } catch (const SqlError &e) {
            if (!e.isBusy() || versuch >= kSeitenVersuche || Terminated())
                throw;
        }
        DateiLoslassen();
        WarteAufHauptthread();
    }
}

// In one transaction with the held-back records, so a kill leaves both in step.
void TDatenAusCloudThread::NachgeholteSchreiben(const TNachgeholt &geholt, DataTable::RowInsert &einfuegen)
{
    TZeilenSchreiber z;
    SchreibenBeginnen(z, einfuegen);
    for (const auto &[satz, mut, seite] : geholt) {
        // A change saved since it was asked for: it stays held back.
        if (z.warten.contains(satz))
            continue;
        for (size_t k = 0; k < seite.werte.size(); ++k)
            ZeileSchreiben(z, seite.werte[k], seite.muts[k]);
        // Its row came and was written, or its newer version comes with
        // the pages: either way nothing is left to ask for.
        const auto it = z.gehalten.find(satz);
        if (it != z.gehalten.end() && it->second == mut) {
            z.gehalten.erase(it);
            z.gehaltenGeaendert = true;
        }
    }
    SchreibenAbschliessen(z);
}

// After a page: whether the chain goes on. When it has run through, once more
// from S, deleted rows included (the progress is reported after that pass).
bool TDatenAusCloudThread::KetteGehtWeiter(TDownloadStand &st, bool hatteZeilen)
{
    const bool inDenNachlauf = !hatteZeilen && FFlagGeloeschtNichtLaden && !st.nachlauf.load() && !Terminated();
    if (st.G > 0 && !inDenNachlauf) {
        FNotifyFortschrittText = st.FortschrittText();
        SendeFortschritt();
    }
    if (inDenNachlauf) {
        st.nachlauf.store(true);
        hatteZeilen = true;
        st.W = std::min(st.W, st.S);
    }
    if (st.P > st.G)
        st.G = st.P;
    return hatteZeilen;
}

void TDatenAusCloudThread::DownloadAbschliessen(const TDownloadStand &st)
{
    if (Terminated())
        return;
    LastSyncTimeStampSpeichern(st.W);
    if (Terminated())
        return;
    DataTable::Change c = Daten().begin(FmandantID, transactionOptions());
    c.deleteFlagged();
    c.commit();
}
