// SIGTERM (a session logout) ends the real program in order, as closing its
// window does, rather than killing it where it stands.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#ifndef SORVANTO_PROGRAMM
#error "SORVANTO_PROGRAMM names the program file (tests/CMakeLists.txt)"
#endif

class TestTerminationSignal : public QObject {
    Q_OBJECT

private slots:
    void sigtermSchliesstDasFenster()
    {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("APPDATA"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Nothing listens there: the program stays on its own.
        env.insert(QStringLiteral("SORVANTO_CLOUD"), QStringLiteral("http://127.0.0.1:9"));
        env.insert(QStringLiteral("SORVANTO_UPDATE"), QStringLiteral("http://127.0.0.1:9"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("sorvanto.*.info=true"));
        QProcess programm;
        programm.setProcessEnvironment(env);
        programm.setProcessChannelMode(QProcess::SeparateChannels);
        programm.start(QStringLiteral(SORVANTO_PROGRAMM), {});
        QVERIFY(programm.waitForStarted(10000));

        // The modules are up (the database file exists) and the client holds
        // its data folder; the window follows.
        const QString db = QDir(home.path()).filePath(QStringLiteral("Sorvanto/DB/DB_sorvanto.sqlite"));
        QByteArray fehler;
        QTRY_VERIFY_WITH_TIMEOUT((fehler += programm.readAllStandardError()).contains("and listens"), 15000);
        QVERIFY(QFile::exists(db));
        QCOMPARE(programm.state(), QProcess::Running);
        QCOMPARE(::kill(static_cast<pid_t>(programm.processId()), SIGTERM), 0);
        const bool geendet = programm.waitForFinished(15000);
        if (!geendet)
            programm.kill();
        fehler += programm.readAllStandardError();
        QVERIFY2(geendet, fehler.constData());
        // Killed by the signal it would be a crash exit with no code.
        QCOMPARE(programm.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programm.exitCode(), 0);
        QVERIFY2(fehler.contains("SIGTERM: ending as when the window is closed"), fehler.constData());
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignal)
#include "tst_terminationsignal.moc"
