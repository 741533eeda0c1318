// The client's answer reader must give exactly what the JSON classes and
// decodeCell give for the same body, and refuse what simdjson refuses (a
// little more than the JSON classes do: values our host never writes). The
// binary answer of the same rows must read back as the JSON one does, and a
// binary body cut or spoilt anywhere must be refused, never half read. A
// text that is no valid Unicode (bad UTF-8, a lone surrogate) is the one
// exception: the answer is read with U+FFFD in its place, and says so in
// the log, so one bad text cannot hold up every page that holds it.
#include "platform/remotedb_answer.h"
#include "platform/remotedb_binary.h"
#include "platform/remotedb_wire.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUuid>
#include <QtTest>

#include <limits>

using namespace platform::remotedb;

Q_DECLARE_METATYPE(std::vector<std::vector<QVariant>>)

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

// The body three ways: as given, as a copy without room past its end, and
// with room past its end that holds bytes of JSON's own syntax (read in
// place: what lies past the end must not count).
QList<QByteArray> dreiFormen(const QByteArray &body)
{
    QByteArray eng(body.constData(), body.size());
    QByteArray weit = body;
    weit.reserve(body.size() + 200);
    const QByteArray dahinter = QByteArray(150, '"') + "]}\\";
    weit.append(dahinter);
    weit.chop(dahinter.size());
    return {body, eng, weit};
}

QString zeige(const QVariant &v)
{
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(v.typeName() ? v.typeName() : "invalid"), v.toString());
}

// spaet: the first cell of a row far in the second half, in its own words.
QByteArray grosseSeite(bool kaputt, const QByteArray &spaet = {})
{
    QByteArray b = "{\"columns\":[\"i\",\"t\",\"f\",\"b\"],\"types\":[\"int\",\"text\",\"float\",\"blob\"],\"rows\":[";
    for (int r = 0; r < 6000; ++r) { // about 450 KB
        if (r > 0)
            b += ',';
        b += "[" + (r == 5000 && !spaet.isEmpty() ? spaet : QByteArray::number(r)) + ",\"" + QByteArray(r % 97, 'x')
             + "],[{\\\",\\\\\",";
        b += (r % 5 == 0 ? "1" : "2.5");
        b += r % 7 == 0 ? ",{\"b64\":\"QUJD\"}" : ",null";
        b += (kaputt && r == 2100) ? "," : "";
        b += ']';
    }
    b += "],\"rowsAffected\":0}";
    Q_ASSERT(b.size() > 300 * 1024);
    return b;
}

using Zeilen = std::vector<std::vector<QVariant>>;

QByteArray binaer(const QStringList &spalten, const Zeilen &zeilen, int betroffen = 0)
{
    std::string out;
    wire::BinaryWriter w(out, spalten, betroffen);
    for (const auto &z : zeilen)
        for (const QVariant &v : z)
            w.cell(v);
    if (!w.finish())
        return {};
    return QByteArray::fromStdString(out);
}

// The same cells, the same types, the same nulls.
void vergleiche(const wire::Result &ist, const wire::Result &soll)
{
    QCOMPARE(ist.columns, soll.columns);
    QCOMPARE(ist.rowsAffected, soll.rowsAffected);
    QCOMPARE(ist.rows.size(), soll.rows.size());
    for (size_t r = 0; r < soll.rows.size(); ++r) {
        QCOMPARE(ist.rows[r].size(), soll.rows[r].size());
        for (size_t c = 0; c < soll.rows[r].size(); ++c) {
            const QVariant &a = ist.rows[r][c], &b = soll.rows[r][c];
            QVERIFY2(a.typeId() == b.typeId() && a == b && a.isNull() == b.isNull(),
                     qPrintable(QStringLiteral("row %1 col %2: %3 vs %4").arg(r).arg(c).arg(zeige(a), zeige(b))));
        }
    }
}

// A small answer with a cell of every tag.
QByteArray kleineAntwort()
{
    return binaer(
        {QStringLiteral("i"), QStringLiteral("t"), QStringLiteral("f"), QStringLiteral("b")},
        {{QVariant(qlonglong(-300)), QVariant(QStringLiteral("A0FF")), QVariant(2.5), QVariant(QByteArray("\x01\x02"))},
         {QVariant(true), QVariant(QStringLiteral("ä")), QVariant(), QVariant(false)}},
        3);
}

} // namespace

