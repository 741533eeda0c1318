// The client's answer reader must give exactly what the JSON classes and
// decodeCell give for the same body, and refuse what they refuse.
#include "platform/remotedb_wire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace platform::remotedb;

namespace {

// The reference: the JSON classes, then decodeCell per cell.
bool referenz(const QByteArray &body, wire::Result &out)
{
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    out = wire::Result();
    out.hasError = o.contains(QStringLiteral("error"));
    out.error = o.value(QStringLiteral("error")).toString();
    out.rowsAffected = o.value(QStringLiteral("rowsAffected")).toInt();
    for (const QJsonValue &c : o.value(QStringLiteral("columns")).toArray())
        out.columns << c.toString();
    const QJsonArray kinds = o.value(QStringLiteral("types")).toArray();
    for (const QJsonValue &rv : o.value(QStringLiteral("rows")).toArray()) {
        const QJsonArray r = rv.toArray();
        std::vector<QVariant> row;
        for (int i = 0; i < out.columns.size(); ++i)
            row.push_back(i < r.size() ? wire::decodeCell(r[i], i < kinds.size() ? kinds[i].toString() : QString())
                                       : QVariant());
        out.rows.push_back(std::move(row));
    }
    return true;
}

QString zeige(const QVariant &v)
{
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(v.typeName() ? v.typeName() : "invalid"), v.toString());
}

QByteArray grosseSeite(bool kaputt)
{
    QByteArray b = "{\"columns\":[\"i\",\"t\",\"f\",\"b\"],\"types\":[\"int\",\"text\",\"float\",\"blob\"],\"rows\":[";
    for (int r = 0; r < 6000; ++r) { // about 450 KB
        if (r > 0)
            b += ',';
        b += "[" + QByteArray::number(r) + ",\"" + QByteArray(r % 97, 'x') + "],[{\\\",\\\\\",";
        b += (r % 5 == 0 ? "1" : "2.5");
        b += r % 7 == 0 ? ",{\"b64\":\"QUJD\"}" : ",null";
        b += (kaputt && r == 2100) ? "," : "";
        b += ']';
    }
    b += "],\"rowsAffected\":0}";
    Q_ASSERT(b.size() > 300 * 1024);
    return b;
}

} // namespace

