#include "sync/EditUpload.h"

#include "platform/logging.h"
#include "platform/transferabbruch.h"
#include "store/EditJournal.h"
#include "store/StoreNames.h"
#include "sync/SyncFehler.h"
#include "sync/Thread.DatenAusCloud.h"
#include "tables/Spalten.h"
#include "tables/classMeineVerschluesselung.h"

#include <QUuid>

#include <array>
#include <cstddef>
#include <exception>
#include <stdexcept>

using platform::sql::SqlError;
using platform::sql::TransactionHolder;

namespace {

// A journal row whose write found the file locked is tried this often.
constexpr int kZeilenVersuche = 5;

QVariant numberOrNull(const platform::Field &f)
{
    return f.isNull() ? QVariant() : QVariant(f.asFloat());
}

QVariant dateOrNull(const platform::Field &f)
{
    if (f.isNull())
        return QVariant();
    const QDateTime dt = f.asDateTime();
    return dt.isValid() ? QVariant(dt) : QVariant();
}

QVariant textOrNull(const platform::Field &f)
{
    return f.isNull() ? QVariant() : QVariant(f.asString());
}

// A value column's cell as its kind binds it; NULL stays NULL.
QVariant valueOrNull(const platform::Field &f, tables::Art art)
{
    switch (art) {
    case tables::Art::Zahl:
        return numberOrNull(f);
    case tables::Art::Datum:
        return dateOrNull(f);
    default:
        return textOrNull(f);
    }
}

QVariant scrambledOrNull(const platform::Field &f, const TVerschluesseln &c)
{
    return f.isNull() ? QVariant() : QVariant(c.Verschluesseln(f.asString()));
}

// A GUID in the form the server keeps it: braces, upper-case hex. Empty when
// the text is no GUID.
QString guidText(const QString &s)
{
    const QUuid u = QUuid::fromString(s.trimmed());
    if (u.isNull())
        return {};
    return u.toString(QUuid::WithBraces).toUpper();
}

// The insert of columns into table, with fixed texts for the columns feste
// names and a parameter of the column's name for every other one.
QString insertSql(const QString &kopf, const QStringList &spalten,
                  const std::vector<std::pair<QString, QString>> &feste)
{
    QStringList params;
    for (const QString &s : spalten) {
        QString p = QStringLiteral(":") + s;
        for (const auto &[name, text] : feste)
            if (s == name)
                p = text;
        params << p;
    }
    return kopf + QStringLiteral(" ( ") + spalten.join(QStringLiteral(", ")) + QStringLiteral(" )VALUES( ")
           + params.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// The server change table's insert of a change, as status 3 (sent).
const QString &serverInsertSql()
{
    static const QString sql = [] {
        QStringList spalten{QStringLiteral("MandantID"), QStringLiteral("GUIDDevice"), QStringLiteral("GUIDEintrag"),
                            QStringLiteral("PLD_ID"),    QStringLiteral("OBJ_ID"),     QStringLiteral("PAR_ID")};
        spalten << tables::wertSpaltenNamen();
        spalten << QStringLiteral("EditStatus") << QStringLiteral("UserLPE_ID") << QStringLiteral("TYPSQL")
                << QStringLiteral("MUTTimeStamp") << QStringLiteral("SUB_ID");
        return insertSql(QStringLiteral("INSERT into ") + QXU_Aenderungen, spalten,
                         {{QStringLiteral("EditStatus"), QStringLiteral("3")},
                          {QStringLiteral("UserLPE_ID"), QStringLiteral(":LPE_ID")}});
    }();
    return sql;
}

} // namespace

TEditUpload::TEditUpload(TDatenAusCloudThread &run)
    : FRun(run), FDevice(guidText(run.InternalLeseTXT(Schluessel::DeviceGuid, QString()))),
      FJournal([&run] { return run.GibQuery(); }), FAenderungen([&run] { return run.GibQuery(); })
{
    if (FDevice.isEmpty())
        throw std::runtime_error("DeviceGuid is not a GUID");
}

// 1. Finished journal rows of this company into the local change table,
// scrambled with this company's numbers. Rows of other companies wait for a
// run of their own company. Copy and status change commit together.
// Scrambling with numbers that could not be read (0/0/0) would send an edit
// no one can read back: such a read error ends the run.
void TEditUpload::JournalUebernehmen()
{
    std::exception_ptr schluesselFehler;
    try {
        auto edit = FJournal.finishedRows(FRun.FmandantID);
        if (!edit->eof()) {
            std::array<int, 3> c{};
            try {
                c = FRun.Schluesselzahlen();
            } catch (...) {
                schluesselFehler = std::current_exception();
                throw;
            }
            const TVerschluesseln cipher(c[0], c[1], c[2], false);
            // A row left behind would be copied by a later run, after the
            // rows behind it, and so reach the server after them: copying
            // stops at the first row that fails.
            for (; !edit->eof(); edit->next()) {
                if (FRun.Terminated())
                    break;
                FRun.SQLiteAbgeben(); // the rows are read; the file goes to a waiting main thread
                if (!JournalZeileUebernehmen(*edit, cipher))
                    break;
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcSync) << "cannot read the edits:" << e.what();
    } catch (...) {
        qCWarning(lcSync) << "cannot read the edits";
    }
    if (schluesselFehler) {
        qCWarning(lcSync) << "cipher numbers unreadable, run ends";
        std::rethrow_exception(schluesselFehler);
    }
}

// A row that fails stays finished and is copied by a later run; false then.
bool TEditUpload::JournalZeileUebernehmen(platform::sql::Query &edit, const TVerschluesseln &cipher)
{
    for (int versuch = 1;; ++versuch) {
        try {
            JournalZeileSchreiben(edit, cipher);
            return true;
        } catch (const SqlError &e) {
            // The main thread took the file between the read and this write:
            // it gets its turn, then the row is tried again.
            if (!e.isBusy() || versuch >= kZeilenVersuche || FRun.Terminated()) {
                qCWarning(lcSync) << "cannot take over an edit:" << e.what();
                return false;
            }
        } catch (const std::exception &e) {
            qCWarning(lcSync) << "cannot take over an edit:" << e.what();
            return false;
        } catch (...) {
            qCWarning(lcSync) << "cannot take over an edit";
            return false;
        }
        FRun.DateiLoslassen();
        FRun.WarteAufHauptthread();
    }
}

void TEditUpload::JournalZeileSchreiben(platform::sql::Query &edit, const TVerschluesseln &cipher)
{
    const platform::Field roh = edit.fieldByName(QStringLiteral("EDITGUID"));
    const QString guid = guidText(roh.asString());
    if (guid.isEmpty()) {
        // It could never be matched on the server, so it is never sent and
        // holds no later row back.
        qCWarning(lcSync) << "edit without a GUID left in the journal:" << roh.asString();
        return;
    }
    ChangeTable::Values w;
    w.emplace_back(QStringLiteral("MandantID"), edit.fieldByName(QStringLiteral("MandantID")).asInteger());
    w.emplace_back(QStringLiteral("PAT_GUID"), guid);
    for (const char *c : {"PLD_ID", "OBJ_ID", "PAR_ID", "LPE_ID", "TYPSQL", "SUB_ID"})
        w.emplace_back(QLatin1String(c), edit.fieldByName(QLatin1String(c)).asInteger());
    for (const tables::Spalte &s : tables::wertSpalten())
        w.emplace_back(s.name, s.verschluesselt ? scrambledOrNull(edit.fieldByName(s.name), cipher)
                                                : valueOrNull(edit.fieldByName(s.name), s.art));
    w.emplace_back(QStringLiteral("MUTTimeStamp"), dateOrNull(edit.fieldByName(QStringLiteral("MUTTimeStamp"))));

    TransactionHolder tr(FRun.GibQuery(), FRun.transactionOptions());
    FAenderungen.addCopy(w);
    FJournal.markCopied(roh.value());
    tr.commit();
}

// 2. Pending changes of this company to the server, in saving order. Each one
// is looked up by its GUID first: one that got there (its answer lost, or the
// local update after it failed) is only marked. A change carries its whole
// record and the server applies changes as they arrive, so none may overtake
// an earlier one: the run stops at the first change it could not send or
// whose arrival it cannot establish, and the next run starts again with it.
void TEditUpload::AenderungenSenden()
{
    try {
        const std::vector<TOffen> offen = OffeneAenderungen();
        if (offen.empty() || !FRun.RemoteDBVerbinden())
            return;
        for (std::size_t i = 0; i < offen.size(); ++i) {
            if (FRun.Terminated())
                break;
            if (!AenderungSenden(offen[i])) {
                qCInfo(lcSync) << offen.size() - i << "changes wait for the next run";
                break;
            }
        }
        FRun.FAktuellerSyncStatus = SyncEditDatenUpLoaded;
        FRun.SendeStatus();
    } catch (...) {
        qCWarning(lcSync) << "cannot send the edits:" << AktuellerFehler();
    }
}

// Copied out so that no local query is open while the run talks to the server.
std::vector<TEditUpload::TOffen> TEditUpload::OffeneAenderungen()
{
    std::vector<TOffen> offen;
    auto a = FAenderungen.pending(FRun.FmandantID);
    for (; !a->eof(); a->next()) {
        TOffen o = OffeneAenderung(*a);
        if (!o.guid.isEmpty())
            offen.push_back(std::move(o));
    }
    return offen;
}

TEditUpload::TOffen TEditUpload::OffeneAenderung(platform::sql::Query &a)
{
    TOffen o;
    o.guidRoh = a.fieldByName(QStringLiteral("PAT_GUID")).asString();
    o.guid = guidText(o.guidRoh);
    if (o.guid.isEmpty())
        return o;
    auto &w = o.werte;
    w.emplace_back(QStringLiteral("MandantID"), a.fieldByName(QStringLiteral("MandantID")).asInteger());
    w.emplace_back(QStringLiteral("GUIDDevice"), FDevice);
    w.emplace_back(QStringLiteral("GUIDEintrag"), o.guid);
    for (const char *c : {"PLD_ID", "OBJ_ID", "PAR_ID"})
        w.emplace_back(QLatin1String(c), a.fieldByName(QLatin1String(c)).asInteger());
    for (const tables::Spalte &s : tables::wertSpalten())
        w.emplace_back(s.name, valueOrNull(a.fieldByName(s.name), s.art));
    w.emplace_back(QStringLiteral("LPE_ID"), a.fieldByName(QStringLiteral("LPE_ID")).asInteger());
    w.emplace_back(QStringLiteral("TYPSQL"), a.fieldByName(QStringLiteral("TYPSQL")).asInteger());
    w.emplace_back(QStringLiteral("MUTTimeStamp"), dateOrNull(a.fieldByName(QStringLiteral("MUTTimeStamp"))));
    w.emplace_back(QStringLiteral("SUB_ID"), a.fieldByName(QStringLiteral("SUB_ID")).asInteger());
    return o;
}

// True when the change is on the server: sent now, or found there.
bool TEditUpload::AenderungSenden(const TOffen &o)
{
    const int vorhanden = AufDemServer(o.guid);
    if (vorhanden < 0)
        return false; // unknown: inserting now could send it twice
    if (vorhanden > 0) {
        LokalGesendet(o);
        return true;
    }
    try {
        platform::UnterbrechungAufgeschoben imFlug;
        auto r = FRun.GibRemoteDataset();
        r->setSql(serverInsertSql());
        for (const auto &[name, wert] : o.werte)
            r->setParam(name, wert);
        r->execSql();
    } catch (...) {
        // Not sent, or sent with its answer lost: the next run's look-up
        // tells which.
        qCWarning(lcSync) << "cannot send the edit to the server:" << AktuellerFehler();
        return false;
    }
    LokalGesendet(o);
    return true;
}

// How many changes of that GUID the server holds; -1 when it could not be asked.
int TEditUpload::AufDemServer(const QString &guid)
{
    try {
        auto r = FRun.GibRemoteDataset();
        r->setSql(QStringLiteral(" select count(ID) i from ") + QXU_Aenderungen
                  + QStringLiteral(" where GUIDEintrag = :guid"));
        r->setParam(QStringLiteral("guid"), guid);
        r->open();
        return r->eof() ? 0 : r->fields(0).asInteger();
    } catch (...) {
        qCWarning(lcSync) << "cannot look up the edit on the server:" << AktuellerFehler();
        return -1;
    }
}

void TEditUpload::LokalGesendet(const TOffen &o)
{
    try {
        FAenderungen.markSent(FRun.FmandantID, o.guidRoh);
    } catch (...) {
        qCWarning(lcSync) << "cannot mark the edit as sent locally:" << AktuellerFehler();
        // stays 2; the next run finds it on the server and marks it then.
        // It is on the server, so the ones behind it may follow.
    }
}

// 3. Changes the server side has applied: remove them here first, then
// acknowledge. A failed acknowledgement is repeated by the next run; the
// local removal is harmless to repeat.
void TEditUpload::VerarbeiteteQuittieren()
{
    if (!FRun.RemoteDBVerbinden())
        return;
    bool ok = false;
    const QStringList fertig = VerarbeiteteLesen(ok);
    if (!ok)
        return;
    for (const QString &G : fertig) {
        if (FRun.Terminated())
            break;
        VerarbeiteteEntfernen(G);
    }
}

QStringList TEditUpload::VerarbeiteteLesen(bool &ok)
{
    QStringList fertig;
    try {
        auto r = FRun.GibRemoteDataset();
        r->setSql(QStringLiteral(" select GUIDEintrag from QXU_Aenderungen  where MandantID = :mandantid and "
                                 "GUIDDevice = :GUIDDevice and EditStatus = 4"));
        r->setParam(QStringLiteral("mandantid"), FRun.FmandantID);
        r->setParam(QStringLiteral("GUIDDevice"), FDevice);
        r->open();
        for (; !r->eof(); r->next())
            fertig << r->fields(0).asString();
        ok = true;
    } catch (...) {
        qCWarning(lcSync) << "cannot read the processed edits:" << AktuellerFehler();
    }
    return fertig;
}

void TEditUpload::VerarbeiteteEntfernen(const QString &G)
{
    const QString guid = guidText(G);
    if (guid.isEmpty())
        return;
    try {
        TransactionHolder tr(FRun.GibQuery(), FRun.transactionOptions());
        FJournal.removeProcessed(guid);
        FAenderungen.removeProcessed(guid);
        tr.commit();
    } catch (...) {
        qCWarning(lcSync) << "cannot remove a processed edit locally:" << AktuellerFehler();
        return; // not acknowledged: the next run removes and acknowledges it
    }
    try {
        auto r = FRun.GibRemoteDataset();
        r->setSql(QStringLiteral(" Update ") + QXU_Aenderungen + QStringLiteral(" set EDITstatus = :status ")
                  + QStringLiteral(" where GUIDEintrag = :guid"));
        r->setParam(QStringLiteral("status"), 5);
        r->setParam(QStringLiteral("guid"), G);
        r->execSql();
    } catch (...) {
        qCWarning(lcSync) << "cannot acknowledge to the server:" << AktuellerFehler();
    }
}