class TstRemoteDbLeser : public QObject {
    Q_OBJECT
private slots:
    void gleichWieJsonKlassen_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("typical page") << QByteArray(
            "{\"columns\":[\"MandantID\",\"Text1\",\"Zahl1\",\"Memo1\",\"Flag\",\"Bild\"],\"types\":[\"int\",\"text\","
            "\"float\",\"text\",\"int\",\"blob\"],"
            "\"rows\":[[1,\"abc\",2,null,true,{\"b64\":\"AAEC\"}],[9007199254740993,\"x\\\"y\\\\z\\n\\t\\/"
            "\",2.5,\"\\u00e4\\u20ac\\ud83d\\ude00\",false,null]],\"rowsAffected\":0}");
        QTest::newRow("keys sorted, spaces, rows before types")
            << QByteArray(" { \"columns\" : [ \"a\" , \"b\" ] , \"rows\" : [ [ 1 , 2 ] , [ -3 , 1e2 ] ] , "
                          "\"rowsAffected\" : 7 , \"types\" : [ \"float\" , \"mixed\" ] } ");
        QTest::newRow("short and long rows, non-list row") << QByteArray(
            "{\"columns\":[\"a\",\"b\"],\"types\":[\"int\"],\"rows\":[[1],[1,2,3],7,[]],\"rowsAffected\":1}");
        QTest::newRow("odd cells") << QByteArray(
            "{\"columns\":[\"a\",\"b\",\"c\"],\"types\":[],\"rows\":[[[1,[2]],{\"x\":1},{\"b64\":\"QUJD\",\"y\":[1]}],["
            "1.0,-0.5,1.2345678901234568e23]],\"extra\":{\"k\":[null]}}");
        QTest::newRow("surrogate pair, utf8 raw") << QByteArray(
            "{\"columns\":[\"t\"],\"types\":[\"text\"],\"rows\":[[\"\\ud800\\udc00x\"],[\"gr\xc3\xbc\xc3\x9f\"]]}");
        // Numbers at the edges of what 64 bits and doubles hold, a blob
        // whose value is no text; zeros written as fractions.
        QTest::newRow("numbers") << QByteArray(
            "{\"columns\":[\"a\",\"f\"],\"types\":[\"mixed\",\"float\"],\"rows\":["
            "[-0,-0],[1e-310,4.9e-324],[9223372036854775807,9223372036854775807],"
            "[9223372036854775808,9223372036854775808],[18446744073709551615,-9223372036854775808],"
            "[-1e18,1e18],[2.5e-3,1.5E2],[{\"b64\":7},{\"b64\":null,\"c\":1}]],\"rowsAffected\":2e0}");
        QTest::newRow("zeros as fractions") << QByteArray("{\"columns\":[\"a\",\"f\"],\"types\":[\"int\",\"float\"],"
                                                          "\"rows\":[[-0.0,0.0],[0e-999,0E+5]],\"rowsAffected\":0.0}");
        QTest::newRow("zeros where nobody reads")
            << QByteArray("{\"columns\":[\"a\",0.0],\"types\":[[0.0]],\"rows\":[[1,0.0],[[0.0]],{\"k\":0.0},[{\"b64\":"
                          "\"QQ==\",\"z\":-0.0}]],"
                          "\"x\":{\"y\":[0.0]},\"error\":[0.0]}");
        QTest::newRow("nul byte, escaped key")
            << QByteArray("{\"col\\u0075mns\":[\"a\"],\"rows\":[[\"x\\u0000y\"]],\"rowsAffected\":-1}");
        QTest::newRow("error") << QByteArray("{\"error\":\"no such table: X\"}");
        QTest::newRow("error not text") << QByteArray("{\"error\":5,\"rowsAffected\":3}");
        QTest::newRow("empty object") << QByteArray("{}");
        // Large enough to be read by several threads: strings full of the
        // characters that end rows and lists, escaped quotes before commas.
        QTest::newRow("large page") << grosseSeite(false);
        // A double zero far into the second half of a large page, read by
        // the second thread.
        QTest::newRow("large page, zero as a fraction") << grosseSeite(false, "0.0");
    }
    void gleichWieJsonKlassen()
    {
        QFETCH(QByteArray, body);
        wire::Result soll;
        QVERIFY(referenz(body, soll));
        for (const QByteArray &form : dreiFormen(body)) {
            wire::Result ist;
            QVERIFY(wire::readResult(form, ist));
            QCOMPARE(ist.columns, soll.columns);
            QCOMPARE(ist.rowsAffected, soll.rowsAffected);
            QCOMPARE(ist.hasError, soll.hasError);
            QCOMPARE(ist.error, soll.error);
            QCOMPARE(ist.rows.size(), soll.rows.size());
            for (size_t r = 0; r < soll.rows.size(); ++r) {
                QCOMPARE(ist.rows[r].size(), soll.rows[r].size());
                for (size_t c = 0; c < soll.rows[r].size(); ++c) {
                    const QVariant &a = ist.rows[r][c], &b = soll.rows[r][c];
                    QVERIFY2(
                        a.typeId() == b.typeId() && a == b,
                        qPrintable(QStringLiteral("row %1 col %2: %3 vs %4").arg(r).arg(c).arg(zeige(a), zeige(b))));
                }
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
        QTest::newRow("rowsAffected beyond int") << QByteArray("{\"rowsAffected\":3000000000}");
        QTest::newRow("rowsAffected beyond double") << QByteArray("{\"rowsAffected\":1e999}");
        QTest::newRow("rowsAffected fraction") << QByteArray("{\"rowsAffected\":2.5}");
        QTest::newRow("rowsAffected text") << QByteArray("{\"rowsAffected\":\"7\"}");
        QTest::newRow("control char in a cell") << QByteArray("{\"columns\":[\"a\"],\"rows\":[[\"a\tb\"]]}");
        QTest::newRow("bad value in an unknown key") << QByteArray("{\"x\":[1,tru],\"rows\":[]}");
        QTest::newRow("two values") << QByteArray("{\"rows\":[]}{}");
        // What the JSON classes would read, refused all the same: simdjson
        // cannot hold it, and our host never writes it. (A lone surrogate
        // beside a bad escape: the escape refuses the body.)
        QTest::newRow("bad escape beside a lone surrogate") << QByteArray("{\"columns\":[\"\\ud800\",\"a\\q\"]}");
        QTest::newRow("beyond 64 bits") << QByteArray("{\"columns\":[\"a\"],\"rows\":[[-123456789012345678901]]}");
        QTest::newRow("large page, beyond 64 bits late") << grosseSeite(false, "18446744073709551616");
        QTest::newRow("large page, bad escape late") << grosseSeite(false, "\"\\udc00\\x\"");
    }
    void kaputtWirdAbgelehnt()
    {
        QFETCH(QByteArray, body);
        for (const QByteArray &form : dreiFormen(body)) {
            wire::Result r;
            QVERIFY(!wire::readResult(form, r));
        }
    }

    // A number too small for a double is valid JSON: it reads as the double
    // nearest to it, a zero, as an integer where the column is not "float"
    // (the JSON classes refuse the whole answer).
    void zuKleinFuerDouble_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("zeile");           // -1: no rows
        QTest::addColumn<QVariant>("ersteZelle"); // of that row
        QTest::addColumn<int>("betroffen");
        QTest::newRow("cell") << QByteArray("{\"columns\":[\"a\"],\"rows\":[[1e-999]]}") << 0 << QVariant(qlonglong(0))
                              << 0;
        QTest::newRow("cell of a float column")
            << QByteArray("{\"columns\":[\"a\"],\"types\":[\"float\"],\"rows\":[[-2e-400]]}") << 0 << QVariant(-0.0)
            << 0;
        QTest::newRow("rowsAffected") << QByteArray("{\"rowsAffected\":1e-999}") << -1 << QVariant() << 0;
        QTest::newRow("beyond the columns")
            << QByteArray("{\"columns\":[\"a\"],\"rows\":[[1,1e-999]],\"rowsAffected\":2}") << 0
            << QVariant(qlonglong(1)) << 2;
        QTest::newRow("in a list cell") << QByteArray("{\"columns\":[\"a\"],\"rows\":[[[1e-999]]]}") << 0 << QVariant()
                                        << 0;
        QTest::newRow("in an unknown key")
            << QByteArray("{\"x\":{\"y\":[1e-999]},\"rowsAffected\":3}") << -1 << QVariant() << 3;
        // Late in a large page, read by the second thread.
        QTest::newRow("large page") << grosseSeite(false, "-1e-400") << 5000 << QVariant(qlonglong(0)) << 0;
    }
    void zuKleinFuerDouble()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, zeile);
        QFETCH(QVariant, ersteZelle);
        QFETCH(int, betroffen);
        for (const QByteArray &form : dreiFormen(body)) {
            wire::Result r;
            QVERIFY(wire::readResult(form, r));
            QCOMPARE(r.rowsAffected, betroffen);
            if (zeile < 0) {
                QVERIFY(r.rows.empty());
                continue;
            }
            QVERIFY(r.rows.size() > size_t(zeile));
            const QVariant &z = r.rows[size_t(zeile)][0];
            QVERIFY2(z.typeId() == ersteZelle.typeId() && z == ersteZelle, qPrintable(zeige(z)));
        }
    }

    // Spoilt bytes anywhere in a JSON answer: refused, or read exactly as
    // the JSON classes read the same bytes; never a crash or a value of its own.
    void jsonVerdorben()
    {
        const QStringList spalten{QStringLiteral("i"), QStringLiteral("t"), QStringLiteral("f"), QStringLiteral("b")};
        Zeilen zeilen;
        for (int r = 0; r < 30; ++r)
            zeilen.push_back({QVariant(qlonglong(r) * -1000003),
                              QVariant(r % 3 ? QStringLiteral("C0FFEE") : QStringLiteral("\"Grüße\"\\\n")),
                              r % 2 ? QVariant(r * 0.5) : QVariant(),
                              r % 4 ? QVariant() : QVariant(QByteArray(r, 'z'))});
        const QByteArray ganz = QJsonDocument(wire::encodeResult(spalten, zeilen, 2)).toJson(QJsonDocument::Compact);
        static const char kZeichen[] = " \"\\[]{},:0123456789.eE-+tfnulu\x01\xc3\xff";
        QRandomGenerator zufall(815);
        int gelesen = 0;
        for (int i = 0; i < 20000; ++i) {
            QByteArray b = ganz;
            const int stellen = 1 + zufall.bounded(3);
            for (int k = 0; k < stellen; ++k) {
                const char c = zufall.bounded(2) ? kZeichen[zufall.bounded(int(sizeof kZeichen) - 1)]
                                                 : static_cast<char>(zufall.bounded(256));
                const qsizetype wo = zufall.bounded(b.size());
                switch (zufall.bounded(3)) {
                case 0:
                    b[wo] = c;
                    break;
                case 1:
                    b.insert(wo, c);
                    break;
                default:
                    b.remove(wo, 1);
                    break;
                }
            }
            wire::Result ist, soll;
            if (!wire::readResult(b, ist))
                continue;
            ++gelesen;
            // Bad UTF-8 in a text reads as U+FFFD, which the JSON classes
            // refuse: they are given the body with U+FFFD in its place.
            QVERIFY2(referenz(b, soll) || referenz(QString::fromUtf8(b).toUtf8(), soll), b.constData());
            vergleiche(ist, soll);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(ist.hasError, soll.hasError);
            QCOMPARE(ist.error, soll.error);
        }
        QVERIFY(gelesen > 1000);
    }

    // A text of a page that is no valid Unicode, from a host that sends it
    // (ours writes U+FFFD in its place): the answer is read, each bad UTF-8
    // sequence as Qt decodes it in both forms, each lone surrogate escape as
    // one U+FFFD, and one line in the log says so.
    void falscheTexteMitErsatz_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("zeile");
        QTest::addColumn<QString>("text"); // of that row's first cell
        const QString fffd(QChar(0xFFFD));
        auto seite = [](const QByteArray &zellen) {
            return "{\"columns\":[\"a\",\"b\"],\"types\":[\"text\",\"text\"],\"rows\":[" + zellen
                   + "],\"rowsAffected\":0}";
        };
        QTest::newRow("invalid UTF-8") << seite("[\"\xc3\x28\",\"x\"]") << 0 << fffd + QStringLiteral("(");
        // What the stand-in's fast path once wrote for a lone surrogate.
        QTest::newRow("surrogate as UTF-8 bytes")
            << seite("[\"ok\",null],[\"Ab\xed\xa0\x80\",\"x\"]") << 1 << QStringLiteral("Ab") + fffd + fffd + fffd;
        QTest::newRow("lone high surrogate at the end")
            << seite("[\"Ab\\ud800\",\"\\ud83d\\ude00\"]") << 0 << QStringLiteral("Ab") + fffd;
        QTest::newRow("lone low surrogate") << seite("[\"\\uDC00Ab\",null]") << 0 << fffd + QStringLiteral("Ab");
        QTest::newRow("lone surrogate in the middle")
            << seite("[\"A\\ud800b\",null]") << 0 << QStringLiteral("A") + fffd + QStringLiteral("b");
        QTest::newRow("high before a pair")
            << seite("[\"\\ud800\\ud800\\udc00\",null]") << 0 << fffd + QString::fromUcs4(U"\U00010000");
        QTest::newRow("escaped backslash before u")
            << seite("[\"\\\\ud800\",\"\\ud800\"]") << 0 << QStringLiteral("\\ud800");
        QTest::newRow("large page, lone surrogate late") << grosseSeite(false, "\"\\udc00\"") << 5000 << fffd;
        // The binary form: one column of kind text, one row, a text cell.
        QTest::newRow("binary, surrogate as UTF-8 bytes") << QByteArray("\x89SRW\x01\x00\x01\x01"
                                                                        "a"
                                                                        "\x03\x01\x00\x00\x00\x05\x04"
                                                                        "A\xed\xa0\x80",
                                                                        20)
                                                          << 0 << QStringLiteral("A") + fffd + fffd + fffd;
        QTest::newRow("binary, invalid UTF-8") << QByteArray("\x89SRW\x01\x00\x01\x01"
                                                             "a"
                                                             "\x03\x01\x00\x00\x00\x05\x02"
                                                             "\xc3\x28",
                                                             18)
                                               << 0 << fffd + QStringLiteral("(");
    }
    void falscheTexteMitErsatz()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, zeile);
        QFETCH(QString, text);
        static QStringList zeilen;
        zeilen.clear();
        const QtMessageHandler vorher =
            qInstallMessageHandler([](QtMsgType art, const QMessageLogContext &ctx, const QString &msg) {
                if (art == QtWarningMsg)
                    zeilen << QLatin1String(ctx.category) + QStringLiteral(": ") + msg;
            });
        const QList<QByteArray> formen = wire::isBinaryResult(body) ? QList<QByteArray>{body} : dreiFormen(body);
        QList<wire::Result> gelesen;
        for (const QByteArray &form : formen) {
            wire::Result r;
            if (wire::readResult(form, r))
                gelesen << r;
        }
        qInstallMessageHandler(vorher);
        QCOMPARE(gelesen.size(), formen.size());
        for (const wire::Result &r : gelesen) {
            QVERIFY(r.rows.size() > size_t(zeile));
            const QString ist = r.rows[size_t(zeile)][0].toString();
            QVERIFY2(ist == text, qPrintable(zeige(ist)));
        }
        QCOMPARE(zeilen.size(), formen.size());
        for (const QString &z : zeilen)
            QVERIFY2(z.startsWith(QLatin1String("sorvanto.http: ")) && z.contains(QLatin1String("U+FFFD")),
                     qPrintable(z));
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
        std::vector<std::vector<QVariant>> rows{{QVariant(qlonglong(-42)), QVariant(3.0),
                                                 QVariant(QStringLiteral("\"\\\x01\u00e9")),
                                                 QVariant(QByteArray("\0\xff", 2))},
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

    // The binary answer of a table of cells reads back exactly as the JSON
    // answer of the same cells does.
    void binaerGleichWieJson_data()
    {
        QTest::addColumn<QStringList>("spalten");
        QTest::addColumn<Zeilen>("zeilen");
        const QVariant n;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("texts") << QStringList{QStringLiteral("t")}
                               << Zeilen{{QVariant(QString())},
                                         {QVariant(QStringLiteral(""))},
                                         {QVariant(QStringLiteral("Kunde Müller"))},
                                         {QVariant(QStringLiteral("0123456789ABCDEF"))}, // hex
                                         {QVariant(QStringLiteral("00"))},
                                         {QVariant(QStringLiteral("0123456789abcdef"))}, // lower case: text
                                         {QVariant(QStringLiteral("0A1b"))},
                                         {QVariant(QStringLiteral("ABC"))}, // odd length: text
                                         {QVariant(QStringLiteral("A"))},
                                         {QVariant(QStringLiteral("ABCG"))},
                                         {QVariant(QStringLiteral(" AB"))},
                                         {QVariant(QStringLiteral("\u0130\u0131"))},
                                         {QVariant(QStringLiteral("\U0001F600\n\"\\"))},
                                         {QVariant(QString(4000, u'F'))},
                                         {n}};
        QTest::newRow("integers") << QStringList{QStringLiteral("i"), QStringLiteral("j")}
                                  << Zeilen{{QVariant(qlonglong(0)), QVariant(std::numeric_limits<qlonglong>::max())},
                                            {QVariant(qlonglong(-1)), QVariant(std::numeric_limits<qlonglong>::min())},
                                            {QVariant(63), QVariant(Q_INT64_C(9007199254740993))},
                                            {QVariant(-64), QVariant(qlonglong(1) << 32)},
                                            {n, n}};
        // Whole doubles of a float column stay doubles, elsewhere they read
        // as integers; what JSON cannot hold (NaN, infinities) arrives null.
        QTest::newRow("float column") << QStringList{QStringLiteral("f")}
                                      << Zeilen{{QVariant(3.0)},
                                                {QVariant(qlonglong(7))},
                                                {QVariant(0.1)},
                                                {QVariant(-0.0)},
                                                {QVariant(1e300)},
                                                {QVariant(nan)},
                                                {QVariant(inf)},
                                                {QVariant(-inf)},
                                                {QVariant(qlonglong(1) << 62)},
                                                {n}};
        QTest::newRow("mixed column") << QStringList{QStringLiteral("m")}
                                      << Zeilen{{QVariant(3.0)},
                                                {QVariant(QStringLiteral("x"))},
                                                {QVariant(-2.5)},
                                                {QVariant(1e300)},
                                                {QVariant(-1e18)},
                                                {QVariant(nan)},
                                                {QVariant(qlonglong(5))},
                                                {QVariant(true)},
                                                {n}};
        QTest::newRow("only NaN") << QStringList{QStringLiteral("f"), QStringLiteral("g")}
                                  << Zeilen{{QVariant(nan), QVariant(4.0)}, {n, QVariant(inf)}};
        QTest::newRow("blobs") << QStringList{QStringLiteral("b")}
                               << Zeilen{{QVariant(QByteArray())},
                                         {QVariant(QByteArray("", 0))},
                                         {QVariant(QByteArray("\0\xff\x80 AB", 6))},
                                         {QVariant(QByteArray(70000, 'x'))},
                                         {n}};
        QTest::newRow("booleans, dates, uuids")
            << QStringList{QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("u")}
            << Zeilen{{QVariant(true), QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 7))),
                       QVariant(QUuid(QStringLiteral("{6F1C2D3E-4A5B-4C6D-8E9F-A0B1C2D3E4F5}")))},
                      {QVariant(false), QVariant(QDate(2001, 1, 1)), n},
                      {n, QVariant(QDateTime()), QVariant(2.0)}};
        QTest::newRow("null columns, odd names")
            << QStringList{QStringLiteral("a"), QString(), QStringLiteral("Größe \"x\"")}
            << Zeilen{{n, n, n}, {QVariant(QMetaType::fromType<QString>()), n, n}};
        QTest::newRow("no rows") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << Zeilen{};
        QTest::newRow("no columns") << QStringList{} << Zeilen{};
    }
    void binaerGleichWieJson()
    {
        QFETCH(QStringList, spalten);
        QFETCH(Zeilen, zeilen);
        const QByteArray json = QJsonDocument(wire::encodeResult(spalten, zeilen, 4)).toJson(QJsonDocument::Compact);
        const QByteArray bin = binaer(spalten, zeilen, 4);
        QVERIFY(wire::isBinaryResult(bin));
        QVERIFY(!wire::isBinaryResult(json));
        wire::Result soll, ist;
        QVERIFY(wire::readResult(json, soll));
        QVERIFY(wire::readResult(bin, ist));
        vergleiche(ist, soll);
    }

    // UTF-8 has no lone surrogate: it travels as U+FFFD, as the stand-in's
    // JSON writer sends it.
    void binaerEinzelnesSurrogat()
    {
        wire::Result r;
        QVERIFY(wire::readResult(
            binaer({QStringLiteral("t")}, {{QVariant(QString(QChar(0xDC00)) + QStringLiteral("x"))}}), r));
        QCOMPARE(r.rows[0][0].toString(), QString(QChar(0xFFFD)) + QStringLiteral("x"));
    }

    // A page of scrambled texts takes about half its JSON size: the hex
    // texts go as their bytes.
    void hexTexteHalbSoGross()
    {
        QStringList spalten;
        for (int c = 0; c < 24; ++c)
            spalten << QStringLiteral("Text%1").arg(c);
        Zeilen zeilen(200);
        for (auto &z : zeilen)
            for (int c = 0; c < 24; ++c)
                z.push_back(QVariant(
                    QString::number(QRandomGenerator::global()->generate64(), 16).toUpper().repeated(2).left(32)));
        const QByteArray json = QJsonDocument(wire::encodeResult(spalten, zeilen, 0)).toJson(QJsonDocument::Compact);
        const QByteArray bin = binaer(spalten, zeilen);
        QVERIFY2(bin.size() < json.size() * 6 / 10,
                 qPrintable(QStringLiteral("%1 of %2").arg(bin.size()).arg(json.size())));
        wire::Result r;
        QVERIFY(wire::readResult(bin, r));
        QCOMPARE(r.rows[17][5], zeilen[17][5]);
    }

    // A large page is read by two threads from its middle row: the same
    // rows, and a fault in either half refuses the whole answer.
    void binaerGrosseSeite()
    {
        const QStringList spalten{QStringLiteral("i"), QStringLiteral("t"), QStringLiteral("f"), QStringLiteral("n")};
        Zeilen zeilen;
        for (int r = 0; r < 6000; ++r)
            zeilen.push_back({QVariant(qlonglong(r) << 20), QVariant(QString(40 + r % 17, r % 2 ? u'E' : u'x')),
                              QVariant(r % 3 ? QVariant(r * 0.25) : QVariant()), QVariant()});
        const QByteArray bin = binaer(spalten, zeilen);
        QVERIFY(bin.size() > 300 * 1024);
        wire::Result ist, soll;
        QVERIFY(wire::readResult(bin, ist));
        QVERIFY(wire::readResult(QJsonDocument(wire::encodeResult(spalten, zeilen, 0)).toJson(QJsonDocument::Compact),
                                 soll));
        vergleiche(ist, soll);

        const qsizetype ersteZelle = binaer(spalten, {}).size();
        QByteArray vorn = bin;
        vorn[ersteZelle] = '\x09';
        QByteArray hinten = bin;
        hinten[hinten.size() - 1] = '\x09'; // the last cell, a null
        QVERIFY(!wire::readResult(vorn, ist));
        QVERIFY(!wire::readResult(hinten, ist));
        QVERIFY(!wire::readResult(bin.chopped(1), ist));
        QVERIFY(!wire::readResult(bin + '\0', ist));
    }

    // Cut at any byte, or followed by one: refused, never rows read short.
    void binaerAbgeschnitten()
    {
        const QByteArray ganz = kleineAntwort();
        wire::Result r;
        QVERIFY(wire::readResult(ganz, r));
        QCOMPARE(r.rows.size(), size_t(2));
        QCOMPARE(r.rowsAffected, 3);
        for (qsizetype n = 0; n < ganz.size(); ++n)
            QVERIFY2(!wire::readBinaryResult(ganz.left(n), r), qPrintable(QString::number(n)));
        for (qsizetype n = 4; n < ganz.size(); ++n) // from the magic on it is read as binary
            QVERIFY2(!wire::readResult(ganz.left(n), r), qPrintable(QString::number(n)));
        QVERIFY(!wire::readResult(ganz + '\0', r));
    }

    void binaerKaputt_data()
    {
        QTest::addColumn<QByteArray>("body");
        const QByteArray kopf("\x89SRW\x01", 5);
        // rowsAffected 0, one column "a", kind int, then the row count.
        const QByteArray eineSpalte = kopf
                                      + QByteArray("\x00\x01\x01"
                                                   "a"
                                                   "\x01",
                                                   5);
        const QByteArray eineZeile = eineSpalte + QByteArray("\x01\x00\x00\x00", 4);
        QTest::newRow("magic only") << QByteArray("\x89SRW", 4);
        QTest::newRow("other version") << QByteArray("\x89SRW\x02\x00\x00\x00\x00\x00\x00", 11);
        QTest::newRow("unknown tag") << eineZeile + '\x08';
        QTest::newRow("unknown kind") << kopf
                                             + QByteArray("\x00\x01\x01"
                                                          "a"
                                                          "\x06"
                                                          "\x00\x00\x00\x00",
                                                          9);
        QTest::newRow("varint of 11 bytes") << eineZeile + '\x03' + QByteArray(10, '\x80') + '\x00';
        QTest::newRow("varint beyond 64 bits") << eineZeile + '\x03' + QByteArray(9, '\xff') + '\x02';
        QTest::newRow("rowsAffected beyond int") << kopf + QByteArray("\x80\x80\x80\x80\x10\x00\x00\x00\x00\x00", 10);
        QTest::newRow("text longer than the body") << eineZeile
                                                          + QByteArray("\x05\x05"
                                                                       "ab",
                                                                       4);
        QTest::newRow("hex longer than the body") << eineZeile + QByteArray("\x06\x7f\xab", 3);
        QTest::newRow("hex of no bytes") << eineZeile + QByteArray("\x06\x00", 2);
        QTest::newRow("blob length near 2^64") << eineZeile + '\x07' + QByteArray(9, '\xff') + '\x01';
        QTest::newRow("NaN double") << eineZeile + QByteArray("\x04\x00\x00\x00\x00\x00\x00\xf8\x7f", 9);
        QTest::newRow("infinite double") << eineZeile + QByteArray("\x04\x00\x00\x00\x00\x00\x00\xf0\x7f", 9);
        QTest::newRow("more rows than bytes") << eineSpalte + QByteArray("\xff\xff\xff\xff\x00\x00", 6);
        QTest::newRow("rows without columns") << kopf + QByteArray("\x00\x00\xff\xff\xff\x0f", 6);
        QTest::newRow("more columns than bytes") << kopf
                                                        + QByteArray("\x00\xff\xff\xff\xff\x0f"
                                                                     "a",
                                                                     7);
        QTest::newRow("name longer than the body") << kopf
                                                          + QByteArray("\x00\x01\x7f"
                                                                       "a",
                                                                       4);
    }
    void binaerKaputt()
    {
        QFETCH(QByteArray, body);
        wire::Result r;
        QVERIFY(!wire::readResult(body, r));
    }

    // Spoilt bytes anywhere: read or refused, never a crash, a hang or a
    // huge allocation (the sanitizer and the test's time catch those).
    void binaerVerdorben()
    {
        QStringList spalten{QStringLiteral("i"), QStringLiteral("t"), QStringLiteral("f"), QStringLiteral("b")};
        Zeilen zeilen;
        for (int r = 0; r < 40; ++r)
            zeilen.push_back({QVariant(qlonglong(r) * 1000003),
                              QVariant(r % 3 ? QStringLiteral("C0FFEE") : QStringLiteral("Text")), QVariant(r * 0.5),
                              r % 4 ? QVariant() : QVariant(QByteArray(r, 'z'))});
        const QByteArray ganz = binaer(spalten, zeilen);
        QRandomGenerator zufall(4711);
        int gelesen = 0;
        for (int i = 0; i < 20000; ++i) {
            QByteArray b = ganz;
            const int stellen = 1 + zufall.bounded(3);
            for (int k = 0; k < stellen; ++k)
                b[zufall.bounded(b.size())] = static_cast<char>(zufall.bounded(256));
            wire::Result r;
            if (wire::readResult(b, r)) {
                ++gelesen;
                // What is read is whole: every row as wide as the columns.
                for (const auto &z : r.rows)
                    QCOMPARE(z.size(), static_cast<size_t>(r.columns.size()));
            }
        }
        QVERIFY(gelesen > 0);
    }
};

QTEST_GUILESS_MAIN(TstRemoteDbLeser)
#include "tst_remotedbleser.moc"
