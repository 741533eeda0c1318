// The stand-in writes row answers straight from SQLite, as JSON and in the
// binary form; they must read back exactly as the answer built through
// QVariants does.
#include "cloud/CloudJson.h"
#include "cloud/CloudStore.h"
#include "platform/remotedb_answer.h"
#include "platform/remotedb_wire.h"

#include <QTemporaryDir>
#include <QtTest>

using platform::remotedb::wire::Result;

class TstCloudJson : public QObject {
    Q_OBJECT
private slots:
    void gleichWieUeberVarianten_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::newRow("kinds, escapes, blob, mixed")
            << QStringLiteral("SELECT i, f, t, b, m FROM T ORDER BY i") << QVariantMap();
        QTest::newRow("parameters of each bound kind")
            << QStringLiteral("SELECT t FROM T WHERE i >= :a AND f < :B AND t <> :c AND :n IS NULL AND :w")
            << QVariantMap{{QStringLiteral("a"), 1},
                           {QStringLiteral("b"), 1e9},
                           {QStringLiteral("C"), QStringLiteral("x")},
                           {QStringLiteral("n"), QVariant()},
                           {QStringLiteral("w"), true}};
        QTest::newRow("no rows") << QStringLiteral("SELECT * FROM T WHERE 0") << QVariantMap();
        QTest::newRow("a data page") << QStringLiteral(
            " select * from dbo.SF_TARN_GibDatenSynctabelle(:Top, :MandantID, :MutZahl)")
                                     << QVariantMap{{QStringLiteral("Top"), 10},
                                                    {QStringLiteral("MandantID"), 1},
                                                    {QStringLiteral("MutZahl"), 0}};
    }
    void gleichWieUeberVarianten()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QTemporaryDir dir;
        cloud::CloudStore store(dir.filePath(QStringLiteral("cloud.sqlite")));
        store.exec(QStringLiteral("CREATE TABLE T (i integer, f float, t text, b blob, m)"));
        store.exec(QStringLiteral(
            "INSERT INTO T VALUES (1, 2, 'a\"b\\\\c' || char(10) || char(1) || '\u00e4\u20ac\U0001F600', x'00ff', 1)"));
        store.exec(QStringLiteral("INSERT INTO T VALUES (2, 2.5, NULL, NULL, 'x')"));
        store.exec(QStringLiteral("INSERT INTO T VALUES (3, NULL, '', x'', 2.5)"));
        store.exec(QStringLiteral("INSERT INTO T VALUES (4, 1e300, 'C0FFEE', x'41', 'c0ffee')"));
        // Whole doubles beyond 64 bits, whose shortest text has no point
        // or exponent: the client's reader refuses integers it cannot hold.
        store.exec(QStringLiteral("INSERT INTO T VALUES (5, 23456789012345678000.0, NULL, NULL, -1e20)"));

        const std::optional<std::string> direkt = store.selectJson(sql, params);
        QVERIFY(direkt.has_value());
        const cloud::StatementResult ref = store.execute(sql, params, true);
        Result a, b;
        QVERIFY(platform::remotedb::wire::readResult(QByteArray::fromStdString(*direkt), a));
        QVERIFY(platform::remotedb::wire::readResult(
            QByteArray::fromStdString(cloud::ergebnisJson(ref.columns, ref.rows, 0)), b));
        QCOMPARE(a.columns, b.columns);
        QCOMPARE(a.rows.size(), b.rows.size());
        for (size_t r = 0; r < b.rows.size(); ++r)
            for (size_t c = 0; c < b.rows[r].size(); ++c) {
                QCOMPARE(a.rows[r][c].typeId(), b.rows[r][c].typeId());
                QCOMPARE(a.rows[r][c], b.rows[r][c]);
            }
        // The kinds too: the whole text is the same.
        QCOMPARE(QByteArray::fromStdString(*direkt),
                 QByteArray::fromStdString(cloud::ergebnisJson(ref.columns, ref.rows, 0)));

        // The binary form: the same bytes from SQLite as from the QVariants,
        // read back as the JSON answer is.
        const std::optional<std::string> binaer = store.selectJson(sql, params, true);
        QVERIFY(binaer.has_value());
        QCOMPARE(QByteArray::fromStdString(*binaer),
                 QByteArray::fromStdString(cloud::ergebnisBinaer(ref.columns, ref.rows, 0)));
        Result c;
        QVERIFY(platform::remotedb::wire::readResult(QByteArray::fromStdString(*binaer), c));
        QCOMPARE(c.columns, b.columns);
        QCOMPARE(c.rows.size(), b.rows.size());
        for (size_t r = 0; r < b.rows.size(); ++r)
            for (size_t k = 0; k < b.rows[r].size(); ++k) {
                QCOMPARE(c.rows[r][k].typeId(), b.rows[r][k].typeId());
                QCOMPARE(c.rows[r][k], b.rows[r][k]);
            }
    }

    // Statements it cannot answer the same way are left to execute().
    void anderesBleibtBeiExecute()
    {
        QTemporaryDir dir;
        cloud::CloudStore store(dir.filePath(QStringLiteral("cloud.sqlite")));
        store.exec(QStringLiteral("CREATE TABLE T (i integer, d text)"));
        QVERIFY(!store.selectJson(QStringLiteral("INSERT INTO T VALUES (1, 'x') RETURNING i"), {}));
        QVERIFY(!store.selectJson(QStringLiteral("SELECT * FROM T WHERE d = :d"),
                                  {{QStringLiteral("d"), QDateTime::currentDateTime()}}));
        QVERIFY(!store.selectJson(QStringLiteral("SELECT * FROM Nirgends"), {}));
        QVERIFY(!store.selectJson(QStringLiteral("SELECT 1; DELETE FROM T"), {}));
        QVERIFY(!store.selectJson(QStringLiteral("SELECT 1; DELETE FROM T"), {}, true));
        QCOMPARE(
            store.select(QStringLiteral("SELECT count(*) n FROM T"), {}).first().value(QStringLiteral("n")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TstCloudJson)
#include "tst_cloudjson.moc"
