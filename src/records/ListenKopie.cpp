#include "records/ListenKopie.h"

#include "platform/sql.h"

#include <algorithm>
#include <cstring>
#include <limits>

using platform::sql::sqliteReadsAsIs;
using platform::sql::unicodeFoldAppend;

// text blocks

quint32 TTextBloecke::Anhaengen(QStringView t)
{
    constexpr qsizetype block = qsizetype(1) << kBits;
    if (m_bloecke.empty() || m_bloecke.back().size() >= block
        || m_bloecke.back().size() + t.size() > m_bloecke.back().capacity()) {
        // A text longer than a block gets a block of its own, and the next
        // text a new one: an offset stays within kBits. The first blocks
        // are small, for the many short lists.
        const qsizetype groesse = std::min(block, qsizetype(4096) << std::min<size_t>(m_bloecke.size(), 8));
        m_bloecke.emplace_back();
        m_bloecke.back().reserve(std::max(groesse, t.size()));
    }
    QString &b = m_bloecke.back();
    const quint32 stelle = (static_cast<quint32>(m_bloecke.size() - 1) << kBits) | static_cast<quint32>(b.size());
    b.append(t);
    m_einheiten += t.size();
    return stelle;
}

qint64 TTextBloecke::Bytes() const
{
    qint64 n = static_cast<qint64>(m_bloecke.capacity() * sizeof(QString));
    for (const QString &b : m_bloecke)
        n += static_cast<qint64>(b.capacity()) * 2;
    return n;
}

// searching

qint64 TListenKopie::Bytes() const
{
    return static_cast<qint64>(m_zeilen.capacity() * sizeof(TZeile)) + m_texte.Bytes()
           + static_cast<qint64>(sizeof(*this));
}

QString TListenKopie::Muster(const QString &Wort)
{
    QString m = QStringLiteral("%");
    unicodeFoldAppend(Wort, m);
    m += QLatin1Char('%');
    return m;
}

namespace {

// One character of a folded text: a surrogate pair counts as one, as like
// counts characters, not UTF-16 units.
qsizetype charLength(QStringView t, qsizetype i)
{
    return t.at(i).isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate() ? 2 : 1;
}

} // namespace

bool TListenKopie::Like(QStringView muster, QStringView text)
{
    // Greedy matching with one point to go back to (the last %), as glob
    // matchers do: enough for % and _ without escapes.
    qsizetype m = 0, t = 0;
    qsizetype sternM = -1, sternT = 0;
    while (t < text.size()) {
        if (m < muster.size() && muster.at(m) == QLatin1Char('%')) {
            sternM = ++m;
            sternT = t;
            continue;
        }
        if (m < muster.size() && muster.at(m) == QLatin1Char('_')) {
            ++m;
            t += charLength(text, t);
            continue;
        }
        if (m < muster.size() && muster.at(m) == text.at(t)) {
            ++m;
            ++t;
            continue;
        }
        if (sternM < 0)
            return false;
        m = sternM;
        sternT += charLength(text, sternT);
        t = sternT;
    }
    while (m < muster.size() && muster.at(m) == QLatin1Char('%'))
        ++m;
    return m == muster.size();
}

namespace {

// A word's test: a plain part is looked for as it stands; a word with a
// wildcard goes through like.
struct WordTest {
    QString pattern; // "%" folded "%"
    QString part;    // the folded word, when it has no wildcard
    bool plain = false;

    bool matches(QStringView text) const
    {
        if (plain)
            return part.isEmpty() || text.contains(part);
        return TListenKopie::Like(pattern, text);
    }
};

} // namespace

bool TListenKopie::Beantwortbar(const TSuche &s)
{
    for (const QString &w : s.Woerter)
        if (!sqliteReadsAsIs(w))
            return false;
    return true;
}

