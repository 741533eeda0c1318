// The main window on a real database file: what it shows at start with and
// without a stored login, where its buttons lead, what its creation writes
// (device identity, orientation key), the launch argument check and what
// closing the window lets go.

#include "app/ClickLabel.h"
#include "app/MainForm1.h"
#include "support/LogCapture.h"
#include "support/MainFormFixture.h"
#include "support/StoreFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QTest>
#include <QToolButton>

namespace {

std::unique_ptr<TMainForm> zeigeFenster(const QString &argument = QString())
{
    auto f = std::make_unique<TMainForm>();
    f->SetAufrufArgument(argument);
    f->show();
    if (!QTest::qWaitForWindowExposed(f.get()))
        qWarning("window not exposed");
    return f;
}

QString deviceGuid(StoreFixture &fx)
{
    return fx.tdm().InternalLeseTXT(QStringLiteral("DeviceGuid"), QStringLiteral("<fehlt>"));
}

const QRegularExpression
    kGuidFormat(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));

} // namespace

class TestMainForm : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        TTabControl::SetSlideDurationMs(0);
        TMyCustomMultiView::SetDeviceOverride(TDeviceClass::Desktop);
    }
    void cleanup() { TMyCustomMultiView::SetDeviceOverride(std::nullopt); }

    // What the window shows at start without a stored login: its pages in
    // their order, the settings page with the login fields, nothing of a run.
    void startOhneGespeichertesLogin()
    {
        StoreFixture fx;
        fx.start();
        auto f = zeigeFenster();

        QCOMPARE(f->windowTitle(), QStringLiteral("TARN"));
        QCOMPARE(MainForm, f.get());
        const QStringList seiten{"TabItem_QXU", "TabItem_Settings", "TabItem_Auswahl",
                                 "TabItem_log", "TabItem_News",     "TabItem_DSGVO"};
        QCOMPARE(f->TabControl1->count(), seiten.size());
        for (int i = 0; i < seiten.size(); ++i)
            QCOMPARE(f->TabControl1->widget(i)->objectName(), seiten.at(i));
        QVERIFY(f->VertScrollBox_App->isAncestorOf(f->TabControl1));
        QVERIFY(f->TabItem_QXU->isAncestorOf(f->ContainerLayout));

        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);
        QVERIFY(f->ToolBar_Settings->isVisible());
        QVERIFY(f->ToolBar1->isVisible());
        QVERIFY(f->btn_Einloggen->isVisible() && f->btn_Einloggen->isEnabled());
        QCOMPARE(f->label_Firmaname->text(), QStringLiteral("Bitte zuerst Anmelden"));
        QCOMPARE(f->Label_AppVersion->text(), QStringLiteral("Version 1.33.2"));
        QCOMPARE(f->Edit_FirmaKennwort->echoMode(), QLineEdit::Password);
        QCOMPARE(f->Edit_userKennwort->echoMode(), QLineEdit::Password);
        QCOMPARE(f->ComboBox_BilderPixel->count(), 4);
        for (QWidget *w :
             {static_cast<QWidget *>(f->Image_Synch), static_cast<QWidget *>(f->LabelSyncFortschritt),
              static_cast<QWidget *>(f->Button_UpdateVerfuegbar), static_cast<QWidget *>(f->Button_RetourOben),
              static_cast<QWidget *>(f->Image_AufruferAppIcon), static_cast<QWidget *>(f->ToolBar_DSGVO),
              static_cast<QWidget *>(f->ToolBar_News), static_cast<QWidget *>(f->ToolBar_News_Startseite),
              static_cast<QWidget *>(f->Layout_ProgressBarMain), static_cast<QWidget *>(f->ColorBox_XBotom)})
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QVERIFY(!f->TMSFMXProgressBar1->isTextVisible());
        // The log page is not reachable.
        QVERIFY(!f->TabControl1->IsTabVisible(f->TabItem_log));
        QVERIFY(!dm->session.LoginIstAngemeldet);
        QVERIFY(!fx.tdm().FThreadDatenAusCloud);
        // The settings page scrolls by touch.
        QVERIFY(f->VertScrollBoxTouchTracking());
        QVERIFY(!f->iamPhone());
        QVERIFY(!f->QXUSyncGesperrt());

        // The theme colours reach the widgets that carry them.
        QVERIFY(f->Label_Sorvanto->styleSheet().contains(QStringLiteral("#2f9ff2")));
        QVERIFY(f->ColorBox_ToolbarSettings->styleSheet().contains(QStringLiteral("#59635b")));
        QVERIFY(f->ColorBox_Settings->styleSheet().contains(QStringLiteral("#eaead1")));
        QVERIFY(f->btn_Einloggen->styleSheet().contains(QStringLiteral("#ffffff")));
    }

    // With a stored login the window starts on the records page (the start
    // itself is covered with the start view); the settings button in its
    // tool bar leads to the login fields, filled from that login.
    void einstellungenVonDenDatensaetzen()
    {
        MainFormFixture fx;
        fx.speichereLogin(5150, QStringLiteral("geheim"), QStringLiteral("Anna"), QStringLiteral("pw1"),
                          QStringLiteral("Nord Service AG"), QStringLiteral("Anna Berg"), 2);
        fx.spiegeleUser(2, QStringLiteral("Anna"), QStringLiteral("pw1"), 1, false);
        fx.merkeLetztenLogin(2, QStringLiteral("Anna"));
        TMainForm *f = fx.zeige();
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_QXU);
        QVERIFY(!f->ToolBar_Settings->isVisible());
        QVERIFY(f->Image_SettingsButton->isVisible());

        QTest::mouseClick(f->Image_SettingsButton, Qt::LeftButton);
        QTRY_COMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);
        QVERIFY(f->ToolBar_Settings->isVisible());
        QCOMPARE(f->Edit_FirmaPin->text(), QStringLiteral("5150"));
        QCOMPARE(f->Edit_userKurz->text(), QStringLiteral("Anna"));
        QCOMPARE(f->label_Firmaname->text(), QStringLiteral("Nord Service AG"));
    }

    // Where each button leads: the page it shows and the tool bars that come
    // and go with it. The buttons are reached by their object names.
    void knopfFuehrtZurSeite_data()
    {
        QTest::addColumn<QStringList>("klicks");
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QStringList>("sichtbar");
        QTest::addColumn<QStringList>("verborgen");
        QTest::newRow("news") << QStringList{"Button_News"} << "TabItem_News"
                              << QStringList{"ToolBar_News", "Button_RetourOben"}
                              << QStringList{"Image_AufruferAppIcon"};
        QTest::newRow("news ok") << QStringList{"Button_News", "Button_News_OK"} << "TabItem_QXU"
                                 << QStringList{"ToolBar1"} << QStringList{"ToolBar_News", "Button_RetourOben"};
        QTest::newRow("zurueck von den news") << QStringList{"Button_News", "Button_RetourOben"} << "TabItem_QXU"
                                              << QStringList{} << QStringList{"ToolBar_News"};
        QTest::newRow("datenschutz") << QStringList{"Button1"} << "TabItem_DSGVO" << QStringList{"ToolBar_DSGVO"}
                                     << QStringList{"ToolBar_Settings"};
        QTest::newRow("datenschutz ok") << QStringList{"Button1", "Button_DSGVO_OK"} << "TabItem_Settings"
                                        << QStringList{"ToolBar_Settings"} << QStringList{"ToolBar_DSGVO"};
        QTest::newRow("logins") << QStringList{"Button_LoginAuswahl"} << "TabItem_Auswahl"
                                << QStringList{"Label_AuswahlOben", "Button_showSearch"}
                                << QStringList{"ToolBar_Settings"};
    }

    void knopfFuehrtZurSeite()
    {
        QFETCH(QStringList, klicks);
        QFETCH(QString, seite);
        QFETCH(QStringList, sichtbar);
        QFETCH(QStringList, verborgen);
        StoreFixture fx;
        fx.start();
        auto f = zeigeFenster();
        for (const QString &name : klicks) {
            auto *knopf = f->findChild<QAbstractButton *>(name);
            QVERIFY2(knopf, qPrintable(name));
            knopf->click();
        }
        QTRY_COMPARE(f->TabControl1->ActiveTab()->objectName(), seite);
        for (const QString &name : sichtbar) {
            auto *w = f->findChild<QWidget *>(name);
            QVERIFY2(w && w->isVisible(), qPrintable(name));
        }
        for (const QString &name : verborgen) {
            auto *w = f->findChild<QWidget *>(name);
            QVERIFY2(w && !w->isVisible(), qPrintable(name));
        }
    }

    // Pages switch in code too, with or without the slide.
    void seiteImCode()
    {
        StoreFixture fx;
        fx.start();
        auto f = zeigeFenster();
        f->TabControl1->SetActiveTabWithTransition(f->TabItem_News, TTabTransition::Slide);
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_News);
        f->TabControl1->SetActiveTabWithTransition(f->TabItem_Settings, TTabTransition::None);
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);
    }

    // Switching the touch scroll off and on (every editor does) keeps the one
    // recogniser of the first grab instead of registering a new one each time.
    void scrollGesteNurEinmalGegriffen()
    {
        StoreFixture fx;
        fx.start();
        auto f = zeigeFenster();
        QWidget *flaeche = f->VertScrollBox_App->viewport();
        QVERIFY(f->VertScrollBoxTouchTracking());
        const Qt::GestureType geste = QScroller::grabbedGesture(flaeche);
        QVERIFY(geste != Qt::GestureType(0));
        for (int i = 0; i < 5; ++i) {
            f->QXUEditVertScrollBoxAktivieren(f.get(), false);
            QVERIFY(!f->VertScrollBoxTouchTracking());
            f->QXUEditVertScrollBoxAktivieren(f.get(), true);
            QVERIFY(f->VertScrollBoxTouchTracking());
            QCOMPARE(QScroller::grabbedGesture(flaeche), geste);
        }
    }

    void ersterUndZweiterStart()
    {
        StoreFixture fx;
        fx.start();
        QString guid;
        {
            auto f = zeigeFenster();
            QVERIFY(QFile::exists(fx.folder() + QStringLiteral("/Sorvanto/DB/DB_sorvanto.sqlite")));
            QCOMPARE(fx.tdm().InternalLeseINT(QStringLiteral("DBVERSION"), 0), DBVersionSoll);
            guid = deviceGuid(fx);
            QCOMPARE(guid.size(), 38);
            QVERIFY2(kGuidFormat.match(guid).hasMatch(), qPrintable(guid));
            // Desktops get no orientation key.
            QVERIFY(!fx.tdm().InternalVorhanden(QStringLiteral("AusrichtungNurVertikal")));
            f->close();
        }
        const QString vorher = fx.dataDump();

        fx.restart();
        {
            auto f = zeigeFenster();
            f->close();
        }
        QCOMPARE(deviceGuid(fx), guid);
        QCOMPARE(fx.dataDump(), vorher);
    }

    void gespeicherteGuid_data()
    {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<bool>("bleibt");
        QTest::newRow("anderes Format") << QStringLiteral("abc-123") << true;
        QTest::newRow("klein ohne Klammern") << QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e") << true;
        QTest::newRow("mit Leerzeichen") << QStringLiteral(" {X} ") << true;
        QTest::newRow("leer") << QString() << false;
        QTest::newRow("nur Leerzeichen") << QStringLiteral("   ") << false;
    }

    void gespeicherteGuid()
    {
        QFETCH(QString, gespeichert);
        QFETCH(bool, bleibt);
        StoreFixture fx;
        fx.start();
        fx.tdm().InternalSchreibeTXT(QStringLiteral("DeviceGuid"), gespeichert);
        {
            auto f = zeigeFenster();
        }
        const QString guid = deviceGuid(fx);
        if (bleibt) {
            QCOMPARE(guid, gespeichert);
        } else {
            QVERIFY2(kGuidFormat.match(guid).hasMatch(), qPrintable(guid));
            // A new value stays from then on.
            fx.restart();
            auto f = zeigeFenster();
            QCOMPARE(deviceGuid(fx), guid);
        }
    }

    void aufrufArgument_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("aufrufe");
        QTest::newRow("keins") << QString() << 0;
        QTest::newRow("Leerzeichen") << QStringLiteral("   ") << 0;
        QTest::newRow("Steuerzeichen") << QStringLiteral("\t \r\n\x01") << 0;
        QTest::newRow("Parameter") << QStringLiteral(" sorvanto://0A1B ") << 1;
    }

    void aufrufArgument()
    {
        QFETCH(QString, argument);
        QFETCH(int, aufrufe);
        StoreFixture fx;
        fx.start();
        auto f = zeigeFenster(argument);
        QCOMPARE(f->AufrufParameterAnzahl(), aufrufe);
        // A second show does not run the start view again.
        f->hide();
        f->show();
        QCOMPARE(f->AufrufParameterAnzahl(), aufrufe);
    }

    void telefonAusrichtung_data()
    {
        QTest::addColumn<QVariant>("gespeichert"); // invalid: key missing
        QTest::addColumn<bool>("erwartet");
        QTest::newRow("fehlt") << QVariant() << true;
        QTest::newRow("False bleibt") << QVariant(false) << false;
        QTest::newRow("True bleibt") << QVariant(true) << true;
    }

    void telefonAusrichtung()
    {
        QFETCH(QVariant, gespeichert);
        QFETCH(bool, erwartet);
        TMyCustomMultiView::SetDeviceOverride(TDeviceClass::Phone);
        StoreFixture fx;
        fx.start();
        if (gespeichert.isValid())
            fx.tdm().InternalSchreibeBool(QStringLiteral("AusrichtungNurVertikal"), gespeichert.toBool());
        auto f = zeigeFenster();
        QVERIFY(f->iamPhone());
        QVERIFY(fx.tdm().InternalVorhanden(QStringLiteral("AusrichtungNurVertikal")));
        QCOMPARE(fx.tdm().InternalLeseBool(QStringLiteral("AusrichtungNurVertikal"), !erwartet), erwartet);
    }

    // A value that names no class gives the desktop layout, and a line that
    // says so (a known value or none writes nothing).
    void geraeteklasseAusUmgebung()
    {
        TMyCustomMultiView::SetDeviceOverride(std::nullopt);
        TMyCustomMultiView v;
        LogCapture log;
        qputenv("SORVANTO_DEVICE", "Tablet");
        QCOMPARE(v.GetDevice(), TDeviceClass::Tablet);
        qputenv("SORVANTO_DEVICE", "phone");
        QCOMPARE(v.GetDevice(), TDeviceClass::Phone);
        qunsetenv("SORVANTO_DEVICE");
        QCOMPARE(v.GetDevice(), TDeviceClass::Desktop);
        QVERIFY2(log.texts(QStringLiteral("sorvanto.ui")).isEmpty(), qPrintable(log.all()));
        qputenv("SORVANTO_DEVICE", "handy");
        QCOMPARE(v.GetDevice(), TDeviceClass::Unknown);
        qunsetenv("SORVANTO_DEVICE");
        const QStringList zeilen = log.texts(QStringLiteral("sorvanto.ui"));
        QCOMPARE(zeilen.size(), 1);
        QVERIFY2(zeilen.first().contains(QStringLiteral("SORVANTO_DEVICE \"handy\"")), qPrintable(zeilen.first()));
    }

    void schliessenGibtDatenbankUndServerFrei()
    {
        StoreFixture fx;
        fx.start();
        auto f = zeigeFenster();
        // The log page is not reachable by design; make it so to see the line.
        f->TabControl1->SetTabVisible(f->TabItem_log, true);
        QVERIFY(fx.tdm().InternalLeseINT(QStringLiteral("DBVERSION"), 0) > 0); // the file is open
        QVERIFY(TMeineFDConnection::getInstance()->connected());
        f->Layout_ProgressBarMain->show();

        QVERIFY(f->close());
        QVERIFY(!TMeineFDConnection::getInstance()->connected());
        QVERIFY(!fx.tdm().RemoteDBDatabase1.connected());
        QVERIFY(!f->Layout_ProgressBarMain->isVisible());
        QVERIFY(dm->session.IgnoreAppEventTimeStamp.secsTo(QDateTime::currentDateTime()) < 3600);
        QVERIFY(f->ListView_LOG->count() >= 1);
        QVERIFY(f->ListView_LOG->item(0)->text().endsWith(QStringLiteral(" FormSaveState")));
        // The file opens again for the next query.
        QCOMPARE(fx.tdm().InternalLeseINT(QStringLiteral("DBVERSION"), 0), DBVersionSoll);
    }

    void tastaturVersatz()
    {
        StoreFixture fx;
        fx.start();
        auto f = zeigeFenster();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);

        // A keyboard whose top lies 30 px above the bottom of the key row.
        const int unten = f->Edit_Crypto3->mapTo(f.get(), QPoint(0, f->Edit_Crypto3->height())).y();
        const QRect tastatur(f->mapToGlobal(QPoint(0, unten - 30)), QSize(f->width(), 300));

        // With the focus in the first key field the whole row moves up.
        f->Edit_Crypto1->setFocus();
        QCOMPARE(QApplication::focusWidget(), f->Edit_Crypto1);
        f->FormVirtualKeyboardShown(f.get(), true, tastatur);
        QVERIFY(f->NeedOffset());
        QCOMPARE(f->VertScrollBox_App->verticalScrollBar()->value(), 30);

        f->FormVirtualKeyboardHidden(f.get(), false, QRect());
        QVERIFY(!f->NeedOffset());
        QVERIFY(f->KBBounds().isEmpty());
        QCOMPARE(f->VertScrollBox_App->verticalScrollBar()->value(), 0);

        // A field above the keyboard needs no offset.
        f->Edit_FirmaPin->setFocus();
        f->FormVirtualKeyboardShown(f.get(), true, tastatur);
        QVERIFY(!f->NeedOffset());
        QCOMPARE(f->VertScrollBox_App->verticalScrollBar()->value(), 0);
    }

    // Without its device store the window cannot be made; no pointer to the
    // half-made window remains for the program to free.
    void fensterOhneGeraetespeicher()
    {
        StoreFixture fx;
        fx.start();
        fx.exec(QStringLiteral("DROP TABLE INTERNAL"));
        bool geworfen = false;
        try {
            TMainForm f;
        } catch (const platform::sql::SqlError &) {
            geworfen = true;
        }
        QVERIFY(geworfen);
        QCOMPARE(MainForm, nullptr);
        QVERIFY(!fx.tdm().LogListView());
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
