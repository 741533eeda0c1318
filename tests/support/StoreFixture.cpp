/*
 * Gives each test its own folder with APPDATA and HOME redirected to it, then starts or frees the
 * program's two data modules there. start() creates the modules in program order, while
 * startFromTemplate() first copies a store built once per process and then starts on it. exec(),
 * rows() and value() run parameterised SQL through the data module's query factory. The two dumps
 * turn the whole file into text for comparison.
 */
#include "StoreFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// Takes the old value and whether the variable was set at all before overwriting it, so an unset
// variable is unset again afterwards rather than left empty. Only the name pointer is kept, so the
// name has to outlive the object.
UmgebungsVariable::UmgebungsVariable(const char *name, const QByteArray &wert)
    : m_name(name), m_alt(qgetenv(name)), m_hatte(qEnvironmentVariableIsSet(name))
{
    qputenv(m_name, wert);
}

UmgebungsVariable::~UmgebungsVariable()
{
    if (m_hatte)
        qputenv(m_name, m_alt);
    else
        qunsetenv(m_name);
}

StoreFixture::StoreFixture() : StoreFixture(QString()) {}

StoreFixture::StoreFixture(const QString &folder) : m_folder(folder)
{
    // Without a folder, a temporary directory is made and removed with the fixture. A given folder
    // is created if needed and left in place.
    if (m_folder.isEmpty()) {
        m_tmp.emplace();
        m_folder = m_tmp->path();
    } else {
        QDir().mkpath(m_folder);
    }
    m_appData.emplace("APPDATA", m_folder.toLocal8Bit());
    m_home.emplace("HOME", m_folder.toLocal8Bit());
}

StoreFixture::~StoreFixture()
{
    // The modules go before the folder they work in is given back.
    stop();
}

void StoreFixture::start(int bisVersion)
{
    // Stops first, so a second start() gives fresh modules.
    stop();
    m_tdm = std::make_unique<Tdm>();
    m_tdm->DataModuleCreate();
    // The version limit is set after Tdm exists but before TDM_Sqlite is created, which is where
    // the schema gets built.
    m_tdm->FSchemaBisVersion = bisVersion;
    m_sqlite = std::make_unique<TDM_Sqlite>();
    m_sqlite->DataModuleCreate();
}

namespace {
// A new file at the current version, made by the ladder on first use.
QString templateFile()
{
    // Folder and path are static, so the template is built once per process.
    static QTemporaryDir ordner;
    static QString datei;
    if (datei.isEmpty()) {
        const QString ziel = ordner.filePath(QStringLiteral("template.sqlite"));
        {
            // The nested fixture has its own folder, APPDATA and HOME, which are restored when it
            // leaves the block. It is stopped before the copy so its file is closed. A copy
            // failure ends the process.
            StoreFixture neu;
            neu.start();
            neu.stop();
            if (!QFile::copy(neu.dbPath(), ziel))
                qFatal("StoreFixture: the template store cannot be copied to %s", qPrintable(ziel));
        }
        datei = ziel;
    }
    return datei;
}
} // namespace

void StoreFixture::startFromTemplate()
{
    // Stops first, because only one store may be started at a time and building the template
    // starts one of its own.
    stop();
    const QString ziel = dbPath();
    if (!QFileInfo::exists(ziel)) {
        const QString vorlage = templateFile();
        QDir().mkpath(QFileInfo(ziel).path());
        if (!QFile::copy(vorlage, ziel))
            qFatal("StoreFixture: the template store cannot be copied to %s", qPrintable(ziel));
        // Sets owner read and write on the copy so the store can write to it, whatever permissions
        // the copy carried.
        QFile(ziel).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    start();
}

void StoreFixture::stop()
{
    // Frees in reverse order of creation: TDM_Sqlite before Tdm.
    m_sqlite.reset();
    m_tdm.reset();
}

QString StoreFixture::dbPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("Sorvanto/DB/") + DBFileName);
}

namespace {
std::unique_ptr<TMeineFDQuery> prepared(Tdm &d, const QString &sql, const QVariantMap &params)
{
    auto q = d.GetQueryInstance();
    q->setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q->setParam(it.key(), it.value());
    return q;
}
} // namespace

void StoreFixture::exec(const QString &sql, const QVariantMap &params)
{
    prepared(*m_tdm, sql, params)->execSql();
}

QList<QVariantList> StoreFixture::rows(const QString &sql, const QVariantMap &params)
{
    // Reads all columns of every row in result order; an empty result gives an empty list.
    auto q = prepared(*m_tdm, sql, params);
    q->open();
    QList<QVariantList> r;
    for (; !q->eof(); q->next()) {
        QVariantList row;
        for (int i = 0; i < q->fieldCount(); ++i)
            row << q->fields(i).value();
        r << row;
    }
    return r;
}

QVariant StoreFixture::value(const QString &sql, const QVariantMap &params)
{
    const auto r = rows(sql, params);
    // Returns a null QVariant when there is no row or no column, otherwise the first column of the
    // first row.
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

QString StoreFixture::schemaDump(bool withSql)
{
    QString out;
    // Orders by type, then name, so two dumps of equal schemas come out equal. ifnull turns a
    // missing sql text, as SQLite stores for automatic indexes, into an empty one.
    const auto objects = rows(QStringLiteral("SELECT type, name, tbl_name, ifnull(sql, '') FROM sqlite_master "
                                             "ORDER BY type, name"));
    for (const auto &o : objects) {
        out += QStringLiteral("%1 %2 ON %3").arg(o[0].toString(), o[1].toString(), o[2].toString());
        out += withSql ? QStringLiteral(": ") + o[3].toString() + u'\n' : QStringLiteral("\n");
        if (o[0].toString() == QLatin1String("table") || o[0].toString() == QLatin1String("view")) {
            for (const auto &c : rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(o[1].toString()))) {
                QStringList cells;
                for (const QVariant &v : c)
                    cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
                out += QStringLiteral("  ") + cells.join(u'|') + u'\n';
            }
        }
    }
    return out;
}

QString StoreFixture::dataDump()
{
    QString out;
    const auto tables = rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    for (const auto &t : tables) {
        const QString name = t[0].toString();
        out += QStringLiteral("[%1]\n").arg(name);
        QStringList lines; // sorted, so the order of storage does not count
        // Cells are joined with |, and NULL is written as the word NULL: a row (1, NULL, a)
        // becomes 1|NULL|a.
        for (const auto &r : rows(QStringLiteral("SELECT * FROM \"%1\"").arg(name))) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            lines << cells.join(u'|');
        }
        lines.sort();
        for (const QString &l : lines)
            out += l + u'\n';
    }
    return out;
}
