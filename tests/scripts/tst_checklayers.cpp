// The include check of scripts/check-layers.sh: this tree keeps to its
// layers, and on a small tree of its own with this tree's layer rules the
// check names each include that points up a layer or across to a sibling,
// in every form that gets past a reading of the include lines (behind a
// macro, across a line continuation, a relative path), and lets the rest
// pass. The rules are the build's own table: changed there, the check
// follows; missing, the check fails rather than passing.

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

const QString regeln = QStringLiteral(QT_TESTCASE_SOURCEDIR "/../cmake/Layers.cmake");

// A tree of src/ and cloud/ with the given files and, unless told
// otherwise, this tree's layer rules.
bool baueBaum(const QTemporaryDir &root, const QList<std::pair<QString, QByteArray>> &dateien,
              const QByteArray &eigeneRegeln = {}, bool mitRegeln = true)
{
    const QDir d(root.path());
    if (!d.mkpath(QStringLiteral("src")) || !d.mkpath(QStringLiteral("cloud")) || !d.mkpath(QStringLiteral("cmake")))
        return false;
    if (mitRegeln) {
        QFile r(root.filePath(QStringLiteral("cmake/Layers.cmake")));
        if (eigeneRegeln.isEmpty()) {
            if (!QFile::copy(regeln, r.fileName()))
                return false;
        } else if (!r.open(QIODevice::WriteOnly) || r.write(eigeneRegeln) != eigeneRegeln.size()) {
            return false;
        }
    }
    for (const auto &[datei, inhalt] : dateien) {
        const QString pfad = root.filePath(datei);
        QFile f(pfad);
        if (!QDir().mkpath(QFileInfo(pfad).path()) || !f.open(QIODevice::WriteOnly) || f.write(inhalt) != inhalt.size())
            return false;
    }
    return true;
}

