// Permission lookups: the user's group and the group's flags, answered from
// the mirrored tables QXU_User and QXU_UserGruppen.

#include "store/dm1.h"

#include "platform/logging.h"

#include <optional>

namespace {

// Server version below which a company has no permission groups at all; only
// then does a missing group row mean "everything allowed".
constexpr int kServerVersionWithGroups = 2;

// The flag of one group; nullopt when the group has no row.
std::optional<bool> groupFlag(Tdm &d, const QString &column, int MandantID, int BERID)
{
    auto q = d.GetQueryInstance();
    q->setSql(QStringLiteral(" select ") + column + QStringLiteral(" from ") + QXU_UserGruppen
              + QStringLiteral(" where MandantID = :MandantID and  BER_ID = :BER_ID"));
    q->setParam(QStringLiteral("MandantID"), MandantID);
    q->setParam(QStringLiteral("BER_ID"), BERID);
    q->open();
    if (q->eof())
        return std::nullopt;
    return q->fields(0).asInteger() != 0;
}

// A missing group row grants the two broad permissions only to companies on
// a server too old to know groups. The company's own server version is the
// one the sync run stores; a company never synced counts as current.
bool allowedWithoutGroup(Tdm &d, int MandantID)
{
    return d.GrundlagenLeseINT(MandantID, Schluessel::ServerVersion, ServerVersionMindest) < kServerVersionWithGroups;
}

} // namespace

int Tdm::BerechtigungGibBerID(int MandantID, const QString &LPE_kurz, const QString &USR_UserPW)
{
    auto q = GetQueryInstance();
    q->setSql(QStringLiteral(" select USR_BER_ID from ") + QXU_User
              + QStringLiteral(
                  " where MandantID = :MandantID and  upper(USR_Kurz) = :USR_Kurz and USR_UserPW = :USR_UserPW "));
    q->setParam(QStringLiteral("MandantID"), MandantID);
    // upper() of SQLite folds ASCII only; fold the parameter the same way.
    q->setParam(QStringLiteral("USR_Kurz"), platform::sql::sqliteUpper(LPE_kurz));
    q->setParam(QStringLiteral("USR_UserPW"), CryptoVerschluessleStandart(USR_UserPW));
    q->open();
    if (q->eof())
        return 0;
    return q->fields(0).asInteger();
}

bool Tdm::CheckUserKennwortMitMandantIDundUserKurz(int MandantID, const QString &UserKurz, const QString &UserPW)
{
    try {
        auto q = GetQueryInstance();
        q->setSql(QStringLiteral(" select USR_UserPW from ") + QXU_User
                  + QStringLiteral("  where MandantID = :mID and USR_Kurz = :kurz  limit 1"));
        q->setParam(QStringLiteral("mID"), MandantID);
        q->setParam(QStringLiteral("kurz"), UserKurz);
        q->open();
        if (q->eof())
            return true; // not mirrored yet: the stored login stands
        return q->fields(0).asString() == UserPW;
    } catch (...) {
        qCWarning(lcLogin) << "CheckUserKennwortMitMandantIDundUserKurz: reading the mirrored user failed,"
                              " the stored login stands:"
                           << platform::logging::currentExceptionText();
        return true;
    }
}

bool Tdm::BerechtigungGibAlleListenErlaubt(int MandantID, int BERID)
{
    if (auto v = groupFlag(*this, QStringLiteral("BER_AlleListen"), MandantID, BERID))
        return *v;
    return allowedWithoutGroup(*this, MandantID);
}

bool Tdm::BerechtigungGibImmerKennwortAbfragen(int MandantID, int BERID)
{
    if (auto v = groupFlag(*this, QStringLiteral("BER_ImmerAnmelden"), MandantID, BERID))
        return *v;
    return allowedWithoutGroup(*this, MandantID);
}

bool Tdm::BerechtigungGibInsert(int MandantID, int BERID)
{
    return groupFlag(*this, BER_DataNEU, MandantID, BERID).value_or(false);
}

bool Tdm::BerechtigungGibEdit(int MandantID, int BERID)
{
    return groupFlag(*this, BER_DataEdit, MandantID, BERID).value_or(false);
}

bool Tdm::BerechtigungGibDelete(int MandantID, int BERID)
{
    return groupFlag(*this, BER_DataDelete, MandantID, BERID).value_or(false);
}

bool Tdm::BerechtigungGibScanAktivListe(int MandantID, int BERID)
{
    return groupFlag(*this, BER_ScanAktivListe, MandantID, BERID).value_or(false);
}

bool Tdm::BerechtigungGibScanAktivAuswahl(int MandantID, int BERID)
{
    return groupFlag(*this, BER_ScanAktivAuswahl, MandantID, BERID).value_or(false);
}
