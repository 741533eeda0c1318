// Edit upload, file upload and the file clean-ups of a sync run.
//
// Both uploads make every step safe to repeat: a change or a file whose
// server insert failed (or whose answer got lost) stays pending, and before
// anything is inserted the server is asked whether it already holds it, so a
// repeat never registers anything twice.
#include "sync/Thread.DatenAusCloud.h"
#include "sync/SyncPauses.h"

#include "platform/crypto.h"
#include "platform/ftp.h"
#include "platform/logging.h"
#include "platform/transferabbruch.h"
#include "store/classMeineVerschluesselung.h"
#include "store/dm1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <stdexcept>
#include <vector>

using platform::sql::SqlError;

namespace {


// Progress is reported at most once per this many bytes.
constexpr qint64 kFortschrittSchritt = 10240;
// Files younger than this are never removed by the clean-up (seconds).
constexpr qint64 kAlterUnterschriften = 300;
constexpr qint64 kAlterDokumente = 360;

// The value columns that journal, local change table and server change table share.
const QStringList &textSpalten()
{
    static const QStringList s = [] {
        QStringList l;
        for (int i = 1; i <= 20; ++i)
            l << QStringLiteral("Text%1").arg(i);
        return l;
    }();
    return s;
}
const QStringList &zahlSpalten()
{
    static const QStringList s = [] {
        QStringList l;
        for (int i = 1; i <= 10; ++i)
            l << QStringLiteral("Zahl%1").arg(i);
        return l;
    }();
    return s;
}
const QStringList &datumSpalten()
{
    static const QStringList s{QStringLiteral("Datum1"), QStringLiteral("Datum2"), QStringLiteral("Datum3")};
    return s;
}
const QStringList &memoSpalten()
{
    static const QStringList s{QStringLiteral("Memo1"), QStringLiteral("Memo2")};
    return s;
}

QVariant zahlOderNull(const platform::Field &f)
{
    return f.isNull() ? QVariant() : QVariant(f.asFloat());
}

QVariant datumOderNull(const platform::Field &f)
{
    if (f.isNull())
        return QVariant();
    const QDateTime dt = f.asDateTime();
    return dt.isValid() ? QVariant(dt) : QVariant();
}

QVariant textOderNull(const platform::Field &f)
{
    return f.isNull() ? QVariant() : QVariant(f.asString());
}

QVariant verschluesseltOderNull(const platform::Field &f, const TVerschluesseln &c)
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

// The message of the exception being handled (call inside a catch block only).
QString aktuellerFehler()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unbekannter Fehler");
    }
}

QString ohneKlammern(const QString &guid)
{
    return guid.mid(1, guid.size() - 2);
}

// A transaction on the run's connection. It holds a query of the run for its
// lifetime so the connection cannot close under it; not committed, it is
// rolled back when it goes out of scope.
class LokaleTransaktion {
public:
    explicit LokaleTransaktion(TDatenAusCloudThread *run)
        : FHalter(run->GibQuery()), FGuard(*run->Verbindung())
    {
    }
    void Commit() { FGuard.commit(); }

private:
    std::unique_ptr<TDatenAusCloudThread::TMeineFDQuery> FHalter; // before FGuard: outlives it
    platform::sql::Transaction FGuard;
};

// One pending file row, copied out so that no query is open while the run
// reports or sends.
struct DateiZeile {
    qint64 ID = 0;
    int PLD_ID = 0;
    int OBJ_ID = 0;
    int IstUnterschrift = 0;
    QString Typ;
    QString FileName;
    QVariant TimeStamp;
    int LPE_ID = 0;
    QString FileNameInCloud;
    QString Pfad;
};

} // namespace

// ------------------------------------------------------------- edit upload

