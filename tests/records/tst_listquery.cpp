// The list form's statements without the form: a ListQuery on the real
// store, with no widget created, builds the records statement of a list and
// reads its rows, and refuses what the company's definitions must not bring
// into the SQL.

#include "records/ListQuery.h"
#include "support/RecordsFixture.h"

#include <QTest>

namespace {

void einrichten(ListQuery &q, RecordsFixture &fx)
{
    q.Factory = [&fx] { return std::unique_ptr<platform::sql::Query>(fx.store().tdm().GetQueryInstance()); };
    q.setTableListen(QStringLiteral("QXU_ListenDef"));
    q.TableFelder = QStringLiteral("QXU_FelderDef");
    q.TableDaten = QStringLiteral("QXU_SyncTabelle");
    q.TableFilterDef = QStringLiteral("QXU_FilterDef");
    q.TableUserFilter = QStringLiteral("QXU_UserFilter");
    q.TableEDIT = QStringLiteral("QXU_SyncTabelleEDIT");
    q.TableParentDef = QStringLiteral("QXU_ParentView");
    q.TableUserListen = QStringLiteral("QXU_UserListen");
    q.MandantID = RecordsFixture::M1;
    q.UserKurz = QStringLiteral("anna");
    q.TableUserBerID = 5;
}

ListLevel ebene(int pld)
{
    ListLevel l;
    l.PLD = pld;
    l.Limit = QStringLiteral(" LIMIT 200 ");
    l.Mandant = QStringLiteral(" Where MandantID = ") + QString::number(RecordsFixture::M1);
    l.ListenBed = QStringLiteral(" AND PLD_ID = ") + QString::number(pld);
    return l;
}

QStringList lesen(ListQuery &q, const ListLevel &l, bool ueberIndex, bool absteigend)
{
    const ListQuery::RecordsPlan p = q.recordsPlan(l, 200, 1000);
    auto s = q.newQuery();
    s->setSql(q.recordsSql(l, p, ueberIndex, absteigend));
    for (auto it = l.SuchParameter.cbegin(); it != l.SuchParameter.cend(); ++it)
        s->setParam(it.key(), it.value());
    s->open();
    QStringList texte;
    for (; !s->eof(); s->next())
        texte << p.read(*s).text1;
    return texte;
}

} // namespace

class TestListQuery : public QObject {
    Q_OBJECT

private slots:
    void datensaetzeOhneFormular()
    {
        RecordsFixture fx;
        fx.demo();
        ListQuery q;
        einrichten(q, fx);
        QVERIFY(q.sortIndexPresent());
        const QStringList kunden{"Adler KG", "Müller GmbH", "zeppelin AG"};
        // Through the sort-text index and the plain way: the same rows of
        // the company's list, in either direction.
        QCOMPARE(lesen(q, ebene(10), true, false), kunden);
        QCOMPARE(lesen(q, ebene(10), false, false), kunden);
        QStringList rueckwaerts = kunden;
        std::reverse(rueckwaerts.begin(), rueckwaerts.end());
        QCOMPARE(lesen(q, ebene(10), false, true), rueckwaerts);

        // A search word is a bound parameter, folded.
        ListLevel l = ebene(10);
        const ListQuery::SearchFilter s = ListQuery::searchFilter({QStringLiteral("MÜL'")}, QString());
        QVERIFY(!s.Sql.contains(QLatin1String("MÜL")));
        l.SuchSql = QStringLiteral(" AND ") + s.Sql;
        l.SuchParameter = s.Parameter;
        QCOMPARE(lesen(q, l, false, false), QStringList());
        l.SuchParameter = ListQuery::searchFilter({QStringLiteral("MÜL")}, QString()).Parameter;
        QCOMPARE(lesen(q, l, false, false), QStringList{"Müller GmbH"});
    }

    void definitionenBleibenDraussen()
    {
        RecordsFixture fx;
        fx.demo();
        ListQuery q;
        einrichten(q, fx);
        // A group filter that leaves its parentheses shows nothing.
        fx.filter(RecordsFixture::M1, 1, 10, QStringLiteral("1=1) or (1=1"));
        fx.gruppenFilter(RecordsFixture::M1, 1, 5, 10, 1);
        QCOMPARE(q.groupFilterSql(10), QStringLiteral(" and (0)"));
        QCOMPARE(lesen(q, ebene(10), false, false), QStringList());
        // A filter of the clock is never answered from a copy.
        fx.filter(RecordsFixture::M1, 2, 20, QStringLiteral("Datum1 < date('now')"));
        fx.gruppenFilter(RecordsFixture::M1, 2, 5, 20, 2);
        QVERIFY(!q.recordsPlan(ebene(20), 200, 1000).copyable);
        QVERIFY(q.recordsPlan(ebene(30), 200, 1000).copyable);
        // A linking column that is no data column links nothing.
        ListLevel l = ebene(30);
        l.OBJ = 7;
        q.levelConditions(l, true, true, QStringLiteral("Text1; drop table x"), true);
        QCOMPARE(l.DatensatzBed, QStringLiteral(" AND OBJ_ID = -1"));
        q.levelConditions(l, true, true, QStringLiteral("Text5"), true);
        QCOMPARE(l.DatensatzBed, QStringLiteral(" AND Text5 = 7"));
    }
};

QTEST_MAIN(TestListQuery)
#include "tst_listquery.moc"
