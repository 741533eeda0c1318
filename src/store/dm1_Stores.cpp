// The three key/value stores: INTERNAL (device), QXU_Grundlagen (company)
// and the company settings rows (list id 99995 of the data table).

#include "store/dm1.h"

#include "platform/logging.h"

namespace {

// Runs a one-value select; returns the first column of the first row, or an
// invalid variant when there is no row or the value is NULL.
QVariant selectOne(Tdm &d, const QString &sql, const QList<QPair<QString, QVariant>> &params)
{
    auto q = d.GetQueryInstance();
    q->setSql(sql);
    for (const auto &p : params)
        q->setParam(p.first, p.second);
    q->open();
    if (q->eof() || q->fields(0).isNull())
        return {};
    return q->fields(0).value();
}

void writeInternal(Tdm &d, const QString &keyname, const QString &column, const QVariant &value)
{
    auto q = d.GetQueryInstance();
    q->setSql(QStringLiteral(" SELECT * FROM ") + TabINTERNAL + QStringLiteral(" WHERE KEYVALUE = :KEYVALUE"));
    q->setParam(QStringLiteral("KEYVALUE"), keyname);
    q->open();
    const bool found = !q->eof();
    if (found)
        q->setSql(QStringLiteral("UPDATE ") + TabINTERNAL + QStringLiteral(" SET ") + column
                  + QStringLiteral(" = :VALUE WHERE KEYVALUE = :KEYVALUE"));
    else
        q->setSql(QStringLiteral("INSERT INTO ") + TabINTERNAL + QStringLiteral(" (KEYVALUE, ") + column
                  + QStringLiteral(") VALUES (:KEYVALUE, :VALUE)"));
    q->setParam(QStringLiteral("VALUE"), value);
    q->execSql();
}

const QString kGrundlagenBedingung = QStringLiteral(" WHERE MandantID = :MandantID and KEYVALUE = :KEYVALUE");
const QString k99995Bedingung = QStringLiteral(" WHERE MandantID = :MandantID and PLD_ID = 99995 and Text1 = :KEYVALUE");

// A value of the company stores: invalid when there is no row, the value is
// NULL or the read fails (the readers then give the caller's default).
QVariant firmenWert(Tdm &d, const QString &sql, int MandantID, const QString &keyname)
{
    try {
        return selectOne(d, sql, {{QStringLiteral("MandantID"), MandantID}, {QStringLiteral("KEYVALUE"), keyname}});
    } catch (...) {
        qCWarning(lcStore) << "reading company key" << keyname << "of" << MandantID
                           << "failed, the default stands:" << platform::logging::currentExceptionText();
        return {};
    }
}

// Replaces the whole row of a company key: the other value column gets its
// default. A failing write is ignored and leaves the previous value.
void schreibeGrundlagen(Tdm &d, int MandantID, const QString &keyname, const QString &column, const QVariant &value)
{
    try {
        auto q = d.GetQueryInstance();
        q->setSql(QStringLiteral(" INSERT OR REPLACE into ") + QXU_Grundlagen + QStringLiteral(" (MandantID, KEYVALUE, ")
                  + column + QStringLiteral(")  VALUES  (:MandantID, :KEYVALUE, :VALUE)"));
        q->setParam(QStringLiteral("MandantID"), MandantID);
        q->setParam(QStringLiteral("KEYVALUE"), keyname);
        q->setParam(QStringLiteral("VALUE"), value);
        q->execSql();
    } catch (...) {
        // The value is not logged: some company keys hold secrets.
        qCWarning(lcStore) << "writing company key" << keyname << "of" << MandantID
                           << "failed:" << platform::logging::currentExceptionText();
    }
}

} // namespace

int Tdm::InternalLeseINT(const QString &keyname, int standard)
{
    const QVariant v = selectOne(*this, QStringLiteral(" SELECT INTVALUE FROM ") + TabINTERNAL
                                            + QStringLiteral(" WHERE KEYVALUE = :KEYVALUE"),
                                 {{QStringLiteral("KEYVALUE"), keyname}});
    return v.isValid() ? platform::Field({}, v).asInteger() : standard;
}

QString Tdm::InternalLeseTXT(const QString &keyname, const QString &standard)
{
    const QVariant v = selectOne(*this, QStringLiteral("select TXTVALUE from ") + TabINTERNAL
                                            + QStringLiteral(" WHERE KEYVALUE = :KEYVALUE"),
                                 {{QStringLiteral("KEYVALUE"), keyname}});
    return v.isValid() ? platform::Field({}, v).asString() : standard;
}

