/*
 * Keeps, per company, the records whose rows a download held back, each with the highest change
 * counter held back, as one text value in the company store. read and write open a KeyValueStores
 * on the factory for each call, and toText and fromText turn the map into that text and back.
 * fromText drops parts it cannot read and keeps the larger counter when a record appears twice.
 */
#include "store/HeldBackRecords.h"

#include "platform/logging.h"
#include "store/KeyValueStores.h"
#include "store/StoreNames.h"

#include <QStringList>

#include <algorithm>

HeldBackRecords::HeldBackRecords(QueryFactory factory) : m_factory(std::move(factory)) {}

HeldBackRecords::Counters HeldBackRecords::read(int mandant) const
{
    const KeyValueStores s(m_factory);
    // An absent or NULL key falls back to empty text, which splits into no parts and so gives an
    // empty map.
    return fromText(KeyValueStores::toText(
        s.company(mandant, Schluessel::ZurueckgehalteneSaetze, KeyValueStores::TextColumn), QString()));
}

void HeldBackRecords::write(int mandant, const Counters &counters) const
{
    const KeyValueStores s(m_factory);
    // setCompany replaces the whole row. An empty map joins to empty text, which read turns back
    // into an empty map.
    s.setCompany(mandant, Schluessel::ZurueckgehalteneSaetze, KeyValueStores::TextColumn, toText(counters));
}

QString HeldBackRecords::toText(const Counters &counters)
{
    QStringList teile;
    // Each entry becomes "list,record,sub-row,counter": record (3,17,0) with counter 512 gives
    // "3,17,0,512". The map orders entries by record, so the text is sorted the same way.
    for (const auto &[satz, mut] : counters)
        teile << QStringLiteral("%1,%2,%3,%4")
                     .arg(std::get<0>(satz))
                     .arg(std::get<1>(satz))
                     .arg(std::get<2>(satz))
                     .arg(mut);
    return teile.join(u';');
}

HeldBackRecords::Counters HeldBackRecords::fromText(const QString &text)
{
    Counters counters;
    // Empty parts, as from a trailing ";", are skipped. Each remaining part must have exactly four
    // integer fields.
    for (const QString &teil : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList z = teil.trimmed().split(u',');
        bool ok[4] = {false, false, false, false};
        if (z.size() == 4) {
            const Record satz{z[0].toInt(&ok[0]), z[1].toInt(&ok[1]), z[2].toInt(&ok[2])};
            const qint64 mut = z[3].toLongLong(&ok[3]);
            if (ok[0] && ok[1] && ok[2] && ok[3]) {
                // A record listed twice keeps the larger counter: "3,17,0,500;3,17,0,512" gives
                // 512.
                counters[satz] = std::max(counters[satz], mut);
                continue;
            }
        }
        // Only the unreadable part is dropped; the parts around it still load.
        qCWarning(lcStore) << "held-back record unreadable, left out:" << teil;
    }
    return counters;
}
