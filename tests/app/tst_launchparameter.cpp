// Reading a launch parameter, without a window: which texts are accepted as
// a call of which app, and how a part's value reads as a number.

#include "app/LaunchParameter.h"
#include "store/dm1.h"

#include <QTest>

Q_DECLARE_METATYPE(LaunchParameter::Outcome)

namespace {

// Builds the argument as the client receives it: the scheme, then the encrypted plain text.
QString parameter(const QString &klartext)
{
    return QStringLiteral("sorvanto://") + Tdm::CryptoVerschluessleStandart(klartext);
}

} // namespace

class TestLaunchParameter : public QObject {
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<LaunchParameter::Outcome>("ergebnis");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("teile");

        using O = LaunchParameter::Outcome;
        QTest::newRow("keld") << parameter(QStringLiteral("KELD|13|2815")) << O::Accepted << "KELD" << 3;
        QTest::newRow("navelo") << parameter(QStringLiteral("NAVELO|14772|2pw|3Anna|4x|L1|O2")) << O::Accepted
                                << "NAVELO" << 7;
        QTest::newRow("ohne schema") << Tdm::CryptoVerschluessleStandart(QStringLiteral("KELD|12")) << O::Accepted
                                     << "KELD" << 2;
        QTest::newRow("fremder aufrufer") << parameter(QStringLiteral("ANDERE|1")) << O::NoCaller << "" << 0;
        QTest::newRow("kein hex") << "sorvanto://ZZ!?" << O::NoCaller << "" << 0;
        QTest::newRow("leer") << QString() << O::NoCaller << "" << 0;
        // Exactly MaxLength characters are not refused as too long; the text is read but names no
        // caller, so the outcome is NoCaller.
        QTest::newRow("an der grenze") << QString(LaunchParameter::MaxLength, QLatin1Char('A')) << O::NoCaller << ""
                                       << 0;
        // A plain text of over 2100 characters makes the parameter exceed the limit, and the row
        // expects TooLong with an empty code and no parts.
        QTest::newRow("zu lang") << parameter(QStringLiteral("KELD|13|2815|") + QString(2100, QLatin1Char('x')))
                                 << O::TooLong << "" << 0;
    }

    void read()
    {
        QFETCH(QString, argument);
        QFETCH(LaunchParameter::Outcome, ergebnis);
        QFETCH(QString, code);
        QFETCH(int, teile);

        const LaunchParameter::Reading r = LaunchParameter::read(argument);
        QCOMPARE(r.Ergebnis, ergebnis);
        QCOMPARE(r.Code, code);
        QCOMPARE(r.Teile.size(), teile);
    }

    void number_data()
    {
        QTest::addColumn<QString>("klartext");
        QTest::addColumn<int>("zahl");
        QTest::newRow("zahl") << "NAVELO|L42" << 42;
        // Only the last "L" part counts. Spaces around the digits are accepted. A missing part,
        // letters, a negative number, or a value beyond int's range (2147483647) all give 0.
        QTest::newRow("letzter teil gilt") << "NAVELO|L4|L7" << 7;
        QTest::newRow("leerzeichen") << "NAVELO|L 5 " << 5;
        QTest::newRow("fehlt") << "NAVELO|O3" << 0;
        QTest::newRow("keine zahl") << "NAVELO|Lzwei" << 0;
        QTest::newRow("negativ") << "NAVELO|L-3" << 0;
        QTest::newRow("zu gross") << "NAVELO|L99999999999" << 0;
    }

    void number()
    {
        QFETCH(QString, klartext);
        QFETCH(int, zahl);
        QCOMPARE(LaunchParameter::number(klartext.split(QLatin1Char('|')), QStringLiteral("L")), zahl);
    }
};

QTEST_GUILESS_MAIN(TestLaunchParameter)
#include "tst_launchparameter.moc"