void TDatenAusCloudThread::EditDatenHochladen()
{
    // 0. This device's GUID; a device without a valid one cannot be told
    // apart on the server, so the run ends here.
    const QString D = guidText(InternalLeseTXT(Schluessel::DeviceGuid, QString()));
    if (D.isEmpty())
        throw std::runtime_error("DeviceGuid is not a GUID");

    const QString mandant = QString::number(FmandantID);

    // 1. Finished journal rows of this company into the local change table,
    // scrambled with this company's numbers. Rows of other companies wait
    // for a run of their own company. Copy and status change commit together.
    // Scrambling with numbers that could not be read (0/0/0) would send an
    // edit no one can read back: such a read error ends the run.
    std::exception_ptr schluesselFehler;
    try {
        auto edit = GibQuery();
        edit->setSql(QStringLiteral(" select * from ") + QXU_SyncTabelleEDIT
                     + QStringLiteral(" where EDITstatus = 2 AND MandantID = ") + mandant);
        edit->open();
        if (!edit->eof()) {
            int c[3] = {0, 0, 0};
            try {
                c[0] = GrundlagenLeseINTStrikt(FmandantID, Schluessel::Crypto1, 0);
                c[1] = GrundlagenLeseINTStrikt(FmandantID, Schluessel::Crypto2, 0);
                c[2] = GrundlagenLeseINTStrikt(FmandantID, Schluessel::Crypto3, 0);
            } catch (...) {
                schluesselFehler = std::current_exception();
                throw;
            }
            const TVerschluesseln cipher(c[0], c[1], c[2], false);
            QStringList spalten{QStringLiteral("MandantID"), QStringLiteral("PAT_GUID"), QStringLiteral("PLD_ID"),
                                QStringLiteral("OBJ_ID"), QStringLiteral("PAR_ID")};
            spalten << textSpalten() << zahlSpalten() << datumSpalten() << memoSpalten();
            spalten << QStringLiteral("MUTTimeStamp") << QStringLiteral("EditStatus") << QStringLiteral("LPE_ID")
                    << QStringLiteral("TYPSQL") << QStringLiteral("SUB_ID");
            QStringList params;
            for (const QString &s : spalten)
                params << (s == QLatin1String("EditStatus") ? QStringLiteral("2") : QStringLiteral(":") + s);
            const QString einfuegen = QStringLiteral("  INSERT OR REPLACE into ") + QXU_Aenderungen
                                      + QStringLiteral(" ( ") + spalten.join(QStringLiteral(", "))
                                      + QStringLiteral(" )VALUES( ") + params.join(QStringLiteral(", "))
                                      + QStringLiteral(")");
            const QString status = QStringLiteral(" Update ") + QXU_SyncTabelleEDIT
                                   + QStringLiteral(" set EDITstatus = :status ")
                                   + QStringLiteral(" where EDITGUID = :guid");

            for (; !edit->eof(); edit->next()) {
                if (Terminated())
                    continue;
                SQLiteAbgeben(); // the rows are read; the file goes to a waiting main thread
                for (int versuch = 1;; ++versuch)
                try {
                    const platform::Field roh = edit->fieldByName(QStringLiteral("EDITGUID"));
                    const QString guid = guidText(roh.asString());
                    if (guid.isEmpty())
                        break; // not a GUID: it could never be matched on the server
                    LokaleTransaktion tr(this);
                    auto q = GibQuery();
                    q->setSql(einfuegen);
                    q->setParam(QStringLiteral("MandantID"), edit->fieldByName(QStringLiteral("MandantID")).asInteger());
                    q->setParam(QStringLiteral("PAT_GUID"), guid);
                    for (const char *c : {"PLD_ID", "OBJ_ID", "PAR_ID", "LPE_ID", "TYPSQL", "SUB_ID"})
                        q->setParam(QLatin1String(c), edit->fieldByName(QLatin1String(c)).asInteger());
                    for (const QString &c : textSpalten())
                        q->setParam(c, verschluesseltOderNull(edit->fieldByName(c), cipher));
                    for (const QString &c : zahlSpalten())
                        q->setParam(c, zahlOderNull(edit->fieldByName(c)));
                    for (const QString &c : datumSpalten())
                        q->setParam(c, datumOderNull(edit->fieldByName(c)));
                    for (const QString &c : memoSpalten())
                        q->setParam(c, verschluesseltOderNull(edit->fieldByName(c), cipher));
                    q->setParam(QStringLiteral("MUTTimeStamp"),
                                datumOderNull(edit->fieldByName(QStringLiteral("MUTTimeStamp"))));
                    q->execSql();

                    q->setSql(status);
                    q->clearParams();
                    q->setParam(QStringLiteral("status"), 3);
                    q->setParam(QStringLiteral("guid"), roh.value());
                    q->execSql();
                    tr.Commit();
                    break;
                } catch (const SqlError &e) {
                    // The main thread took the file between the read and
                    // this write: it gets its turn, then the row is tried again.
                    if (e.isBusy() && versuch < 5 && !Terminated()) {
                        Verbindung()->close();
                        WarteAufHauptthread();
                        continue;
                    }
                    // the row stays finished and is copied by a later run
                    qCWarning(lcSync) << "Bearbeitung nicht uebernommen:" << e.what();
                    break;
                } catch (const std::exception &e) {
                    qCWarning(lcSync) << "Bearbeitung nicht uebernommen:" << e.what();
                    break;
                } catch (...) {
                    qCWarning(lcSync) << "Bearbeitung nicht uebernommen";
                    break;
                }
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcSync) << "Bearbeitungen nicht gelesen:" << e.what();
    } catch (...) {
        qCWarning(lcSync) << "Bearbeitungen nicht gelesen";
    }
    if (schluesselFehler) {
        qCWarning(lcSync) << "Schluesselzahlen nicht lesbar, Lauf endet";
        std::rethrow_exception(schluesselFehler);
    }

    // 2. Pending changes of this company to the server. Each one is looked up
    // by its GUID first: one that got there (its answer lost, or the local
    // update after it failed) is only marked. A change whose insert failed
    // stays pending for the next run.
    try {
        struct Offen {
            QString guidRoh;
            QString guid;
            std::vector<std::pair<QString, QVariant>> werte;
        };
        std::vector<Offen> offen;
        {
            auto a = GibQuery();
            a->setSql(QStringLiteral(" select * from ") + QXU_Aenderungen
                      + QStringLiteral(" where EDITstatus = 2 AND MandantID = ") + mandant);
            a->open();
            for (; !a->eof(); a->next()) {
                Offen o;
                o.guidRoh = a->fieldByName(QStringLiteral("PAT_GUID")).asString();
                o.guid = guidText(o.guidRoh);
                if (o.guid.isEmpty())
                    continue;
                auto &w = o.werte;
                w.emplace_back(QStringLiteral("MandantID"), a->fieldByName(QStringLiteral("MandantID")).asInteger());
                w.emplace_back(QStringLiteral("GUIDDevice"), D);
                w.emplace_back(QStringLiteral("GUIDEintrag"), o.guid);
                for (const char *c : {"PLD_ID", "OBJ_ID", "PAR_ID"})
                    w.emplace_back(QLatin1String(c), a->fieldByName(QLatin1String(c)).asInteger());
                for (const QString &c : textSpalten())
                    w.emplace_back(c, textOderNull(a->fieldByName(c)));
                for (const QString &c : zahlSpalten())
                    w.emplace_back(c, zahlOderNull(a->fieldByName(c)));
                for (const QString &c : datumSpalten())
                    w.emplace_back(c, datumOderNull(a->fieldByName(c)));
                for (const QString &c : memoSpalten())
                    w.emplace_back(c, textOderNull(a->fieldByName(c)));
                w.emplace_back(QStringLiteral("LPE_ID"), a->fieldByName(QStringLiteral("LPE_ID")).asInteger());
                w.emplace_back(QStringLiteral("TYPSQL"), a->fieldByName(QStringLiteral("TYPSQL")).asInteger());
                w.emplace_back(QStringLiteral("MUTTimeStamp"), datumOderNull(a->fieldByName(QStringLiteral("MUTTimeStamp"))));
                w.emplace_back(QStringLiteral("SUB_ID"), a->fieldByName(QStringLiteral("SUB_ID")).asInteger());
                offen.push_back(std::move(o));
            }
        }

        if (!offen.empty() && RemoteDBVerbinden()) {
            QStringList spalten{QStringLiteral("MandantID"), QStringLiteral("GUIDDevice"),
                                QStringLiteral("GUIDEintrag"), QStringLiteral("PLD_ID"), QStringLiteral("OBJ_ID"),
                                QStringLiteral("PAR_ID")};
            spalten << textSpalten() << zahlSpalten() << datumSpalten() << memoSpalten();
            spalten << QStringLiteral("EditStatus") << QStringLiteral("UserLPE_ID") << QStringLiteral("TYPSQL")
                    << QStringLiteral("MUTTimeStamp") << QStringLiteral("SUB_ID");
            QStringList params;
            for (const QString &s : spalten) {
                if (s == QLatin1String("EditStatus"))
                    params << QStringLiteral("3");
                else if (s == QLatin1String("UserLPE_ID"))
                    params << QStringLiteral(":LPE_ID");
                else
                    params << QStringLiteral(":") + s;
            }
            const QString einfuegen = QStringLiteral("INSERT into ") + QXU_Aenderungen + QStringLiteral(" ( ")
                                      + spalten.join(QStringLiteral(", ")) + QStringLiteral(" )VALUES( ")
                                      + params.join(QStringLiteral(", ")) + QStringLiteral(")");
            const QString lokalStatus = QStringLiteral(" Update ") + QXU_Aenderungen
                                        + QStringLiteral(" set EDITstatus = :status ")
                                        + QStringLiteral(" where PAT_GUID = :guid AND MandantID = ") + mandant;

            auto setzeLokal3 = [&](const Offen &o) {
                try {
                    auto q = GibQuery();
                    q->setSql(lokalStatus);
                    q->setParam(QStringLiteral("status"), 3);
                    q->setParam(QStringLiteral("guid"), o.guidRoh);
                    q->execSql();
                } catch (...) {
                    qCWarning(lcSync) << "Aenderung lokal nicht als gesendet markiert:" << aktuellerFehler();
                    // stays 2; the next run finds it on the server and marks it then
                }
            };

            for (const Offen &o : offen) {
                if (Terminated())
                    break;
                // Already on the server?
                int vorhanden = -1;
                try {
                    auto r = GibRemoteDataset();
                    r->setSql(QStringLiteral(" select count(ID) i from ") + QXU_Aenderungen
                              + QStringLiteral(" where GUIDEintrag = :guid"));
                    r->setParam(QStringLiteral("guid"), o.guid);
                    r->open();
                    vorhanden = r->eof() ? 0 : r->fields(0).asInteger();
                } catch (...) {
                    qCWarning(lcSync) << "Suche nach der Aenderung auf dem Server fehlgeschlagen:" << aktuellerFehler();
                    vorhanden = -1;
                }
                if (vorhanden < 0)
                    continue; // unknown: inserting now could send it twice
                if (vorhanden > 0) {
                    setzeLokal3(o);
                    continue;
                }
                bool eingefuegt = false;
                try {
                    platform::UnterbrechungAufgeschoben imFlug;
                    auto r = GibRemoteDataset();
                    r->setSql(einfuegen);
                    for (const auto &[name, wert] : o.werte)
                        r->setParam(name, wert);
                    r->execSql();
                    eingefuegt = true;
                } catch (...) {
                    qCWarning(lcSync) << "Aenderung nicht an den Server gesendet:" << aktuellerFehler();
                }
                if (eingefuegt)
                    setzeLokal3(o);
            }
            FAktuellerSyncStatus = SyncEditDatenUpLoaded;
            SendeStatus();
        }
    } catch (...) {
        qCWarning(lcSync) << "Aenderungen nicht gesendet:" << aktuellerFehler();
    }

    // 3. Changes the server side has applied: remove them here first, then
    // acknowledge. A failed acknowledgement is repeated by the next run; the
    // local removal is harmless to repeat.
    if (!RemoteDBVerbinden())
        return;
    QStringList fertig;
    try {
        auto r = GibRemoteDataset();
        r->setSql(QStringLiteral(" select GUIDEintrag from QXU_Aenderungen  where MandantID = :mandantid and "
                                 "GUIDDevice = :GUIDDevice and EditStatus = 4"));
        r->setParam(QStringLiteral("mandantid"), FmandantID);
        r->setParam(QStringLiteral("GUIDDevice"), D);
        r->open();
        for (; !r->eof(); r->next())
            fertig << r->fields(0).asString();
    } catch (...) {
        qCWarning(lcSync) << "Verarbeitete Aenderungen nicht gelesen:" << aktuellerFehler();
        return;
    }
    for (const QString &G : fertig) {
        if (Terminated())
            break;
        const QString guid = guidText(G);
        if (guid.isEmpty())
            continue;
        try {
            LokaleTransaktion tr(this);
            auto q = GibQuery();
            // The journal's GUID may be stored with or without braces, in any case.
            q->setSql(QStringLiteral(" delete from ") + QXU_SyncTabelleEDIT
                      + QStringLiteral(" where upper(EDITGUID) = :guid OR upper(EDITGUID) = :guidOhne"));
            q->setParam(QStringLiteral("guid"), guid);
            q->setParam(QStringLiteral("guidOhne"), ohneKlammern(guid));
            q->execSql();
            q->setSql(QStringLiteral(" delete from ") + QXU_Aenderungen
                      + QStringLiteral(" where upper(PAT_GUID) = :guid OR upper(PAT_GUID) = :guidOhne"));
            q->execSql();
            tr.Commit();
        } catch (...) {
            qCWarning(lcSync) << "Verarbeitete Aenderung lokal nicht entfernt:" << aktuellerFehler();
            continue; // not acknowledged: the next run removes and acknowledges it
        }
        try {
            auto r = GibRemoteDataset();
            r->setSql(QStringLiteral(" Update ") + QXU_Aenderungen + QStringLiteral(" set EDITstatus = :status ")
                      + QStringLiteral(" where GUIDEintrag = :guid"));
            r->setParam(QStringLiteral("status"), 5);
            r->setParam(QStringLiteral("guid"), G);
            r->execSql();
        } catch (...) {
            qCWarning(lcSync) << "Quittung an den Server fehlgeschlagen:" << aktuellerFehler();
        }
    }
}

// ------------------------------------------------------------- file upload

bool TDatenAusCloudThread::DateienHochladen()
{
    const QString mandant = QString::number(FmandantID);
    std::vector<DateiZeile> zeilen;
    {
        auto q = GibQuery();
        q->setSql(QStringLiteral(" select * from ") + QXU_Dateien + QStringLiteral(" where MandantID = ") + mandant
                  + QStringLiteral(" AND DAT_FTPuploaded = 0"));
        q->open();
        for (; !q->eof(); q->next()) {
            DateiZeile z;
            z.ID = q->fieldByName(QStringLiteral("ID")).asLargeInt();
            z.PLD_ID = q->fieldByName(QStringLiteral("DAT_PLD_ID")).asInteger();
            z.OBJ_ID = q->fieldByName(QStringLiteral("DAT_OBJ_ID")).asInteger();
            z.IstUnterschrift = q->fieldByName(QStringLiteral("DAT_IstUnterschrift")).asInteger();
            z.Typ = q->fieldByName(QStringLiteral("DAT_Typ")).asString();
            z.FileName = q->fieldByName(QStringLiteral("DAT_FileName")).asString();
            z.TimeStamp = datumOderNull(q->fieldByName(QStringLiteral("DAT_TimeStamp")));
            z.LPE_ID = q->fieldByName(QStringLiteral("DAT_LPE_ID")).asInteger();
            z.FileNameInCloud = q->fieldByName(QStringLiteral("DAT_FilenameInCloud")).asString();
            z.Pfad = q->fieldByName(QStringLiteral("DAT_Pfad")).asString();
            zeilen.push_back(std::move(z));
        }
    }

    FTPAnzahlDateien = static_cast<int>(zeilen.size());
    DateienFTPSendAnzahlSynchronice();

    bool gesendet = false;
    QStringList fehlend;
    for (const DateiZeile &z : zeilen) {
        if (Terminated())
            break;
        // The cloud name is both a local file name and a name on the server.
        if (IstSichererDateiname(z.FileNameInCloud)) {
            // Registered already (its answer lost, or the local mark failed)?
            // Then the file went up before the insert: only mark it.
            int registriert = -1;
            if (RemoteDBVerbinden()) {
                try {
                    auto r = GibRemoteDataset();
                    r->setSql(QStringLiteral(" select count(*) i from ") + QXU_Dateien
                              + QStringLiteral(" where MandantID = :MandantID AND DAT_FileNameInCloud = :fName"));
                    r->setParam(QStringLiteral("MandantID"), FmandantID);
                    r->setParam(QStringLiteral("fName"), z.FileNameInCloud);
                    r->open();
                    registriert = r->eof() ? 0 : r->fields(0).asInteger();
                } catch (...) {
                    qCWarning(lcSync) << "Suche nach der Datei auf dem Server fehlgeschlagen:" << aktuellerFehler();
                    registriert = -1;
                }
            }

            bool existiert = QFileInfo::exists(QDir(z.Pfad).filePath(z.FileNameInCloud));
            bool eingetragen = registriert > 0;
            if (registriert == 0) {
                const bool ok = DateiFTPSenden(QDir(z.Pfad).filePath(z.FileNameInCloud), z.FileNameInCloud, existiert);
                if (ok && !Terminated() && RemoteDBVerbinden()) {
                    try {
                        auto r = GibRemoteDataset();
                        r->setSql(QStringLiteral(" INSERT INTO ") + QXU_Dateien + QStringLiteral(" (MandantID ")
                                  + QStringLiteral(" , DAT_PLD_ID ") + QStringLiteral(" , DAT_OBJ_ID ")
                                  + QStringLiteral(" , DAT_IstUnterschrift ") + QStringLiteral(" , DAT_Typ ")
                                  + QStringLiteral(" , DAT_FileName ") + QStringLiteral(" , DAT_Status ")
                                  + QStringLiteral(" , DAT_TimeStamp ") + QStringLiteral(" , DAT_LPE_ID")
                                  + QStringLiteral(" , DAT_FileNameInCloud) ") + QStringLiteral(" VALUES ")
                                  + QStringLiteral(" (:MandantID , :DAT_PLD_ID , :DAT_OBJ_ID , :DAT_IstUnterschrift ,"
                                                   " :DAT_Typ , :DAT_FileName , :DAT_Status , :DAT_TimeStamp ,"
                                                   " :DAT_LPE_ID , :DAT_FileNameInCloud)"));
                        r->setParam(QStringLiteral("MandantID"), FmandantID);
                        r->setParam(QStringLiteral("DAT_PLD_ID"), z.PLD_ID);
                        r->setParam(QStringLiteral("DAT_OBJ_ID"), z.OBJ_ID);
                        r->setParam(QStringLiteral("DAT_IstUnterschrift"), z.IstUnterschrift);
                        r->setParam(QStringLiteral("DAT_Typ"), z.Typ);
                        r->setParam(QStringLiteral("DAT_FileName"), z.FileName);
                        r->setParam(QStringLiteral("DAT_Status"), 0);
                        r->setParam(QStringLiteral("DAT_TimeStamp"), z.TimeStamp);
                        r->setParam(QStringLiteral("DAT_LPE_ID"), z.LPE_ID);
                        r->setParam(QStringLiteral("DAT_FileNameInCloud"), z.FileNameInCloud);
                        platform::UnterbrechungAufgeschoben imFlug;
                        r->execSql();
                        eingetragen = true;
                    } catch (...) {
                        qCWarning(lcSync) << "Datei nicht beim Server eingetragen:" << aktuellerFehler();
                        // stays pending; the next pass finds out whether it got there
                    }
                }
            }
            if (eingetragen) {
                try {
                    auto q = GibQuery();
                    q->setSql(QStringLiteral(" Update ") + QXU_Dateien + QStringLiteral(" SET DAT_FTPuploaded = 1 ")
                              + QStringLiteral(" where MandantID = ") + mandant + QStringLiteral(" AND ID = :ID"));
                    q->setParam(QStringLiteral("ID"), z.ID);
                    q->execSql();
                    gesendet = true;
                } catch (...) {
                    qCWarning(lcSync) << "Datei lokal nicht als hochgeladen markiert:" << aktuellerFehler();
                }
                FAktuellerSyncStatus = SyncEditDatenUpLoaded;
                SendeStatus();
            }
            // A row is dropped only when its file is really gone and the
            // server does not have it either.
            if (!existiert && registriert == 0)
                fehlend << QString::number(z.ID);
        }
        FTPAnzahlDateien -= 1;
        DateienFTPSendAnzahlSynchronice();
        // A host that cannot be reached now is not asked once per file: the
        // remaining files stay pending for the next run.
        if (FFTPVerbindungFehlt)
            break;
    }

    if (!fehlend.isEmpty()) {
        try {
            auto q = GibQuery();
            q->setSql(QStringLiteral(" delete from ") + QXU_Dateien + QStringLiteral(" where ID in (")
                      + fehlend.join(QStringLiteral(",")) + QStringLiteral(")"));
            q->execSql();
        } catch (...) {
            qCWarning(lcSync) << "Zeilen fehlender Dateien nicht entfernt:" << aktuellerFehler();
        }
    }
    // The repeat goes on only while a pass got something out; a file that
    // cannot be sent now waits for the next run instead of spinning here.
    return gesendet && !FFTPVerbindungFehlt;
}

bool TDatenAusCloudThread::DateiFTPSenden(const QString &LokalerPfad, const QString &DateinameCloud,
                                          bool &DateiExistiert)
{
    DateiExistiert = QFileInfo(LokalerPfad).isFile();
    if (!DateiExistiert)
        return false;

    bool ok = false;
    const QString temp = LokalerPfad + QStringLiteral("_temp");
    {
        platform::ftp::Account konto;
        konto.host = FFTP_Server;
        konto.user = FFTP_User;
        konto.password = FFTP_Kennwort;
        konto.passive = true;
        konto.readTimeoutMs = 600000;
        // Stored under the cloud name with a plain STOR: an account without
        // rename or delete rights must work too. A cut transfer leaves a part
        // on the server that nothing names (the server's file table learns of
        // a file only after it arrived) and the next pass sends it again.
        konto.atomicStore = false;
        const bool portOk = platform::ftp::Client::parsePort(FFTP_Port.trimmed(), &konto.port);
        platform::ftp::Client FTP(konto);
        try {
            bool verbunden = false;
            if (portOk && IstSichererDateiname(DateinameCloud)) {
                verbunden = FTP.connect();
                if (!verbunden && !Terminated()) {
                    // Every further file would wait for the same host again.
                    FFTPVerbindungFehlt = true;
                    qCWarning(lcFtp) << "FTP-Verbindung zu" << FFTP_Server << "Port" << FFTP_Port
                                     << "fehlgeschlagen:" << FTP.errorString();
                }
            } else {
                qCWarning(lcFtp) << "FTP-Port oder Dateiname ungueltig:" << FFTP_Port << DateinameCloud;
            }
            if (verbunden) {
                bool ordnerOk = true;
                if (!FFTP_Ordner.isEmpty())
                    ordnerOk = FTP.changeOrCreateDir(FFTP_Ordner);
                if (ordnerOk)
                    ordnerOk = FTP.changeOrCreateDir(QString::number(FMandantPIN));
                if (!ordnerOk)
                    qCWarning(lcFtp) << "FTP-Ordner nicht erreichbar:" << FTP.errorString();
                if (ordnerOk) {
                    FTPZaehler = 0;
                    FTPSendStatus = 1;
                    const auto fortschritt = [this](qint64 done, qint64) { return FTPWork(done); };
                    if (FFTP_AESVerwenden) {
                        QFile::remove(temp);
                        if (platform::crypto::aesEncryptFile(LokalerPfad, temp, FFTP_AESKey)) {
                            FTPSendCounter = QFileInfo(temp).size();
                            DateienFTPSendSynchronice();
                            ok = !Terminated() && FTP.storeFile(temp, DateinameCloud, fortschritt);
                        } else {
                            qCWarning(lcFtp) << "Datei nicht verschluesselt (Schluessel ungueltig?):" << DateinameCloud;
                        }
                        QFile::remove(temp);
                    } else {
                        FTPSendCounter = QFileInfo(LokalerPfad).size();
                        DateienFTPSendSynchronice();
                        ok = !Terminated() && FTP.storeFile(LokalerPfad, DateinameCloud, fortschritt);
                    }
                    if (!ok)
                        qCWarning(lcFtp) << "Datei nicht gesendet:" << DateinameCloud << FTP.errorString();
                }
            }
        } catch (const std::exception &e) {
            qCWarning(lcFtp) << "Datei nicht gesendet:" << DateinameCloud << e.what();
            ok = false;
            QFile::remove(temp);
        } catch (...) {
            qCWarning(lcFtp) << "Datei nicht gesendet:" << DateinameCloud;
            ok = false;
            QFile::remove(temp);
        }
        FTP.disconnect();
    }
    FTPSendStatus = 3;
    FTPSendCounter = 0;
    DateienFTPSendSynchronice();
    QThread::msleep(static_cast<unsigned long>(syncPauses().afterFileUploadMs.load()));
    return ok;
}

bool TDatenAusCloudThread::FTPWork(qint64 AWorkCount)
{
    if (Terminated()) {
        FTPSendStatus = 4;
        FTPSendCounter = 0;
        DateienFTPSendSynchronice();
        return false; // aborts the store; the file counts as not sent
    }
    if (AWorkCount >= FTPZaehler + kFortschrittSchritt) {
        FTPZaehler = AWorkCount;
        FTPSendStatus = 2;
        FTPSendCounter = AWorkCount;
        DateienFTPSendSynchronice();
    }
    return true;
}

// ------------------------------------------------------------- clean-ups

void TDatenAusCloudThread::DateienAufraeumen()
{
    // Only after a data download that ran to its end: the download returns
    // early (without an error) only when it found no server connection, and
    // nothing between it and here connects. A register that is not current
    // must not decide which files go.
    if (!FRemoteDBDatabase1.connected() || Terminated())
        return;

    const QString mandant = QString::number(FmandantID);
    // Kept: files the server's register lists, and files that a row of the
    // file table still names (pending ones above all: deleting those would
    // lose them before they are sent).
    const QString sql = QStringLiteral(" select OBJ_ID from ") + QXU_SyncTabelle + QStringLiteral(" where MandantID = ")
                        + mandant + QStringLiteral(" AND PLD_ID = 99998 AND Text3 = :fName")
                        + QStringLiteral(" UNION ALL select ID from ") + QXU_Dateien
                        + QStringLiteral(" where DAT_FileNameInCloud = :fName");

    auto aufraeumen = [&](const QString &ordner, qint64 alterSekunden) {
        if (ordner.isEmpty())
            return;
        const QDateTime grenze = QDateTime::currentDateTime().addSecs(-alterSekunden);
        const QFileInfoList dateien =
            QDir(ordner).entryInfoList(QStringList{QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &fi : dateien) {
            if (Terminated())
                return;
            try {
                if (!(fi.lastModified() < grenze))
                    continue;
                // A left-over encrypted copy belongs to its file.
                QString name = fi.fileName();
                if (name.endsWith(QLatin1String("_temp")))
                    name.chop(5);
                auto q = GibQuery();
                q->setSql(sql);
                q->setParam(QStringLiteral("fName"), name);
                q->open();
                const bool behalten = !q->eof();
                q.reset();
                if (!behalten)
                    QFile::remove(fi.absoluteFilePath());
            } catch (...) {
                qCWarning(lcSync) << "Aufraeumen einer Datei fehlgeschlagen:" << aktuellerFehler();
            }
        }
    };
    aufraeumen(FDateienPfadUnterschriften, kAlterUnterschriften);
    aufraeumen(FDateienPfadDokumente, kAlterDokumente);
}

void TDatenAusCloudThread::DateienUploadsBereinigen()
{
    const QString mandant = QString::number(FmandantID);
    try {
        auto q = GibQuery();
        q->setSql(QStringLiteral(" Delete FROM ") + QXU_Dateien + QStringLiteral(" WHERE   MandantID = ") + mandant
                  + QStringLiteral(" and   DAT_FilenameInCloud IN ")
                  + QStringLiteral("(SELECT qxu_synctabelle.Text3 FROM qxu_synctabelle ")
                  + QStringLiteral(" WHERE mandantid = ") + mandant + QStringLiteral(" AND PLD_ID = 99998) "));
        q->execSql();
    } catch (...) {
        qCWarning(lcSync) << "Bereinigen der Hochlade-Zeilen fehlgeschlagen:" << aktuellerFehler();
    }
}
