#pragma once
// The search texts of the lists as the user types them. A key changes the
// text at once for the list's own fills, but the database is written only
// when the typing settles (SettleMs after the last key), when a text of
// another list or user comes, or when the owner asks (the list is left, the
// form goes, the program closes): never once per key. A killed program loses
// at most the last SettleMs of typing. No widget: the wait is a timer.

#include <QString>

#include <memory>

class ListQuery;
class QTimer;

class ListSearchText {
public:
    // Stores through the query's factory.
    explicit ListSearchText(const ListQuery &Query);
    ~ListSearchText();
    ListSearchText(const ListSearchText &) = delete;
    ListSearchText &operator=(const ListSearchText &) = delete;

    // Milliseconds without a key before the text is written.
    int SettleMs = 1000;

    // Notes the text typed in the list of that company and user. A text of
    // another list waiting is written first. Nothing is noted while the
    // lists' table keeps no search texts.
    void note(int Company, const QString &User, int PLD, const QString &Text);
    // The list's text: the one waiting, else the one stored for the query's
    // company and user (empty when none is stored or it cannot be read).
    QString text(int Company, const QString &User, int PLD) const;
    // Whether a text of that list is waiting to be written.
    bool waiting(int Company, const QString &User, int PLD) const;
    bool waiting() const { return m_waiting; }
    // Writes the text at once; a text of the same list waiting is dropped,
    // one of another list written first. Throws SqlError (then nothing of
    // this list is stored).
    void store(int Company, const QString &User, int PLD, const QString &Text);
    // Writes the text waiting, if any. A failure is logged: the list is
    // still searched, only remembering the text failed.
    void flush();

private:
    const ListQuery &m_query;
    std::unique_ptr<QTimer> m_timer;
    bool m_waiting = false;
    int m_company = 0;
    QString m_user;
    int m_pld = 0;
    QString m_text;
};