class TstRemoteDbLeser : public QObject {
    Q_OBJECT
private slots:
    void gleichWieJsonKlassen_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("typical page") << QByteArray(
            "{\"columns\":[\"MandantID\",\"Text1\",\"Zahl1\",\"Memo1\",\"Flag\",\"Bild\"],\"types\":[\"int\",\"text\",\"float\",\"text\",\"int\",\"blob\"],"
            "\"rows\":[[1,\"abc\",2,null,true,{\"b64\":\"AAEC\"}],[9007199254740993,\"x\\\"y\\\\z\\n\\t\\/\",2.5,\"\\u00e4\\u20ac\\ud83d\\ude00\",false,null]],\"rowsAffected\":0}");
        QTest::newRow("keys sorted, spaces, rows before types") << QByteArray(
            " { \"columns\" : [ \"a\" , \"b\" ] , \"rows\" : [ [ 1 , 2 ] , [ -3 , 1e2 ] ] , \"rowsAffected\" : 7 , \"types\" : [ \"float\" , \"mixed\" ] } ");
        QTest::newRow("short and long rows, non-list row") << QByteArray(
            "{\"columns\":[\"a\",\"b\"],\"types\":[\"int\"],\"rows\":[[1],[1,2,3],7,[]],\"rowsAffected\":1}");
        QTest::newRow("odd cells") << QByteArray(
            "{\"columns\":[\"a\",\"b\",\"c\"],\"types\":[],\"rows\":[[[1,[2]],{\"x\":1},{\"b64\":\"QUJD\",\"y\":[1]}],[1.0,-0.5,123456789012345678901234]],\"extra\":{\"k\":[null]}}");
        QTest::newRow("lone surrogates, utf8 raw") << QByteArray(
            "{\"columns\":[\"t\"],\"types\":[\"text\"],\"rows\":[[\"\\ud800x\"],[\"\\udc00\"],[\"gr\xc3\xbc\xc3\x9f\"]]}");
        QTest::newRow("error") << QByteArray("{\"error\":\"no such table: X\"}");
        QTest::newRow("error not text") << QByteArray("{\"error\":5,\"rowsAffected\":3}");
        QTest::newRow("empty object") << QByteArray("{}");
        // Large enough to be read by several threads: strings full of the
        // characters that end rows and lists, escaped quotes before commas.
        QTest::newRow("large page") << grosseSeite(false);
    }
    void gleichWieJsonKlassen()
    {
        QFETCH(QByteArray, body);
        wire::Result soll, ist;
        QVERIFY(referenz(body, soll));
        QVERIFY(wire::readResult(body, ist));
        QCOMPARE(ist.columns, soll.columns);
        QCOMPARE(ist.rowsAffected, soll.rowsAffected);
        QCOMPARE(ist.hasError, soll.hasError);
        QCOMPARE(ist.error, soll.error);
        QCOMPARE(ist.rows.size(), soll.rows.size());
        for (size_t r = 0; r < soll.rows.size(); ++r) {
            QCOMPARE(ist.rows[r].size(), soll.rows[r].size());
            for (size_t c = 0; c < soll.rows[r].size(); ++c) {
                const QVariant &a = ist.rows[r][c], &b = soll.rows[r][c];
                QVERIFY2(a.typeId() == b.typeId() && a == b,
                         qPrintable(QStringLiteral("row %1 col %2: %3 vs %4").arg(r).arg(c).arg(zeige(a), zeige(b))));
            }
        }
    }

    void kaputtWirdAbgelehnt_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("list") << QByteArray("[1]");
        QTest::newRow("cut off") << QByteArray("{\"columns\":[\"a\"],\"rows\":[[1,\"ab");
        QTest::newRow("trailing") << QByteArray("{\"rows\":[]} x");
        QTest::newRow("bad escape") << QByteArray("{\"columns\":[\"a\\q\"]}");
        QTest::newRow("control char") << QByteArray("{\"columns\":[\"a\x01\"]}");
        QTest::newRow("bad literal") << QByteArray("{\"rows\":[[nul]]}");
        QTest::newRow("missing comma") << QByteArray("{\"rows\":[[1 2]]}");
        QTest::newRow("large page, one row broken") << grosseSeite(true);
        QTest::newRow("too deep") << QByteArray("{\"x\":" + QByteArray(200, '[') + QByteArray(200, ']') + "}");
        // Numbers that cannot be held are an error, never a 0 in their place.
        QTest::newRow("cell beyond double") << QByteArray("{\"columns\":[\"a\"],\"rows\":[[1e999]]}");
        QTest::newRow("cell beyond double, negative") << QByteArray("{\"columns\":[\"a\"],\"rows\":[[-2e400]]}");
        QTest::newRow("cell below double") << QByteArray("{\"columns\":[\"a\"],\"rows\":[[1e-999]]}");
        QTest::newRow("rowsAffected beyond int") << QByteArray("{\"rowsAffected\":3000000000}");
        QTest::newRow("rowsAffected beyond double") << QByteArray("{\"rowsAffected\":1e999}");
        QTest::newRow("rowsAffected fraction") << QByteArray("{\"rowsAffected\":2.5}");
        QTest::newRow("rowsAffected text") << QByteArray("{\"rowsAffected\":\"7\"}");
    }
    void kaputtWirdAbgelehnt()
    {
        QFETCH(QByteArray, body);
        wire::Result r;
        QVERIFY(!wire::readResult(body, r));
    }

    // Room for a row is taken once the row has a cell, and only as wide as
    // the columns: many empty or short rows after a wide one cost no wide
    // row each, and cells beyond the columns give their room back.
    void leereZeilenKostenNichts()
    {
        QByteArray b = "{\"columns\":[\"a\",\"b\"],\"rows\":[[";
        for (int c = 0; c < 2000; ++c)
            b += c ? ",1" : "1";
        b += "]";
        for (int r = 0; r < 5000; ++r)
            b += r % 2 ? ",[]" : ",[7]";
        b += "],\"rowsAffected\":0}";
        wire::Result r;
        QVERIFY(wire::readResult(b, r));
        QCOMPARE(r.rows.size(), size_t(5001));
        size_t zellenPlatz = 0;
        for (const auto &z : r.rows) {
            QCOMPARE(z.size(), size_t(2));
            zellenPlatz += z.capacity();
        }
        QVERIFY2(zellenPlatz <= 2 * r.rows.size(), qPrintable(QString::number(zellenPlatz)));
        QCOMPARE(r.rows[0][1], QVariant(qlonglong(1)));
        QCOMPARE(r.rows[1][0], QVariant(qlonglong(7)));
        QVERIFY(r.rows[1][1].isNull());
        QVERIFY(r.rows[2][0].isNull());
    }

    // What the stand-in writes reads back as what it encoded.
    void rundreise()
    {
        const QStringList cols{QStringLiteral("i"), QStringLiteral("f"), QStringLiteral("t"), QStringLiteral("b")};
        std::vector<std::vector<QVariant>> rows{
            {QVariant(qlonglong(-42)), QVariant(3.0), QVariant(QStringLiteral("\"\\\x01\u00e9")), QVariant(QByteArray("\0\xff", 2))},
            {QVariant(), QVariant(0.1), QVariant(QString()), QVariant()}};
        const QByteArray body = QJsonDocument(wire::encodeResult(cols, rows, 5)).toJson();
        wire::Result r;
        QVERIFY(wire::readResult(body, r));
        QCOMPARE(r.columns, cols);
        QCOMPARE(r.rowsAffected, 5);
        QCOMPARE(r.rows[0][0], QVariant(qlonglong(-42)));
        QCOMPARE(r.rows[0][1].typeId(), QMetaType::Double);
        QCOMPARE(r.rows[0][1].toDouble(), 3.0);
        QCOMPARE(r.rows[0][2].toString(), QStringLiteral("\"\\\x01\u00e9"));
        QCOMPARE(r.rows[0][3].toByteArray(), QByteArray("\0\xff", 2));
        QVERIFY(r.rows[1][0].isNull());
        QCOMPARE(r.rows[1][1].toDouble(), 0.1);
    }
};

QTEST_GUILESS_MAIN(TstRemoteDbLeser)
#include "tst_remotedbleser.moc"
