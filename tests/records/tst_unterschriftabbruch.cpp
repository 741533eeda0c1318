// A signature save cut by SIGKILL at any statement: after the restart the
// record is either signed with its picture, its file row and its signing
// row, or not signed at all, with nothing registered and the signature
// button offered again. Never a picture that looks signed without its rows.
//
// Each cut runs in a child process (this executable, function kindProzess)
// on a copy of one prepared store; the parent looks at what the child left.

#include "records/FrameUnterschrift1.h"
#include "records/ListenModell.h"
#include "store/DM_Sqlite1.h"
#include "support/ListenKlick.h"
#include "support/LogCapture.h"
#include "support/ModellZeilen.h"
#include "support/RecordsFixture.h"
#include "support/TestDialogs.h"

#include <QDir>
#include <QImageReader>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <signal.h>
#include <unistd.h>

namespace {

// Statements seen since the save was pressed; the child dies before number
// g_tod (0: never, and each statement is printed instead), or right after it
// ran with g_danach.
int g_anweisungen = -1;
int g_tod = 0;
bool g_danach = false;

// The list form's queries, counting and cutting.
class TodesQuery : public TMeineFDQuery {
protected:
    void beforeOpen() override
    {
        zaehle();
        TMeineFDQuery::beforeOpen();
    }
    void beforeExecute() override
    {
        zaehle();
        TMeineFDQuery::beforeExecute();
    }

private:
    void zaehle()
    {
        if (g_anweisungen < 0)
            return;
        ++g_anweisungen;
        if (g_tod == 0) {
            const QString kopf = sql().simplified().left(60);
            fprintf(stdout, "ANWEISUNG %d %s\n", g_anweisungen, qPrintable(kopf));
            fflush(stdout);
        } else if (g_anweisungen == g_tod) {
            if (g_danach)
                connection()->exec(sql());
            ::raise(SIGKILL);
        }
    }
};

bool kopiereOrdner(const QString &von, const QString &nach)
{
    QDir().mkpath(nach);
    for (const QFileInfo &fi : QDir(von).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString ziel = QDir(nach).filePath(fi.fileName());
        if (fi.isDir() ? !kopiereOrdner(fi.filePath(), ziel) : !QFile::copy(fi.filePath(), ziel))
            return false;
    }
    return true;
}

} // namespace

class tst_unterschriftabbruch : public QObject {
    Q_OBJECT

private:
    QTemporaryDir vorlage;

    static void zumDetail(TSorvantoListe *f)
    {
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klicke(f, QStringLiteral("Müller GmbH")));
        QVERIFY(!f->bListenAnsicht);
    }
    // Runs the child on the folder; it dies at statement `tod` (0: it
    // finishes and lists the statements). Answers its standard output.
    static QByteArray kind(const QString &ordner, int tod, bool *getoetet, bool danach = false)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("UNTERSCHRIFT_KIND_ORDNER"), ordner);
        env.insert(QStringLiteral("UNTERSCHRIFT_KIND_TOD"), QString::number(tod));
        env.insert(QStringLiteral("UNTERSCHRIFT_KIND_DANACH"), danach ? QStringLiteral("1") : QStringLiteral("0"));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("kindProzess")});
        if (!p.waitForFinished(60000))
            return {};
        *getoetet = p.exitStatus() == QProcess::CrashExit;
        return p.readAllStandardOutput();
    }

