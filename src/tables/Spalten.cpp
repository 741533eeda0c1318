/*
 * Turns column definitions into typed Spalte values and builds the shared column lists: the 35
 * value columns and the data table QXU_SyncTabelle. Each list is a function-local static built on
 * first call. wertSpaltenNamen and syncTabelle both reuse wertSpalten, so the value columns appear
 * in one order everywhere.
 */
#include "tables/Spalten.h"

namespace tables {

QStringList Tabelle::namen() const
{
    QStringList n;
    n.reserve(spalten.size());
    for (const Spalte &s : spalten)
        n << s.name;
    return n;
}

Art artVon(QStringView def)
{
    // Only the first word counts. For example, "nvarchar(100) default ''" gives "nvarchar(100)",
    // which matches no case and becomes Art::Text. A definition without a space is taken whole.
    const QStringView typ = def.left(def.indexOf(u' ') < 0 ? def.size() : def.indexOf(u' '));
    if (typ.compare(u"integer", Qt::CaseInsensitive) == 0 || typ.compare(u"int", Qt::CaseInsensitive) == 0)
        return Art::Ganzzahl;
    if (typ.compare(u"float", Qt::CaseInsensitive) == 0)
        return Art::Zahl;
    if (typ.compare(u"datetime", Qt::CaseInsensitive) == 0)
        return Art::Datum;
    if (typ.compare(u"bit", Qt::CaseInsensitive) == 0)
        return Art::Wahrheitswert;
    return Art::Text;
}

Spalte sp(const char *name, const char *def)
{
    const QString d = QString::fromLatin1(def);
    return {QString::fromLatin1(name), artVon(d), d};
}

const QList<Spalte> &wertSpalten()
{
    static const QList<Spalte> s = [] {
        QList<Spalte> l;
        for (int i = 1; i <= 20; ++i)
            l << Spalte{QStringLiteral("Text%1").arg(i), Art::Text, QStringLiteral("text"), true, true};
        for (int i = 1; i <= 10; ++i)
            l << Spalte{QStringLiteral("Zahl%1").arg(i), Art::Zahl, QStringLiteral("float"), false, true};
        for (int i = 1; i <= 3; ++i)
            l << Spalte{QStringLiteral("Datum%1").arg(i), Art::Datum, QStringLiteral("datetime"), false, true};
        l << Spalte{QStringLiteral("Memo1"), Art::Text, QStringLiteral("text"), true, true}
          << Spalte{QStringLiteral("Memo2"), Art::Text, QStringLiteral("text"), true, true};
        return l;
    }();
    return s;
}

const QStringList &wertSpaltenNamen()
{
    static const QStringList n = [] {
        QStringList l;
        for (const Spalte &s : wertSpalten())
            l << s.name;
        return l;
    }();
    return n;
}

QStringList wertSpaltenNamen(QStringView art)
{
    QStringList l;
    for (const Spalte &s : wertSpalten()) {
        // A name no longer than the prefix gives an empty rest, which is rejected. An empty art
        // never matches, because every name starts with a letter. For example, "Zahl" gives
        // Zahl1..Zahl10.
        const QStringView rest = QStringView(s.name).mid(art.size());
        if (s.name.startsWith(art) && !rest.isEmpty() && rest.front().isDigit())
            l << s.name;
    }
    return l;
}

const Tabelle &syncTabelle()
{
    static const Tabelle t = [] {
        Tabelle d{QStringLiteral("QXU_SyncTabelle"),
                  {sp("MandantID", "integer not null default 0"), sp("PLD_ID", "integer not null default 0"),
                   sp("OBJ_ID", "integer not null default 0"), sp("PAR_ID", "integer not null default 0"),
                   Spalte{QStringLiteral("Sortierung"), Art::Text, QStringLiteral("text default ''"), true, false},
                   Spalte{QStringLiteral("Header"), Art::Text, QStringLiteral("text"), true, false}},
                  QStringLiteral("MandantID, PLD_ID, OBJ_ID, SUB_ID")};
        // Value columns follow Header, and FlagGeloescht and SUB_ID come last, even though SUB_ID
        // is part of the key.
        d.spalten << wertSpalten() << sp("FlagGeloescht", "bit default 0") << sp("SUB_ID", "int not null default 0");
        return d;
    }();
    return t;
}

} // namespace tables
