// The text cipher: known answers worked out by hand, round trips, bad input.
#include "store/dm1.h"
#include "tables/classMeineVerschluesselung.h"

#include <QtTest>

namespace {
struct Keys {
    int k1, k2, master;
};
const Keys Standard{61823, 47039, 90461};
const Keys Company{8061, 7190, 6029}; // the demo company's numbers
} // namespace

class TstVerschluesselung : public QObject {
    Q_OBJECT
private slots:
    void knownAnswers_data();
    void knownAnswers();
    void roundTrip_data();
    void roundTrip();
    void badInput_data();
    void badInput();
    void invalidUtf8BecomesReplacementChar();
    void onlyLow16BitsOfKeysCount();
    void firstByteDependsOnMasterKeyOnly();
    void standardWrappers();
};

// Derivations (k: 16-bit state, c: scrambled byte, k' = (k + c) * K1 + K2 mod 65536).
//
// Standard keys: K1 = 61823 = 0xF17F, K2 = 47039 = 0xB7BF,
// master 90461 -> low 16 bits 90461 - 65536 = 24925 = 0x615D.
//  "A" = 0x41: c = 0x41 ^ 0x61 = 0x20                                  -> "20"
//  then k = (0x615D + 0x20) * 61823 + 47039 = 24957 * 61823 + 47039
//         = 1542916611 + 47039; 1542916611 mod 65536 = 2563; 2563 + 47039 = 49602 = 0xC1C2
//  "AB": second byte 0x42 ^ 0xC1 = 0x83                                  -> "2083"
//  "ä" = C3 A4: c1 = 0xC3 ^ 0x61 = 0xA2; k = (0x615D + 0xA2) * 61823 + 47039
//         = 25087 * 61823 = 1550953601, mod 65536 = 44161; + 47039 = 91200 - 65536 = 25664 = 0x6440
//         c2 = 0xA4 ^ 0x64 = 0xC0                                         -> "A2C0"
// Company keys 8061/7190/6029: K1 = 0x1F7D, K2 = 0x1C16, master 6029 = 0x178D.
//  "A": c = 0x41 ^ 0x17 = 0x56                                           -> "56"
//  then k = (0x178D + 0x56) * 8061 + 7190 = 6115 * 8061 = 49293015, mod 65536 = 9943;
//         + 7190 = 17133 = 0x42ED
//  "AB": second byte 0x42 ^ 0x42 = 0x00                                  -> "5600"
// Keys 0/0/0: k = 0, c = b ^ 0 = b, k' = (0 + c) * 0 + 0 = 0: bytes pass unchanged -> "4142"
void TstVerschluesselung::knownAnswers_data()
{
    QTest::addColumn<int>("k1");
    QTest::addColumn<int>("k2");
    QTest::addColumn<int>("master");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("hex");
    auto row = [](const char *name, Keys k, const QString &plain, const QString &hex) {
        QTest::newRow(name) << k.k1 << k.k2 << k.master << plain << hex;
    };
    row("standard empty", Standard, QString(), QString());
    row("standard A", Standard, QStringLiteral("A"), QStringLiteral("20"));
    row("standard AB", Standard, QStringLiteral("AB"), QStringLiteral("2083"));
    row("standard ä (two UTF-8 bytes)", Standard, QStringLiteral("ä"), QStringLiteral("A2C0"));
    row("company A", Company, QStringLiteral("A"), QStringLiteral("56"));
    row("company AB", Company, QStringLiteral("AB"), QStringLiteral("5600"));
    row("zero keys pass bytes", Keys{0, 0, 0}, QStringLiteral("AB"), QStringLiteral("4142"));
}

void TstVerschluesselung::knownAnswers()
{
    QFETCH(int, k1);
    QFETCH(int, k2);
    QFETCH(int, master);
    QFETCH(QString, plain);
    QFETCH(QString, hex);
    const TVerschluesseln v(k1, k2, master, false);
    QCOMPARE(v.Verschluesseln(plain), hex);
    QCOMPARE(v.Entschluesseln(hex), plain);
    QCOMPARE(v.Entschluesseln(hex.toLower()), plain);
}