private slots:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsEmpty("UNTERSCHRIFT_KIND_ORDNER"))
            return;
        StoreFixture store(vorlage.path());
        store.start();
        RecordsFixture rf(store);
        rf.demo();
        store.exec("update QXU_ListenDef set PLD_SQLSign = 'exec sign' where PLD_ID = 10");
    }

    void toetenBeiJederAnweisung()
    {
        if (!qEnvironmentVariableIsEmpty("UNTERSCHRIFT_KIND_ORDNER"))
            QSKIP("not in the child");
        // A dry run lists the statements of the save up to its commit.
        QTemporaryDir probe;
        QVERIFY(kopiereOrdner(vorlage.path(), probe.path()));
        bool getoetet = true;
        const QByteArray liste = kind(probe.path(), 0, &getoetet);
        QVERIFY(!getoetet);
        int bisCommit = 0;
        for (const QByteArray &zeile : liste.split('\n')) {
            if (!zeile.startsWith("ANWEISUNG "))
                continue;
            const QList<QByteArray> teile = zeile.split(' ');
            if (zeile.toUpper().contains(" COMMIT")) {
                bisCommit = teile.at(1).toInt();
                break;
            }
        }
        QVERIFY2(bisCommit > 2, liste.constData());
        qInfo("%d statements up to the commit", bisCommit);

        // Cut before each of them, right after the commit (before the
        // picture takes its name), and before the first one after the commit.
        int unterschrieben = 0, nicht = 0;
        for (int tod = 1; tod <= bisCommit + 2; ++tod) {
            const bool nachCommit = tod == bisCommit + 1;
            const int anweisung = tod > bisCommit ? tod - 1 : tod;
            QTemporaryDir d;
            QVERIFY(kopiereOrdner(vorlage.path(), d.path()));
            QVERIFY(!kind(d.path(), anweisung, &getoetet, nachCommit).isNull());
            QVERIFY2(getoetet, qPrintable(QStringLiteral("the child was not cut at %1").arg(tod)));

            StoreFixture store(d.path());
            store.start();
            RecordsFixture rf(store);
            TestDialogs dialoge;
            TSorvantoListe *f = rf.neueListe();
            const QDir ordner(QDir(f->QXUDateienPfad).filePath(QStringLiteral("Unterschriften")));
            if (nachCommit) // the state to mend: rows committed, the picture still hidden
                QCOMPARE(ordner.entryList({QStringLiteral(".sign_10_1_*.jpg.neu")}, QDir::Files | QDir::Hidden).size(),
                         1);
            LogCapture log;
            zumDetail(f);
            // The mending says what it found (an ordinary save says nothing).
            if (nachCommit)
                QVERIFY2(log.texts(QStringLiteral("sorvanto.store"))
                             .join(u'\n')
                             .contains(QStringLiteral("unfinished file given its name")),
                         qPrintable(log.all()));
            const QString wo = nachCommit ? QStringLiteral("cut after the commit")
                                          : QStringLiteral("cut at statement %1").arg(anweisung);
            const QStringList bilder = ordner.entryList({QStringLiteral("sign_10_1_*.jpg")}, QDir::Files);
            const int dateiZeilen =
                store.value("select count(*) from QXU_Dateien where DAT_IstUnterschrift = 1").toInt();
            const int signierZeilen = store.value("select count(*) from QXU_SyncTabelleEDIT where TYPSQL = 4").toInt();
            bool hatAbschnitt = false;
            for (int i = 0; i < f->ModellRechts()->Count(); ++i)
                hatAbschnitt = hatAbschnitt || f->ModellRechts()->Eintrag(i).TextDatenTyp == QLatin1String("-2000");
            if (bilder.isEmpty()) {
                ++nicht;
                QVERIFY2(dateiZeilen == 0 && signierZeilen == 0, qPrintable(wo));
                QVERIFY2(!hatAbschnitt, qPrintable(wo));
                QVERIFY2(!f->ImageButtonUnterschrift->isHidden(), qPrintable(wo)); // signing is offered again
            } else {
                ++unterschrieben;
                QVERIFY2(bilder.size() == 1 && dateiZeilen == 1 && signierZeilen == 1, qPrintable(wo));
                QVERIFY2(!QImageReader(ordner.filePath(bilder.first())).read().isNull(), qPrintable(wo));
                QVERIFY2(hatAbschnitt && f->ImageButtonUnterschrift->isHidden(), qPrintable(wo));
                // The picture under its own name only, and still waiting for
                // the upload under that name.
                QVERIFY2(ordner.entryList({QStringLiteral(".sign_*")}, QDir::Files | QDir::Hidden).isEmpty(),
                         qPrintable(wo));
                QVERIFY2(store.value("select count(*) from QXU_Dateien where DAT_FTPuploaded = 0 and "
                                     "DAT_FileNameInCloud = :n",
                                     {{"n", bilder.first()}})
                                 .toInt()
                             == 1,
                         qPrintable(wo));
            }
            rf.listeFreigeben();
        }
        QVERIFY(nicht >= bisCommit); // every cut up to the commit
        QCOMPARE(unterschrieben, 2); // the cuts after it
    }

    // In the child: the signature pad on Müller GmbH, saved.
    void kindProzess()
    {
        const QString ordner = qEnvironmentVariable("UNTERSCHRIFT_KIND_ORDNER");
        if (ordner.isEmpty())
            QSKIP("only as a child process");
        StoreFixture store(ordner);
        store.start();
        RecordsFixture rf(store);
        TestDialogs dialoge;
        TSorvantoListe *f = rf.neueListe();
        f->FDQueryGet = [] {
            auto q = std::make_unique<TodesQuery>();
            q->setConnection(TMeineFDConnection::getInstance());
            return std::unique_ptr<platform::sql::Query>(std::move(q));
        };
        zumDetail(f);
        QTest::mouseClick(f->ImageButtonUnterschrift, Qt::LeftButton);
        QVERIFY(f->FrameUnterschrift());
        g_tod = qEnvironmentVariableIntValue("UNTERSCHRIFT_KIND_TOD");
        g_danach = qEnvironmentVariableIntValue("UNTERSCHRIFT_KIND_DANACH") == 1;
        g_anweisungen = 0;
        QTest::mouseClick(f->FrameUnterschrift()->Button_SignSpeichern, Qt::LeftButton);
        QVERIFY2(dialoge.meldungen.isEmpty(), qPrintable(dialoge.meldungen.join('|')));
        fflush(stdout);
        _exit(g_tod == 0 ? 0 : 3); // a cut that was not reached
    }
};

QTEST_MAIN(tst_unterschriftabbruch)
#include "tst_unterschriftabbruch.moc"
