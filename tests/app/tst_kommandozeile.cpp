// "sorvanto --help" and "--version" answer on standard output and end, with
// no display, no window, no data folder and no log line: the real program,
// started where Qt would find no display to open a window on.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#ifndef SORVANTO_PROGRAMM
#error "SORVANTO_PROGRAMM names the program file (tests/CMakeLists.txt)"
#endif

class TestKommandozeile : public QObject {
    Q_OBJECT

private slots:
    void antwortetOhneFenster_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("anfang");
        QTest::newRow("--help") << "--help"
                                << "Aufruf: sorvanto [sorvanto://...]\n";
        QTest::newRow("-h") << "-h"
                            << "Aufruf: sorvanto [sorvanto://...]\n";
        QTest::newRow("--version") << "--version" << QStringLiteral("sorvanto " SORVANTO_VERSION "\n");
    }

    void antwortetOhneFenster()
    {
        QFETCH(QString, argument);
        QFETCH(QString, anfang);
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("APPDATA"), home.filePath(QStringLiteral("appdata")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("sorvanto.*.info=true"));
        // A window would need a display: Qt would end the program instead.
        for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(v));
        QProcess programm;
        programm.setProcessEnvironment(env);
        programm.start(QStringLiteral(SORVANTO_PROGRAMM), {argument});
        QVERIFY(programm.waitForFinished(15000));
        const QString aus = QString::fromUtf8(programm.readAllStandardOutput());
        const QByteArray fehler = programm.readAllStandardError();
        QCOMPARE(programm.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programm.exitCode(), 0);
        QVERIFY2(aus.startsWith(anfang), qPrintable(aus));
        QVERIFY2(fehler.isEmpty(), fehler.constData());
        // Nothing was opened or created: no database, no company folders.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestKommandozeile)
#include "tst_kommandozeile.moc"