std::vector<qint64> TListenKopie::Suchen(const TSuche &s) const
{
    std::vector<qint64> r;
    const int limit = s.Limit > 0 ? s.Limit : std::numeric_limits<int>::max();
    std::vector<WordTest> tests;
    for (const QString &w : s.Woerter) {
        WordTest t;
        t.pattern = Muster(w);
        t.part = t.pattern.mid(1, t.pattern.size() - 2);
        t.plain = !t.part.contains(QLatin1Char('%')) && !t.part.contains(QLatin1Char('_'));
        tests.push_back(std::move(t));
    }
    const bool suche = !tests.empty();
    const qsizetype n = static_cast<qsizetype>(m_zeilen.size());
    r.reserve(static_cast<size_t>(std::min<qsizetype>(limit, n)));
    for (qsizetype k = 0; k < n && static_cast<int>(r.size()) < limit; ++k) {
        const TZeile &z = m_zeilen[static_cast<size_t>(s.Absteigend ? n - 1 - k : k)];
        if (suche) {
            if (z.ohneText)
                continue;
            const QStringView text = m_texte.Text(z.text, z.laenge);
            bool alle = true;
            for (const WordTest &t : tests)
                if (!t.matches(text)) {
                    alle = false;
                    break;
                }
            if (!alle)
                continue;
        }
        r.push_back(z.id);
    }
    return r;
}

// building

TListenKopieBau::TListenKopieBau(QString schluessel, int mandant, int pld, quint64 stand, QString tabelle,
                                 QString grund, QString weitere, QString zusatz)
    : m_schluessel(std::move(schluessel)), m_mandant(mandant), m_pld(pld), m_stand(stand)
{
    // The texts as the statement sees them: a number in the sort text or
    // the extra column is read as SQLite turns it into text.
    const QString text = zusatz.isEmpty() ? QStringLiteral("NULL")
                                          : QStringLiteral("ifnull(") + zusatz + QStringLiteral(" || '', '')");
    // A list holds several rows of one record (one per SUB_ID): the slices
    // go by the whole key, so rows of a record split by a slice's end are
    // all read. The key index serves the row-value comparison.
    m_sql = QStringLiteral("select zZeile, Sortierung || '', ") + text
            + QStringLiteral(", OBJ_ID, SUB_ID from (select *, rowid as zZeile from ") + tabelle + grund
            + QStringLiteral(") ") + tabelle + QStringLiteral(" where ");
    // The further conditions are the company's and the host's own texts:
    // they go in as they stand, never through arg() placeholders.
    m_sqlNach = QStringLiteral(" ") + weitere + QStringLiteral(" order by OBJ_ID, SUB_ID limit :n");
}

namespace {

// A unit as memcmp sees it in UTF-16LE: its low byte first.
inline unsigned lowByteFirst(QChar c)
{
    const unsigned u = c.unicode();
    return ((u & 0xff) << 8) | (u >> 8);
}

// The first four units packed so that comparing two prefixes gives the
// order of the whole texts wherever the prefixes differ (a missing unit is
// 0, as a shorter text comes first).
quint64 prefixKey(const QString &s)
{
    quint64 p = 0;
    for (qsizetype i = 0; i < 4; ++i)
        p = (p << 16) | (i < s.size() ? lowByteFirst(s.at(i)) : 0u);
    return p;
}

} // namespace

