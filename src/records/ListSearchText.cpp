/*
 * Keeps at most one unsaved search text, for one company, user and list, and writes it through the
 * query when the single-shot timer fires or when note() or store() meets another list's text.
 * Until then text() answers the unsaved text for that list, so its fills see the typing before it
 * is stored.
 */
#include "records/ListSearchText.h"

#include "platform/logging.h"
#include "records/ListQuery.h"

#include <QTimer>

#include <exception>

ListSearchText::ListSearchText(const ListQuery &Query) : m_query(Query), m_timer(std::make_unique<QTimer>())
{
    m_timer->setSingleShot(true);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { flush(); });
}

ListSearchText::~ListSearchText() = default;

void ListSearchText::note(int Company, const QString &User, int PLD, const QString &Text)
{
    if (!m_query.searchTextColumn())
        return;
    // Only another list's text is written first; for the same list the text is just replaced, so
    // typing "a" then "ab" in list 5 gives one write of "ab".
    if (m_waiting && !waiting(Company, User, PLD))
        flush();
    m_waiting = true;
    m_company = Company;
    m_user = User;
    m_pld = PLD;
    m_text = Text;
    // Every key starts the wait again: the text is written once it rests.
    m_timer->start(SettleMs);
}

QString ListSearchText::text(int Company, const QString &User, int PLD) const
{
    if (waiting(Company, User, PLD))
        return m_text;
    return m_query.storedSearchText(PLD);
}

bool ListSearchText::waiting(int Company, const QString &User, int PLD) const
{
    return m_waiting && m_company == Company && m_user == User && m_pld == PLD;
}

void ListSearchText::store(int Company, const QString &User, int PLD, const QString &Text)
{
    // The direct write replaces the unsaved text of the same list, so that text is dropped, not
    // written.
    if (waiting(Company, User, PLD)) {
        m_waiting = false;
        m_timer->stop();
    } else {
        flush();
    }
    m_query.storeSearchText(Text, PLD, Company, User);
}

void ListSearchText::flush()
{
    m_timer->stop();
    if (!m_waiting)
        return;
    // The flag is cleared before the write, so a failed write is not tried again later; that text
    // is lost and only logged.
    m_waiting = false;
    try {
        m_query.storeSearchText(m_text, m_pld, m_company, m_user);
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot store the search text of list" << m_pld << e.what();
    }
}
