// The one rewrite the stand-in applies to the client's server SQL.

#include "cloud/CloudDialect.h"

#include <QtTest>

// Table-driven checks of cloud::rewriteSql. Each row pairs an input with the exact expected
// output, so any change of whitespace or case also fails.
class TestDialect : public QObject {
    Q_OBJECT

private slots:
    void rewrite_data();
    void rewrite();
    void tableFunctionBecomesPagedSubquery();
};

void TestDialect::rewrite_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // A statement without the rewritten constructs must come back byte for byte, including its
    // doubled and trailing spaces.
    QTest::newRow("plain select stays") << " select * from  QXU_ListenDef where MandantID = :MandantID "
                                        << " select * from  QXU_ListenDef where MandantID = :MandantID ";
    QTest::newRow("schema prefix") << "select * from dbo.Mandant"
                                   << "select * from Mandant";
    QTest::newRow("bracketed schema") << "select * from [dbo].Mandant"
                                      << "select * from Mandant";
    QTest::newRow("top n") << "SELECT TOP 5 Mandant_ID FROM Mandant"
                           << "SELECT Mandant_ID FROM Mandant LIMIT 5";
    // TOP (:n) loses its parentheses, and its LIMIT goes before the trailing semicolon. DISTINCT
    // stays where it was.
    QTest::newRow("top (param) with semicolon") << "select distinct top (:n) a from t order by a;"
                                                << "select distinct a from t order by a LIMIT :n;";
    QTest::newRow("getdate") << "update t set d = getdate()"
                             << "update t set d = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')";
    QTest::newRow("isnull and len") << "select isnull(a, 0), LEN(b) from t"
                                    << "select ifnull(a, 0), length(b) from t";
    // Nothing inside quotes is touched, and the doubled quote does not end the literal. Only the
    // dbo. after from goes.
    QTest::newRow("literals untouched") << "select 'dbo.x getdate() isnull(' from dbo.t where a = 'it''s dbo.y'"
                                        << "select 'dbo.x getdate() isnull(' from t where a = 'it''s dbo.y'";
    // Matches need word boundaries, so todbo.x and lenx stay as they are.
    QTest::newRow("column named like a keyword part") << "select todbo.x, lenx from t"
                                                      << "select todbo.x, lenx from t";
}

void TestDialect::rewrite()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(cloud::rewriteSql(in), out);
}

void TestDialect::tableFunctionBecomesPagedSubquery()
{
    // The table function's arguments map in order to Top, MandantID and MutZahl. Each goes into
    // parentheses, so an expression such as (1+1) keeps its grouping.
    const QString all = cloud::rewriteSql(
        QStringLiteral("select *  from  dbo.SF_TARN_GibDatenSynctabelle(:Top, :MandantID, :MutZahl)"));
    QVERIFY(!all.contains(QStringLiteral("SF_TARN"), Qt::CaseInsensitive));
    QVERIFY(
        all.contains(QStringLiteral("FROM QXU_SyncTabelle WHERE MandantID = (:MandantID) AND MUTZahl > (:MutZahl)")));
    QVERIFY(all.contains(QStringLiteral("ORDER BY MUTZahl LIMIT (:Top)")));
    // Only the ohnegeloeschte variant adds the deleted-row filter. Its name matches regardless of
    // case, and the alias x stays after the subquery's closing parenthesis.
    QVERIFY(!all.contains(QStringLiteral("FlagGeloescht = 0")));

    const QString ohne = cloud::rewriteSql(
        QStringLiteral("select * from sf_tarn_gibdatensynctabelleohnegeloeschte( 10 , (1+1), abs(-5) ) x"));
    QVERIFY(
        ohne.contains(QStringLiteral("MandantID = ((1+1)) AND MUTZahl > (abs(-5)) AND ifnull(FlagGeloescht, 0) = 0")));
    QVERIFY(ohne.contains(QStringLiteral("LIMIT (10)) x")));
}

// The test needs no GUI, so it uses QTEST_GUILESS_MAIN.
QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
