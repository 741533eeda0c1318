#include "records/ListPreselect.h"

#include "platform/logging.h"
#include "store/DatenStand.h"

#include <QHash>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

// Rounds of slices read again before a walk ends as it is (its rows then
// count for no change count, so the next redraw walks the list again).
constexpr int kMaxRepairs = 6;

QString joined(const std::vector<qint64> &Ids)
{
    QString s = QStringLiteral("");
    s.reserve(static_cast<qsizetype>(Ids.size()) * 8);
    for (const qint64 id : Ids) {
        if (!s.isEmpty())
            s += QLatin1Char(',');
        s += QString::number(id);
    }
    return s;
}

} // namespace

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

ListPreselect::Answer ListPreselect::answer(const QString &Key, quint64 Stand) const
{
    Answer a;
    for (const Result &r : m_results) {
        if (r.Key != Key)
            continue;
        if (r.Failed) {
            if (r.Stand == Stand)
                a.kind = Answer::AtOnce;
        } else if ((r.Exact && r.Stand == Stand) || (r.Fresh && m_refilling)) {
            a.kind = Answer::Read;
            a.RowIds = r.RowIds;
            a.Ranges = r.Ranges;
            a.Settled = r.Settled;
        } else if (r.HasRows) {
            a.kind = Answer::Kept;
            a.Rows = &r.Rows;
        }
        break;
    }
    return a;
}

void ListPreselect::keep(const QString &Key, std::vector<ListQuery::RecordRow> Rows)
{
    for (Result &r : m_results)
        if (r.Key == Key) {
            r.Rows = std::move(Rows);
            r.HasRows = true;
            r.Fresh = false;
        }
}

ListPreselect::Walk *ListPreselect::find(const QString &Key)
{
    for (Walk &w : m_walks)
        if (w.Key == Key)
            return &w;
    return nullptr;
}

bool ListPreselect::running(const QString &Key)
{
    Walk *w = find(Key);
    if (w)
        w->Asked.restart();
    return w != nullptr;
}

void ListPreselect::start(const QString &Key, int Company, int PLD, Statements S, std::function<void()> Done)
{
    std::erase_if(m_walks, [&](const Walk &w) { return w.Key == Key; });
    // The left and the right list: the walk asked for longest ago goes.
    while (m_walks.size() >= 2)
        m_walks.erase(std::max_element(m_walks.begin(), m_walks.end(), [](const Walk &a, const Walk &b) {
            return a.Asked.elapsed() < b.Asked.elapsed();
        }));
    Walk w;
    w.Key = Key;
    w.S = std::move(S);
    w.Company = Company;
    w.PLD = PLD;
    w.Done = std::move(Done);
    w.StartStand = DatenStand::Stand(Company, PLD);
    w.Asked.start();
    w.Width = SliceIds > 0 ? SliceIds : 20'000;
    ++m_begun;
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { step(); });
    }
    try {
        // The row ids the walk starts with; rows written later get higher ones.
        auto q = m_query.newQuery();
        // Each on its own, so each reads one end of the table (together
        // they would read every row).
        q->setSql(QStringLiteral("select (select min(rowid) from ") + m_query.TableDaten
                  + QStringLiteral("), (select max(rowid) from ") + m_query.TableDaten + QStringLiteral(")"));
        q->open();
        w.Next = q->eof() ? 0 : q->fields(0).asLargeInt() - 1;
        w.Last = q->eof() ? 0 : q->fields(1).asLargeInt();
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot read the row ids of list" << PLD << ", it is read at once:" << e.what();
        // Done runs from the event loop, as after a walk.
        w.FailedAtStart = true;
    }
    m_walks.push_back(std::move(w));
    if (!m_timer->isActive())
        m_timer->start(0);
}

void ListPreselect::step()
{
    if (m_walks.empty())
        return;
    if (m_turn >= m_walks.size())
        m_turn = 0;
    const size_t i = m_turn++;
    Walk &w = m_walks[i];
    Outcome o;
    try {
        o = advance(w);
    } catch (const platform::sql::SqlError &e) {
        m_hold.reset();
        if (e.isBusy()) {
            // The file is in another's turn: the step is tried again shortly.
            qCDebug(lcRecords) << "picking the first rows of list" << w.PLD << "waits for the file:" << e.what();
            m_timer->start(50);
            return;
        }
        qCWarning(lcRecords) << "picking the first rows of list" << w.PLD << "failed, it is read at once:" << e.what();
        o.kind = Outcome::Failed;
    } catch (const std::exception &e) {
        m_hold.reset();
        qCWarning(lcRecords) << "picking the first rows of list" << w.PLD << "failed, it is read at once:" << e.what();
        o.kind = Outcome::Failed;
    }
    if (o.kind != Outcome::Go)
        end(i, o);
    if (!m_walks.empty() && !m_timer->isActive())
        m_timer->start(0);
}

