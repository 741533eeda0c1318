// The login check against the stored logins and the cloud server, the
// stored logins themselves (table MandantenLogIn), the company's cipher
// numbers and the stored-login picker.

#include "store/ChangeTable.h"
#include "store/DataTable.h"
#include "store/EditJournal.h"
#include "store/dm1.h"

#include "platform/logging.h"

namespace {

// A cipher number as entered: not an integer compares as -1.
int cipherNumberOrMinusOne(const QString &s)
{
    // Blanks around the entry are dropped before parsing, so " 7 " gives 7. An entry that does not
    // parse, such as "" or "x", gives -1. That differs from the 0 that LoginDatenSetCrypto reads
    // when nothing is stored, so such an entry counts as a change.
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : -1;
}

// A cipher number as stored: not an integer is stored as 0.
int cipherNumberOrZero(const QString &s)
{
    // This parses the same way, but an entry that does not parse is written as 0. That is also the
    // default LoginDatenSetCrypto passes when it reads the stored numbers.
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// First column of the first row of a stored-login lookup, or an invalid
// variant. A failing statement reaches the caller.
QVariant loginColumn(Tdm &d, const QString &column, int FirmaPin, const QString &UserKurz)
{
    // The column name goes into the SQL text itself, and the callers here pass fixed names; the
    // PIN and short name are bound as parameters.
    auto q = d.GetQueryInstance();
    q->setSql(QStringLiteral(" select ") + column
              + QStringLiteral(" from MandantenLogIn  where  FirmaPin = :FirmaPin and  UserKurz = :UserKurz "));
    q->setParam(QStringLiteral("FirmaPin"), FirmaPin);
    q->setParam(QStringLiteral("UserKurz"), UserKurz);
    q->open();
    // No row gives an invalid QVariant, which callers use to tell a login that is not stored apart
    // from a stored value.
    if (q->eof())
        return {};
    return q->fields(0).value();
}

} // namespace

// The stored logins are tried first, and the server is asked only when none matches.
// ServerErreichbar starts true, so a local success reports the server as reachable without any
// network call. Otherwise it takes the server's answer.
bool Tdm::CheckUserdatenMitBerechtigungUndStatus(int MandantPIN, const QString &MandantKennwort,
                                                 const QString &UserKurz, const QString &userKennwort,
                                                 QString &FirmaName, QString &UserName, int &LPEID, int &Status,
                                                 int &MandantID, bool *ServerErreichbar)
{
    if (ServerErreichbar)
        *ServerErreichbar = true;
    const TLoginDaten d{MandantPIN, MandantKennwort, UserKurz, userKennwort};
    if (CheckGespeichertesLogin(d, FirmaName, UserName, LPEID, Status, MandantID))
        return true;
    const TServerLoginErgebnis e = CheckUserdatenServer(RemoteDBDatabase1, d);
    if (ServerErreichbar)
        *ServerErreichbar = e.Erreichbar;
    return ServerLoginUebernehmen(e, d, FirmaName, UserName, LPEID, Status, MandantID);
}

bool Tdm::CheckGespeichertesLogin(const TLoginDaten &d, QString &FirmaName, QString &UserName, int &LPEID, int &Status,
                                  int &MandantID)
{
    // The names are cleared up front, so a miss leaves them empty unless the server step fills
    // them.
    FirmaName.clear();
    UserName.clear();
    // Stored user passwords are scrambled, so the entry is scrambled before the compare; the
    // company password is compared as entered.
    const QString userPWscrambled = CryptoVerschluessleStandart(d.userKennwort);

    auto q = GetQueryInstance();
    q->setSql(QStringLiteral(" select * from MandantenLogIn  where Firmapin = :Firmapin and FirmaPW = :FirmaPW  "
                             "  AND UserKurz = :UserKurz and UserPW = :UserPW "));
    q->setParam(QStringLiteral("Firmapin"), d.MandantPIN);
    q->setParam(QStringLiteral("FirmaPW"), d.MandantKennwort);
    q->setParam(QStringLiteral("UserKurz"), d.UserKurz);
    q->setParam(QStringLiteral("UserPW"), userPWscrambled);
    q->open();
    if (q->eof())
        return false;
    const int mid = q->fieldByName(QStringLiteral("MandantID")).asInteger();
    // A match also sets the session's company as a side effect, before the LPE id is read.
    session.LoginMandantID = mid;
    MandantID = mid;
    FirmaName = q->fieldByName(QStringLiteral("FirmaName")).asString();
    UserName = q->fieldByName(QStringLiteral("UserName")).asString();
    // Status is 2 only for MandantID 4 and 0 for every other stored company; no server status is
    // read on this path.
    Status = mid == 4 ? 2 : 0;
    // The query is released before GibLPE_IDvonUser opens its own, so the two do not overlap.
    q.reset();
    // LPEID is 0 when the user is not in the mirrored QXU_User, yet the stored login still
    // succeeds.
    LPEID = GibLPE_IDvonUser(mid, d.UserKurz, userPWscrambled);
    return true;
}

// The result record is filled step by step, and its flags record how far the check got: Verbunden,
// then FirmaGeprueft, then FirmaGelesen and UserGefunden, with Gueltig last. A std::exception in a
// lookup is logged and ends that step, so the later flags are not set by it.
Tdm::TServerLoginErgebnis Tdm::CheckUserdatenServer(platform::remotedb::Database &db, const TLoginDaten &d)
{
    using platform::remotedb::RemoteError;
    TServerLoginErgebnis e;
    bool nichtErreichbar = false;
    e.Verbunden = RemoteDBverbindenMit(db, &nichtErreichbar, &e.ZertifikatAbgelehnt);
    if (!e.Verbunden) {
        // Without a connection, Erreichbar separates a server that could not be reached from a
        // connection attempt that failed for another reason.
        e.Erreichbar = !nichtErreichbar;
        return e;
    }
    const QString userPWscrambled = CryptoVerschluessleStandart(d.userKennwort);
    // A statement that got no answer means the server was not reached; one
    // it refused leaves the login refused.
    auto fehler = [&e](const char *schritt, const std::exception &ex) {
        // Only a RemoteError with no answer marks the server unreachable and copies the
        // certificate refusal. Any other error leaves Erreichbar as it was, so the login is just
        // refused.
        if (const auto *re = dynamic_cast<const RemoteError *>(&ex); re && re->noAnswer()) {
            e.Erreichbar = false;
            e.ZertifikatAbgelehnt = re->certificateRefused();
        }
        qCWarning(lcLogin) << "login check," << schritt << "failed:" << ex.what();
    };

    // This stays 0 when no active company matches the PIN and password.
    int serverVersion = 0;
    try {
        platform::remotedb::Query x(&db);
        x.setSql(QStringLiteral("SELECT   Mandant_ID, Mandant_ServerVersion  FROM    Mandant  WHERE  (Mandant_PIN = "
                                ":Mandant_PIN ) AND (Mandant_Kennwort = :Mandant_Kennwort) and (Mandant_inaktiv = 0)"));
        x.setParam(QStringLiteral("Mandant_PIN"), d.MandantPIN);
        x.setParam(QStringLiteral("Mandant_Kennwort"), d.MandantKennwort);
        x.open();
        if (!x.eof()) {
            e.FirmaID = x.fieldByName(QStringLiteral("Mandant_ID")).asInteger();
            serverVersion = x.fieldByName(QStringLiteral("Mandant_ServerVersion")).asInteger();
        }
        // An empty result still counts as checked; FirmaID then is not taken from a row, and the
        // test below returns.
        e.FirmaGeprueft = true;
    } catch (const std::exception &ex) {
        fehler("company lookup", ex);
        return e;
    }
    if (e.FirmaID <= 0)
        return e;

    try {
        platform::remotedb::Query x(&db);
        // The short aliases m and s are the names the fields are read by below.
        x.setSql(QStringLiteral(" select Mandant_Firma m, Mandant_Status s from mandant  where mandant_ID = :ID"));
        x.setParam(QStringLiteral("ID"), e.FirmaID);
        x.open();
        if (!x.eof()) {
            e.FirmaGelesen = true;
            e.FirmaName = x.fieldByName(QStringLiteral("m")).asString();
            e.Status = x.fieldByName(QStringLiteral("s")).asInteger();
            // Server version 1 knows no users: the company login is enough.
            if (serverVersion == 1)
                e.Gueltig = true;
        }
        // The query object is closed and reused for the user lookup, and clearParams drops the ID
        // binding of this statement.
        x.close();

        // Example: for version 2 or higher, the login is valid only if a QXU_User row matches the
        // short name and the scrambled password exactly.
        if (serverVersion > 1) {
            x.setSql(QStringLiteral(" SELECT        USR_UserName AS S, USR_UserBO AS I     FROM            QXU_User  "
                                    "WHERE        (MandantID = :MandantID) AND (USR_Kurz = :LPE_Kuerzel) AND "
                                    "(USR_UserPW = :LPE_Kennwort)"));
            x.clearParams();
            x.setParam(QStringLiteral("MandantID"), e.FirmaID);
            x.setParam(QStringLiteral("LPE_Kuerzel"), d.UserKurz);
            x.setParam(QStringLiteral("LPE_Kennwort"), userPWscrambled);
            x.open();
            if (!x.eof()) {
                e.UserGefunden = true;
                e.UserName = x.fieldByName(QStringLiteral("S")).asString();
                e.LPEID = x.fieldByName(QStringLiteral("I")).asInteger();
                e.Gueltig = true;
            }
        }
    } catch (const std::exception &ex) {
        fehler("company or user lookup", ex);
        // An error after the version 1 shortcut set Gueltig takes that validity back.
        e.Gueltig = false;
    }
    return e;
}

// The server result is mapped onto the out parameters. The login is stored locally only when
// valid, so the same data later succeeds through CheckGespeichertesLogin without the server.
bool Tdm::ServerLoginUebernehmen(const TServerLoginErgebnis &e, const TLoginDaten &d, QString &FirmaName,
                                 QString &UserName, int &LPEID, int &Status, int &MandantID)
{
    if (!e.Verbunden)
        return false;
    // MandantID is zeroed only once a connection exists; without one, the caller's value stays.
    MandantID = 0;
    if (!e.FirmaGeprueft)
        return false;
    if (e.FirmaID <= 0) {
        try {
            // An unknown company still writes its id, 0 or below, to the internal Mandant_ID
            // setting. A failed write is only logged.
            InternalSchreibeINT(Schluessel::Mandant_ID, e.FirmaID);
        } catch (const std::exception &ex) {
            qCWarning(lcLogin) << "writing the unknown company's id failed:" << ex.what();
        }
        return false;
    }
    MandantID = e.FirmaID;
    // Name, status and LPEID can be handed out even when the validity test below returns false. An
    // example is a company found with an unknown user.
    if (e.FirmaGelesen) {
        FirmaName = e.FirmaName;
        Status = e.Status;
    }
    if (e.UserGefunden) {
        UserName = e.UserName;
        LPEID = e.LPEID;
    }
    if (!e.Gueltig)
        return false;
    // The user password is stored scrambled and the company password as entered, the same forms
    // CheckGespeichertesLogin compares against.
    LoginDatenSpeichern(d.MandantPIN, d.MandantKennwort, d.UserKurz, CryptoVerschluessleStandart(d.userKennwort),
                        e.FirmaName, e.UserName, e.FirmaID);
    return true;
}

// userKennwort must already be scrambled, as both callers pass it. The short name is compared
// after case folding and the password exactly. The result is 0 when no row matches.
int Tdm::GibLPE_IDvonUser(int MandantID, const QString &UserKurz, const QString &userKennwort)
{
    auto q = GetQueryInstance();
    q->setSql(QStringLiteral(" SELECT     USR_UserBO   FROM  QXU_User  WHERE        (MandantID = :MandantID) AND "
                             "(UPPER(USR_Kurz) = :LPE_Kuerzel) AND (USR_UserPW = :LPE_Kennwort)"));
    q->setParam(QStringLiteral("MandantID"), MandantID);
    // SQLite's upper() folds ASCII letters only; fold the parameter the same way.
    q->setParam(QStringLiteral("LPE_Kuerzel"), platform::sql::sqliteUpper(UserKurz));
    q->setParam(QStringLiteral("LPE_Kennwort"), userKennwort);
    q->open();
    if (q->eof())
        return 0;
    return q->fields(0).asInteger();
}

void Tdm::LoginDatenSpeichern(int FirmaPin, const QString &FirmaPW, const QString &UserKurz, const QString &UserPW,
                              const QString &FirmaName, const QString &UserName, int MandantID)
{
    // Errors are logged and swallowed, so a valid server login still returns true when it cannot
    // be stored.
    try {
        auto q = GetQueryInstance();
        q->setSql(QStringLiteral(" INSERT OR REPLACE INTO MandantenLogIn  (FirmaPin, FirmaPW, UserKurz, UserPW, "
                                 "FirmaName, UserName,  MandantID)  VALUES  (:FirmaPin, :FirmaPW, :UserKurz, :UserPW, "
                                 ":FirmaName, :UserName, :MandantID) "));
        q->setParam(QStringLiteral("FirmaPin"), FirmaPin);
        q->setParam(QStringLiteral("FirmaPW"), FirmaPW);
        q->setParam(QStringLiteral("UserKurz"), UserKurz);
        q->setParam(QStringLiteral("UserPW"), UserPW);
        q->setParam(QStringLiteral("FirmaName"), FirmaName);
        q->setParam(QStringLiteral("UserName"), UserName);
        q->setParam(QStringLiteral("MandantID"), MandantID);
        q->execSql();
    } catch (const std::exception &e) {
        qCWarning(lcLogin) << "LoginDatenSpeichern: storing the login failed:" << e.what();
    }
}

QString Tdm::LoginDatenGibFirmaPW(int FirmaPin, const QString &UserKurz)
{
    const QVariant v = loginColumn(*this, QStringLiteral("FirmaPW"), FirmaPin, UserKurz);
    // An empty string is returned both when no login is stored and when the stored value is empty.
    return v.isValid() ? platform::Field({}, v).asString() : QString();
}

QString Tdm::LoginDatenGibUserPW(int FirmaPin, const QString &UserKurz)
{
    const QVariant v = loginColumn(*this, QStringLiteral("UserPW"), FirmaPin, UserKurz);
    const QString stored = v.isValid() ? platform::Field({}, v).asString() : QString();
    // A blank stored password is returned as it is, without the cipher; for example "  " comes
    // back as "  ".
    if (stored.trimmed().isEmpty())
        return stored;
    return CryptoEntschluessleStandart(stored);
}

int Tdm::LoginDatenGibMandantID(int FirmaPin, const QString &UserKurz)
{
    const QVariant v = loginColumn(*this, QStringLiteral("MandantID"), FirmaPin, UserKurz);
    // No stored login gives 0, the same value the server step uses for an unknown company.
    return v.isValid() ? platform::Field({}, v).asInteger() : 0;
}

// One stored login is deleted, and when it was the last one of its company, all of that company's
// mirrored data goes too. A failure to read the login stops before anything is deleted. A failed
// delete is only logged, and the count still runs.
void Tdm::LoginDatenLoeschen(int FirmaPin, const QString &UserKurz)
{
    // A login that is not stored has no company whose data could go with it.
    bool gespeichert = false;
    int mid = 0;
    try {
        const QVariant v = loginColumn(*this, QStringLiteral("MandantID"), FirmaPin, UserKurz);
        gespeichert = v.isValid();
        mid = v.isValid() ? platform::Field({}, v).asInteger() : 0;
    } catch (...) {
        qCWarning(lcLogin) << "LoginDatenLoeschen: reading the stored login failed:"
                           << platform::logging::currentExceptionText();
        return;
    }

    try {
        auto q = GetQueryInstance();
        q->setSql(
            QStringLiteral(" delete from MandantenLogIn  where  FirmaPin = :FirmaPin and  UserKurz = :UserKurz "));
        q->setParam(QStringLiteral("FirmaPin"), FirmaPin);
        q->setParam(QStringLiteral("UserKurz"), UserKurz);
        q->execSql();
    } catch (...) {
        qCWarning(lcLogin) << "LoginDatenLoeschen: deleting the stored login failed:"
                           << platform::logging::currentExceptionText();
    }

    if (!gespeichert || mid <= 0)
        return;

    // -1 means no count. Only an exact 0 wipes the company, so a count with no result keeps the
    // data.
    int anzahl = -1;
    try {
        auto q = GetQueryInstance();
        q->setSql(QStringLiteral(" select count(*) a from MandantenLogIn  where MandantID = :ID"));
        q->setParam(QStringLiteral("ID"), mid);
        q->open();
        anzahl = q->eof() ? -1 : q->fields(0).asInteger();
    } catch (...) {
        qCWarning(lcLogin) << "LoginDatenLoeschen: counting the company's logins failed:"
                           << platform::logging::currentExceptionText();
        return;
    }
    if (anzahl == 0)
        LoginDatenAlleLoeschen(mid);
}

// Each step has its own try, so a failing table does not stop the rest. The order is the sync
// table, then the eight QXU tables, the change table and the edit journal.
void Tdm::LoginDatenAlleLoeschen(int MandantID)
{
    const QString tabellen[] = {QXU_FelderDef, QXU_FilterDef,   QXU_ListenDef,  QXU_Grundlagen,
                                QXU_User,      QXU_UserGruppen, QXU_UserListen, QXU_UserFilter};
    try {
        DataTable::Change c =
            DataTable([this] {
                return GetQueryInstance();
            }).begin(MandantID, {.lock = platform::sql::Transaction::Lock::Exclusive, .throughQuery = true});
        c.removeCompany();
        c.commit();
    } catch (...) {
        qCWarning(lcLogin) << "LoginDatenAlleLoeschen: emptying" << QXU_SyncTabelle
                           << "failed:" << platform::logging::currentExceptionText();
    }
    for (const QString &t : tabellen) {
        try {
            auto q = GetQueryInstance();
            q->setSql(QStringLiteral(" delete from ") + t + QStringLiteral(" where MandantID = :ID"));
            q->setParam(QStringLiteral("ID"), MandantID);
            q->execSql();
        } catch (...) {
            qCWarning(lcLogin) << "LoginDatenAlleLoeschen: emptying" << t
                               << "failed:" << platform::logging::currentExceptionText();
        }
    }
    try {
        ChangeTable([this] { return GetQueryInstance(); }).removeCompany(MandantID);
    } catch (...) {
        qCWarning(lcLogin) << "LoginDatenAlleLoeschen: emptying" << QXU_Aenderungen
                           << "failed:" << platform::logging::currentExceptionText();
    }
    // The journal is built outside the try so its table name can be logged when the removal fails.
    EditJournal journal([this] { return GetQueryInstance(); });
    try {
        journal.removeCompany(MandantID);
    } catch (...) {
        qCWarning(lcLogin) << "LoginDatenAlleLoeschen: emptying" << journal.table()
                           << "failed:" << platform::logging::currentExceptionText();
    }
}

void Tdm::LoginDatenSetCrypto(int FirmaPin, int MandantID, const QString &Crypto1, const QString &Crypto2,
                              const QString &Crypto3)
{
    // The stored numbers are read into the members first. The default 0 applies to a company that
    // has none.
    Fcrypto1 = GrundlagenLeseINT(MandantID, Schluessel::Crypto1, 0);
    Fcrypto2 = GrundlagenLeseINT(MandantID, Schluessel::Crypto2, 0);
    Fcrypto3 = GrundlagenLeseINT(MandantID, Schluessel::Crypto3, 0);

    // Example: stored 5, 0, 0 and entries "5", "", "0". The empty entry reads as -1, which differs
    // from 0, so a reset follows and 5, 0, 0 is stored again.
    if (cipherNumberOrMinusOne(Crypto1) == Fcrypto1 && cipherNumberOrMinusOne(Crypto2) == Fcrypto2
        && cipherNumberOrMinusOne(Crypto3) == Fcrypto3)
        return;

    // Other keys: what is mirrored was unscrambled with the old ones, so the
    // next run must load everything again.
    DBzuruecksetzen(FirmaPin);
    // The numbers are written after the reset. An empty entry stored now as 0 still compares as -1
    // next time, so it resets again.
    GrundlagenSchreibeINT(MandantID, Schluessel::Crypto1, cipherNumberOrZero(Crypto1));
    GrundlagenSchreibeINT(MandantID, Schluessel::Crypto2, cipherNumberOrZero(Crypto2));
    GrundlagenSchreibeINT(MandantID, Schluessel::Crypto3, cipherNumberOrZero(Crypto3));
}

// The picker is filled only for the login type. Other types and a null list return without
// clearing it.
void Tdm::ZeigeAuswahlRefreshDaten(EntryList *LVAuswahl, TAuswahlTyp AuswahlTyp, bool AllowDelete, int Top,
                                   const QString &Filter, int Pro_ID)
{
    Q_UNUSED(AllowDelete);
    Q_UNUSED(Pro_ID);
    if (AuswahlTyp != TAuswahlTyp::awtLogIn || !LVAuswahl)
        return;

    // A Top of 0 means the default maximum AuswahlMaxAnzahl; for example, a Top of 20 gives LIMIT
    // 20.
    const QString limit = QStringLiteral(" LIMIT ") + QString::number(Top != 0 ? Top : AuswahlMaxAnzahl)
                          + QStringLiteral(" ");

    // The filter is a bound value: "%" and "_" in it stay wildcards, a quote
    // is just a character.
    QString bedingung;
    if (!Filter.isEmpty())
        bedingung = QStringLiteral(" Where FirmaName like :Filter or UserKurz like :Filter ");

    // The list is cleared before the query opens, so a failing query leaves it empty.
    LVAuswahl->clear();
    auto q = GetQueryInstance();
    q->setSql(QStringLiteral(" select * from MandantenLogIn ") + bedingung
              + QStringLiteral(" order by FirmaPin, UserKurz ") + limit);
    if (!Filter.isEmpty())
        q->setParam(QStringLiteral("Filter"), QStringLiteral("%") + Filter + QStringLiteral("%"));
    q->open();
    QList<ListEntry> eintraege;
    // Rows come in FirmaPin, then UserKurz order. The company name is flattened to one line, and
    // the fourth field of each entry stays empty.
    for (; !q->eof(); q->next())
        eintraege << ListEntry{entferneZeilenumbruch(q->fieldByName(QStringLiteral("FirmaName")).asString()),
                               q->fieldByName(QStringLiteral("UserKurz")).asString(),
                               q->fieldByName(QStringLiteral("FirmaPin")).asInteger(), QString()};
    LVAuswahl->append(eintraege);
}

// Each CR and each LF becomes one space, so "A\r\nB" turns into "A  B" with two spaces.
QString Tdm::entferneZeilenumbruch(const QString &s)
{
    QString r = s;
    r.replace(u'\r', u' ');
    r.replace(u'\n', u' ');
    return r;
}
