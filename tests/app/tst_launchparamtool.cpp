// The launch-parameter tool the demo and the install check use: what it
// prints reads back, in the client, as the plain text it was given, whether
// that came as the argument or on standard input; a text the client would
// refuse gives no parameter at all.

#include "app/LaunchParameter.h"

#include <QProcess>
#include <QTest>

namespace {

// Result of one run of the tool. The status stays -1 when the tool did not start, did not finish
// in time, or did not exit normally.
struct Lauf {
    int status = -1;
    QString ausgabe;
    QString fehler;
};

// Closing standard input after writing eingabe, even an empty one, lets a tool that reads its
// input see the end. Without that, it would wait until the 20-second timeout.
Lauf starte(const QStringList &argumente, const QByteArray &eingabe = {})
{
    QProcess p;
    p.start(QStringLiteral(SORVANTO_LAUNCHPARAM), argumente);
    if (!p.waitForStarted())
        return {};
    p.write(eingabe);
    p.closeWriteChannel();
    if (!p.waitForFinished(20000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestLaunchParamTool : public QObject {
    Q_OBJECT
private slots:
    void druecktWasDerClientLiest_data()
    {
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<QByteArray>("eingabe");
        QTest::addColumn<QString>("klartext");

        const QString navelo = QStringLiteral("NAVELO|14772|2Pälk|3Palk|4pa|lk|58061|L1|O1");
        QTest::newRow("argument") << QStringList{navelo} << QByteArray() << navelo;
        // Input given on standard input ends in "\r\n", and the parameter must still read back
        // without the line end.
        QTest::newRow("standardeingabe mit zeilenende")
            << QStringList() << QByteArray(navelo.toUtf8() + "\r\n") << navelo;
        QTest::newRow("keld") << QStringList{QStringLiteral("KELD|13|2815")} << QByteArray()
                              << QStringLiteral("KELD|13|2815");
    }

    void druecktWasDerClientLiest()
    {
        QFETCH(QStringList, argumente);
        QFETCH(QByteArray, eingabe);
        QFETCH(QString, klartext);

        const Lauf lauf = starte(argumente, eingabe);
        QCOMPARE(lauf.status, 0);
        QVERIFY(lauf.ausgabe.endsWith(QLatin1Char('\n')));
        // The tool prints one line, so dropping the final newline leaves just the parameter.
        const QString parameter = lauf.ausgabe.chopped(1);
        QVERIFY2(parameter.startsWith(QLatin1String("sorvanto://")), qPrintable(parameter));
        // The plain text never shows in the parameter.
        QVERIFY(!parameter.contains(QLatin1String("Palk")));

        const LaunchParameter::Reading r = LaunchParameter::read(parameter);
        QCOMPARE(r.Ergebnis, LaunchParameter::Outcome::Accepted);
        // Joining the parts again with '|' must give back the exact text handed in, the "ä"
        // included, so nothing is lost on the way through the tool and the client.
        QCOMPARE(r.Teile.join(QLatin1Char('|')), klartext);
    }

    void verweigert_data()
    {
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<int>("status");

        // Texts the client would refuse exit with status 1, and two arguments exit with status 2.
        // In every row nothing reaches standard output and a message reaches standard error.
        QTest::newRow("kein aufrufer") << QStringList{QStringLiteral("HALLO|13")} << 1;
        QTest::newRow("klein geschrieben") << QStringList{QStringLiteral("keld|13|2815")} << 1;
        QTest::newRow("zu lang") << QStringList{QStringLiteral("KELD|1") + QString(2100, QLatin1Char('9'))} << 1;
        QTest::newRow("zwei argumente") << QStringList{QStringLiteral("KELD|13"), QStringLiteral("|2815")} << 2;
    }

    void verweigert()
    {
        QFETCH(QStringList, argumente);
        QFETCH(int, status);

        const Lauf lauf = starte(argumente);
        QCOMPARE(lauf.status, status);
        QCOMPARE(lauf.ausgabe, QString());
        QVERIFY(!lauf.fehler.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLaunchParamTool)
#include "tst_launchparamtool.moc"
