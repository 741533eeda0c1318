// The main window on a real database file: its layout, what its creation
// writes (device identity, orientation key), the launch argument check and
// what closing the window lets go.

#include "app/ClickLabel.h"
#include "app/MainForm1.h"
#include "support/StoreFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QToolButton>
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

const QRegularExpression kGuidFormat(QStringLiteral(
    "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));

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

    void fensterHatSeitenUndBenannteWidgets()
    {
        StoreFixture fx;
        fx.start();
        auto f = zeigeFenster();

        QCOMPARE(f->windowTitle(), QStringLiteral("TARN"));
        QCOMPARE(MainForm, f.get());

        // Pages in their order.
        const QStringList seiten{"TabItem_QXU", "TabItem_Settings", "TabItem_Auswahl",
                                 "TabItem_log", "TabItem_News",     "TabItem_DSGVO"};
        QCOMPARE(f->TabControl1->count(), seiten.size());
        for (int i = 0; i < seiten.size(); ++i)
            QCOMPARE(f->TabControl1->widget(i)->objectName(), seiten.at(i));
        QVERIFY(f->VertScrollBox_App->isAncestorOf(f->TabControl1));
        QVERIFY(f->TabItem_QXU->isAncestorOf(f->ContainerLayout));
        QVERIFY(f->TabItem_log->isAncestorOf(f->ListView_LOG));
        QVERIFY(f->TabItem_Auswahl->isAncestorOf(f->ListView_Auswahl));

        // Every named widget is found by its name, where later work expects it.
        const QList<QPair<const char *, QWidget *>> teile{
            {"ToolBar1", f->ToolBar1},
            {"ToolBar_Settings", f->ToolBar_Settings},
            {"ToolBar_News_Startseite", f->ToolBar_News_Startseite},
            {"ToolBar_DSGVO", f->ToolBar_DSGVO},
            {"ToolBar_News", f->ToolBar_News},
            {"TabItem_Settings", f->TabItem_Settings},
            {"TabItem_Auswahl", f->TabItem_Auswahl},
            {"TabItem_News", f->TabItem_News},
            {"TabItem_DSGVO", f->TabItem_DSGVO},
        };
        const QStringList namen[] = {
            {"Label_Sorvanto", "Image_Synch", "Image_SettingsButton", "LabelSyncFortschritt",
             "Button_UpdateVerfuegbar", "Button_RetourOben", "Image_AufruferAppIcon"},
            {"Button_LoginAuswahl", "Button_NeuLaden", "btn_Einloggen"},
            {"Button_News"},
            {"Button_DSGVO_OK"},
            {"Button_News_OK"},
            {"Edit_FirmaPin", "Edit_FirmaKennwort", "Edit_userKurz", "Edit_userKennwort", "Edit_Crypto1",
             "Edit_Crypto2", "Edit_Crypto3", "label_Firmaname", "Label_UserName", "Label_AppVersion",
             "Label_ServerVersionInfo", "Label_TextVerschluesselung", "Layout_SettingSplitt", "Switch1",
             "Layout_SettingsGoogleMaps", "Switch2", "Switch_30Sekunden", "ComboBox_BilderPixel",
             "Switch_BilderSpeichern", "Switch_DateienLoeschen", "Switch_Ausrichtung", "Label_DTLocalFullSync",
             "Label_DTServer", "Label_InfoDatenschutz", "Button1", "ColorBox_Settings"},
            {"Label_AuswahlOben", "Button_auswahlAbbruch", "Button_AuswahlEditieren", "Button_showSearch",
             "Layout_Search", "Edit_AuswahlSearch", "btnEdit_AuswahlClear", "Label_AuswahlSuche", "ColorBox_Auswahl",
             "ColorBox_AuswahlOben", "ColorBox_AuswahlSearch"},
            {"Image2", "Label1", "ColorBox_TabNews"},
            {"ColorBox_dsgvo", "ColorBox_DSGVO_Tab"},
        };
        for (int i = 0; i < teile.size(); ++i)
            for (const QString &name : namen[i])
                QVERIFY2(teile[i].second->findChild<QWidget *>(name), qPrintable(name + " in " + teile[i].first));
        for (const char *name : {"Layout_ProgressBarMain", "TMSFMXProgressBar1", "Label_AnzahlDateienUpload",
                                 "ColorBox_XBotom", "ColorBox_ToolbarSettings", "ColorBox_News",
                                 "ColorBox_dsgvo_toolbar", "ColorBox_News_Toolbar", "ColorBox_Toolbar"})
            QVERIFY2(f->findChild<QWidget *>(name), name);

        // Design texts.
        QCOMPARE(f->Label_Sorvanto->text(), QStringLiteral("TARN"));
        QCOMPARE(f->Button_UpdateVerfuegbar->text(), QStringLiteral("Update verfügbar..."));
        QCOMPARE(f->Button_LoginAuswahl->text(), QStringLiteral("Mandant"));
        QCOMPARE(f->Button_NeuLaden->text(), QStringLiteral("Neu laden"));
        QCOMPARE(f->btn_Einloggen->text(), QStringLiteral("OK"));
        QCOMPARE(f->Button_News->text(), QStringLiteral("News"));
        QCOMPARE(f->Button_LogClear->text(), QStringLiteral("Clear"));
        QCOMPARE(f->Label_AnzahlDateienUpload->text(), QStringLiteral("x Fotos"));
        QCOMPARE(f->label_Firmaname->text(), QStringLiteral("Bitte zuerst Anmelden"));
        QCOMPARE(f->Label_AppVersion->text(), QStringLiteral("Version 1.33.2"));
        QCOMPARE(f->ComboBox_BilderPixel->count(), 4);
        QVERIFY(!f->TMSFMXProgressBar1->isTextVisible());
        QCOMPARE(f->Edit_FirmaKennwort->echoMode(), QLineEdit::Password);
        QCOMPARE(f->Edit_userKennwort->echoMode(), QLineEdit::Password);

        // State after creation and show: the login fields, nothing else.
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_Settings);
        QVERIFY(f->ToolBar_Settings->isVisible());
        QVERIFY(f->ToolBar1->isVisible());
        for (QWidget *w : {static_cast<QWidget *>(f->Image_Synch), static_cast<QWidget *>(f->LabelSyncFortschritt),
                           static_cast<QWidget *>(f->Button_UpdateVerfuegbar),
                           static_cast<QWidget *>(f->Button_RetourOben),
                           static_cast<QWidget *>(f->Image_AufruferAppIcon),
                           static_cast<QWidget *>(f->ToolBar_DSGVO), static_cast<QWidget *>(f->ToolBar_News),
                           static_cast<QWidget *>(f->ToolBar_News_Startseite),
                           static_cast<QWidget *>(f->Layout_ProgressBarMain),
                           static_cast<QWidget *>(f->ColorBox_XBotom)})
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QVERIFY(!f->TabControl1->IsTabVisible(f->TabItem_log));
        // The settings page scrolls by touch.
        QVERIFY(f->VertScrollBoxTouchTracking());
        QVERIFY(!f->iamPhone());
        QVERIFY(!f->QXUSyncGesperrt());

        // The theme colours reach the widgets that carry them.
        QVERIFY(f->Label_Sorvanto->styleSheet().contains(QStringLiteral("#2f9ff2")));
        QVERIFY(f->ColorBox_ToolbarSettings->styleSheet().contains(QStringLiteral("#59635b")));
        QVERIFY(f->ColorBox_Settings->styleSheet().contains(QStringLiteral("#eaead1")));
        QVERIFY(f->btn_Einloggen->styleSheet().contains(QStringLiteral("#ffffff")));

        // Pages switch in code, with or without the slide.
        f->TabControl1->SetActiveTabWithTransition(f->TabItem_News, TTabTransition::Slide);
        QCOMPARE(f->TabControl1->ActiveTab(), f->TabItem_News);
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

    void geraeteklasseAusUmgebung()
    {
        TMyCustomMultiView::SetDeviceOverride(std::nullopt);
        TMyCustomMultiView v;
        qputenv("SORVANTO_DEVICE", "Tablet");
        QCOMPARE(v.GetDevice(), TDeviceClass::Tablet);
        qputenv("SORVANTO_DEVICE", "phone");
        QCOMPARE(v.GetDevice(), TDeviceClass::Phone);
        qunsetenv("SORVANTO_DEVICE");
        QCOMPARE(v.GetDevice(), TDeviceClass::Desktop);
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
        QVERIFY(IgnoreAppEventTimeStamp.secsTo(QDateTime::currentDateTime()) < 3600);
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