bool TListenKopieBau::Scheibe(const TQueryGet &query, int n)
{
    auto q = query();
    q->setSql(m_sql + (m_erste ? QStringLiteral("1") : QStringLiteral("(OBJ_ID, SUB_ID) > (:obj, :sub)")) + m_sqlNach);
    q->setParam(QStringLiteral("n"), n);
    if (!m_erste) {
        q->setParam(QStringLiteral("obj"), m_letzteObj);
        q->setParam(QStringLiteral("sub"), m_letzteSub);
    }
    q->open();
    int gelesen = 0;
    for (; !q->eof(); q->next()) {
        ++gelesen;
        TRoh r;
        r.id = q->fields(0).asLargeInt();
        const platform::Field s = q->fields(1);
        r.ohneSortierung = s.isNull();
        const QString sortierung = r.ohneSortierung ? QString() : platform::sql::sqliteUpper(s.asString());
        r.praefix = prefixKey(sortierung);
        r.sortierung = m_sortierungen.Anhaengen(sortierung);
        r.sortierungLaenge = static_cast<quint32>(sortierung.size());
        m_text.clear();
        if (!r.ohneSortierung) {
            // The search text: sort text, a blank and the extra value, folded.
            unicodeFoldAppend(s.asString(), m_text);
            const platform::Field z = q->fields(2);
            if (!z.isNull()) {
                m_text += QLatin1Char(' ');
                unicodeFoldAppend(z.asString(), m_text);
            }
        }
        r.text = m_texte.Anhaengen(m_text);
        r.laenge = static_cast<quint32>(m_text.size());
        if (m_genau && !r.ohneSortierung)
            m_genau = sqliteReadsAsIs(s.asString()) && sqliteReadsAsIs(q->fields(2).asString());
        if (m_roh.size() == m_roh.capacity()) {
            // Growing, the rows are in the old and the new buffer for a moment.
            const qint64 alt = static_cast<qint64>(m_roh.capacity()) * kRohBytes;
            m_roh.push_back(r);
            m_spitze = std::max(m_spitze, alt + static_cast<qint64>(m_roh.capacity()) * kRohBytes
                                              + m_sortierungen.Bytes() + m_texte.Bytes());
        } else {
            m_roh.push_back(r);
        }
        m_letzteObj = q->fields(3).asLargeInt();
        m_letzteSub = q->fields(4).asLargeInt();
    }
    m_erste = false;
    m_komplett = gelesen < n;
    return m_komplett;
}

qint64 TListenKopieBau::SpitzeBytes() const
{
    static_assert(sizeof(TRoh) == kRohBytes, "a raw row changed its size");
    const qint64 roh = static_cast<qint64>(m_roh.capacity()) * kRohBytes;
    const qint64 texte = m_texte.Bytes();
    // Reading and sorting hold the raw rows, their sort texts and the
    // search texts; then the sort texts go and the copy's rows are made
    // beside the raw ones.
    const qint64 sortieren = roh + m_sortierungen.Bytes() + texte;
    const qint64 umwandeln = roh + static_cast<qint64>(m_roh.size() * sizeof(TListenKopie::TZeile)) + texte;
    return std::max({m_spitze, sortieren, umwandeln});
}

namespace {

// The order of SQLite's BINARY collation on UTF-16LE text: memcmp of the
// bytes, so each unit compares low byte first; a shorter prefix first.
int compareUtf16Le(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] == y[i])
            continue;
        const unsigned ux = lowByteFirst(x[i]);
        const unsigned uy = lowByteFirst(y[i]);
        return ux < uy ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

std::shared_ptr<const TListenKopie> TListenKopieBau::Fertig()
{
    static_assert(sizeof(TListenKopie::TZeile) == 16, "a row of the copy grew");
    const TTextBloecke &sortierungen = m_sortierungen;
    std::sort(m_roh.begin(), m_roh.end(), [&sortierungen](const TRoh &a, const TRoh &b) {
        if (a.ohneSortierung != b.ohneSortierung)
            return a.ohneSortierung > b.ohneSortierung; // NULL first
        if (!a.ohneSortierung) {
            if (a.praefix != b.praefix)
                return a.praefix < b.praefix;
            const int c = compareUtf16Le(sortierungen.Text(a.sortierung, a.sortierungLaenge),
                                         sortierungen.Text(b.sortierung, b.sortierungLaenge));
            if (c != 0)
                return c < 0;
        }
        return a.id < b.id;
    });
    auto k = std::make_shared<TListenKopie>();
    k->Schluessel = m_schluessel;
    k->Mandant = m_mandant;
    k->PLD = m_pld;
    k->Stand = m_stand;
    k->Spitze = SpitzeBytes();
    m_sortierungen.Leeren();
    k->m_zeilen.reserve(m_roh.size());
    for (const TRoh &r : m_roh)
        k->m_zeilen.push_back(TListenKopie::TZeile{r.id, r.text, r.laenge, r.ohneSortierung});
    m_roh = std::vector<TRoh>();
    k->m_texte = std::move(m_texte);
    return k;
}
