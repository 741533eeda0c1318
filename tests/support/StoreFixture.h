#pragma once
// A private APPDATA and HOME (a temporary folder) with the data module and
// the SQLite module on it, as the program creates them at start: Tdm first,
// then TDM_Sqlite, which opens the database file and creates or upgrades its
// schema. Tests that need the local store start here.
//
// The data module and the connection are process-wide singletons (dm,
// DM_Sqlite, the connection), so only one fixture may be started at a time.
// The QCoreApplication/QApplication comes from QTEST_GUILESS_MAIN or
// QTEST_MAIN.

#include "store/dm1.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

// One environment variable set for as long as the object lives; the value it
// had before (or its absence) comes back afterwards.
class UmgebungsVariable {
public:
    UmgebungsVariable(const char *name, const QByteArray &wert);
    ~UmgebungsVariable();
    UmgebungsVariable(const UmgebungsVariable &) = delete;
    UmgebungsVariable &operator=(const UmgebungsVariable &) = delete;

private:
    const char *m_name;
    QByteArray m_alt;
    bool m_hatte;
};

class StoreFixture {
public:
    // A new temporary folder; APPDATA and HOME point at it until the
    // fixture is gone. The modules are not started yet.
    StoreFixture();
    // An existing folder (handed to a child process, say); it is not removed.
    explicit StoreFixture(const QString &folder);
    ~StoreFixture();
    StoreFixture(const StoreFixture &) = delete;
    StoreFixture &operator=(const StoreFixture &) = delete;

    // Creates Tdm and TDM_Sqlite; the schema is brought up to bisVersion.
    // Whatever the schema creation throws reaches the caller (the modules
    // then stay created, so the test can look at the file).
    void start(int bisVersion = DBVersionSoll);
    // As start() on a new file, but the file is a copy of one that the
    // ladder built once in this process (a copy takes a few milliseconds,
    // the 56 steps about a hundred). For tests that do not test the ladder
    // itself; an existing database file in the folder is kept and started.
    void startFromTemplate();
    // Frees TDM_Sqlite (closing the file) and Tdm.
    void stop();
    void restart(int bisVersion = DBVersionSoll)
    {
        stop();
        start(bisVersion);
    }
    bool running() const { return m_tdm != nullptr; }

    Tdm &tdm() { return *m_tdm; }
    QString folder() const { return m_folder; }
    // The database file (the modules need not be running).
    QString dbPath() const;

    // Statements and reads on the shared connection (through GetQueryInstance);
    // params by name. Errors reach the caller as platform::sql::SqlError.
    void exec(const QString &sql, const QVariantMap &params = {});
    QList<QVariantList> rows(const QString &sql, const QVariantMap &params = {});
    QVariant value(const QString &sql, const QVariantMap &params = {});

    // Text dumps for comparing whole files: every table, index and view with
    // its SQL (unless withSql is false) and its columns (PRAGMA table_info),
    // and every row of every table (rows sorted as text).
    QString schemaDump(bool withSql = true);
    QString dataDump();

private:
    std::optional<QTemporaryDir> m_tmp;
    QString m_folder;
    std::optional<UmgebungsVariable> m_appData, m_home;
    std::unique_ptr<Tdm> m_tdm;
    std::unique_ptr<TDM_Sqlite> m_sqlite;
};
