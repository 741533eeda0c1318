#pragma once
// The rows a large list shows first, picked in slices of its row ids with
// the event loop running between them: ordering every row of a list of a
// million records takes seconds, too long for the window to wait. Each
// slice keeps its first rows in the list's order; the rows shown are then
// the first of these, ordered once more by the list's statement, so they
// are exactly the ones it gives. No widget: the slices run from a timer.

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class ListQuery;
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

    // Whether the rows of Base (" Where MandantID = .. AND PLD_ID = ..")
    // reach MinRows; read through the key index, up to MinRows entries.
    bool large(const QString &Base) const;
    // The row ids picked for Key at the change count Stand, as a list for
    // "rowid in (...)"; false while none are.
    bool result(const QString &Key, quint64 Stand, QString &RowIds) const;
    // Whether a run for Key at Stand is under way.
    bool running(const QString &Key, quint64 Stand) const;
    // Starts picking (a run under way for another list ends): SliceSql selects the row ids of one slice (bound
    // :von and :bis, exclusive and inclusive) in the list's order, up to the
    // rows shown, with Params bound. Done runs on the window's thread once
    // the rows are picked or the run failed (then result() stays false and
    // the caller reads the list at once). Company and PLD give the change
    // count that must hold throughout.
    void start(const QString &Key, int Company, int PLD, const QString &SliceSql, const QVariantMap &Params,
               std::function<void()> Done);
    // Whether a run is under way.
    bool busy() const { return m_running; }
    // Whether the last run for Key failed (its list is then read at once).
    bool failed(const QString &Key, quint64 Stand) const;
    // Drops a run under way and the rows picked.
    void drop();

private:
    void slice();
    void end(bool Ok);

    const ListQuery &m_query;
    std::unique_ptr<QTimer> m_timer;
    QString m_key, m_sql;
    QVariantMap m_params;
    int m_company = 0, m_pld = 0;
    quint64 m_stand = 0;
    qint64 m_next = 0, m_last = 0; // the next slice starts after m_next; the run ends at m_last
    qint64 m_width = 20'000;
    bool m_running = false, m_failedAtStart = false;
    std::vector<qint64> m_ids;
    // The last runs' rows: the left and the right list may both wait for theirs.
    struct Result {
        QString Key;
        quint64 Stand = 0;
        bool Failed = false;
        QString RowIds;
    };
    std::vector<Result> m_results;
    std::function<void()> m_doneCallback;
};