Ergebnis pruefen(const QString &root)
{
    QProcess p;
    p.start(QStringLiteral("bash"), {skript, root});
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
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

    // Each row: a file, its text, whether it passes, and what the message
    // of one that fails names.
    void einzelneDatei_data()
    {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<bool>("erlaubt");
        QTest::addColumn<QString>("meldung");

        // An include line as written: refused with its file, line and name.
        const auto zeile = [](const char *name, const QString &datei, const QByteArray &include, bool erlaubt) {
            QTest::newRow(name) << datei << "// line 1\n#include <QString>\n#include " + include + "\n"
                                << erlaubt
                                << datei + QStringLiteral(":3: #include \"")
                                       + QString::fromUtf8(include.mid(1).chopped(1)) + u'"';
        };
        zeile("store nach records", "src/store/a.cpp", "\"records/SorvantoListe.h\"", false);
        zeile("store nach app", "src/store/a.h", "<app/MainForm1.h>", false);
        zeile("store nach ui", "src/store/a.cpp", "\"platform/ui/Dialogs.h\"", false);
        zeile("tables nach store", "src/tables/a.cpp", "\"store/dm1.h\"", false);
        zeile("tables nach ui", "src/tables/a.cpp", "\"platform/ui/Dialogs.h\"", false);
        zeile("platform nach ui", "src/platform/a.cpp", "\"platform/ui/Dialogs.h\"", false);
        zeile("records nach sync", "src/records/a.cpp", "\"sync/EditUpload.h\"", false);
        zeile("sync nach records", "src/sync/a.cpp", "\"records/ListenKopie.h\"", false);
        zeile("sync nach ui", "src/sync/a.cpp", "\"platform/ui/Dialogs.h\"", false);
        zeile("cloud nach store", "cloud/a.cpp", "\"store/dm1.h\"", false);
        zeile("pfad hinaus", "src/store/a.cpp", "\"../records/SorvantoListe.h\"", false);
        // Compiles (the compiler looks beside the including file first), so
        // only the check can refuse it; also where the layer would allow it.
        zeile("relativ", "src/records/a.cpp", "\"../store/dm1.h\"", false);
        zeile("relativ im eigenen ordner", "src/app/a.cpp", "\"./../app/b.h\"", false);

        zeile("store nach tables", "src/store/a.cpp", "\"tables/Spalten.h\"", true);
        zeile("tables nach platform", "src/tables/a.cpp", "\"platform/logging.h\"", true);
        zeile("sync nach store", "src/sync/a.cpp", "\"store/StoreNames.h\"", true);
        zeile("records nach ui", "src/records/a.cpp", "\"platform/ui/TextHeight.h\"", true);
        zeile("ui nach platform", "src/platform/ui/a.cpp", "\"platform/logging.h\"", true);
        zeile("app nach sync", "src/app/a.cpp", "\"sync/Thread.MeinTimer.h\"", true);
        zeile("main nach app", "src/main.cpp", "\"app/MainForm1.h\"", true);
        zeile("cloud nach tables", "cloud/a.cpp", "\"tables/Spalten.h\"", true);
        zeile("cloud nach cloud", "cloud/a.cpp", "\"cloud/CloudJson.h\"", true);
        zeile("systemkopf", "src/platform/a.cpp", "<openssl/evp.h>", true);
        zeile("eigener ordner", "src/store/a.cpp", "\"a.h\"", true);

        // Forms that no reading of the lines sees: the preprocessor's.
        QTest::newRow("hinter makro") << QStringLiteral("src/tables/a.cpp")
                                      << QByteArray("#define KOPF \"store/dm1.h\"\n#include KOPF\n") << false
                                      << QStringLiteral("src/tables/a.cpp: includes \"store/dm1.h\"");
        QTest::newRow("hinter makro, spitz")
            << QStringLiteral("src/store/a.h") << QByteArray("#define KOPF(n) <app/n.h>\n#include KOPF(MainForm1)\n")
            << false << QStringLiteral("store may not include app");
        QTest::newRow("zeilenfortsetzung")
            << QStringLiteral("src/records/a.cpp") << QByteArray("#include \\\n  \"sync/EditUpload.h\"\n") << false
            << QStringLiteral("records may not include sync");
        QTest::newRow("fortsetzung im wort")
            << QStringLiteral("src/sync/a.cpp") << QByteArray("#inc\\\nlude \"records/ListenKopie.h\"\n") << false
            << QStringLiteral("sync may not include records");
        QTest::newRow("pfad vom projekt aus")
            << QStringLiteral("src/tables/a.cpp") << QByteArray("#include \"src/platform/ui/Dialogs.h\"\n") << false
            << QStringLiteral("tables may not include platform/ui");
        QTest::newRow("hinter makro, erlaubt")
            << QStringLiteral("src/sync/a.cpp") << QByteArray("#define KOPF \"store/dm1.h\"\n#include KOPF\n") << true
            << QString();
    }

    void einzelneDatei()
    {
        QFETCH(QString, datei);
        QFETCH(QByteArray, inhalt);
        QFETCH(bool, erlaubt);
        QFETCH(QString, meldung);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(baueBaum(root, {{datei, inhalt}}));

        const Ergebnis e = pruefen(root.path());
        if (erlaubt) {
            QVERIFY2(e.exitCode == 0, qPrintable(e.fehler));
        } else {
            QCOMPARE(e.exitCode, 1);
            QVERIFY2(e.fehler.contains(meldung), qPrintable(e.fehler));
        }
    }

    // A header that includes upwards fails for itself and for each file
    // that reaches it, in any layer.
    void durchEinenKopf()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(baueBaum(root, {{QStringLiteral("src/store/b.h"), "#define K \"records/x.h\"\n#include K\n"},
                                {QStringLiteral("src/sync/a.cpp"), "#include \"store/b.h\"\n"}}));
        const Ergebnis e = pruefen(root.path());
        QCOMPARE(e.exitCode, 1);
        QVERIFY2(e.fehler.contains(QStringLiteral("src/store/b.h: includes \"records/x.h\"")), qPrintable(e.fehler));
        QVERIFY2(e.fehler.contains(QStringLiteral("src/sync/a.cpp: includes \"records/x.h\"")), qPrintable(e.fehler));
    }

    // The rules are read from the table, not kept in the script: allowed
    // there, an include passes; with no table the check fails.
    void regelnAusDerTabelle()
    {
        const QList<std::pair<QString, QByteArray>> datei{
            {QStringLiteral("src/tables/a.cpp"), "#include \"store/dm1.h\"\n"}};
        QTemporaryDir mitStore;
        QVERIFY(mitStore.isValid());
        QVERIFY(baueBaum(mitStore, datei,
                         "set(SORVANTO_LAYERS\n  \"platform: platform\"\n  \"tables:   platform tables store\"\n"
                         "  \"store:    platform tables store\"\n)\n"));
        const Ergebnis erlaubt = pruefen(mitStore.path());
        QVERIFY2(erlaubt.exitCode == 0, qPrintable(erlaubt.fehler));

        QTemporaryDir ohne;
        QVERIFY(ohne.isValid());
        QVERIFY(baueBaum(ohne, datei, {}, false));
        const Ergebnis keine = pruefen(ohne.path());
        QCOMPARE(keine.exitCode, 2);
        QVERIFY2(keine.fehler.contains(QStringLiteral("no layer rules")), qPrintable(keine.fehler));
    }
};

QTEST_GUILESS_MAIN(TestCheckLayers)
#include "tst_checklayers.moc"
