// A user edits and saves records again and again while sync runs download
// a large company and upload finished edits, all on one real database file,
// the runs talking to the cloud stand-in over loopback. No save is refused
// ("Die Änderungen konnten nicht gespeichert werden"): the save waits for
// the run's turn on the exclusively locked file instead of failing for a
// lock, and every save arrives whole in the journal.

#include "cloud/CloudServer.h"
#include "records/FrameEditText1.h"
#include "store/DM_Sqlite1.h"
#include "support/EditFixture.h"
#include "support/LaufStart.h"
#include "support/MassenMandant.h"
#include "support/TestDialogs.h"
#include "sync/Thread.DatenAusCloud.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

using namespace editfixture;

namespace {

constexpr int MM = 7;          // the company the runs download
constexpr int kZeilen = 40000; // five runs of the chain, with four hand-overs
constexpr int kSpeichern = 60; // saves at least

} // namespace

class tst_speichernbeilauf : public QObject {
    Q_OBJECT

private:
    // Runs one after the other, as the main window chains them: a restart
    // report hands over to the next run. Answers when the run has ended.
    struct Kette {
        cloud::CloudServer *wolke = nullptr;
        QString ordner;
        bool restart = false;
        int pos = 0, gesamt = 0;
        int laeufe = 0, abgeschlossen = 0;
        std::unique_ptr<TDatenAusCloudThread> lauf;
    };

    void naechsterLauf(Kette &k)
    {
        TSyncStart start = LaufStartBei(k.wolke->baseUrl(), 5000 + MM, QStringLiteral("x"));
        start.NotifyStatus = [this, &k](QObject *sender, TSyncStatus s, bool r, int p, int g) {
            if (s == SyncRestart) {
                k.restart = r;
                k.pos = p;
                k.gesamt = g;
                static_cast<TDatenAusCloudThread *>(sender)->Terminate();
            }
            if (s == SyncStatusStop) {
                k.restart = false;
                ++k.abgeschlossen;
            }
        };
        start.IstRestart = k.restart;
        start.RestartPos = k.pos;
        start.RestartGesamt = k.gesamt;
        start.ReportReceiver = this;
        k.lauf = TDatenAusCloudThread::CreateWithSync(TMeineFDConnection::getInstance()->clone(), std::move(start));
        k.lauf->SetDateienPfad(k.ordner);
        dm->FThreadDatenAusCloud = k.lauf.get();
        ++k.laeufe;
        k.lauf->start();
    }

private slots:
    void speichernWaehrendLaeufeArbeiten()
    {
        QTemporaryDir cloudDir;
        cloud::CloudServer wolke(cloudDir.filePath("cloud.sqlite"));
        QVERIFY(wolke.start());
        MassenMandantInCloud(wolke, MM, kZeilen);

        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        RecordsFixture fx;
        aufbauen(fx);
        MassenMandantInStore(fx.store(), MM);
        TestDialogs dlg;
        TSorvantoListe *f = fx.neueListe(true, QSize(480, 1700));
        fx.host()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx.host()));
        oeffnen(f, 1);
        QVERIFY(f->Button_Edit->isVisible());

        Kette k;
        k.wolke = &wolke;
        k.ordner = fx.store().folder() + QStringLiteral("/TARN_Files");

        // The user: opens the editor, types into the first field, saves;
        // again and again. Beside it, finished edits of the runs' company
        // arrive in the journal, so every run also has edits to upload.
        int gespeichert = 0, hochzuladen = 0;
        QStringList gesetzt;
        QTimer nutzer;
        nutzer.setInterval(2);
        connect(&nutzer, &QTimer::timeout, this, [&] {
            if (!dlg.meldungen.isEmpty())
                return;
            if (!f->VSB) {
                if (f->Button_Edit->isVisible())
                    f->Button_Edit->click();
                return;
            }
            auto *titel = qobject_cast<TFrameEdit *>(frame(f, 601));
            if (!titel)
                return;
            const QString text = QStringLiteral("Titel %1").arg(gespeichert + 1);
            titel->Edit_Wert->setFocus();
            titel->Edit_Wert->selectAll();
            QTest::keyClicks(titel->Edit_Wert, text);
            f->Button_EditSpeichern->click();
            if (!f->VSB) {
                ++gespeichert;
                gesetzt << text;
            }
            if (gespeichert % 4 == 0) {
                fx.store().exec(QStringLiteral("INSERT INTO QXU_SyncTabelleEDIT (MandantID, PLD_ID, OBJ_ID, EDITGUID, "
                                               "EDITistNeu, EDITstatus, TYPSQL, Text1) VALUES (:m, 2, -1, :g, 1, 2, 1, "
                                               "'neu')"),
                                {{"m", MM}, {"g", QUuid::createUuid().toString(QUuid::WithBraces).toUpper()}});
                ++hochzuladen;
            }
        });

        naechsterLauf(k);
        nutzer.start();
        // The download with its hand-overs, then more runs that take up the
        // edits, as in the edit window after a save, until enough saves.
        QElapsedTimer uhr;
        uhr.start();
        while ((k.abgeschlossen < 2 || gespeichert < kSpeichern) && dlg.meldungen.isEmpty() && uhr.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (k.lauf && k.lauf->isFinished()) {
                dm->FThreadDatenAusCloud = nullptr;
                k.lauf.reset();
                if (k.laeufe < 40)
                    naechsterLauf(k);
            }
        }
        nutzer.stop();
        if (k.lauf) {
            k.lauf->Terminate();
            k.lauf->wait();
            dm->FThreadDatenAusCloud = nullptr;
        }

        qInfo() << "saves" << gespeichert << "runs" << k.laeufe << "completed" << k.abgeschlossen;
        QVERIFY2(dlg.meldungen.isEmpty(), qPrintable(dlg.meldungen.join(QStringLiteral(" | "))));
        QVERIFY(k.abgeschlossen >= 2);
        QVERIFY(k.laeufe >= 6); // the download handed over four times
        QVERIFY(gespeichert >= kSpeichern);
        // Every save finished its row, none is left half-way, and the record
        // shows the last value typed.
        QCOMPARE(fx.store()
                     .value("SELECT count(*) FROM QXU_SyncTabelleEDIT WHERE MandantID = :m AND PLD_ID = :p AND "
                            "EDITstatus = 2",
                            {{"m", RecordsFixture::M1}, {"p", kListe}})
                     .toInt(),
                 gespeichert);
        QCOMPARE(fx.store().value("SELECT count(*) FROM QXU_SyncTabelleEDIT WHERE EDITstatus = 1").toInt(),
                 f->VSB ? 1 : 0);
        QCOMPARE(fx.store()
                     .value("SELECT Text1 FROM QXU_SyncTabelle WHERE MandantID = :m AND PLD_ID = :p AND "
                            "OBJ_ID = 1 AND SUB_ID = 0",
                            {{"m", RecordsFixture::M1}, {"p", kListe}})
                     .toString(),
                 gesetzt.last());
        // The runs did their work meanwhile: every row came down, the
        // company's edits went up.
        QCOMPARE(fx.store()
                     .value("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = :m AND PLD_ID = 1", {{"m", MM}})
                     .toInt(),
                 kZeilen);
        // (the stand-in makes a record of each new one, which comes down)
        QVERIFY(hochzuladen > 0);
        QVERIFY(fx.store()
                    .value("SELECT count(*) FROM QXU_SyncTabelle WHERE MandantID = :m AND PLD_ID = 2", {{"m", MM}})
                    .toInt()
                > 0);
    }
};

QTEST_MAIN(tst_speichernbeilauf)
#include "tst_speichernbeilauf.moc"
