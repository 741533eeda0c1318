#include "records/ListCopies.h"

#include "platform/logging.h"
#include "platform/tsan.h"
#include "records/ListQuery.h"
#include "store/DatenStand.h"

#include <QMutex>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <limits>

#include <unistd.h>

struct ListCopies::Owner {
    QMutex mutex;
    ListCopies *copies = nullptr;
    QObject *context = nullptr; // lives on the window's thread as long as copies
};

ListCopies::ListCopies(const ListQuery &Query) : m_query(Query), m_owner(std::make_shared<Owner>())
{
    m_owner->copies = this;
}

ListCopies::~ListCopies()
{
    // A sort still running hands its copy to nobody; it ends on its own.
    const QMutexLocker lock(&m_owner->mutex);
    m_owner->copies = nullptr;
    m_owner->context = nullptr;
}

qint64 ListCopies::defaultMaxBytes()
{
    static const qint64 bytes = [] {
        qint64 speicher = 0;
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
        const long seiten = sysconf(_SC_PHYS_PAGES), groesse = sysconf(_SC_PAGESIZE);
        if (seiten > 0 && groesse > 0)
            speicher = qint64(seiten) * groesse;
#endif
        constexpr qint64 mb = 1 << 20;
        return speicher > 0 ? std::clamp<qint64>(speicher / 32, 128 * mb, 384 * mb) : 256 * mb;
    }();
    return bytes;
}

std::shared_ptr<const TListenKopie> ListCopies::find(const QString &Schluessel, int Mandant, int PLD)
{
    cleanUp();
    const quint64 stand = DatenStand::Stand(Mandant, PLD);
    for (auto it = m_copies.begin(); it != m_copies.end(); ++it) {
        if (it->Kopie->Schluessel != Schluessel || it->Kopie->Mandant != Mandant)
            continue;
        if (it->Kopie->Stand != stand) {
            // Its rows changed since it was read: the statement answers
            // until a new copy is built.
            m_copies.erase(it);
            return nullptr;
        }
        it->Benutzt.restart();
        return it->Kopie;
    }
    return nullptr;
}

void ListCopies::build(const QString &Schluessel, int PLD, const QString &Grund, const QString &Weitere,
                       const QString &Zusatz)
{
    const quint64 stand = DatenStand::Stand(m_query.MandantID, PLD);
    if (m_build && m_build->Schluessel() == Schluessel && m_build->Stand() == stand)
        return;
    for (const Sorting &s : m_sorting)
        if (s.Key == Schluessel && s.Stand == stand)
            return;
    // A list refused (too large, or for its texts) stays so until its rows
    // change: reading all of them again on every fill and key would gain
    // nothing.
    std::erase_if(m_tooLarge, [](const TooLarge &t) { return DatenStand::Stand(t.Company, t.PLD) != t.Stand; });
    for (const TooLarge &t : m_tooLarge)
        if (t.Key == Schluessel && t.Company == m_query.MandantID && MaxRows <= t.MaxRows && MaxBytes <= t.MaxBytes)
            return;
    // One build at a time: the list shown now wins.
    m_build = std::make_unique<TListenKopieBau>(Schluessel, m_query.MandantID, PLD, stand, m_query.TableDaten, Grund,
                                                Weitere, Zusatz);
    m_buildList = PLD;
    m_buildBase = Grund;
    m_buildFurther = Weitere;
    m_buildExtra = Zusatz;
    if (!m_sliceTimer) {
        m_sliceTimer = std::make_unique<QTimer>();
        m_sliceTimer->setSingleShot(true);
        QObject::connect(m_sliceTimer.get(), &QTimer::timeout, m_sliceTimer.get(), [this] { slice(); });
        const QMutexLocker lock(&m_owner->mutex);
        m_owner->context = m_sliceTimer.get();
    }
    m_sliceTimer->start(0);
}

