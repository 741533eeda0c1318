#pragma once
// A list's rows held in memory for browsing: each row's id and its search
// text (sort text and extra value, already folded), in the order the
// records statement gives them (the upper-cased sort text, ASCII letters
// only, NULL first, then the bytes of the text; equal texts by row id).
// The fill and every keystroke pick the rows to show from here; only those
// are read from the file, by row id.
//
// A copy is built in slices (TListenKopieBau), each one short statement, so
// the window is never held long; it belongs to one company, list and set of
// conditions (its key) and is current while the data rows' change count
// (DatenStand) for its list is what it was when the build began.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace platform::sql {
class Query;
}

// Texts one after the other in blocks of a fixed size: the store never
// copies itself to grow (a growing string holds its old and its new
// buffer for a moment, and up to twice its texts afterwards), and holds at
// most one block beyond its texts. A text's place is a block number and an
// offset in one 32-bit number.
class TTextBloecke {
public:
    static constexpr int kBits = 20; // at most 1 << 20 units a block (2 MB)
    // Appends t, never split between blocks; answers its place.
    quint32 Anhaengen(QStringView t);
    QStringView Text(quint32 Stelle, quint32 Laenge) const
    {
        return QStringView(m_bloecke[Stelle >> kBits].constData() + (Stelle & ((1u << kBits) - 1)), Laenge);
    }
    // The bytes the blocks take, their unused room included.
    qint64 Bytes() const;
    // Units held.
    qint64 Einheiten() const { return m_einheiten; }
    void Leeren() { *this = TTextBloecke(); }

private:
    std::vector<QString> m_bloecke;
    qint64 m_einheiten = 0;
};

class TListenKopie {
public:
    // What a search asks: the words (as SuchWoerter gives them, the first
    // may be blank; none: no search), the direction and the row limit.
    struct TSuche {
        QStringList Woerter;
        bool Absteigend = false;
        int Limit = 200;
    };

    QString Schluessel;
    int Mandant = 0;
    int PLD = 0;
    quint64 Stand = 0;

    // The most memory the copy took while it was built (the raw rows and
    // their sort texts, both forms of the rows for a moment), in bytes: what
    // the bound on a copy's memory is compared with.
    qint64 Spitze = 0;

    int Anzahl() const { return static_cast<int>(m_zeilen.size()); }
    // The memory the copy holds, in bytes.
    qint64 Bytes() const;
    // Whether the copy compares the search's words as SQLite does (a word
    // with a character SQLite reads otherwise goes to the statement).
    static bool Beantwortbar(const TSuche &s);
    // The row ids to show, in order.
    std::vector<qint64> Suchen(const TSuche &s) const;

    // Folds a word into the like pattern the statement binds ("%" word "%").
    static QString Muster(const QString &Wort);
    // SQLite's like, without escape, on folded texts: % any run, _ one character.
    static bool Like(QStringView muster, QStringView text);

private:
    friend class TListenKopieBau;
    // 16 bytes a row: at millions of rows every byte of a row counts.
    struct TZeile {
        qint64 id = 0;
        quint32 text = 0; // place of the folded search text in m_texte
        quint32 laenge : 31 = 0;
        quint32 ohneText : 1 = 0; // the sort text is NULL: no search finds the row
    };
    std::vector<TZeile> m_zeilen;
    TTextBloecke m_texte;
};

// Builds a copy slice by slice. Each slice reads the next rows of the list
// (by record and sub-row id) through the query factory.
class TListenKopieBau {
public:
    using TQueryGet = std::function<std::unique_ptr<platform::sql::Query>()>;

    // tabelle: the data table; grund: its company, list and level
    // conditions (" Where MandantID = ... AND PLD_ID = ..."); weitere: the
    // further conditions (extra filter, group filter), applied to rows
    // already limited by grund; zusatz: the extra column or empty.
    TListenKopieBau(QString schluessel, int mandant, int pld, quint64 stand, QString tabelle, QString grund,
                    QString weitere, QString zusatz);

    // Reads the next slice of up to n rows; true when the copy is complete.
    // Errors of the statement reach the caller.
    bool Scheibe(const TQueryGet &query, int n);
    int Gelesen() const { return static_cast<int>(m_roh.size()); }
    // The most bytes the copy of the rows read so far takes at any moment
    // of its build: while they are read (the raw rows, growing, with their
    // sort texts and search texts), sorted, and turned into the copy's rows
    // (both forms at once), every buffer with its unused room.
    qint64 SpitzeBytes() const;
    // All rows are read; Fertig() gives the copy.
    bool Komplett() const { return m_komplett; }
    // False once a row read holds a text that SQLite's text functions read
    // otherwise than the copy compares it (see sqliteReadsAsIs): such a list
    // is answered by its statement.
    bool Genau() const { return m_genau; }
    // The finished copy (after Scheibe returned true). It sorts every row
    // read and touches nothing but this builder, so it may run on a thread
    // of its own.
    std::shared_ptr<const TListenKopie> Fertig();
    const QString &Schluessel() const { return m_schluessel; }
    quint64 Stand() const { return m_stand; }
    int Mandant() const { return m_mandant; }

private:
    // A row read, until the copy is sorted. The sort texts (ASCII upper
    // case) lie one after the other in m_sortierungen: a string of its own
    // per row cost more than the row's text.
    static constexpr qint64 kRohBytes = 32;
    struct TRoh {
        qint64 id;
        quint64 praefix; // the sort text's first four units in the order of the comparison
        quint32 sortierung, sortierungLaenge;
        quint32 text;
        quint32 laenge : 31;
        quint32 ohneSortierung : 1;
    };
    QString m_schluessel;
    int m_mandant, m_pld;
    quint64 m_stand;
    QString m_sql, m_sqlNach; // a slice's statement before and after its key condition
    bool m_genau = true;
    qint64 m_letzteObj = 0; // the key of the last row read (OBJ_ID, SUB_ID)
    qint64 m_letzteSub = 0;
    bool m_erste = true;
    bool m_komplett = false;
    std::vector<TRoh> m_roh;
    TTextBloecke m_sortierungen;
    TTextBloecke m_texte;
    QString m_text;      // the search text of the row being read
    qint64 m_spitze = 0; // the most held while reading
};