ListPreselect::Outcome ListPreselect::advance(Walk &w)
{
    if (w.FailedAtStart)
        return Outcome{Outcome::Failed, 0, false, {}};
    if (!w.Again.empty()) {
        const size_t k = w.Again.back();
        w.Again.pop_back();
        readSlice(w, w.Slices[k]);
        return Outcome{};
    }
    if (w.Next < w.Last) {
        QElapsedTimer zeit;
        zeit.start();
        Slice s;
        s.Von = w.Next;
        s.Bis = std::min(w.Last, w.Next + w.Width);
        readSlice(w, s);
        w.Next = s.Bis;
        w.Slices.push_back(std::move(s));
        if (zeit.elapsed() >= 2 * SliceMs)
            qCDebug(lcRecords) << "a slice of" << s.Bis - s.Von << "row ids took" << zeit.elapsed() << "ms";
        if (SliceIds <= 0) {
            // The next slice takes about SliceMs; it grows at most twofold.
            const qint64 ms = qMax<qint64>(1, zeit.elapsed());
            w.Width = std::clamp<qint64>(w.Width * SliceMs / ms, 1000, 2 * w.Width);
        }
        return Outcome{};
    }
    return finish(w);
}

void ListPreselect::readSlice(Walk &w, Slice &s)
{
    m_query.beforeQuery(QStringLiteral("Vorauswahl"));
    auto q = m_query.newQuery();
    q->setSql(w.S.Slice);
    for (auto it = w.S.Params.cbegin(); it != w.S.Params.cend(); ++it)
        q->setParam(it.key(), it.value());
    q->setParam(QStringLiteral("von"), s.Von);
    q->setParam(QStringLiteral("bis"), s.Bis);
    q->open();
    s.Picks.clear();
    for (; !q->eof(); q->next()) {
        Pick p;
        p.Id = q->fields(0).asLargeInt();
        p.Obj = q->fields(1).asLargeInt();
        p.Sub = q->fields(2).asLargeInt();
        const platform::Field k = q->fields(3);
        p.NoKey = k.isNull();
        if (!p.NoKey)
            p.Key = k.asString();
        s.Picks.push_back(std::move(p));
    }
    s.Full = w.S.Limit > 0 && static_cast<int>(s.Picks.size()) >= w.S.Limit;
}

ListPreselect::Outcome ListPreselect::finish(Walk &w)
{
    // From here until the rows are read by the redraw the walk asks for, the
    // file stays with the window: the rows read are those checked here.
    m_hold = m_query.newQuery();
    // Taken before the file is read: a change committed meanwhile is
    // reported after it, so it makes these rows old rather than passing unseen.
    const quint64 stand = DatenStand::Stand(w.Company, w.PLD);
    if (stand == w.StartStand)
        return Outcome{Outcome::Ended, stand, true, {}};
    // The list's rows changed while it was walked (a run writes).
    auto q = m_query.newQuery();
    q->setSql(QStringLiteral("select max(rowid) from ") + m_query.TableDaten);
    q->open();
    const qint64 max = q->eof() ? 0 : q->fields(0).asLargeInt();
    if (max - w.Last > w.Width) {
        // Rows written since the walk began: their ids are walked too.
        w.Last = max;
        m_hold.reset();
        return Outcome{};
    }
    std::vector<size_t> again = damaged(w);
    qint64 breite = 0;
    for (const size_t k : again)
        breite += w.Slices[k].Bis - w.Slices[k].Von;
    if (breite > w.Width) {
        if (w.Repairs < kMaxRepairs) {
            ++w.Repairs;
            w.Again = std::move(again);
            m_hold.reset();
            return Outcome{};
        }
        qCDebug(lcRecords) << "rows of list" << w.PLD
                           << "kept changing while its first rows were picked:" << again.size()
                           << "slices not read again";
        again.clear();
    }
    // The rows the statement gives now, as far as replaced and deleted rows
    // go; a row changed in place in a slice already read is not seen. So the
    // picks are shown once, by the redraw this walk asks for, and the next
    // redraw (a run's report, the user) walks the list again.
    return Outcome{Outcome::Ended, stand, false, std::move(again)};
}

