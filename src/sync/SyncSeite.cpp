/*
 * Reads an opened server page into fixed 43-cell rows, with each row's change counter and settings
 * flag, then converts every cell in place by the data table's column kind. The rows are split
 * among async helpers and the calling thread, each part converting its own range with its own
 * cipher. Column kinds come once from the table definition, and the process stops when its column
 * count differs from the row width. Texts are unscrambled, host date texts kept unparsed, other
 * dates converted or nulled when invalid; integer and boolean cells go through without a null
 * check.
 */
#include "sync/SyncSeite.h"

#include "platform/field.h"
#include "platform/remotedb.h"
#include "tables/ListIdsFieldTypes.h"
#include "tables/Spalten.h"
#include "tables/classMeineVerschluesselung.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <future>
#include <thread>

namespace {

using tables::Art;

// What each position of the insert becomes before it is bound, in the data
// table's column order: the page carries the cells at the same positions.
const std::array<Art, kSyncSpaltenAnzahl> &columnKinds()
{
    // Built once on the first call (a function-local static is initialised thread-safely), so the
    // helper threads share one array.
    static const std::array<Art, kSyncSpaltenAnzahl> a = [] {
        const QList<tables::Spalte> &spalten = tables::syncTabelle().spalten;
        if (static_cast<size_t>(spalten.size()) != kSyncSpaltenAnzahl)
            qFatal("the data table has %d columns, the page converter expects %d", static_cast<int>(spalten.size()),
                   static_cast<int>(kSyncSpaltenAnzahl));
        std::array<Art, kSyncSpaltenAnzahl> r{};
        for (size_t i = 0; i < kSyncSpaltenAnzahl; ++i)
            r[i] = spalten[static_cast<qsizetype>(i)].art;
        return r;
    }();
    return a;
}

QVariant textOrNull(const platform::Field &f, const TVerschluesseln &c)
{
    if (f.isNull())
        return QVariant();
    // Only a non-null cell is unscrambled, so a null text is bound as null.
    return c.Entschluesseln(f.asString());
}

QVariant floatOrNull(const platform::Field &f)
{
    return f.isNull() ? QVariant() : QVariant(f.asFloat());
}

// "yyyy-MM-dd hh:mm:ss.zzz" with a valid date and time, as the host sends
// dates: kept as the text it is bound as anyway, without a parse.
bool isDateText(const QVariant &v)
{
    // Only a string can be in the host's date form; anything else goes through asDateTime.
    if (v.typeId() != QMetaType::QString)
        return false;
    const QString s = v.toString();
    if (s.size() != 23)
        return false;
    // Each 'd' adds a digit to the current field and every other character must match exactly and
    // moves to the next one, so z ends as year, month, day, hour, minute, second, milliseconds; a
    // text of the right shape with month 13 still fails the QDate check.
    static const char muster[] = "dddd-dd-dd dd:dd:dd.ddd";
    int z[7] = {0, 0, 0, 0, 0, 0, 0};
    int feld = 0;
    for (int i = 0; i < 23; ++i) {
        const char16_t c = s[i].unicode();
        if (muster[i] == 'd') {
            if (c < u'0' || c > u'9')
                return false;
            z[feld] = z[feld] * 10 + (c - u'0');
        } else {
            if (c != static_cast<char16_t>(muster[i]))
                return false;
            ++feld;
        }
    }
    return QDate(z[0], z[1], z[2]).isValid() && QTime::isValid(z[3], z[4], z[5], z[6]);
}

QVariant dateOrNull(const platform::Field &f)
{
    if (f.isNull())
        return QVariant();
    // Host date text is returned as it came; any other value is converted, and an invalid result
    // becomes null.
    if (isDateText(f.value()))
        return f.value();
    const QDateTime dt = f.asDateTime();
    return dt.isValid() ? QVariant(dt) : QVariant();
}

QVariant convertCell(Art w, const QVariant &zelle, const TVerschluesseln &cipher)
{
    // The cell is wrapped in a nameless Field only for its typed conversions.
    const platform::Field f(QString(), zelle);
    switch (w) {
    case Art::Ganzzahl:
        return f.asInteger();
    case Art::Text:
        return textOrNull(f, cipher);
    case Art::Zahl:
        return floatOrNull(f);
    case Art::Datum:
        return dateOrNull(f);
    case Art::Wahrheitswert:
        return f.asBoolean();
    }
    // Reached only with an Art value outside the five cases.
    return QVariant();
}

void convertRows(TSyncSeite &s, size_t von, size_t bis, int c1, int c2, int c3)
{
    // Each part builds its own cipher from the three numbers, so no cipher object is shared
    // between threads.
    const TVerschluesseln cipher(c1, c2, c3, false);
    const std::array<Art, kSyncSpaltenAnzahl> &a = columnKinds();
    // Parts write disjoint half-open row ranges in place, so they need no lock.
    for (size_t k = von; k < bis; ++k) {
        auto &w = s.werte[k];
        for (size_t i = 0; i < kSyncSpaltenAnzahl; ++i)
            w[i] = convertCell(a[i], w[i], cipher);
    }
}

} // namespace