bool Tdm::InternalLeseBool(const QString &keyname, bool standard)
{
    return InternalLeseINT(keyname, standard ? 1 : 0) != 0;
}

void Tdm::InternalSchreibeINT(const QString &keyname, int IntValue)
{
    writeInternal(*this, keyname, QStringLiteral("INTVALUE"), IntValue);
}

void Tdm::InternalSchreibeTXT(const QString &keyname, const QString &TxtValue)
{
    writeInternal(*this, keyname, QStringLiteral("TXTVALUE"), TxtValue);
}

void Tdm::InternalSchreibeBool(const QString &keyname, bool BoolValue)
{
    InternalSchreibeINT(keyname, BoolValue ? 1 : 0);
}

bool Tdm::InternalVorhanden(const QString &keyname)
{
    auto q = GetQueryInstance();
    q->setSql(QStringLiteral(" SELECT * FROM ") + TabINTERNAL + QStringLiteral(" WHERE KEYVALUE = :KEYVALUE"));
    q->setParam(QStringLiteral("KEYVALUE"), keyname);
    q->open();
    return !q->eof();
}

int Tdm::GrundlagenLeseINT(int MandantID, const QString &keyname, int standard)
{
    const QVariant v = firmenWert(*this, QStringLiteral(" SELECT INTVALUE FROM ") + QXU_Grundlagen + kGrundlagenBedingung,
                                  MandantID, keyname);
    return v.isValid() ? platform::Field({}, v).asInteger() : standard;
}

QString Tdm::GrundlagenLeseTXT(int MandantID, const QString &keyname, const QString &standard)
{
    const QVariant v = firmenWert(*this, QStringLiteral(" SELECT TXTVALUE from ") + QXU_Grundlagen + kGrundlagenBedingung,
                                  MandantID, keyname);
    return v.isValid() ? platform::Field({}, v).asString() : standard;
}

bool Tdm::GrundlagenLeseBool(int MandantID, const QString &keyname, bool standard)
{
    return GrundlagenLeseINT(MandantID, keyname, standard ? 1 : 0) != 0;
}

QDateTime Tdm::GrundlagenLeseDT(int MandantID, const QString &keyname, const QDateTime &standard)
{
    return DTstringToDatetime(GrundlagenLeseTXT(MandantID, keyname, DTDatetimeToString(standard)), standard);
}

void Tdm::GrundlagenSchreibeINT(int MandantID, const QString &keyname, int IntValue)
{
    schreibeGrundlagen(*this, MandantID, keyname, QStringLiteral("INTVALUE"), IntValue);
}

void Tdm::GrundlagenSchreibeTXT(int MandantID, const QString &keyname, const QString &TxtValue)
{
    schreibeGrundlagen(*this, MandantID, keyname, QStringLiteral("TXTVALUE"), TxtValue);
}

void Tdm::GrundlagenSchreibeBool(int MandantID, const QString &keyname, bool BoolValue)
{
    GrundlagenSchreibeINT(MandantID, keyname, BoolValue ? 1 : 0);
}

void Tdm::GrundlagenSchreibeDT(int MandantID, const QString &keyname, const QDateTime &DTValue)
{
    GrundlagenSchreibeTXT(MandantID, keyname, DTDatetimeToString(DTValue));
}

int Tdm::Grundlagen99995INT(int MandantID, const QString &keyname, int standard)
{
    const QVariant v = firmenWert(*this, QStringLiteral(" SELECT Zahl1 from ") + QXU_SyncTabelle + k99995Bedingung,
                                  MandantID, keyname);
    return v.isValid() ? platform::Field({}, v).asInteger() : standard;
}

QString Tdm::Grundlagen99995TXT(int MandantID, const QString &keyname, const QString &standard)
{
    const QVariant v = firmenWert(*this, QStringLiteral(" SELECT Memo1 from ") + QXU_SyncTabelle + k99995Bedingung,
                                  MandantID, keyname);
    return v.isValid() ? platform::Field({}, v).asString() : standard;
}

bool Tdm::Grundlagen99995Bool(int MandantID, const QString &keyname, bool standard)
{
    return Grundlagen99995INT(MandantID, keyname, standard ? 1 : 0) != 0;
}
