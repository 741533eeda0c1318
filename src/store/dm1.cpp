/*
 * Sets up the data module and its connections: the constructor registers the object as the global
 * dm and gives the remote client its login from the configuration, DataModuleCreate sets the start
 * state, and the remaining methods open and close the remote-database client and the SQLite
 * connection, hand out query objects, and work out where the local database file lives; the
 * date-text helpers pass straight through to the platform functions.
 */
#include "store/dm1.h"

#include "platform/field.h"

#include "platform/config.h"
#include "platform/logging.h"
#include "platform/os.h"
#include "platform/privatefiles.h"

#include <QDir>

Tdm *dm = nullptr;

Tdm::Tdm(QObject *parent) : QObject(parent)
{
    dm = this;
    RemoteDBDatabase1.setUserName(QString::fromLatin1(platform::config::kRemoteDbUser));
    RemoteDBDatabase1.setPassword(QString::fromLatin1(platform::config::kRemoteDbPassword));
}

Tdm::~Tdm()
{
    // Only the registered instance clears the global, so destroying another Tdm leaves dm pointing
    // at the one that registered last.
    if (dm == this)
        dm = nullptr;
}

void Tdm::DataModuleCreate()
{
    // Said at start, not only when the first connection fails.
    if (const QString problem = platform::config::caFileProblem(); !problem.isEmpty())
        qCWarning(lcHttp) << qPrintable(problem) << "- HTTPS connections will fail";
    FirmenordnerSchuetzen();
    // No edit window is open at start.
    FTimeStampEditAbholen = QDateTime::currentDateTime().addSecs(-6000);
    session.LoginVonAufruferApp = false;
    session.AufrufStartListenID = 0;
    session.AufrufStartObjektID = 0;
    session.AufruferAppCode.clear();
}

std::unique_ptr<TMeineFDQuery> Tdm::GetQueryInstance()
{
    return TMeineFDQuery::getInstance();
}

std::unique_ptr<platform::remotedb::Query> Tdm::GetXQueryInstance()
{
    return std::make_unique<platform::remotedb::Query>(&RemoteDBDatabase1);
}

bool Tdm::RemoteDBverbinden(bool Connect)
{
    if (!Connect) {
        RemoteDBDatabase1.disconnect();
        // Returns the state after the disconnect, so false means the client is now disconnected.
        return RemoteDBDatabase1.connected();
    }
    return RemoteDBverbindenMit(RemoteDBDatabase1);
}

bool Tdm::RemoteDBverbindenMit(platform::remotedb::Database &db, bool *NichtErreichbar, bool *ZertifikatAbgelehnt)
{
    bool keineAntwort = true;
    bool zertifikat = false;
    // Address B is tried before A, and a connection that already stands stops the loop; when the
    // client is connected on entry, neither address is tried.
    for (const QString &url : {platform::config::remoteDbUrlB(), platform::config::remoteDbUrlA()}) {
        if (db.connected())
            break;
        try {
            // The time-out is read again for each attempt, so a changed value applies to the next
            // address.
            db.setTimeoutMs(RemoteDBTimeoutMs.load());
            db.setServerUri(url);
            db.connect();
        } catch (const platform::remotedb::RemoteError &e) {
            // Only a RemoteError can clear keineAntwort; a failure of any other type leaves both
            // flags as they were.
            keineAntwort = keineAntwort && e.noAnswer();
            zertifikat = zertifikat || e.certificateRefused();
            qCWarning(lcLogin) << "RemoteDBverbinden: remote database not connected:" << url << e.what();
        } catch (const std::exception &e) {
            qCWarning(lcLogin) << "RemoteDBverbinden: remote database not connected:" << url << e.what();
        } catch (...) {
            qCWarning(lcLogin) << "RemoteDBverbinden: remote database not connected:" << url
                               << platform::logging::currentExceptionText();
        }
    }
    if (NichtErreichbar)
        *NichtErreichbar = !db.connected() && keineAntwort;
    if (ZertifikatAbgelehnt)
        *ZertifikatAbgelehnt = !db.connected() && keineAntwort && zertifikat;
    return db.connected();
}

bool Tdm::SQLiteVerbinden(bool Connect)
{
    auto *con = TMeineFDConnection::getInstance();
    // Without a connection object nothing is opened and the call reports false.
    if (!con)
        return false;
    // Opens only when closed and asked to connect, closes only when open and asked not to; any
    // other combination just reports the current state.
    if (!con->connected() && Connect) {
        try {
            con->open();
        } catch (...) {
            qCWarning(lcStore) << "SQLiteVerbinden: opening" << con->database()
                               << "failed:" << platform::logging::currentExceptionText();
            return false;
        }
    } else if (con->connected() && !Connect) {
        con->close();
    }
    return con->connected();
}

QString Tdm::GetDBFilePathAndName()
{
    const QString programDir = platform::os::programFolder();
    // A "db" folder beside the program takes precedence, and then no folder is created.
    if (QDir(programDir + QStringLiteral("/db")).exists())
        return QDir::cleanPath(programDir + QStringLiteral("/db/") + DBFileName);

    const QString appData = platform::os::appDataFolder();
    const QString folder = appData + QStringLiteral("/Sorvanto");
    // A folder that cannot be made shows itself when the file is opened.
    // Private: the stored logins in the file carry both passwords.
    if (!QDir(folder).exists() && !platform::privatefiles::makePrivateFolder(folder))
        qCWarning(lcStore) << "GetDBFilePathAndName: cannot create" << folder;
    const QString dbFolder = folder + QStringLiteral("/DB");
    if (!QDir(dbFolder).exists() && !platform::privatefiles::makePrivateFolder(dbFolder))
        qCWarning(lcStore) << "GetDBFilePathAndName: cannot create" << dbFolder;
    return QDir::cleanPath(dbFolder + u'/' + DBFileName);
}

QString Tdm::DTDatetimeToString(const QDateTime &dt)
{
    return platform::dateTimeToSqlText(dt);
}

QDateTime Tdm::DTstringToDatetime(const QString &s, const QDateTime &StandartDT)
{
    return platform::dateTimeFromSqlText(s, StandartDT);
}