std::vector<size_t> ListPreselect::damaged(const Walk &w) const
{
    // A slice that kept as many rows as are shown left rows out; they stay
    // out only while the rows it kept are all still there. A kept row the
    // run replaced with the same sort text is still there under its new row
    // id (read as a row written since), unless its sort text is the one of
    // the slice's last kept row: then a row left out with the same text and
    // a lower row id now comes before it.
    QString objs, keys;
    for (const Slice &s : w.Slices)
        if (s.Full)
            for (const Pick &p : s.Picks) {
                if (!keys.isEmpty()) {
                    objs += QLatin1Char(',');
                    keys += QLatin1Char(',');
                }
                objs += QString::number(p.Obj);
                keys += QStringLiteral("(%1,%2)").arg(p.Obj).arg(p.Sub);
            }
    std::vector<size_t> r;
    if (keys.isEmpty())
        return r;
    struct Now {
        qint64 Id;
        bool NoKey;
        QString Key;
    };
    QHash<QPair<qint64, qint64>, Now> jetzt;
    auto q = m_query.newQuery();
    q->setSql(w.S.ByKey(objs, keys));
    for (auto it = w.S.Params.cbegin(); it != w.S.Params.cend(); ++it)
        q->setParam(it.key(), it.value());
    q->open();
    for (; !q->eof(); q->next()) {
        const platform::Field k = q->fields(3);
        jetzt.insert(qMakePair(q->fields(1).asLargeInt(), q->fields(2).asLargeInt()),
                     Now{q->fields(0).asLargeInt(), k.isNull(), k.isNull() ? QString() : k.asString()});
    }
    for (size_t i = 0; i < w.Slices.size(); ++i) {
        const Slice &s = w.Slices[i];
        if (!s.Full)
            continue;
        const Pick &letzter = s.Picks.back();
        const bool verloren = std::any_of(s.Picks.cbegin(), s.Picks.cend(), [&](const Pick &p) {
            const auto it = jetzt.constFind(qMakePair(p.Obj, p.Sub));
            if (it == jetzt.constEnd() || it->NoKey != p.NoKey || it->Key != p.Key)
                return true; // gone, or no longer where it was in the order
            if (it->Id == p.Id)
                return false;
            return p.NoKey == letzter.NoKey && p.Key == letzter.Key;
        });
        if (verloren)
            r.push_back(i);
    }
    return r;
}

void ListPreselect::end(size_t Index, const Outcome &O)
{
    Walk w = std::move(m_walks[Index]);
    m_walks.erase(m_walks.begin() + static_cast<std::ptrdiff_t>(Index));
    qCDebug(lcRecords) << "first rows of list" << w.PLD << "picked in" << w.Slices.size() << "slices," << w.Repairs
                       << "rounds read again, up to row id" << w.Last
                       << (O.kind == Outcome::Failed ? "failed"
                           : O.Exact                 ? "unchanged meanwhile"
                                                     : "changed meanwhile");
    Result r;
    r.Key = w.Key;
    r.Failed = O.kind == Outcome::Failed;
    r.Stand = r.Failed ? DatenStand::Stand(w.Company, w.PLD) : O.Stand;
    r.Exact = O.Exact;
    r.Fresh = !r.Failed;
    if (!r.Failed) {
        std::vector<qint64> ids;
        for (size_t k = 0; k < w.Slices.size(); ++k) {
            const Slice &s = w.Slices[k];
            if (std::find(O.Whole.cbegin(), O.Whole.cend(), k) != O.Whole.cend()) {
                r.Ranges.emplace_back(s.Von, s.Bis);
                continue;
            }
            for (const Pick &p : s.Picks)
                ids.push_back(p.Id);
        }
        r.RowIds = joined(ids);
        // Rows written after the last slice.
        r.Ranges.emplace_back(w.Last, std::numeric_limits<qint64>::max());
    }
    r.Settled = r.Exact;
    // Only the walk that has just ended is read whatever its change count.
    for (Result &a : m_results) {
        a.Fresh = false;
        if (a.Key == r.Key)
            r.Settled = r.Settled && a.Exact;
    }
    std::erase_if(m_results, [&](const Result &a) { return a.Key == r.Key; });
    if (m_results.size() >= 2)
        m_results.erase(m_results.begin());
    m_results.push_back(std::move(r));
    if (w.Done) {
        struct Refill {
            bool &flag;
            explicit Refill(bool &f) : flag(f) { flag = true; }
            ~Refill() { flag = false; }
        } refill(m_refilling);
        w.Done();
    }
    m_hold.reset();
}

void ListPreselect::drop()
{
    m_walks.clear();
    m_results.clear();
    m_hold.reset();
    if (m_timer)
        m_timer->stop();
}
