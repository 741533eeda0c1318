// The stand-in writes row answers straight from SQLite, as JSON and in the
// binary form; they must read back exactly as the answer built through
// QVariants does. Texts the host holds come through unchanged, or as
// decided where they have no UTF-8 form: a lone surrogate arrives as U+FFFD.
#include "cloud/CloudJson.h"
#include "cloud/CloudStore.h"
#include "platform/remotedb_answer.h"
#include "platform/remotedb_wire.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using platform::remotedb::wire::Result;

namespace {

// Exactly the same value: the same type, every UTF-16 unit of a text, the
// sign of a zero.
bool genauGleich(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    if (a.typeId() == QMetaType::Double)
        return a.toDouble() == b.toDouble() && std::signbit(a.toDouble()) == std::signbit(b.toDouble());
    if (a.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return a == b;
}

QString zeige(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString) {
        QStringList einheiten;
        for (const QChar c : v.toString())
            einheiten << QString::number(c.unicode(), 16);
        return QStringLiteral("text [%1]").arg(einheiten.join(u' '));
    }
    if (v.typeId() == QMetaType::Double)
        return QStringLiteral("double %1%2")
            .arg(std::signbit(v.toDouble()) ? QStringLiteral("-") : QStringLiteral("+"))
            .arg(std::fabs(v.toDouble()));
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(v.typeName() ? v.typeName() : "null"), v.toString());
}

} // namespace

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

    // Odd values the host may hold, through both writers of each form (from
    // SQLite, and from QVariants) and the client's readers of both forms.
    void seltsameWerte_data()
    {
        QTest::addColumn<QVariant>("gespeichert");
        QTest::addColumn<QVariant>("gelesen");
        const QChar bom(0xFEFF), fffd(0xFFFD);
        auto t = [](const QString &s) { return QVariant(s); };
        QTest::newRow("BOM allein") << t(QString(bom)) << t(QString(bom));
        QTest::newRow("BOM vorn") << t(bom + QStringLiteral(" Ab")) << t(bom + QStringLiteral(" Ab"));
        QTest::newRow("BOM mitten") << t(QStringLiteral("A") + bom + QStringLiteral("b"))
                                    << t(QStringLiteral("A") + bom + QStringLiteral("b"));
        // UTF-8 has no lone surrogate: it goes as U+FFFD, one for one.
        QTest::newRow("hohes Surrogat am Ende")
            << t(QStringLiteral("Ab") + QChar(0xD800)) << t(QStringLiteral("Ab") + fffd);
        QTest::newRow("tiefes Surrogat allein")
            << t(QChar(0xDC00) + QStringLiteral("Ab")) << t(fffd + QStringLiteral("Ab"));
        QTest::newRow("Surrogat mitten") << t(QStringLiteral("A") + QChar(0xD800) + QStringLiteral("b"))
                                         << t(QStringLiteral("A") + fffd + QStringLiteral("b"));
        QTest::newRow("-0.0") << QVariant(-0.0) << QVariant(-0.0);
        QTest::newRow("+0.0") << QVariant(0.0) << QVariant(0.0);
        QTest::newRow("normaler Text") << t(QStringLiteral("Kunde Müller \U0001F600"))
                                       << t(QStringLiteral("Kunde Müller \U0001F600"));
    }
    void seltsameWerte()
    {
        QFETCH(QVariant, gespeichert);
        QFETCH(QVariant, gelesen);
        QTemporaryDir dir;
        cloud::CloudStore store(dir.filePath(QStringLiteral("cloud.sqlite")));
        // No declared type: a column of type float keeps no -0.0.
        store.exec(QStringLiteral("CREATE TABLE O (n integer, v)"));
        store.exec(QStringLiteral("INSERT INTO O VALUES (1, :v)"), {{QStringLiteral("v"), gespeichert}});
        const QString sql = QStringLiteral("SELECT v FROM O");
        const cloud::StatementResult ref = store.execute(sql, {}, true);
        QVERIFY(genauGleich(ref.rows.at(0).at(0), gespeichert)); // the store holds it as it was given

        const std::optional<std::string> json = store.selectJson(sql, {});
        const std::optional<std::string> binaer = store.selectJson(sql, {}, true);
        QVERIFY(json && binaer);
        const QList<std::pair<const char *, std::string>> antworten{
            {"JSON aus SQLite", *json},
            {"JSON aus Varianten", cloud::ergebnisJson(ref.columns, ref.rows, 0)},
            {"binär aus SQLite", *binaer},
            {"binär aus Varianten", cloud::ergebnisBinaer(ref.columns, ref.rows, 0)}};
        QStringList fehler;
        for (const auto &[wie, text] : antworten) {
            Result r;
            if (!platform::remotedb::wire::readResult(QByteArray::fromStdString(text), r) || r.rows.size() != 1)
                fehler << QStringLiteral("%1: refused").arg(QString::fromUtf8(wie));
            else if (!genauGleich(r.rows[0][0], gelesen))
                fehler << QStringLiteral("%1: %2").arg(QString::fromUtf8(wie), zeige(r.rows[0][0]));
        }
        QVERIFY2(fehler.isEmpty(),
                 qPrintable(fehler.join(QStringLiteral("; ")) + QStringLiteral(" (expected %1)").arg(zeige(gelesen))));
        // Each form the same from SQLite as from the QVariants.
        QCOMPARE(QByteArray::fromStdString(*json), QByteArray::fromStdString(antworten[1].second));
        QCOMPARE(QByteArray::fromStdString(*binaer), QByteArray::fromStdString(antworten[3].second));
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
