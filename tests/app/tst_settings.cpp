// The settings page: switches that store at once, the picture size, the
// sync times and the server version warning, the database reset, the way to
// the privacy, news and log pages, and the update button's wiring.

#include "support/MainFormFixture.h"
#include "support/UrlRecorder.h"

#include "app/ClickLabel.h"
#include "app/LiveUpdate.h"
#include "app/ToggleSwitch.h"
#include "app/WidgetStyle.h"
#include "platform/config.h"

#include <httplib.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <thread>

namespace {

// Formats the moment the same way the program stores its text dates, so the DTLastServerSync value
// the test writes reads back as the moment the expected label text is built from.
QString datumText(const QDateTime &dt)
{
    return Tdm::DTDatetimeToString(dt);
}

// Checks only the widget's own style sheet for a "color: …;" rule with exactly this colour. A
// colour that comes from a palette or from a parent's sheet counts as absent.
bool inFarbe(QWidget *w, QRgb farbe)
{
    return w->styleSheet().contains(QStringLiteral("color: ") + FarbeAlsText(farbe) + u';');
}

} // namespace

// Each slot builds its own MainFormFixture and shows the window through it. It then drives the
// settings page with clicks or direct setters and checks what is stored and shown.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // One row per toggle switch: its object name, the internal key it writes and the state it
    // shows before anything is stored. Only the 30-second switch starts checked, so its first
    // click writes 0 and not 1.
    void schalterSpeichernSofort_data()
    {
        QTest::addColumn<QString>("schalter");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("anfang"); // the state the page shows at first
        QTest::newRow("split") << "Switch1"
                               << "AnzeigeSplitten" << false;
        QTest::newRow("maps") << "Switch2"
                              << "UseGoogleMaps" << false;
        QTest::newRow("30 sekunden") << "Switch_30Sekunden"
                                     << "AktualisiereAlle30Sekunden" << true;
        QTest::newRow("bilder speichern") << "Switch_BilderSpeichern"
                                          << "BilderInLibrary" << false;
        QTest::newRow("ausrichtung") << "Switch_Ausrichtung"
                                     << "AusrichtungNurVertikal" << false;
    }

    void schalterSpeichernSofort()
    {
        QFETCH(QString, schalter);
        QFETCH(QString, key);
        QFETCH(bool, anfang);
        MainFormFixture fx;
        TMainForm *f = fx.zeige();
        auto *sw = f->findChild<TToggleSwitch *>(schalter);
        QVERIFY(sw);
        QCOMPARE(sw->isChecked(), anfang);
        // The key is absent before the click, so the starting state is the page's default and not
        // a stored value.
        QVERIFY(!fx.tdm().InternalVorhanden(key));

        sw->click();
        // The default of -1 makes a missing write fail here instead of matching. For "split", the
        // first click stores 1 and the second stores 0, each at once with no save step.
        QCOMPARE(fx.tdm().InternalLeseINT(key, -1), anfang ? 0 : 1);
        sw->click();
        QCOMPARE(fx.tdm().InternalLeseINT(key, -1), anfang ? 1 : 0);
    }

    // A stored 1 shows as "2048 px", and picking "3072 px" stores 2, so the stored number and the
    // shown entry follow each other both ways.
    void bildgroesse()
    {
        MainFormFixture fx;
        fx.tdm().InternalSchreibeINT(QStringLiteral("BilderPixelMax"), 1);
        TMainForm *f = fx.zeige();
        QCOMPARE(f->ComboBox_BilderPixel->currentText(), QStringLiteral("2048 px"));

        f->ComboBox_BilderPixel->setCurrentIndex(f->ComboBox_BilderPixel->findText(QStringLiteral("3072 px")));
        QCOMPARE(fx.tdm().InternalLeseINT(QStringLiteral("BilderPixelMax"), -1), 2);
    }

    // Version 14 shows the warning while 15 and 20 do not. A server sync three days old turns the
    // time label to the warning colour, but two days and a minute keep the caption colour, so the
    // limit lies between those two ages.
    void anzeigeDerSeite_data()
    {
        QTest::addColumn<int>("serverVersion"); // 0: none stored
        QTest::addColumn<bool>("warnung");
        QTest::addColumn<qint64>("serverSyncAlterSek"); // -1: none stored
        QTest::addColumn<bool>("zeitWarnfarbe");
        const qint64 tag = 86400;
        QTest::newRow("version 14, 3 tage") << 14 << true << 3 * tag << true;
        QTest::newRow("version 15, 2 tage") << 15 << false << 2 * tag + 60 << false;
        QTest::newRow("keine version, kein sync") << 0 << false << qint64(-1) << false;
        QTest::newRow("version 20, heute") << 20 << false << qint64(60) << false;
    }

    void anzeigeDerSeite()
    {
        QFETCH(int, serverVersion);
        QFETCH(bool, warnung);
        QFETCH(qint64, serverSyncAlterSek);
        QFETCH(bool, zeitWarnfarbe);
        // The expected date text is built with the default QLocale, so German is set here to match
        // the page. It is set back to C at the end of the slot.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

        MainFormFixture fx;
        Tdm &d = fx.tdm();
        // Only a positive version is written, so the row with 0 leaves the key absent, and the
        // page must then show no warning.
        if (serverVersion > 0)
            d.GrundlagenSchreibeINT(0, QStringLiteral("ServerVersion"), serverVersion);
        const QDateTime zeit = QDateTime::currentDateTime().addSecs(-serverSyncAlterSek);
        // A negative age leaves DTLastServerSync unset, and the label then shows "-" (checked
        // below) instead of a date.
        if (serverSyncAlterSek >= 0)
            d.GrundlagenSchreibeTXT(0, QStringLiteral("DTLastServerSync"), datumText(zeit));
        // The local full sync is stamped now, so its label must keep the caption colour checked
        // further down.
        d.GrundlagenSchreibeTXT(0, QStringLiteral("DTLastLocalFullSync"), datumText(QDateTime::currentDateTime()));
        TMainForm *f = fx.zeige();

        QCOMPARE(f->Label_ServerVersionInfo->isVisible(), warnung);
        // The warning text is compared in every row, hidden or not: only the label's visibility
        // follows the version.
        QCOMPARE(f->Label_ServerVersionInfo->text(),
                 QStringLiteral("Server-Update:\nBitte aktualisieren sie ihren TARN-Server."));
        QCOMPARE(f->Label_TextVerschluesselung->text(), QStringLiteral("Verschlüsselung:"));
        QCOMPARE(f->Label_AppVersion->text(), QStringLiteral("Version 1.33.2"));
        if (serverSyncAlterSek < 0) {
            QCOMPARE(f->Label_DTServer->text(), QStringLiteral("-"));
        } else {
            QCOMPARE(f->Label_DTServer->text(), QLocale().toString(zeit, QLocale::ShortFormat));
            // Exactly one of the two colours must be set: the warning colour for an old sync, the
            // caption colour otherwise.
            QCOMPARE(inFarbe(f->Label_DTServer, FarbeWarnung), zeitWarnfarbe);
            QCOMPARE(inFarbe(f->Label_DTServer, FarbeBeschriftung), !zeitWarnfarbe);
        }
        QVERIFY(inFarbe(f->Label_DTLocalFullSync, FarbeBeschriftung));
        QVERIFY(inFarbe(f->label_Firmaname, FarbeSchriftTop));
        QVERIFY(!f->Layout_SettingsGoogleMaps->isVisible());
        QVERIFY(f->Layout_SettingSplitt->isVisible());
        QVERIFY(!f->Switch_DateienLoeschen->isChecked());
        QVERIFY(f->VertScrollBoxTouchTracking());
        QLocale::setDefault(QLocale::c());
    }

    // The device override sends the form down its phone path. There the split row is hidden and
    // the orientation switch shows checked with nothing stored by this test.
    void telefonOhneSplitZeile()
    {
        MainFormFixture fx;
        TMyCustomMultiView::SetDeviceOverride(TDeviceClass::Phone);
        TMainForm *f = fx.zeige();
        QVERIFY(f->iamPhone());
        QVERIFY(!f->Layout_SettingSplitt->isVisible());
        // The phone's orientation key shows in its switch.
        QVERIFY(f->Switch_Ausrichtung->isChecked());
    }

    // The reset goes back for the company only on "yes" with a PIN field that reads as the stored
    // PIN 5150. "51a" and "4772" answer yes but keep the date. Any "yes" sets IstFirstLoad.
    void neuLaden_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("ja");
        QTest::addColumn<bool>("firmaZurueck"); // the PIN's company reloads everything
        QTest::addColumn<bool>("firstLoad");
        QTest::newRow("ja") << "5150" << true << true << true;
        QTest::newRow("nein") << "5150" << false << false << false;
        QTest::newRow("ja, pin keine zahl") << "51a" << true << false << true;
        QTest::newRow("ja, andere pin") << "4772" << true << false << true;
    }

    void neuLaden()
    {
        QFETCH(QString, pin);
        QFETCH(bool, ja);
        QFETCH(bool, firmaZurueck);
        QFETCH(bool, firstLoad);
        MainFormFixture fx;
        fx.speichereLogin(5150, QStringLiteral("nord"), QStringLiteral("Anna"), QStringLiteral("pw"),
                          QStringLiteral("Nord"), QStringLiteral("Anna"), 12);
        // The last full sync is stamped now. A reset for the company moves it back more than 99
        // days, which the check below tells apart from an untouched date.
        const QDateTime jetzt = QDateTime::currentDateTime();
        fx.tdm().GrundlagenSchreibeDT(12, QStringLiteral("LastFullSyncDate"), jetzt);
        // IstFirstLoad starts false, so true afterwards can only come from the answer.
        fx.tdm().InternalSchreibeBool(QStringLiteral("IstFirstLoad"), false);
        TMainForm *f = fx.zeige();
        f->Edit_FirmaPin->setText(pin);

        QTest::mouseClick(f->Button_NeuLaden, Qt::LeftButton);
        // The button asks exactly one question and nothing is changed before the answer.
        // beantworte then runs the chosen branch.
        QCOMPARE(fx.dialogs().fragen, QStringList{TMainForm::FrageDBzuruecksetzen});
        QCOMPARE(TMainForm::FrageDBzuruecksetzen,
                 QStringLiteral("Datenbank zurücksetzen, um alle Daten neu zu laden?"));
        fx.dialogs().beantworte(ja);

        const QDateTime voll = fx.tdm().GrundlagenLeseDT(12, QStringLiteral("LastFullSyncDate"), QDateTime());
        QCOMPARE(voll < jetzt.addDays(-99), firmaZurueck);
        QCOMPARE(fx.tdm().InternalLeseBool(QStringLiteral("IstFirstLoad"), false), firstLoad);
    }

    // One window walks through the pages in order. Each step starts from the page and toolbars the
    // previous step left, so the steps cannot be reordered freely.
    void seitenwechsel()
    {
        MainFormFixture fx;
        TMainForm *f = fx.zeige();
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);

        // Privacy page and back.
        QTest::mouseClick(f->Button1, Qt::LeftButton);
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_DSGVO);
        QVERIFY(f->ToolBar_DSGVO->isVisible());
        QVERIFY(!f->ToolBar_Settings->isVisible());
        QTest::mouseClick(f->Button_DSGVO_OK, Qt::LeftButton);
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);
        QVERIFY(!f->ToolBar_DSGVO->isVisible());
        QVERIFY(f->ToolBar_Settings->isVisible());

        // The settings picture on the settings page changes nothing.
        f->Switch_DateienLoeschen->setChecked(true);
        // The switch was turned on just before, so a refill of the page would show as it going
        // off. Clicking the picture while already on the settings page leaves it on.
        QTest::mouseClick(f->Image_SettingsButton, Qt::LeftButton);
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);
        QVERIFY(f->Switch_DateienLoeschen->isChecked());

        // News from the records page and back with the arrow.
        f->TabControl1->SetActiveTab(f->TabItem_QXU);
        // Shows the news-start toolbar as the records page does, so that the news button can be
        // clicked.
        f->QXUToolbarNewsAnzeige(nullptr, true);
        QVERIFY(f->ToolBar_News_Startseite->isVisible());
        QVERIFY(!f->ToolBar_Settings->isVisible());
        QTest::mouseClick(f->Button_News, Qt::LeftButton);
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_News);
        QVERIFY(f->Button_RetourOben->isVisible());
        QVERIFY(f->ToolBar_News->isVisible());
        QVERIFY(!f->ToolBar_News_Startseite->isVisible());
        // The settings picture does nothing while the news page is active.
        QTest::mouseClick(f->Image_SettingsButton, Qt::LeftButton);
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_News);
        QTest::mouseClick(f->Button_RetourOben, Qt::LeftButton);
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_QXU);
        QVERIFY(!f->Button_RetourOben->isVisible());
        QVERIFY(!f->ToolBar_News->isVisible());
        QVERIFY(f->ToolBar_News_Startseite->isVisible());

        // The settings picture from the records page: the page is filled
        // again (the clean-up switch starts off) and the news bar goes.
        QTest::mouseClick(f->Image_SettingsButton, Qt::LeftButton);
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);
        QVERIFY(!f->Switch_DateienLoeschen->isChecked());
        QVERIFY(!f->ToolBar_News_Startseite->isVisible());
        QVERIFY(f->ToolBar_Settings->isVisible());

        // The title opens the log page only once it is reachable.
        f->TabControl1->SetActiveTab(f->TabItem_QXU);
        // The log tab is still hidden, so the title click keeps the records page.
        QTest::mouseClick(f->Label_Sorvanto, Qt::LeftButton);
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_QXU);
        f->TabControl1->SetTabVisible(f->TabItem_log, true);
        QTest::mouseClick(f->Label_Sorvanto, Qt::LeftButton);
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_log);
        // A log line written through Tdm appears in the list on the log page, and the clear button
        // empties it.
        fx.tdm().LogZeile(QStringLiteral("eine Zeile"));
        QCOMPARE(f->ListView_LOG->count(), 1);
        QTest::mouseClick(f->Button_LogClear, Qt::LeftButton);
        QCOMPARE(f->ListView_LOG->count(), 0);
        // A second title click on the log page leads back to the records page.
        QTest::mouseClick(f->Label_Sorvanto, Qt::LeftButton);
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_QXU);
    }

    // The logos and the web site's lines on the news and privacy pages hand
    // the company's web site to the desktop; where nothing opens it, a
    // message says so.
    void webseite_data()
    {
        QTest::addColumn<bool>("oeffnet");
        QTest::newRow("der Desktop öffnet sie") << true;
        QTest::newRow("nichts öffnet sie") << false;
    }
    // Each of the four places must hand over the same address. The recorded urls and the messages
    // are cleared per place so results do not carry over. QTRY waits because the refusal message
    // may arrive after the click returns.
    void webseite()
    {
        QFETCH(bool, oeffnet);
        MainFormFixture fx;
        TMainForm *f = fx.zeige();
        UrlRecorder desktop;
        desktop.annehmen = oeffnet;
        const QList<QWidget *> stellen{f->Image2, f->Label1, f->Label_DSGVOWebseite, f->Image_DSGVOLogo};
        for (QWidget *stelle : stellen) {
            fx.dialogs().meldungen.clear();
            desktop.urls.clear();
            QTest::mouseClick(stelle, Qt::LeftButton);
            QCOMPARE(desktop.texte(), QStringList{QStringLiteral("https://www.sorvanto.example")});
            const QStringList erwartet =
                oeffnet ? QStringList() : QStringList{QStringLiteral("Die Webseite kann nicht geöffnet werden.")};
            QTRY_COMPARE(fx.dialogs().meldungen, erwartet);
        }
    }

    // The check at start shows the button for a newer version; the button asks.
    // The news name the system the program runs on.
    void newsNenntDasSystem()
    {
        MainFormFixture fx;
        TMainForm *f = fx.zeige();
        const QString text = f->Memo_News->toPlainText();
#ifdef Q_OS_LINUX
        QVERIFY2(text.startsWith(QStringLiteral("TARN für Linux")), qPrintable(text));
#endif
        // "Windows" may appear in the news only when the tests run on Windows.
        QVERIFY2(!text.contains(QStringLiteral("Windows")) || QSysInfo::productType() == QLatin1String("windows"),
                 qPrintable(text));
    }

    // A local HTTP server answers the update-info path with version 9.0.0. SORVANTO_UPDATE is set
    // before the window is shown because the check runs at start. The server is stopped and its
    // thread joined before both leave scope.
    void updateKnopf()
    {
        MainFormFixture fx;
        httplib::Server server;
        server.Get(platform::config::kUpdateInfoPath, [](const httplib::Request &, httplib::Response &res) {
            res.set_content("[file1]\r\nnewversion=9.0.0\r\n", "text/plain");
        });
        // Binding to any port picks a free one on loopback, and the environment URL then names it.
        const int port = server.bind_to_any_port("127.0.0.1");
        std::thread t([&] { server.listen_after_bind(); });
        qputenv("SORVANTO_UPDATE", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());

        TMainForm *f = fx.zeige();
        // The check runs in the background, so the button may appear only after some time; the
        // test allows up to 15 s.
        QTRY_VERIFY_WITH_TIMEOUT(f->Button_UpdateVerfuegbar->isVisible(), 15000);
        QTest::mouseClick(f->Button_UpdateVerfuegbar, Qt::LeftButton);
        QCOMPARE(fx.dialogs().fragen, QStringList{LiveUpdate::UpdateFrage});
        // Answering no leaves the window open and running.
        fx.dialogs().beantworte(false);
        QVERIFY(f->isVisible());
        server.stop();
        t.join();
    }

    // A switch whose value cannot be stored (the device store is gone) tells
    // the user so; the program goes on.
    void schalterOhneSpeicherMeldetFehler()
    {
        MainFormFixture fx;
        TMainForm *f = fx.zeige();
        // With the INTERNAL table gone, every write of a setting fails. The switch and the picture
        // size each report one message, which makes two.
        fx.store().exec(QStringLiteral("DROP TABLE INTERNAL"));

        f->Switch1->click();
        f->ComboBox_BilderPixel->setCurrentIndex(2);

        QCOMPARE(fx.dialogs().meldungen.size(), 2);
        for (const QString &m : fx.dialogs().meldungen)
            QVERIFY2(m.startsWith(TMainForm::MeldungAktionFehlgeschlagen), qPrintable(m));
        // The window still answers.
        f->Button1->click();
        // After both failures the privacy button still switches pages.
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_DSGVO);
    }

    // Log lines follow the width of the log list: a narrower list wraps a
    // long line into more rows.
    void logZeilenFolgenDerBreite()
    {
        MainFormFixture fx;
        TMainForm *f = fx.zeige();
        f->TabControl1->SetTabVisible(f->TabItem_log, true);
        // The clicked signal is emitted directly, without a mouse click.
        f->Label_Sorvanto->clicked();
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_log);
        fx.tdm().LogZeile(QStringLiteral("eine lange Zeile ").repeated(20));
        QCOMPARE(f->ListView_LOG->count(), 1);

        f->resize(800, f->height());
        // Each log item's size hint is 40 px narrower than the list's viewport. QTRY waits because
        // the hint is updated after the resize is laid out.
        QTRY_COMPARE(f->ListView_LOG->item(0)->sizeHint().width(), f->ListView_LOG->viewport()->width() - 40);
        const int breitHoehe = f->ListView_LOG->item(0)->sizeHint().height();
        f->resize(400, f->height());
        QTRY_COMPARE(f->ListView_LOG->item(0)->sizeHint().width(), f->ListView_LOG->viewport()->width() - 40);
        // At 400 px the same line wraps into more rows than at 800 px, so the item grows taller.
        QVERIFY(f->ListView_LOG->item(0)->sizeHint().height() > breitHoehe);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
