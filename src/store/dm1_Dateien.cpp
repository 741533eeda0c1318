// The company file folder, wiping a company's files and file rows, dropping
// the pending edits, and resetting a company's sync state.

#include "platform/logging.h"
#include "platform/os.h"
#include "platform/privatefiles.h"
#include "platform/tsan.h"
#include "store/ChangeTable.h"
#include "store/EditJournal.h"
#include "store/dm1.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

namespace {

QString createFolder(const QString &pfad)
{
    // A folder that cannot be made shows itself when a file is written there.
    if (!QDir(pfad).exists() && !QDir().mkpath(pfad))
        qCWarning(lcStore) << "cannot create the file folder" << pfad;
    return pfad;
}

template <class Step>
void runLoggingFailure(Step step)
{
    try {
        step();
    } catch (...) {
        qCWarning(lcStore) << "maintenance statement failed:" << platform::logging::currentExceptionText();
    }
}

void execLoggingFailure(Tdm &d, const QString &sql)
{
    runLoggingFailure([&d, &sql] {
        auto q = d.GetQueryInstance();
        q->setSql(sql);
        q->execSql();
    });
}

} // namespace

QString Tdm::GetDateienPfad()
{
    const QString basis = createFolder(QDir(platform::os::documentsFolder()).filePath(QStringLiteral("TARN_Files")));
    // The decrypted copies of a company's documents lie here: for the user
    // alone, whatever the folders above allow.
    const QString pfad = QDir(basis).filePath(QStringLiteral("Mandant_") + session.LoginFirmaPin);
    if (!platform::privatefiles::makePrivateFolder(pfad))
        qCWarning(lcStore) << "cannot create the file folder" << pfad;
    return pfad;
}

void Tdm::FirmenordnerSchuetzen()
{
    const QDir basis(QDir(platform::os::documentsFolder()).filePath(QStringLiteral("TARN_Files")));
    if (!basis.exists())
        return;
    for (const QString &name : basis.entryList({QStringLiteral("Mandant_*")}, QDir::Dirs | QDir::NoSymLinks))
        platform::privatefiles::restrictTreeToOwner(basis.filePath(name));
}

void Tdm::DateienDeleteAllFiles()
{
    const QString pfad = GetDateienPfad();
    const QStringList ordner = {QDir(pfad).filePath(QStringLiteral("Unterschriften")),
                                QDir(pfad).filePath(QStringLiteral("Dokumente"))};
    QThreadPool::globalInstance()->start(TSAN_HANDOFF([ordner] {
        for (const QString &o : ordner) {
            // Plain files only: hidden and system files and subfolders stay.
            const QDir dir(o);
            const QStringList dateien = dir.entryList(QDir::Files | QDir::NoDotAndDotDot);
            for (const QString &name : dateien) {
                // A file that cannot go (locked, protected) does not stop the
                // wipe: the user asked for all of them.
                QFile f(dir.filePath(name));
                if (!f.remove())
                    qCWarning(lcStore) << "DateienDeleteAllFiles: cannot remove" << f.fileName() << ":"
                                       << f.errorString();
            }
        }
    }));
}

void Tdm::DateienDeleteQxuDateien()
{
    execLoggingFailure(*this, QStringLiteral(" Delete FROM ") + QXU_Dateien + QStringLiteral(" WHERE   MandantID = ")
                                  + QString::number(session.LoginMandantID));
}

void Tdm::EditDeleteFromEditTempTables()
{
    const auto queries = [this] { return GetQueryInstance(); };
    runLoggingFailure([&queries] { ChangeTable(queries).removeAll(); });
    runLoggingFailure([&queries] { EditJournal(queries).removeAll(); });
}

void Tdm::DBzuruecksetzen(int FirmaPin)
{
    int mid = 0;
    {
        auto q = GetQueryInstance();
        q->setSql(QStringLiteral(" select MandantID from MandantenLogIn  where  FirmaPin = :FirmaPin "));
        q->setParam(QStringLiteral("FirmaPin"), FirmaPin);
        q->open();
        if (!q->eof())
            mid = q->fields(0).asInteger();
    }
    if (mid > 0) {
        // 100 days back: the next run that is no restart reloads everything.
        GrundlagenSchreibeDT(mid, Schluessel::LastFullSyncDate, QDateTime::currentDateTime().addSecs(-2400LL * 3600));
        session.SyncIstRestart = false;
        // The same company as the date above: the one of the PIN given.
        GrundlagenSchreibeBool(mid, Schluessel::threadIstRestart, false);
    }
    InternalSchreibeBool(Schluessel::IstFirstLoad, true);
}