void ListCopies::slice()
{
    if (!m_build)
        return;
    const int pld = m_buildList;
    if (DatenStand::Stand(m_query.MandantID, pld) != m_build->Stand()) {
        // Rows changed while the copy was read: the reading stops. Read
        // again at once, it would compete for the file with a run that goes
        // on writing; the list's next fill that fills its limit begins it anew.
        qCDebug(lcRecords) << "rows of list" << pld << "changed while its copy was read: not read further";
        m_build.reset();
        return;
    }
    if (m_build->Komplett()) {
        // One sort at a time: the bound on a copy's memory holds for one
        // copy being sorted beside those held.
        if (!m_sorting.empty()) {
            m_sliceTimer->start(10);
            return;
        }
        sort();
        return;
    }
    QElapsedTimer zeit;
    zeit.start();
    try {
        const int zeilen = SliceRows > 0 ? SliceRows : m_sliceRows;
        m_build->Scheibe([this] { return m_query.newQuery(); }, std::min(zeilen, MaxRows + 1));
    } catch (const std::exception &e) {
        // The statement keeps answering; the next full fill tries again.
        qCWarning(lcRecords) << "reading the copy of list" << pld
                             << "failed, the list is read by its statement:" << e.what();
        m_build.reset();
        return;
    }
    if (!m_build->Genau()) {
        qCInfo(lcRecords)
            << "list" << pld
            << "holds texts that SQLite compares otherwise than its copy: it is answered by its statement";
        // whatever the bounds
        refuse(pld, std::numeric_limits<int>::max(), std::numeric_limits<qint64>::max());
        return;
    }
    if (m_build->Gelesen() > MaxRows || m_build->SpitzeBytes() > MaxBytes) {
        qCInfo(lcRecords) << "list" << pld << "is larger than a copy may be (" << MaxRows << "rows," << MaxBytes
                          << "bytes): it is answered by its statement";
        refuse(pld, MaxRows, MaxBytes);
        return;
    }
    // The next slice takes about SliceMs; it grows at most twofold,
    // as the file's pages may not all be as quick to read as these.
    const qint64 ms = qMax<qint64>(1, zeit.elapsed());
    m_sliceRows = static_cast<int>(
        std::clamp<qint64>(qint64(m_sliceRows) * SliceMs / ms, 500, std::min<qint64>(20'000, 2 * qint64(m_sliceRows))));
    // Sorting is a step of its own, so it does not add to a slice's reading.
    m_sliceTimer->start(0);
}

void ListCopies::sort()
{
    // Sorting a million rows takes a second or more: it runs on a pool
    // thread, and until it is done the statement answers.
    std::shared_ptr<TListenKopieBau> bau = std::move(m_build);
    m_sorting.push_back(Sorting{bau->Schluessel(), bau->Stand()});
    const quint64 generation = m_generation;
    QThreadPool::globalInstance()->start(TSAN_HANDOFF([bau, owner = m_owner, generation, key = bau->Schluessel(),
                                                       stand = bau->Stand()] {
        std::shared_ptr<const TListenKopie> kopie;
        try {
            kopie = bau->Fertig();
        } catch (const std::exception &e) {
            qCWarning(lcRecords) << "sorting the copy of a list failed, the list is read by its statement:" << e.what();
        }
        const QMutexLocker lock(&owner->mutex);
        if (!owner->copies || !owner->context)
            return;
        QMetaObject::invokeMethod(owner->context, TSAN_HANDOFF([copies = owner->copies, kopie, key, stand, generation] {
                                      copies->finish(kopie, key, stand, generation);
                                  }),
                                  Qt::QueuedConnection);
    }));
}

void ListCopies::finish(std::shared_ptr<const TListenKopie> kopie, const QString &Schluessel, quint64 Stand,
                        quint64 generation)
{
    if (generation != m_generation)
        return; // dropped meanwhile
    const auto fertig = std::find_if(m_sorting.begin(), m_sorting.end(),
                                     [&](const Sorting &s) { return s.Key == Schluessel && s.Stand == Stand; });
    if (fertig != m_sorting.end())
        m_sorting.erase(fertig);
    if (!kopie)
        return; // logged; the next full fill tries again
    if (kopie->Stand != DatenStand::Stand(kopie->Mandant, kopie->PLD) || kopie->Mandant != m_query.MandantID)
        return; // changed meanwhile; the next full fill builds it again
    for (auto it = m_copies.begin(); it != m_copies.end();)
        it = it->Kopie->Schluessel == kopie->Schluessel ? m_copies.erase(it) : it + 1;
    // The left and the right list: the copy used longest ago goes.
    while (m_copies.size() >= 2) {
        auto alt = std::max_element(m_copies.begin(), m_copies.end(), [](const Entry &a, const Entry &b) {
            return a.Benutzt.elapsed() < b.Benutzt.elapsed();
        });
        m_copies.erase(alt);
    }
    Entry e;
    e.Kopie = std::move(kopie);
    e.Benutzt.start();
    m_copies.push_back(std::move(e));
    if (!m_cleanUpTimer) {
        m_cleanUpTimer = std::make_unique<QTimer>();
        QObject::connect(m_cleanUpTimer.get(), &QTimer::timeout, m_cleanUpTimer.get(), [this] { cleanUp(); });
    }
    m_cleanUpTimer->start(qBound(10, HoldMs / 3, 60'000));
}

void ListCopies::cleanUp()
{
    // Unused for long, of another company, or its rows changed (a company's
    // data removed at its logout counts too).
    for (auto it = m_copies.begin(); it != m_copies.end();)
        it = it->Benutzt.elapsed() > HoldMs || it->Kopie->Mandant != m_query.MandantID
                     || it->Kopie->Stand != DatenStand::Stand(it->Kopie->Mandant, it->Kopie->PLD)
                 ? m_copies.erase(it)
                 : it + 1;
    if (m_build && m_build->Mandant() != m_query.MandantID)
        m_build.reset();
    if (m_copies.empty() && m_cleanUpTimer)
        m_cleanUpTimer->stop();
    else if (m_cleanUpTimer)
        m_cleanUpTimer->setInterval(qBound(10, HoldMs / 3, 60'000));
}

bool ListCopies::active(int PLD) const
{
    for (const Entry &e : m_copies)
        if (e.Kopie->PLD == PLD && e.Kopie->Mandant == m_query.MandantID && e.Benutzt.elapsed() <= HoldMs
            && e.Kopie->Stand == DatenStand::Stand(e.Kopie->Mandant, e.Kopie->PLD))
            return true;
    return false;
}

qint64 ListCopies::bytes() const
{
    qint64 n = 0;
    for (const Entry &e : m_copies)
        if (e.Benutzt.elapsed() <= HoldMs)
            n += e.Kopie->Bytes();
    return n;
}

qint64 ListCopies::peak() const
{
    qint64 n = 0;
    for (const Entry &e : m_copies)
        if (e.Benutzt.elapsed() <= HoldMs)
            n = std::max(n, e.Kopie->Spitze);
    return n;
}

int ListCopies::rows() const
{
    int n = 0;
    for (const Entry &e : m_copies)
        if (e.Benutzt.elapsed() <= HoldMs)
            n += e.Kopie->Anzahl();
    return n;
}

// The list under build gets no copy while its rows stay as they are and the
// bounds are no larger than these.
void ListCopies::refuse(int pld, int maxRows, qint64 maxBytes)
{
    m_tooLarge.push_back(TooLarge{m_build->Schluessel(), m_build->Mandant(), pld, m_build->Stand(), maxRows, maxBytes});
    if (m_tooLarge.size() > 8)
        m_tooLarge.erase(m_tooLarge.begin());
    m_build.reset();
}

void ListCopies::drop()
{
    m_copies.clear();
    m_build.reset();
    m_sorting.clear();
    m_tooLarge.clear();
    ++m_generation;
    if (m_sliceTimer)
        m_sliceTimer->stop();
    if (m_cleanUpTimer)
        m_cleanUpTimer->stop();
}
