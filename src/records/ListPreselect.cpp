#include "records/ListPreselect.h"

#include "platform/logging.h"
#include "records/ListQuery.h"
#include "store/DatenStand.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

ListPreselect::ListPreselect(const ListQuery &Query) : m_query(Query) {}

ListPreselect::~ListPreselect() = default;

bool ListPreselect::large(const QString &Base) const
{
    if (MinRows <= 0)
        return true;
    auto q = m_query.newQuery();
    q->setSql(QStringLiteral("select count(*) from (select 1 from ") + m_query.TableDaten + Base
              + QStringLiteral(" limit ") + QString::number(MinRows) + QStringLiteral(")"));
    q->open();
    return !q->eof() && q->fields(0).asInteger() >= MinRows;
}

bool ListPreselect::result(const QString &Key, quint64 Stand, QString &RowIds) const
{
    for (const Result &r : m_results)
        if (r.Key == Key && r.Stand == Stand && !r.Failed) {
            RowIds = r.RowIds;
            return true;
        }
    return false;
}

bool ListPreselect::running(const QString &Key, quint64 Stand) const
{
    return m_running && m_key == Key && m_stand == Stand;
}

bool ListPreselect::failed(const QString &Key, quint64 Stand) const
{
    for (const Result &r : m_results)
        if (r.Key == Key && r.Stand == Stand && r.Failed)
            return true;
    return false;
}

void ListPreselect::start(const QString &Key, int Company, int PLD, const QString &SliceSql, const QVariantMap &Params,
                          std::function<void()> Done)
{
    m_running = false;
    m_ids.clear();
    if (m_timer)
        m_timer->stop();
    m_key = Key;
    m_company = Company;
    m_pld = PLD;
    m_stand = DatenStand::Stand(Company, PLD);
    m_sql = SliceSql;
    m_params = Params;
    m_doneCallback = std::move(Done);
    m_running = true;
    m_failedAtStart = false;
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { slice(); });
    }
    try {
        // The row ids the run walks: rows written later change the count.
        auto q = m_query.newQuery();
        // Each on its own, so each reads one end of the table (together
        // they would read every row).
        q->setSql(QStringLiteral("select (select min(rowid) from ") + m_query.TableDaten
                  + QStringLiteral("), (select max(rowid) from ") + m_query.TableDaten + QStringLiteral(")"));
        q->open();
        m_next = q->eof() ? 0 : q->fields(0).asLargeInt() - 1;
        m_last = q->eof() ? 0 : q->fields(1).asLargeInt();
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot read the row ids of list" << PLD << ", it is read at once:" << e.what();
        // Done runs from the event loop, as after a run.
        m_next = m_last = 0;
        m_failedAtStart = true;
        m_timer->start(0);
        return;
    }
    m_width = SliceIds > 0 ? SliceIds : 20'000;
    m_timer->start(0);
}

void ListPreselect::slice()
{
    if (!m_running)
        return;
    if (m_failedAtStart) {
        end(false);
        return;
    }
    if (DatenStand::Stand(m_company, m_pld) != m_stand) {
        // Rows changed meanwhile: the walk starts again at the new count.
        qCDebug(lcRecords) << "rows of list" << m_pld << "changed while its first rows were picked: picked again";
        const QString key = m_key, sql = m_sql;
        const QVariantMap params = m_params;
        start(key, m_company, m_pld, sql, params, std::move(m_doneCallback));
        return;
    }
    if (m_next >= m_last) {
        end(true);
        return;
    }
    QElapsedTimer zeit;
    zeit.start();
    const qint64 bis = std::min(m_last, m_next + m_width);
    try {
        auto q = m_query.newQuery();
        q->setSql(m_sql);
        for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
            q->setParam(it.key(), it.value());
        q->setParam(QStringLiteral("von"), m_next);
        q->setParam(QStringLiteral("bis"), bis);
        q->open();
        for (; !q->eof(); q->next())
            m_ids.push_back(q->fields(0).asLargeInt());
    } catch (const platform::sql::SqlError &e) {
        if (e.isBusy()) {
            // The file is in another's turn: the slice is tried again shortly.
            qCDebug(lcRecords) << "picking the first rows of list" << m_pld << "waits for the file:" << e.what();
            m_timer->start(50);
            return;
        }
        qCWarning(lcRecords) << "picking the first rows of list" << m_pld << "failed, it is read at once:" << e.what();
        end(false);
        return;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "picking the first rows of list" << m_pld << "failed, it is read at once:" << e.what();
        end(false);
        return;
    }
    m_next = bis;
    if (SliceIds <= 0) {
        // The next slice takes about SliceMs; it grows at most twofold.
        const qint64 ms = qMax<qint64>(1, zeit.elapsed());
        m_width = std::clamp<qint64>(m_width * SliceMs / ms, 1000, 2 * m_width);
    }
    m_timer->start(0);
}

void ListPreselect::end(bool Ok)
{
    m_running = false;
    Result r;
    r.Key = m_key;
    r.Stand = m_stand;
    r.Failed = !Ok;
    if (Ok) {
        r.RowIds.reserve(static_cast<qsizetype>(m_ids.size()) * 8);
        for (const qint64 id : m_ids) {
            if (!r.RowIds.isEmpty())
                r.RowIds += QLatin1Char(',');
            r.RowIds += QString::number(id);
        }
    }
    m_ids.clear();
    m_ids.shrink_to_fit();
    std::erase_if(m_results, [&](const Result &a) { return a.Key == r.Key; });
    if (m_results.size() >= 2)
        m_results.erase(m_results.begin());
    m_results.push_back(std::move(r));
    if (m_doneCallback) {
        auto done = std::move(m_doneCallback);
        done();
    }
}

void ListPreselect::drop()
{
    m_running = false;
    m_ids.clear();
    m_key.clear();
    m_results.clear();
    m_doneCallback = nullptr;
    if (m_timer)
        m_timer->stop();
}