void TstVerschluesselung::roundTrip_data()
{
    QTest::addColumn<int>("k1");
    QTest::addColumn<int>("k2");
    QTest::addColumn<int>("master");
    QTest::addColumn<QString>("plain");
    const QList<QPair<const char *, Keys>> keys{
        {"standard", Standard}, {"company", Company}, {"negative", Keys{-5, -70000, 123456789}}};
    const QList<QPair<const char *, QString>> texts{
        {"ascii", QStringLiteral("Passwort123!")},
        {"umlauts", QStringLiteral("Größe äöü ÄÖÜ ß")},
        {"euro (3 bytes)", QStringLiteral("€ 12,50")},
        {"emoji (4 bytes)", QStringLiteral("ok 😀👍")},
        {"cjk", QStringLiteral("中文テキスト")},
        {"controls", QStringLiteral("a\nb\tc\r\n\u0001")},
        {"long", QString(QStringLiteral("Zeile mit Ü. ")).repeated(300)},
        // U+FEFF is a character like any other, also in front.
        {"BOM in front", QChar(0xFEFF) + QStringLiteral(" Ab")},
        {"BOM alone", QString(QChar(0xFEFF))},
        {"two BOMs", QString(2, QChar(0xFEFF))},
    };
    for (const auto &k : keys)
        for (const auto &t : texts)
            QTest::addRow("%s %s", k.first, t.first) << k.second.k1 << k.second.k2 << k.second.master << t.second;
}

void TstVerschluesselung::roundTrip()
{
    QFETCH(int, k1);
    QFETCH(int, k2);
    QFETCH(int, master);
    QFETCH(QString, plain);
    const TVerschluesseln v(k1, k2, master);
    const QString hex = v.Verschluesseln(plain);
    QCOMPARE(hex.size(), plain.toUtf8().size() * 2);
    static const QRegularExpression upperHex(QStringLiteral("^[0-9A-F]*$"));
    QVERIFY(upperHex.match(hex).hasMatch());
    QCOMPARE(v.Verschluesseln(plain), hex); // deterministic: comparable in SQL
    QCOMPARE(v.Entschluesseln(hex), plain);
}

void TstVerschluesselung::badInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("odd length drops last char") << QStringLiteral("2083F") << QStringLiteral("AB");
    QTest::newRow("single char") << QStringLiteral("2") << QString();
    QTest::newRow("mixed case") << QStringLiteral("a2C0") << QStringLiteral("ä");
    QTest::newRow("blank in a pair") << QStringLiteral("20 3") << QString();
    QTest::newRow("G in last pair") << QStringLiteral("208G") << QString();
    QTest::newRow("dash in first pair") << QStringLiteral("-02083") << QString();
    QTest::newRow("fullwidth digits") << QStringLiteral("２０") << QString();
    QTest::newRow("0x prefix") << QStringLiteral("0x20") << QString();
}

void TstVerschluesselung::badInput()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(TVerschluesseln::CreateWithStandart().Entschluesseln(input), expected);
}

void TstVerschluesselung::invalidUtf8BecomesReplacementChar()
{
    const TVerschluesseln v(Company.k1, Company.k2, Company.master);
    const QString hex = QString::fromLatin1(v.ScrambleBytes(QByteArray("A\xFF"
                                                                       "B"))
                                                .toHex());
    QCOMPARE(v.Entschluesseln(hex), QStringLiteral("A\uFFFDB"));
    // Under other keys the text comes back as something else, never an error.
    const QString foreign =
        TVerschluesseln::CreateWithStandart().Entschluesseln(v.Verschluesseln(QStringLiteral("Hallo")));
    QVERIFY(foreign != QStringLiteral("Hallo"));
}

void TstVerschluesselung::onlyLow16BitsOfKeysCount()
{
    const QString text = QStringLiteral("Schlüssel");
    const TVerschluesseln a(61823, 47039, 90461);
    const TVerschluesseln b(61823 + 65536 * 3, 47039 - 65536, 90461 - 65536);
    QCOMPARE(b.Verschluesseln(text), a.Verschluesseln(text));
}

void TstVerschluesselung::firstByteDependsOnMasterKeyOnly()
{
    // "A" ^ high byte of 0x615D = 0x20 whatever the other two keys are.
    for (const auto &[k1, k2] : {std::pair{1, 2}, std::pair{61823, 47039}, std::pair{-1, 99999}})
        QCOMPARE(TVerschluesseln(k1, k2, 90461).Verschluesseln(QStringLiteral("AZ")).left(2), QStringLiteral("20"));
}

void TstVerschluesselung::standardWrappers()
{
    QCOMPARE(Tdm::CryptoVerschluessleStandart(QStringLiteral("AB")), QStringLiteral("2083"));
    QCOMPARE(Tdm::cryptoStandart(QStringLiteral("AB"), true), QStringLiteral("2083"));
    QCOMPARE(Tdm::CryptoEntschluessleStandart(QStringLiteral("2083")), QStringLiteral("AB"));
    QCOMPARE(Tdm::cryptoStandart(QStringLiteral("a2c0"), false), QStringLiteral("ä"));
    QCOMPARE(Tdm::CryptoEntschluessleStandart(QStringLiteral("nicht hex")), QString());
}

QTEST_GUILESS_MAIN(TstVerschluesselung)
#include "tst_verschluesselung.moc"
