// The three key/value stores: INTERNAL (device), QXU_Grundlagen (company)
// and the company settings rows (list id 99995 of the data table).

#include "store/dm1.h"

#include "platform/logging.h"

#include "store/KeyValueStores.h"

namespace {

// Builds a fresh KeyValueStores for each call, with a factory that asks the data module for a new
// query whenever the store needs one. The lambda captures d by reference, so the result must not
// outlive d.
KeyValueStores stores(Tdm &d)
{
    return KeyValueStores([&d]() -> std::unique_ptr<platform::sql::Query> { return d.GetQueryInstance(); });
}

// A value of the company stores: invalid when there is no row, the value is
// NULL or the read fails (the readers then give the caller's default).
template <typename Read>
QVariant companyValue(Read read, int MandantID, const QString &keyname)
{
    try {
        // Any exception is caught here, not only SQL errors, so the company readers never throw.
        // The device readers do not go through this function, so their errors reach the caller.
        return read();
    } catch (...) {
        qCWarning(lcStore) << "reading company key" << keyname << "of" << MandantID
                           << "failed, the default stands:" << platform::logging::currentExceptionText();
        return {};
    }
}

// A failing write is ignored and leaves the previous value.
void writeBasics(Tdm &d, int MandantID, const QString &keyname, const QString &column, const QVariant &value)
{
    try {
        stores(d).setCompany(MandantID, keyname, column, value);
    } catch (...) {
        // The value is not logged: some company keys hold secrets.
        qCWarning(lcStore) << "writing company key" << keyname << "of" << MandantID
                           << "failed:" << platform::logging::currentExceptionText();
    }
}

} // namespace

int Tdm::InternalLeseINT(const QString &keyname, int standard)
{
    return KeyValueStores::toInt(stores(*this).device(keyname, KeyValueStores::IntColumn), standard);
}

QString Tdm::InternalLeseTXT(const QString &keyname, const QString &standard)
{
    return KeyValueStores::toText(stores(*this).device(keyname, KeyValueStores::TextColumn), standard);
}

bool Tdm::InternalLeseBool(const QString &keyname, bool standard)
{
    // A bool is kept as 1 or 0 in the integer column. Any nonzero stored number reads as true, and
    // the default is mapped to 1 or 0 before the read.
    return InternalLeseINT(keyname, standard ? 1 : 0) != 0;
}

void Tdm::InternalSchreibeINT(const QString &keyname, int IntValue)
{
    // Device writes have no try block: a failing write reaches the caller, unlike the company
    // writes.
    stores(*this).setDevice(keyname, KeyValueStores::IntColumn, IntValue);
}

void Tdm::InternalSchreibeTXT(const QString &keyname, const QString &TxtValue)
{
    stores(*this).setDevice(keyname, KeyValueStores::TextColumn, TxtValue);
}

void Tdm::InternalSchreibeBool(const QString &keyname, bool BoolValue)
{
    InternalSchreibeINT(keyname, BoolValue ? 1 : 0);
}

bool Tdm::InternalVorhanden(const QString &keyname)
{
    return stores(*this).deviceHas(keyname);
}

int Tdm::GrundlagenLeseINT(int MandantID, const QString &keyname, int standard)
{
    // The read is passed as a lambda so that companyValue can catch whatever it throws and log the
    // key and company.
    const QVariant v = companyValue(
        [&] { return stores(*this).company(MandantID, keyname, KeyValueStores::IntColumn); }, MandantID, keyname);
    return KeyValueStores::toInt(v, standard);
}

QString Tdm::GrundlagenLeseTXT(int MandantID, const QString &keyname, const QString &standard)
{
    const QVariant v = companyValue(
        [&] { return stores(*this).company(MandantID, keyname, KeyValueStores::TextColumn); }, MandantID, keyname);
    return KeyValueStores::toText(v, standard);
}

bool Tdm::GrundlagenLeseBool(int MandantID, const QString &keyname, bool standard)
{
    return GrundlagenLeseINT(MandantID, keyname, standard ? 1 : 0) != 0;
}

QDateTime Tdm::GrundlagenLeseDT(int MandantID, const QString &keyname, const QDateTime &standard)
{
    // The default is handed to the text reader as text and again to the conversion as a DateTime.
    return DTstringToDatetime(GrundlagenLeseTXT(MandantID, keyname, DTDatetimeToString(standard)), standard);
}

void Tdm::GrundlagenSchreibeINT(int MandantID, const QString &keyname, int IntValue)
{
    writeBasics(*this, MandantID, keyname, KeyValueStores::IntColumn, IntValue);
}

void Tdm::GrundlagenSchreibeTXT(int MandantID, const QString &keyname, const QString &TxtValue)
{
    writeBasics(*this, MandantID, keyname, KeyValueStores::TextColumn, TxtValue);
}

void Tdm::GrundlagenSchreibeBool(int MandantID, const QString &keyname, bool BoolValue)
{
    GrundlagenSchreibeINT(MandantID, keyname, BoolValue ? 1 : 0);
}

void Tdm::GrundlagenSchreibeDT(int MandantID, const QString &keyname, const QDateTime &DTValue)
{
    // Dates live in the text column, in the form DTDatetimeToString gives, which is what
    // GrundlagenLeseDT reads back.
    GrundlagenSchreibeTXT(MandantID, keyname, DTDatetimeToString(DTValue));
}

int Tdm::Grundlagen99995INT(int MandantID, const QString &keyname, int standard)
{
    const QVariant v = companyValue(
        [&] { return stores(*this).companySetting(MandantID, keyname, QStringLiteral("Zahl1")); }, MandantID, keyname);
    return KeyValueStores::toInt(v, standard);
}

QString Tdm::Grundlagen99995TXT(int MandantID, const QString &keyname, const QString &standard)
{
    const QVariant v = companyValue(
        [&] { return stores(*this).companySetting(MandantID, keyname, QStringLiteral("Memo1")); }, MandantID, keyname);
    return KeyValueStores::toText(v, standard);
}

bool Tdm::Grundlagen99995Bool(int MandantID, const QString &keyname, bool standard)
{
    // Uses the same 1/0 convention as the other bool readers, over the Zahl1 column.
    return Grundlagen99995INT(MandantID, keyname, standard ? 1 : 0) != 0;
}
