#pragma once
// Wide data rows for the benchmarks, made from their number alone: the
// first-sync benchmark seeds the cloud stand-in with them, the browsing
// benchmark writes them into a local database. Texts of 10 to 40 characters
// from a pool of German words (a third NULL), memos up to 2,000 characters,
// numbers and dates, as the company's rows look in practice.

#include "platform/sql.h"

#include <QString>
#include <QStringList>

#include <array>
#include <chrono>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

using Clock = std::chrono::steady_clock;
double ms(Clock::duration d);
// One output line, printf style, flushed at once (the scripts read it live).
void zeile(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Column order of a data row (the client's insert order).
const QStringList &datenSpalten();

// One data row in plain text. texte: Sortierung, Header, Text1..Text20,
// Memo1, Memo2 (24 values); a null QString is NULL.
struct Zeile {
    int pld = 0;
    int obj = 0;
    std::array<QString, 24> texte;
    std::array<double, 10> zahlen{};
    std::array<bool, 10> zahlNull{};
    std::array<QString, 3> daten; // "yyyy-MM-dd hh:mm:ss.zzz" or null
};

class Generator {
public:
    // Row i goes to list i % listen + 1 as record i / listen + 1.
    explicit Generator(int listen = 5);
    Zeile zeile(int i) const;
    // The words the texts are made of (searches look for them).
    static const QStringList &woerter();

private:
    int m_listen;
    QString m_pool;
};

// One prepared statement straight on the sqlite3 handle: the seeds and the
// bare insert measure what the machine can do, not what our layers do.
class Roh {
public:
    Roh(sqlite3 *db, const QString &sql);
    ~Roh();
    Roh(const Roh &) = delete;
    Roh &operator=(const Roh &) = delete;
    void text(int i, const QString &s);
    void zahl(int i, qint64 v);
    void dbl(int i, double v, bool isNull);
    void schritt();

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_st = nullptr;
};

// INSERT OR REPLACE of every data column (and MUTZahl, the stand-in's change
// counter, when mitMut), one "?" per column.
QString einfuegeSql(bool mitMut);

// Binds one row in the client's column order, MandantID and PAR_ID as given;
// texts through wandle (the server scrambles, the local file keeps them plain).
template <typename Wandle>
void binde(Roh &st, const Zeile &z, int mandant, int par, Wandle wandle)
{
    int p = 1;
    st.zahl(p++, mandant);
    st.zahl(p++, z.pld);
    st.zahl(p++, z.obj);
    st.zahl(p++, par);
    for (int t = 0; t < 22; ++t)
        st.text(p++, z.texte[t].isNull() ? QString() : wandle(z.texte[t]));
    for (int k = 0; k < 10; ++k)
        st.dbl(p++, z.zahlen[k], z.zahlNull[k]);
    for (int d = 0; d < 3; ++d)
        st.text(p++, z.daten[d]);
    for (int m = 22; m < 24; ++m)
        st.text(p++, z.texte[m].isNull() ? QString() : wandle(z.texte[m]));
    st.zahl(p++, 0); // FlagGeloescht
    st.zahl(p++, 0); // SUB_ID
}

} // namespace bench
