// The shared text helpers: the trim that the journal and the signature lookup
// use takes every character up to the space off both ends (control
// characters too) and keeps what QString::trimmed() would also remove above
// it, such as a no-break space; ids become plain decimal text.

#include "platform/text.h"

#include <QtTest>

using platform::text::numberText;
using platform::text::trimmedBlanks;

class TestText : public QObject {
    Q_OBJECT

private slots:
    void trimmed_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");

        QTest::newRow("leer") << QString() << QString();
        QTest::newRow("nur Blanks") << QStringLiteral(" \t\r\n ") << QString();
        QTest::newRow("Zeilenumbrueche aussen") << QStringLiteral("\r\n a b \r\n") << QStringLiteral("a b");
        QTest::newRow("Steuerzeichen aussen") << QStringLiteral("\x01\x1fWert\x7f") << QStringLiteral("Wert\x7f");
        QTest::newRow("innen bleibt") << QStringLiteral("a\t\nb") << QStringLiteral("a\t\nb");
        QTest::newRow("geschuetztes Leerzeichen bleibt") << (QChar(0x00A0) + QStringLiteral("x") + QChar(0x00A0))
                                                         << (QChar(0x00A0) + QStringLiteral("x") + QChar(0x00A0));
    }
    void trimmed()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(trimmedBlanks(in), out);
    }

    void zahlen()
    {
        QCOMPARE(numberText(0), QStringLiteral("0"));
        QCOMPARE(numberText(-17), QStringLiteral("-17"));
        QCOMPARE(numberText(2147483647), QStringLiteral("2147483647"));
    }
};

QTEST_MAIN(TestText)
#include "tst_text.moc"
