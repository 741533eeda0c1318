#pragma once
// The in-memory copies of the lists shown (TListenKopie): built in slices
// once a records fill filled its row limit or searched, used by every later
// fill and keystroke of the list while current. At most two (the left and
// the right list), each within MaxBytes (and MaxRows rows); dropped when
// unused for HoldMs or when the company changes. No widget: the slices run
// from timers, the final sort on a pool thread.

#include "records/ListenKopie.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <vector>

class ListQuery;
class QTimer;

class ListCopies {
public:
    // Reads through the query's factory, for its company and data table.
    explicit ListCopies(const ListQuery &Query);
    ~ListCopies();
    ListCopies(const ListCopies &) = delete;
    ListCopies &operator=(const ListCopies &) = delete;

    // A list larger than this is answered by its statement. MaxBytes bounds
    // what a copy takes at the peak of its build (its raw rows and sort
    // texts, both forms of its rows for a moment); one copy is sorted at a
    // time. MaxBytes is sized from the machine's memory; MaxRows is a
    // further bound (tests).
    qint64 MaxBytes = defaultMaxBytes();
    int MaxRows = 50'000'000;
    int HoldMs = 180'000;
    // Milliseconds a slice of the build may take (the window's longest wait).
    int SliceMs = 40;
    // Rows per slice of the build, fixed (tests); 0: adapted to SliceMs.
    int SliceRows = 0;
    // The fills answered from copies so far.
    int Answered = 0;

    // The current copy of that key, or none (a changed one is dropped).
    std::shared_ptr<const TListenKopie> find(const QString &Key, int Company, int PLD);
    // Starts building a copy; Base, Further and Extra as TListenKopieBau takes them.
    void build(const QString &Key, int PLD, const QString &Base, const QString &Further, const QString &Extra);
    // Whether the fills of this list (of the current company) now come from a current copy.
    bool active(int PLD) const;
    bool building() const { return m_build != nullptr || !m_sorting.empty(); }
    // All rows are read and the copy is being sorted.
    bool sorting() const { return !m_sorting.empty(); }
    // The rows and bytes held by all copies.
    qint64 bytes() const;
    // The most bytes any copy held took while it was built (what MaxBytes bounds).
    qint64 peak() const;
    int rows() const;
    // Drops every copy and a build under way (logging out, tests).
    void drop();

    // A copy may take a 32nd of the memory, within 128 and 384 MB.
    static qint64 defaultMaxBytes();

private:
    struct Entry {
        std::shared_ptr<const TListenKopie> Kopie;
        QElapsedTimer Benutzt;
    };
    void slice();
    void sort();
    void refuse(int pld, int maxRows, qint64 maxBytes);
    void finish(std::shared_ptr<const TListenKopie> Kopie, const QString &Key, quint64 Stand, quint64 Generation);
    void cleanUp();

    const ListQuery &m_query;
    std::vector<Entry> m_copies;
    std::unique_ptr<TListenKopieBau> m_build;
    std::unique_ptr<QTimer> m_sliceTimer;   // runs the build's next slice
    std::unique_ptr<QTimer> m_cleanUpTimer; // drops copies unused for long
    int m_sliceRows = 2000;                 // rows per slice, adapted to SliceMs
    int m_buildList = 0;                    // the list of the build under way, its conditions
    QString m_buildBase, m_buildFurther, m_buildExtra;
    // Sorts under way on pool threads: their keys and change counts, so a
    // fill meanwhile does not read the same list again.
    struct Sorting {
        QString Key;
        quint64 Stand = 0;
    };
    std::vector<Sorting> m_sorting;
    quint64 m_generation = 0; // raised by drop(): sorts begun before it are dropped
    // Lists refused a copy (too large, or holding texts the copy cannot
    // compare as SQLite does), at the change count they had then: their
    // fills are not followed by a new read of every row.
    struct TooLarge {
        QString Key;
        int Company = 0;
        int PLD = 0;
        quint64 Stand = 0;
        int MaxRows = 0; // the bounds it was found too large for
        qint64 MaxBytes = 0;
    };
    std::vector<TooLarge> m_tooLarge;
    // Shared with the sorting threads: they hand a finished copy back only
    // while this object lives.
    struct Owner;
    std::shared_ptr<Owner> m_owner;
};
