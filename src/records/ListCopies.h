#pragma once
// The in-memory copies of the lists shown (TListenKopie): built in slices
// once a records fill filled its row limit or searched, used by every later
// fill and keystroke of the list while current. At most two (the left and
// the right list) and MaxRows rows each; dropped when unused for HoldMs or
// when the company changes. No widget: the slices run from timers.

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

    int MaxRows = 1'000'000;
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
    bool building() const { return m_build != nullptr; }
    // The rows and bytes held by all copies.
    qint64 bytes() const;
    int rows() const;
    // Drops every copy and a build under way (logging out, tests).
    void drop();

private:
    struct Entry {
        std::shared_ptr<const TListenKopie> Kopie;
        QElapsedTimer Benutzt;
    };
    void slice();
    void finish();
    void cleanUp();

    const ListQuery &m_query;
    std::vector<Entry> m_copies;
    std::unique_ptr<TListenKopieBau> m_build;
    std::unique_ptr<QTimer> m_sliceTimer;   // runs the build's next slice
    std::unique_ptr<QTimer> m_cleanUpTimer; // drops copies unused for long
    int m_sliceRows = 2000;                 // rows per slice, adapted to SliceMs
    int m_buildList = 0;                    // the list of the build under way, its conditions
    QString m_buildBase, m_buildFurther, m_buildExtra;
    QString m_refusedKey; // the list last refused for its texts, its company and change count then
    int m_refusedCompany = 0;
    quint64 m_refusedStand = 0;
};
