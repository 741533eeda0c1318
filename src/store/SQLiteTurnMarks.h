#pragma once
// What the main-thread connection needs of the objects that share the
// database file with it: the registered sync run and the list form. The sync
// run and the list form implement it; the store knows nothing else of them.

#include <atomic>

class SQLiteTurnMarks {
public:
    virtual ~SQLiteTurnMarks() = default;

    // Lock-out mark: set while main-thread queries are alive.
    void setbSQLiteGesperrt(bool v) { m_gesperrt.store(v); }
    bool bSQLiteGesperrt() const { return m_gesperrt.load(); }
    // In-use mark: while True the main thread waits before it runs a query.
    void setbSQLiteInVerwendung(bool v) { m_inVerwendung.store(v); }
    bool bSQLiteInVerwendung() const { return m_inVerwendung.load(); }
    // Request mark: set by a sync run while it needs the file for its
    // writes; the main-thread connection then closes as soon as its last
    // query is freed instead of holding the file for the usual delay.
    void setbSQLiteAngefordert(bool v) { m_angefordert.store(v); }
    bool bSQLiteAngefordert() const { return m_angefordert.load(); }

private:
    std::atomic<bool> m_gesperrt{false};
    std::atomic<bool> m_inVerwendung{false};
    std::atomic<bool> m_angefordert{false};
};
