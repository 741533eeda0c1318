#pragma once
// The rows a large list shows first, picked in slices of its row ids with
// the event loop running between them: ordering every row of a list of a
// million records takes seconds, too long for the window to wait. Each
// slice keeps its first rows in the list's order; the rows shown are then
// the first of these, ordered once more by the list's statement, so they
// are exactly the ones it gives. No widget: the slices run from a timer.
//
// A sync run writes while the list is open, a slice at a time. A walk does
// not start again for that: a row the run replaces gets a new row id above
// every id the walk started with, so the walk finishes over the ids it
// started with and then walks the ids written since. A row that leaves a
// slice already walked (replaced, deleted, or no longer matching) can let
// a row that slice did not keep into the first rows: such slices are read
// again, until none has lost a kept row. The rows read from the last walk
// are shown again while a newer walk runs (a redraw after the list's rows
// changed), so a list that has shown records keeps showing them.

#include "records/ListQuery.h"

#include <QElapsedTimer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

class ListPreselect {
public:
    explicit ListPreselect(const ListQuery &Query);
    ~ListPreselect();
    ListPreselect(const ListPreselect &) = delete;
    ListPreselect &operator=(const ListPreselect &) = delete;

    // Lists with fewer rows than this (company and list alone) are read at once.
    int MinRows = 20'000;
    // Milliseconds a slice may take (the window's longest wait).
    int SliceMs = 40;
    // Row ids per slice, fixed (tests); 0: adapted to SliceMs.
    int SliceIds = 0;
    // The statements of a walk.
    struct Statements {
        // The rows shown from one slice of row ids (bound :von and :bis,
        // exclusive and inclusive), in the list's order, up to Limit rows:
        // row id, OBJ_ID, SUB_ID and the upper-cased sort text.
        QString Slice;
        int Limit = 0;
        // The same columns for the records of the given keys (their OBJ_IDs
        // "1,2,...", and "(OBJ_ID,SUB_ID),...") that still belong to the list.
        std::function<QString(const QString &ObjIds, const QString &Keys)> ByKey;
        QVariantMap Params;
    };

    // What a fill of a list may show.
    struct Answer {
        enum Kind {
            None,   // nothing picked for the list
            Read,   // read the rows of RowIds and of Ranges
            Kept,   // show Rows, the rows read from the last walk (the list's rows changed since)
            AtOnce, // the walk failed at this change count: read the list at once
        } kind = None;
        QString RowIds;
        ListQuery::RowRanges Ranges;
        // Read: no change came while this walk or the one before ran. A list
        // that changes while it is walked is being written (a run goes on).
        bool Settled = false;
        const std::vector<ListQuery::RecordRow> *Rows = nullptr;
    };

    // Whether the rows of Base (" Where MandantID = .. AND PLD_ID = ..")
    // reach MinRows; read through the key index, up to MinRows entries.
    bool large(const QString &Base) const;
    // What the fill of Key at the change count Stand may show. Rows picked
    // at Stand are read; so are the rows of a walk that has just ended,
    // read by the redraw it asks for, even when the run wrote since.
    Answer answer(const QString &Key, quint64 Stand) const;
    // The rows the fill read for Key (after a Read answer), shown again
    // while a newer walk runs.
    void keep(const QString &Key, std::vector<ListQuery::RecordRow> Rows);
    // Whether a walk for Key is under way (it counts as asked for now).
    bool running(const QString &Key);
    // Starts a walk for Key (Company and PLD give its change count). Done
    // runs on the window's thread once the rows are picked or the walk
    // failed (then the list is read at once); it is expected to draw the
    // lists again. Two walks run side by side (the left and the right
    // list), a slice each in turn; a third ends the one asked for longest ago.
    void start(const QString &Key, int Company, int PLD, Statements S, std::function<void()> Done);
    // Whether a walk is under way.
    bool busy() const { return !m_walks.empty(); }
    // Whether the lists are being drawn again because a walk ended: a list
    // whose rows changed meanwhile shows the rows it kept and is walked
    // again only by the next redraw (a run's report, the user), so that two
    // lists do not walk each other's lists again and again while a run writes.
    bool refilling() const { return m_refilling; }
    // The walks begun so far (tests, benchmarks).
    int walksBegun() const { return m_begun; }
    // Drops the walks under way and the rows picked.
    void drop();

private:
    struct Pick {
        qint64 Id = 0, Obj = 0, Sub = 0;
        bool NoKey = false; // the sort text is NULL
        QString Key;        // the upper-cased sort text
    };
    struct Slice {
        qint64 Von = 0, Bis = 0; // (Von, Bis]
        bool Full = false;       // it kept as many rows as are shown: rows beyond them were left out
        std::vector<Pick> Picks;
    };
    struct Walk {
        QString Key;
        Statements S;
        int Company = 0, PLD = 0;
        quint64 StartStand = 0;    // the change count when the walk began
        qint64 Next = 0, Last = 0; // the next slice starts after Next; ids up to Last are known
        qint64 Width = 20'000;
        bool FailedAtStart = false;
        int Repairs = 0; // rounds of slices read again
        std::vector<Slice> Slices;
        std::vector<size_t> Again; // slices to read again
        std::function<void()> Done;
        QElapsedTimer Asked;
    };
    struct Result {
        QString Key;
        quint64 Stand = 0;    // the change count the picks hold for, when Exact
        bool Exact = false;   // no change while the walk ran: the picks hold until the next one
        bool Settled = false; // and none while the walk before ran
        bool Failed = false;
        bool Fresh = false; // the walk has just ended, its rows are not read yet
        QString RowIds;
        ListQuery::RowRanges Ranges;
        bool HasRows = false;
        std::vector<ListQuery::RecordRow> Rows;
    };
    struct Outcome {
        enum Kind { Go, Ended, Failed } kind = Go;
        quint64 Stand = 0;
        bool Exact = false;
        std::vector<size_t> Whole; // slices read whole by the fill (their picks left out)
    };

    void step();
    Outcome advance(Walk &w);
    void readSlice(Walk &w, Slice &s);
    // The last step: rows written since, slices that lost a row they kept.
    // What is left of them, up to a slice's width each, is read by the fill.
    Outcome finish(Walk &w);
    std::vector<size_t> damaged(const Walk &w) const;
    void end(size_t Index, const Outcome &O);
    Walk *find(const QString &Key);

    const ListQuery &m_query;
    std::unique_ptr<QTimer> m_timer;
    std::vector<Walk> m_walks;
    size_t m_turn = 0;
    // The last walks' rows: the left and the right list may both wait for theirs.
    std::vector<Result> m_results;
    // Holds the file from a walk's last check until its rows are read.
    std::unique_ptr<platform::sql::Query> m_hold;
    bool m_refilling = false;
    int m_begun = 0;
};
