// Small services for the main window: the record a sibling app asks to open,
// version numbers, and the on-screen log list.

#include "platform/logging.h"
#include "platform/os.h"
#include "store/dm1.h"
#include "tables/SyncTabelle.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTime>

#include <array>
#include <stdexcept>

// Turns an object type and id handed over by a sibling product into this program's list id, record
// id and parent id: it first finds the list definition for the logged-in company, then the sync
// table row whose chosen id column matches. GibStartExistiertDatensatz answers the reverse
// question for a known list and record, giving its PAR_ID. The version helpers turn a dotted
// version text into one comparable number and build the version record of the running program
// only. The log helpers prepend time-stamped lines to an EntryList. LogZeile writes there only
// when a list is set and the callback given through SetLogAktivAbfrage returns true.
bool Tdm::GibStartIDs(int ObjektArt, int ObjektID, int &PLDID, int &OBJID, int &PARID)
{
    // All three outputs are reset first. On a false return OBJID and PARID are always 0, while
    // PLDID keeps the list id when the list was found but the record was not.
    PLDID = 0;
    OBJID = 0;
    PARID = 0;

    QString idSpalte;
    try {
        // Only the logged-in company's lists: another stored company may use
        // the same object type for a list of its own.
        auto q = GetQueryInstance();
        q->setSql(QStringLiteral(" select * from ") + QXU_ListenDef
                  + QStringLiteral(" Where PLD_KeldObjektTyp = :PLD_KeldObjektTyp and MandantID = :MandantID "));
        q->setParam(QStringLiteral("PLD_KeldObjektTyp"), ObjektArt);
        q->setParam(QStringLiteral("MandantID"), session.LoginMandantID);
        q->open();
        if (!q->eof()) {
            // Spaces and control characters are stripped at both ends, so a padded column name in
            // the definition still matches an allowed column; an all-blank value falls back to
            // OBJ_ID.
            idSpalte = TrimSteuerzeichen(q->fieldByName(QStringLiteral("PLD_KeldIDSpalte")).asString());
            PLDID = q->fieldByName(QStringLiteral("PLD_ID")).asInteger();
        }
    } catch (...) {
        // A failing lookup is logged and treated like a missing list: PLDID stays 0 and the method
        // returns false.
        qCWarning(lcStore) << "GibStartIDs: list lookup for object type" << ObjektArt
                           << "failed:" << platform::logging::currentExceptionText();
    }

    if (PLDID <= 0)
        return false;

    // Without a named column, the sibling id is matched against OBJ_ID itself.
    QString spalte = QStringLiteral("OBJ_ID");
    if (!idSpalte.isEmpty()) {
        // A list definition names the column that holds the sibling product's
        // id; it is used only when it is one of these, so a server-delivered
        // name never reaches the SQL text unchecked.
        const auto &erlaubt = QXU_SyncTabelleSpalten();
        const auto it = std::find_if(erlaubt.begin(), erlaubt.end(), [&idSpalte](const QString &c) {
            return c.compare(idSpalte, Qt::CaseInsensitive) == 0;
        });
        if (it == erlaubt.end())
            return false; // not a column: the record cannot be found by it
        // The spelling from the fixed list is used, not the delivered one, so only its text ever
        // enters the SQL.
        spalte = *it;
    }

    try {
        auto q = GetQueryInstance();
        q->setSql(QStringLiteral(" select * from ") + QXU_SyncTabelle
                  + QStringLiteral(" Where MandantID = :MandantID and PLD_ID = :PLD_ID and ") + spalte
                  + QStringLiteral(" = :ObjektID"));
        q->setParam(QStringLiteral("MandantID"), session.LoginMandantID);
        q->setParam(QStringLiteral("PLD_ID"), PLDID);
        q->setParam(QStringLiteral("ObjektID"), ObjektID);
        q->open();
        // If several rows match, only the first one returned is used.
        if (!q->eof()) {
            OBJID = q->fieldByName(QStringLiteral("OBJ_ID")).asInteger();
            PARID = q->fieldByName(QStringLiteral("PAR_ID")).asInteger();
            return true;
        }
    } catch (...) {
        qCWarning(lcStore) << "GibStartIDs: record lookup in list" << PLDID
                           << "failed:" << platform::logging::currentExceptionText();
    }
    return false;
}