void SyncSeiteUebernehmen(platform::remotedb::Query &r, TSyncSeite &s)
{
    // An inactive query or one already at its end marks the page empty and leaves its vectors as
    // they are.
    s.zeilen = r.active() && !r.eof();
    if (!s.zeilen)
        return;
    // SUB_ID may be missing (the last cell then becomes 0); a missing MUTZahl throws.
    const int idxSub = r.fieldIndex(QStringLiteral("SUB_ID"));
    const int idxMut = r.fieldIndex(QStringLiteral("MUTZahl"));
    if (idxMut < 0)
        throw platform::remotedb::RemoteError(QStringLiteral("page without MUTZahl"));
    // The vectors are sized from recordCount before the walk, and k steps with the cursor to index
    // them.
    const size_t n = static_cast<size_t>(r.recordCount());
    s.werte.resize(n);
    s.muts.resize(n);
    s.grundlagen.resize(n);
    r.first();
    for (size_t k = 0; !r.eof(); r.next(), ++k) {
        auto &w = s.werte[k];
        // The first 42 cells are taken by position, the page carrying them in the table's column
        // order.
        for (size_t i = 0; i + 1 < kSyncSpaltenAnzahl; ++i)
            w[i] = r.fields(static_cast<int>(i)).value();
        w[kSyncSpaltenAnzahl - 1] = idxSub >= 0 ? r.fields(idxSub).value() : QVariant(0);
        s.muts[k] = r.fields(idxMut).asLargeInt();
        // Column 1 holds the list id; rows of the settings list are flagged.
        s.grundlagen[k] = r.fields(1).asInteger() == tables::listid::CompanySettings;
    }
}

void SyncSeiteWandeln(TSyncSeite &s, int c1, int c2, int c3, size_t maxThreads)
{
    const size_t n = s.werte.size();
    // Half the hardware threads, at least 1 (also when the count is reported as 0) and at most
    // maxThreads. E.g. 8 threads, maxThreads 3 and 2000 rows give 3 parts and je 667: helpers take
    // [667,1334) and [1334,2000), the caller [0,667).
    const size_t teile = std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 1, maxThreads);
    const size_t je = (n + teile - 1) / teile;
    std::vector<std::future<void>> helfer;
    // The loop stops when a part would start at or past n, so small pages start fewer helpers;
    // with n 0, je is 0 and none start.
    for (size_t t = 1; t < teile && t * je < n; ++t)
        helfer.push_back(
            std::async(std::launch::async, convertRows, std::ref(s), t * je, std::min(n, (t + 1) * je), c1, c2, c3));
    convertRows(s, 0, std::min(n, je), c1, c2, c3);
    // get() waits for each helper and rethrows what its conversion threw.
    for (auto &h : helfer)
        h.get();
}
