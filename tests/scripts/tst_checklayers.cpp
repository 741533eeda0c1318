// The include check of scripts/check-layers.sh: this tree keeps to its
// layers, and on a small tree of its own the check names each include that
// points up a layer or across to a sibling, and lets the rest pass.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString skript = QStringLiteral(QT_TESTCASE_SOURCEDIR "/../scripts/check-layers.sh");

struct Ergebnis {
    int exitCode = -1;
    QString fehler;
};

Ergebnis pruefen(const QString &root)
{
    QProcess p;
    p.start(QStringLiteral("bash"), {skript, root});
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestCheckLayers : public QObject {
    Q_OBJECT

private slots:
    void diesesProjektHaeltSeineSchichten()
    {
        const Ergebnis e = pruefen(QStringLiteral(QT_TESTCASE_SOURCEDIR "/.."));
        QVERIFY2(e.exitCode == 0, qPrintable(e.fehler));
    }

    void einzelneZeile_data()
    {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QString>("include");
        QTest::addColumn<bool>("erlaubt");

        QTest::newRow("store nach records") << "src/store/a.cpp" << "\"records/SorvantoListe.h\"" << false;
        QTest::newRow("store nach app") << "src/store/a.h" << "<app/MainForm1.h>" << false;
        QTest::newRow("store nach ui") << "src/store/a.cpp" << "\"platform/ui/Dialogs.h\"" << false;
        QTest::newRow("tables nach store") << "src/tables/a.cpp" << "\"store/dm1.h\"" << false;
        QTest::newRow("platform nach ui") << "src/platform/a.cpp" << "\"platform/ui/Dialogs.h\"" << false;
        QTest::newRow("records nach sync") << "src/records/a.cpp" << "\"sync/EditUpload.h\"" << false;
        QTest::newRow("sync nach records") << "src/sync/a.cpp" << "\"records/ListenKopie.h\"" << false;
        QTest::newRow("sync nach ui") << "src/sync/a.cpp" << "\"platform/ui/Dialogs.h\"" << false;
        QTest::newRow("cloud nach store") << "cloud/a.cpp" << "\"store/dm1.h\"" << false;
        QTest::newRow("pfad hinaus") << "src/store/a.cpp" << "\"../records/SorvantoListe.h\"" << false;

        QTest::newRow("store nach tables") << "src/store/a.cpp" << "\"tables/Spalten.h\"" << true;
        QTest::newRow("sync nach store") << "src/sync/a.cpp" << "\"store/StoreNames.h\"" << true;
        QTest::newRow("records nach ui") << "src/records/a.cpp" << "\"platform/ui/TextHeight.h\"" << true;
        QTest::newRow("ui nach platform") << "src/platform/ui/a.cpp" << "\"platform/logging.h\"" << true;
        QTest::newRow("app nach sync") << "src/app/a.cpp" << "\"sync/Thread.MeinTimer.h\"" << true;
        QTest::newRow("main nach app") << "src/main.cpp" << "\"app/MainForm1.h\"" << true;
        QTest::newRow("cloud nach tables") << "cloud/a.cpp" << "\"tables/Spalten.h\"" << true;
        QTest::newRow("cloud nach cloud") << "cloud/a.cpp" << "\"cloud/CloudJson.h\"" << true;
        QTest::newRow("systemkopf") << "src/platform/a.cpp" << "<openssl/evp.h>" << true;
        QTest::newRow("eigener ordner") << "src/store/a.cpp" << "\"a.h\"" << true;
    }

    void einzelneZeile()
    {
        QFETCH(QString, datei);
        QFETCH(QString, include);
        QFETCH(bool, erlaubt);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("src")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("cloud")));
        const QString pfad = root.filePath(datei);
        QVERIFY(QDir().mkpath(QFileInfo(pfad).path()));
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("// line 1\n#include <QString>\n#include " + include.toUtf8() + "\n");
        f.close();

        const Ergebnis e = pruefen(root.path());
        if (erlaubt) {
            QVERIFY2(e.exitCode == 0, qPrintable(e.fehler));
        } else {
            QCOMPARE(e.exitCode, 1);
            // The offending line by file and number, and what it includes.
            const QString name = include.mid(1).chopped(1);
            QVERIFY2(e.fehler.contains(datei + QStringLiteral(":3: #include \"") + name + u'"'), qPrintable(e.fehler));
        }
    }
};

QTEST_GUILESS_MAIN(TestCheckLayers)
#include "tst_checklayers.moc"