int Tdm::GibStartExistiertDatensatz(int iMandantID, int iPLD_ID, int iOBJ_ID)
{
    try {
        auto q = GetQueryInstance();
        q->setSql(QStringLiteral(" Select PAR_ID from ") + QXU_SyncTabelle
                  + QStringLiteral(" where MandantID = :MandantID and PLD_ID = :PLD_ID and OBJ_ID = :OBJ_ID "));
        q->setParam(QStringLiteral("MandantID"), iMandantID);
        q->setParam(QStringLiteral("PLD_ID"), iPLD_ID);
        q->setParam(QStringLiteral("OBJ_ID"), iOBJ_ID);
        q->open();
        if (!q->eof())
            return q->fields(0).asInteger();
    } catch (...) {
        qCWarning(lcStore) << "GibStartExistiertDatensatz: lookup of" << iPLD_ID << iOBJ_ID
                           << "failed:" << platform::logging::currentExceptionText();
    }
    // -1 stands for both no matching row and a failed query.
    return -1;
}

QString Tdm::TrimSteuerzeichen(const QString &s)
{
    qsizetype a = 0, e = s.size();
    // Every code unit up to U+0020 counts as blank, so tabs, carriage returns and newlines are
    // trimmed along with spaces.
    while (a < e && s.at(a).unicode() <= 0x20)
        ++a;
    while (e > a && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(a, e - a);
}

QString Tdm::ZahlLinksAuffuellen(const QString &text, int width, bool cut)
{
    QString r = text;
    // With cut, a longer part keeps its first width characters: ("1234567", 5, true) gives
    // "12345". Shorter text is left-padded: ("42", 5) gives "00042".
    if (cut && r.size() > width)
        r.truncate(width);
    while (r.size() < width)
        r.prepend(u'0');
    return r;
}

qint64 Tdm::GibVersionsinfoAlsZahl(const QString &ver)
{
    const QStringList teile = ver.split(u'.');
    QString ziffern = teile.first();
    for (qsizetype i = 1; i < teile.size(); ++i)
        ziffern += ZahlLinksAuffuellen(teile.at(i), 5, true);

    // Only ASCII digits pass, so a sign, a space or a letter anywhere makes the text invalid;
    // toLongLong also fails when the digits overflow qint64.
    const bool nurZiffern = !ziffern.isEmpty() && std::all_of(ziffern.begin(), ziffern.end(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    bool ok = false;
    const qint64 zahl = nurZiffern ? ziffern.toLongLong(&ok) : 0;
    // Invalid text throws instead of giving 0, so callers must catch std::invalid_argument.
    if (!ok)
        throw std::invalid_argument("'" + ver.toStdString() + "' is not a valid version number");
    return zahl;
}

Tdm::TEXEVersionData Tdm::GetEXEVersionData(const QString &FileName)
{
    // The version is compiled into the program; no other file carries one.
    const QString programm = QCoreApplication::applicationFilePath();
    const QFileInfo fi(FileName);
    // Both paths are canonicalized, so a relative path or a symlink to the running executable is
    // accepted; any other file, or one that does not exist, throws.
    if (programm.isEmpty() || !fi.exists() || fi.canonicalFilePath() != QFileInfo(programm).canonicalFilePath())
        throw std::runtime_error("The file has no version resource: " + FileName.toStdString());

    TEXEVersionData d;
    d.CompanyName = QStringLiteral("Sorvanto");
    d.FileDescription = QStringLiteral("TARN - Windowsclient");
    d.FileVersion = platform::os::programVersion();
    // completeBaseName drops only the last suffix of the executable's name.
    d.InternalName = QFileInfo(programm).completeBaseName();
    d.OriginalFileName = QFileInfo(programm).fileName();
    d.ProductName = QStringLiteral("TARN");
    d.ProductVersion = platform::os::programVersion();
    return d;
}

void Tdm::LogInTempListView(const QString &sText, EntryList *LV, bool bLogAktiv)
{
    // The caller decides whether logging is on; without a list nothing happens.
    if (!bLogAktiv || !LV)
        return;
    // New lines go to the top, so the newest entry is shown first; times have millisecond
    // precision.
    LV->prependLine(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + u' ' + sText);
}

void Tdm::SetLogListView(EntryList *LV)
{
    // Only the pointer is kept; LogZeile writes to whatever it points to at the time of the call.
    FLogListView = LV;
}

EntryList *Tdm::LogListView() const
{
    return FLogListView;
}

void Tdm::SetLogAktivAbfrage(std::function<bool()> istAktiv)
{
    FLogAktivAbfrage = std::move(istAktiv);
}

bool Tdm::LogAktiv() const
{
    // The callback is asked on every call, so switching logging on or off takes effect with the
    // next line.
    return FLogListView && FLogAktivAbfrage && FLogAktivAbfrage();
}

void Tdm::LogZeile(const QString &sText)
{
    LogInTempListView(sText, FLogListView, LogAktiv());
}
