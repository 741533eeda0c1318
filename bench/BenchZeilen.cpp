/*
 * Makes the benchmarks' wide rows and writes them straight through SQLite. Generator builds one
 * fixed text pool, then derives each row from its number alone, so a given number always yields
 * the same row. binde in the header passes a row's 43 values to a Roh in the column order of
 * einfuegeSql. Roh holds one prepared statement on a raw sqlite3 handle: every parameter is bound
 * again for each row, then schritt runs the statement and resets it for the next row.
 */
#include "BenchZeilen.h"
#include "tables/Spalten.h"

#include <QDateTime>

#include <sqlite3.h>

#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <random>

namespace bench {

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void zeile(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
    std::printf("\n");
    std::fflush(stdout);
}

const QStringList &datenSpalten()
{
    static const QStringList s = tables::syncTabelle().namen();
    return s;
}

const QStringList &Generator::woerter()
{
    static const QStringList w = {"Wartung",  "Prüfung",   "Bäckerei", "Straße",  "Anlage", "Kunde",     "Auftrag",
                                  "Rechnung", "Lieferung", "Heizung",  "Gerät",   "Zähler", "Übergabe",  "Termin",
                                  "Notiz",    "Baustelle", "Material", "Stunden", "Nord",   "Süd",       "Halle",
                                  "Büro",     "Lager",     "Filter",   "Pumpe",   "Ventil", "Kontrolle", "Ersatzteil"};
    return w;
}

Generator::Generator(int listen) : m_listen(listen)
{
    const QStringList &w = woerter();
    // The seed is fixed, so the pool, and with it every generated text, is the same in every run.
    // Each word is followed by a comma one time in seven and by a number below 10,000 one time in
    // five.
    std::mt19937 rng(4711);
    while (m_pool.size() < 20000) {
        m_pool += w[static_cast<int>(rng() % static_cast<unsigned>(w.size()))];
        m_pool += (rng() % 7 == 0) ? QStringLiteral(", ") : QStringLiteral(" ");
        if (rng() % 5 == 0)
            m_pool += QString::number(rng() % 10000) + u' ';
    }
}

Zeile Generator::zeile(int i) const
{
    // Seeded from the row number alone. The order of the rng() calls below decides every value, so
    // adding a call shifts all later values of each row.
    std::mt19937 rng(static_cast<unsigned>(i) * 2654435761u + 17u);
    Zeile z;
    // Example with m_listen 5: row 12 goes to list 12 % 5 + 1 = 3 as record 12 / 5 + 1 = 3.
    z.pld = i % m_listen + 1;
    z.obj = i / m_listen + 1;
    auto stueck = [&](int von, int bis) {
        const int len = von + static_cast<int>(rng() % static_cast<unsigned>(bis - von + 1));
        // The start lies in [0, pool size - len), so the slice always fits: the pool holds at
        // least 20,000 characters and the longest slice is 2,000.
        const int start = static_cast<int>(rng() % static_cast<unsigned>(m_pool.size() - len));
        return m_pool.mid(start, len);
    };
    // The record number, zero-padded to six digits, leads the text. For example, record 3 gives
    // "000003 " followed by 3 to 33 pool characters.
    const QString text1 = QStringLiteral("%1 ").arg(z.obj, 6, 10, QLatin1Char('0')) + stueck(3, 33);
    z.texte[0] = text1; // Sortierung
    z.texte[1] = text1; // Header
    z.texte[2] = text1; // Text1, the header field, never NULL
    // Each text and memo is non-null with a chance of two in three. A skipped one stays a null
    // QString and binds as NULL.
    for (int t = 3; t < 22; ++t)
        if (rng() % 3 != 0)
            z.texte[t] = stueck(10, 40);
    for (int m = 22; m < 24; ++m)
        if (rng() % 3 != 0)
            z.texte[m] = stueck(0, 2000);
    for (int k = 0; k < 10; ++k) {
        z.zahlNull[k] = rng() % 3 == 0;
        // The number is drawn even when zahlNull marks it NULL, so the rng sequence does not
        // depend on that flag. Values run from 0 to 99,999.99.
        z.zahlen[k] = static_cast<double>(rng() % 10000000) / 100.0;
    }
    const QDateTime basis(QDate(2021, 1, 1), QTime(0, 0));
    for (int d = 0; d < 3; ++d)
        if (rng() % 3 != 0)
            z.daten[d] = basis.addSecs(rng() % (5 * 365 * 86400)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    return z;
}

Roh::Roh(sqlite3 *db, const QString &sql) : m_db(db)
{
    const QByteArray s = sql.toUtf8();
    if (sqlite3_prepare_v2(db, s.constData(), -1, &m_st, nullptr) != SQLITE_OK)
        throw platform::sql::SqlError(QString::fromUtf8(sqlite3_errmsg(db)));
}

Roh::~Roh()
{
    sqlite3_finalize(m_st);
}

void Roh::text(int i, const QString &s)
{
    // A null QString binds NULL; an empty non-null one binds ''. The length is in bytes, two per
    // UTF-16 unit, and SQLITE_TRANSIENT has SQLite copy the text.
    if (s.isNull())
        sqlite3_bind_null(m_st, i);
    else
        sqlite3_bind_text16(m_st, i, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
}

void Roh::zahl(int i, qint64 v)
{
    sqlite3_bind_int64(m_st, i, v);
}

void Roh::dbl(int i, double v, bool isNull)
{
    if (isNull)
        sqlite3_bind_null(m_st, i);
    else
        sqlite3_bind_double(m_st, i, v);
}

void Roh::schritt()
{
    // A returned row counts as an error. sqlite3_reset keeps the bindings, so each row must bind
    // every parameter again.
    if (sqlite3_step(m_st) != SQLITE_DONE)
        throw platform::sql::SqlError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_reset(m_st);
}

QString einfuegeSql(bool mitMut)
{
    QStringList spalten = datenSpalten();
    if (mitMut)
        spalten << QStringLiteral("MUTZahl");
    QStringList fragen;
    // There is one "?" per column, so the statement expects exactly as many values as binde
    // passes.
    for (int i = 0; i < spalten.size(); ++i)
        fragen << QStringLiteral("?");
    return QStringLiteral("INSERT OR REPLACE INTO QXU_SyncTabelle (%1) VALUES (%2)")
        .arg(spalten.join(QStringLiteral(", ")), fragen.join(QStringLiteral(", ")));
}

} // namespace bench
