/*
 * Builds and runs the main window. The constructor sets the global MainForm, lays out the top bar,
 * the scrolling page stack and the bottom bars, wires the pages and the update check, then runs
 * FormCreate; if that throws, it unhooks the global and the data module's log hooks and rethrows.
 * Window events pass through Abgesichert, which logs a thrown failure and may also show it.
 * Closing, a session commit and the update hook all lead to ZustandEinmalSichern, which runs
 * FormSaveState once and waits for a login check. Destruction deletes the list form before
 * unhooking the log view.
 */
#include "app/MainForm1.h"
#include "app/ListWidgetEntries.h"

#include "app/AppIcons.h"
#include "app/ClickLabel.h"
#include "app/FormWidgets.h"
#include "app/LiveUpdate.h"
#include "app/LoginServerCheck.h"
#include "app/PageScrollBox.h"
#include "app/ToggleSwitch.h"
#include "app/WidgetStyle.h"
#include "platform/logging.h"
#include "platform/ui/Dialogs.h"
#include "records/SorvantoListe.h"
#include "store/DM_Sqlite1.h"
#include "store/dm1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSessionManager>
#include <QShowEvent>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

using namespace form_widgets;

// The one live window; set in the constructor, and reset to null on failed construction or
// destruction only while it still points at that window.
TMainForm *MainForm = nullptr;

const QString TMainForm::WebSeite = QStringLiteral("https://www.sorvanto.example");

namespace {

// The device-class view of the window (owned by the window).
TMyCustomMultiView *MyCustomMultiView = nullptr;

// How long closing waits for a login check that was told to stop (it
// leaves its network wait within about a second).
constexpr int kLoginCheckWaitMs = 2000;

// fromRgba keeps the alpha byte of the value, so 0xFFFFFFFF gives opaque white.
QColor colour(QRgb c)
{
    return QColor::fromRgba(c);
}

// Base style sheet for the client widget and everything inside it. The #-rules match object names,
// such as #Button_UpdateVerfuegbar, and the bracket rules match the card, sectionTitle and
// barButton properties, so renaming a widget drops its style.
const char *kBaseStyle = R"(
QWidget { font-size: 15px; }
QLabel { color: #2b2b2b; }
QLineEdit, QComboBox {
  background: white; border: 1px solid #cfcfbd; border-radius: 8px;
  padding: 6px 10px; min-height: 26px; selection-background-color: #2F9FF2;
}
QLineEdit:focus, QComboBox:focus { border: 2px solid #2F9FF2; padding: 5px 9px; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 28px; border: none; }
QComboBox::down-arrow { image: url(:/app/bilder/pfeil_unten.png); width: 18px; height: 18px; }
QComboBox QAbstractItemView { background: white; selection-background-color: #DDEEFB; selection-color: black; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }
QScrollBar::handle:vertical { background: rgba(89, 99, 91, 90); border-radius: 4px; min-height: 40px; }
QScrollBar::handle:vertical:hover { background: rgba(89, 99, 91, 150); }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
QFrame[card="true"] { background: white; border: 1px solid #deddc9; border-radius: 12px; }
QLabel[sectionTitle="true"] { font-size: 12px; font-weight: bold; color: #59635B; padding: 0 4px; }
QToolButton { border: none; background: transparent; padding: 4px; }
QToolButton:pressed { background: rgba(0, 0, 0, 28); border-radius: 10px; }
QToolButton:checked { background: rgba(47, 159, 242, 45); border-radius: 10px; }
QPushButton[barButton="true"] {
  border: none; background: transparent; font-size: 17px; font-weight: bold;
  padding: 8px 18px; min-height: 36px;
}
QPushButton[barButton="true"]:pressed { background: rgba(255, 255, 255, 45); border-radius: 8px; }
QListWidget { border: none; background: white; outline: none; }
QTextBrowser { border: none; background: transparent; font-size: 16px; }
QScrollArea { border: none; background: transparent; }
QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }
QScrollArea > QWidget > QWidget { background: transparent; }
QProgressBar { border: none; background: #d9d9c6; border-radius: 5px; }
QProgressBar::chunk { background: #2F9FF2; border-radius: 5px; }
#ColorBox_Toolbar { border-bottom: 1px solid #cfcfb8; }
#Label_Sorvanto { font-size: 26px; font-weight: bold; }
#LabelSyncFortschritt { font-size: 12px; color: #59635B; }
#Button_UpdateVerfuegbar {
  background: #2F9FF2; color: white; border: none; border-radius: 11px;
  padding: 4px 14px; font-size: 13px; font-weight: bold;
}
#label_Firmaname { font-size: 22px; font-weight: bold; }
#Label_UserName { font-size: 16px; }
#Label_AppVersion { font-size: 12px; color: #59635B; }
#Label_ServerVersionInfo { font-size: 14px; font-weight: bold; }
#Label_AuswahlOben { font-size: 19px; font-weight: bold; }
#ColorBox_AuswahlOben { border-bottom: 1px solid #cfcfb8; }
#ColorBox_AuswahlSearch { border-bottom: 1px solid #cfcfb8; }
#Button_LogClear {
  background: white; border: 1px solid #cfcfbd; border-radius: 8px; padding: 8px 20px; min-height: 26px;
}
#Label_AnzahlDateienUpload { font-size: 13px; color: #59635B; }
#Label_AuswahlHinweis { font-size: 13px; color: #59635B; }
#Label_NewsTitel, #Label_DSGVOTitel { font-size: 22px; font-weight: bold; }
#Label1, #Label_DSGVOWebseite { color: #2F9FF2; font-size: 15px; }
)";

} // namespace

// window

static void initAppResources()
{
    // The resources live in a static library: register them explicitly.
    Q_INIT_RESOURCE(app);
}

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    initAppResources();
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("TARN"));
    // Runs before SetupUi, so it cannot rely on the widgets that SetupUi creates.
    VerbindeRunControl();
    SetupUi();
    VerbindeLoginSeiten();
    VerbindeSettingsSeiten();

    // Parented to the window, so it is deleted with it; the header keeps the button and dialog
    // parent as QPointer.
    FLiveUpdate = new LiveUpdate(this);
    FLiveUpdate->setButton(Button_UpdateVerfuegbar);
    FLiveUpdate->setDialogParent(this);
    // The updater replaces the program file: stop the background work and let
    // go of the database before the program ends.
    FLiveUpdate->setQuitHook([this] {
        // Stops background work and releases the database first; quit is queued, so it runs only
        // after the click handler that started the updater has returned.
        ZustandEinmalSichern();
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    connect(Button_UpdateVerfuegbar, &QPushButton::clicked, FLiveUpdate, &LiveUpdate::Button_UpdateVerfuegbarClick);

    // Runs last, because it hides widgets, sets colours and starts the update check on objects
    // made above.
    try {
        FormCreate(this);
    } catch (...) {
        // The window is not made: nothing may point at it afterwards.
        if (MainForm == this)
            MainForm = nullptr;
        // Both log hooks reach into this window, so they are cleared before the half-built window
        // is destroyed by the rethrow.
        dm->SetLogAktivAbfrage({});
        dm->SetLogListView(nullptr);
        throw;
    }
}

TMainForm::~TMainForm()
{
    // A login check still running is told to stop and awaited for at most kLoginCheckWaitMs before
    // anything else is torn down.
    LoginPruefungBeenden(kLoginCheckWaitMs);
    // The list form is the window's: it goes first, so that nothing reaches
    // it through the data module afterwards.
    if (TSorvantoListe *qxu = Listenform()) {
        // Cleared before the delete, so the data module never holds a pointer to a deleted list
        // form.
        dm->Fqxu = nullptr;
        delete qxu;
    }
    if (dm) {
        dm->SetLogAktivAbfrage({});
        dm->SetLogListView(nullptr);
    }
    // The view is a child of the window and is deleted with it; the file-level pointer is cleared
    // only when it belongs to this window.
    if (MyCustomMultiView && MyCustomMultiView->parent() == this)
        MyCustomMultiView = nullptr;
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::SetupUi()
{
    auto *client = benannt(new QWidget, QStringLiteral("MainFormClient"));
    // A style sheet set on the client widget applies to all of its descendants, so every page and
    // bar gets kBaseStyle.
    client->setStyleSheet(QString::fromLatin1(kBaseStyle));
    auto *outer = new QVBoxLayout(client);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    outer->addWidget(BaueTopBar());

    VertScrollBox_App = benannt(new QScrollArea, QStringLiteral("VertScrollBox_App"));
    VertScrollBox_App->setWidgetResizable(true);
    VertScrollBox_App->setFrameShape(QFrame::NoFrame);
    VertScrollBox_App->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *scrollInhalt = benannt(new QWidget, QStringLiteral("VertScrollBox_AppInhalt"));
    FSeitenScroll.attach(VertScrollBox_App, scrollInhalt);
    auto *inhalt = new QVBoxLayout(scrollInhalt);
    inhalt->setContentsMargins(0, 0, 0, 0);
    inhalt->setSpacing(0);

    TabControl1 = benannt(new TTabControl, QStringLiteral("TabControl1"));
    // The tab control sits inside the scroll area, so tall pages scroll while the top and bottom
    // bars stay fixed.
    inhalt->addWidget(TabControl1);

    // The order in which the pages are added follows TabItem_QXU, TabItem_log and the other tab
    // indices used elsewhere.
    TabControl1->addWidget(BaueQXUSeite());
    TabControl1->addWidget(BaueSettingsSeite());
    TabControl1->addWidget(BaueAuswahlSeite());
    TabControl1->addWidget(BaueLogSeite());
    TabControl1->addWidget(BaueNewsSeite());
    TabControl1->addWidget(BaueDSGVOSeite());
    // The log page exists but is not reachable: nothing makes it visible.
    TabControl1->SetTabVisible(TabItem_log, false);
    connect(TabControl1, &TTabControl::Change, this, &TMainForm::TabControl1Change);

    VertScrollBox_App->setWidget(scrollInhalt);
    outer->addWidget(VertScrollBox_App, 1);

    // BaueBottomBars connects Return in the login fields to the OK button, so the pages that hold
    // those fields must already exist here.
    BaueBottomBars(outer);
    setCentralWidget(client);

    // Design size of the client area, kept inside the screen.
    QSize groesse(914, 944);
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        const QSize frei = s->availableSize();
        groesse = groesse.boundedTo(QSize(frei.width(), frei.height() - 40));
    }
    resize(groesse);
    setMinimumSize(360, 480);

    // The log view and the predicate both point into this window; the destructor and a failed
    // construction clear them. While the log tab is hidden, the predicate returns false.
    dm->SetLogListView(ListWidgetEntries::of(ListView_LOG));
    dm->SetLogAktivAbfrage([this] { return TabControl1 && TabControl1->IsTabVisible(TabItem_log); });

#ifndef QT_NO_SESSIONMANAGER
    // A log-off ends the program without closing the window first.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { ZustandEinmalSichern(); });
#endif
}

// Three-column grid: columns 0 and 2 stretch equally, so the title in column 1 stays centred
// however many buttons the right column shows.
QWidget *TMainForm::BaueTopBar()
{
    ToolBar1 = benannt(new QFrame, QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(kBarHoehe);
    auto *l = new QVBoxLayout(ToolBar1);
    l->setContentsMargins(0, 0, 0, 0);
    ColorBox_Toolbar = benannt(new QFrame, QStringLiteral("ColorBox_Toolbar"));
    l->addWidget(ColorBox_Toolbar);

    auto *grid = new QGridLayout(ColorBox_Toolbar);
    grid->setContentsMargins(8, 0, 8, 0);
    grid->setHorizontalSpacing(4);

    auto *links = new QHBoxLayout;
    links->setSpacing(4);
    Button_RetourOben = neuerIconButton(QStringLiteral("Button_RetourOben"));
    Button_RetourOben->setToolTip(QStringLiteral("Zurück"));
    Button_RetourOben->setAccessibleName(Button_RetourOben->toolTip());
    Image_AufruferAppIcon = neuerIconButton(QStringLiteral("Image_AufruferAppIcon"));
    Image_AufruferAppIcon->setIcon(QIcon(AppIcons::Logo(64, QColor(0x59, 0x63, 0x5B), Qt::white)));
    links->addWidget(Button_RetourOben);
    links->addWidget(Image_AufruferAppIcon);
    links->addStretch(1);

    Label_Sorvanto = benannt(new TClickLabel(QStringLiteral("TARN")), QStringLiteral("Label_Sorvanto"));
    Label_Sorvanto->setAlignment(Qt::AlignCenter);

    auto *rechts = new QHBoxLayout;
    rechts->setSpacing(4);
    rechts->addStretch(1);
    LabelSyncFortschritt = neuesLabel(QStringLiteral("LabelSyncFortschritt"), QString());
    LabelSyncFortschritt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Hidden until progress is shown; nothing here shows it.
    LabelSyncFortschritt->hide();
    Button_UpdateVerfuegbar =
        benannt(new QPushButton(QStringLiteral("Update verfügbar...")), QStringLiteral("Button_UpdateVerfuegbar"));
    Button_UpdateVerfuegbar->setCursor(Qt::PointingHandCursor);
    Button_UpdateVerfuegbar->setFocusPolicy(Qt::NoFocus);
    // Starts hidden; only LiveUpdate shows it, once the check finds a higher version.
    Button_UpdateVerfuegbar->hide();
    Image_Synch = neuerIconButton(QStringLiteral("Image_Synch"));
    Image_Synch->setToolTip(QStringLiteral("Synchronisation läuft"));
    Image_Synch->setAccessibleName(Image_Synch->toolTip());
    Image_SettingsButton = neuerIconButton(QStringLiteral("Image_SettingsButton"));
    Image_SettingsButton->setToolTip(QStringLiteral("Einstellungen"));
    Image_SettingsButton->setAccessibleName(Image_SettingsButton->toolTip());
    rechts->addWidget(LabelSyncFortschritt);
    rechts->addWidget(Button_UpdateVerfuegbar);
    rechts->addWidget(Image_Synch);
    rechts->addWidget(Image_SettingsButton);

    grid->addLayout(links, 0, 0);
    grid->addWidget(Label_Sorvanto, 0, 1);
    grid->addLayout(rechts, 0, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    return ToolBar1;
}

void TMainForm::BaueBottomBars(QVBoxLayout *outer)
{
    // Builds a fixed-height bar with an inner frame, adds it to outer and hides it, then returns
    // the inner row for the caller's buttons. FarbenSetzen colours the inner frame. The order of
    // the calls below is the order of the bars from top to bottom.
    auto bar = [&](QFrame *&toolbar, const QString &tname, QFrame *&colorBox, const QString &cname) {
        toolbar = benannt(new QFrame, tname);
        toolbar->setFixedHeight(kBarHoehe);
        auto *l = new QVBoxLayout(toolbar);
        l->setContentsMargins(0, 0, 0, 0);
        colorBox = benannt(new QFrame, cname);
        l->addWidget(colorBox);
        auto *h = new QHBoxLayout(colorBox);
        h->setContentsMargins(12, 6, 12, 6);
        outer->addWidget(toolbar);
        toolbar->hide();
        return h;
    };

    auto *s = bar(ToolBar_Settings, QStringLiteral("ToolBar_Settings"), ColorBox_ToolbarSettings,
                  QStringLiteral("ColorBox_ToolbarSettings"));
    Button_LoginAuswahl = neuerBarButton(QStringLiteral("Button_LoginAuswahl"), QStringLiteral("Mandant"));
    Button_NeuLaden = neuerBarButton(QStringLiteral("Button_NeuLaden"), QStringLiteral("Neu laden"));
    btn_Einloggen = neuerBarButton(QStringLiteral("btn_Einloggen"), QStringLiteral("OK"));
    btn_Einloggen->setMinimumWidth(90);
    btn_Einloggen->setToolTip(QStringLiteral("Mit diesen Daten anmelden"));
    Button_LoginAuswahl->setToolTip(QStringLiteral("Gespeicherte Anmeldungen auswählen"));
    Button_NeuLaden->setToolTip(QStringLiteral("Alle Daten der Firma neu vom Server laden"));
    Button_LoginAuswahl->setMinimumWidth(90);
    s->addWidget(Button_LoginAuswahl);
    s->addStretch(1);
    s->addWidget(Button_NeuLaden);
    s->addStretch(1);
    s->addWidget(btn_Einloggen);
    // Return in any login field logs in as "OK" does; a click on the disabled
    // button (a login under way) does nothing, so a second Return is lost too.
    for (QLineEdit *e : {Edit_FirmaPin, Edit_FirmaKennwort, Edit_userKurz, Edit_userKennwort, Edit_Crypto1,
                         Edit_Crypto2, Edit_Crypto3})
        connect(e, &QLineEdit::returnPressed, btn_Einloggen, &QPushButton::click);

    auto *n = bar(ToolBar_News_Startseite, QStringLiteral("ToolBar_News_Startseite"), ColorBox_News,
                  QStringLiteral("ColorBox_News"));
    Button_News = neuerBarButton(QStringLiteral("Button_News"), QStringLiteral("News"));
    n->addStretch(1);
    n->addWidget(Button_News);
    n->addStretch(1);

    auto *d = bar(ToolBar_DSGVO, QStringLiteral("ToolBar_DSGVO"), ColorBox_dsgvo_toolbar,
                  QStringLiteral("ColorBox_dsgvo_toolbar"));
    Button_DSGVO_OK = neuerBarButton(QStringLiteral("Button_DSGVO_OK"), QStringLiteral("OK"));
    d->addStretch(1);
    d->addWidget(Button_DSGVO_OK);

    auto *nw = bar(ToolBar_News, QStringLiteral("ToolBar_News"), ColorBox_News_Toolbar,
                   QStringLiteral("ColorBox_News_Toolbar"));
    Button_News_OK = neuerBarButton(QStringLiteral("Button_News_OK"), QStringLiteral("OK"));
    nw->addStretch(1);
    nw->addWidget(Button_News_OK);

    Layout_ProgressBarMain = benannt(new QFrame, QStringLiteral("Layout_ProgressBarMain"));
    Layout_ProgressBarMain->setFixedHeight(36);
    auto *p = new QHBoxLayout(Layout_ProgressBarMain);
    p->setContentsMargins(16, 6, 16, 6);
    p->setSpacing(12);
    // Fixed range 0 to 100; the whole panel is hidden in FormCreate and again in FormSaveState.
    TMSFMXProgressBar1 = benannt(new QProgressBar, QStringLiteral("TMSFMXProgressBar1"));
    TMSFMXProgressBar1->setTextVisible(false);
    TMSFMXProgressBar1->setFixedHeight(10);
    TMSFMXProgressBar1->setRange(0, 100);
    TMSFMXProgressBar1->setValue(0);
    Label_AnzahlDateienUpload = neuesLabel(QStringLiteral("Label_AnzahlDateienUpload"), QStringLiteral("x Fotos"));
    p->addWidget(TMSFMXProgressBar1, 1);
    p->addWidget(Label_AnzahlDateienUpload);
    outer->addWidget(Layout_ProgressBarMain);

    // Bottom strip; FormCreate hides it and FarbenSetzen colours it.
    ColorBox_XBotom = benannt(new QFrame, QStringLiteral("ColorBox_XBotom"));
    ColorBox_XBotom->setFixedHeight(20);
    outer->addWidget(ColorBox_XBotom);
}

// handlers

void TMainForm::FormCreate(QObject *Sender)
{
    Q_UNUSED(Sender);
    FiamPhone = false;

    // The window owns the view; the file-level pointer lets the destructor tell whether it belongs
    // to this window.
    MyCustomMultiView = new TMyCustomMultiView(this);
    switch (MyCustomMultiView->GetDevice()) {
    case TDeviceClass::Phone:
        FiamPhone = true;
        break;
    case TDeviceClass::Desktop:
    case TDeviceClass::Tablet:
    case TDeviceClass::Unknown:
        FiamPhone = false;
        break;
    }

    // On a phone the setting is written only when no value is stored, so an existing choice is
    // kept.
    if (FiamPhone && !dm->InternalVorhanden(Schluessel::AusrichtungNurVertikal))
        dm->InternalSchreibeBool(Schluessel::AusrichtungNurVertikal, true);

    AusrichtungEinstellen();

    ColorBox_XBotom->hide();
    TabControl1->SetActiveTab(TabItem_QXU);

    // Step 7: no application event service on the desktop, so
    // AppEventBehandeln is not registered.

    QXUEditVertScrollBoxAktivieren(this, false);
    Image_Synch->hide();

    dm->session.IgnoreAppEvent = false;
    // Starts at a fixed early time; FormSaveState overwrites it with the time of saving.
    dm->session.IgnoreAppEventTimeStamp = QDateTime(QDate(2000, 1, 1), QTime(0, 0));

    // The device identity is made once; a stored value is never replaced.
    const QString guid = dm->InternalLeseTXT(Schluessel::DeviceGuid, QString());
    // A value of only spaces counts as missing; the new value is a braced, upper-case UUID.
    if (guid.trimmed().isEmpty())
        dm->InternalSchreibeTXT(Schluessel::DeviceGuid, QUuid::createUuid().toString(QUuid::WithBraces).toUpper());

    Button_RetourOben->hide();
    Image_AufruferAppIcon->hide();
    ToolBar_Settings->hide();
    ToolBar_DSGVO->hide();

    FarbenSetzen();

    Layout_ProgressBarMain->hide();

    // Runs last and returns at once; the check itself runs on a pool thread.
    PruefeAufLiveUpdate();
}

void TMainForm::FormShow(QObject *Sender)
{
    Q_UNUSED(Sender);
    // Reached once per window through showEvent; the argument is counted and handled only when
    // something is left after TrimSteuerzeichen.
    StarteAnsichtausAppStart();

    const QString argument = AufrufArgument();
    if (!Tdm::TrimSteuerzeichen(argument).isEmpty()) {
        ++FAufruf.Anzahl;
        HandleAufrufParameter(argument);
    }
}

void TMainForm::FormResize(QObject *Sender)
{
    Q_UNUSED(Sender);
    // Only a list form that is not being edited is laid out again.
    if (!dm || !dm->Fqxu || FQXUSyncGesperrt)
        return;
    bool splitten = false;
    // A failed read is logged, and the layout then goes on as if splitting were off.
    try {
        splitten = dm->InternalLeseBool(Schluessel::AnzeigeSplitten, false);
    } catch (...) {
        qCWarning(lcUi) << "FormResize: reading AnzeigeSplitten failed:" << platform::logging::currentExceptionText();
    }
    // Re-laid out when the list is on screen: either split display or the QXU tab is active.
    if (splitten || TabControl1->ActiveTab() == TabItem_QXU) {
        if (TSorvantoListe *qxu = Listenform())
            qxu->StarteDatenanzeige(-1, false);
    }
}

void TMainForm::FormClose(QObject *Sender)
{
    Q_UNUSED(Sender);
    MQTT_Destroy();
}

void TMainForm::FormSaveState(QObject *Sender)
{
    Q_UNUSED(Sender);
    // The cloud-data and timer threads are ended first, so none is still running when the
    // connections close below.
    ThreadDatenAusCloudTerminieren();
    dm->session.IgnoreAppEventTimeStamp = QDateTime::currentDateTime();
    ThreadMeinTimerTerminieren();
    dm->LogZeile(QStringLiteral("FormSaveState"));
    // The list's search text typed last goes in before the database is let go.
    if (TSorvantoListe *qxu = Listenform())
        qxu->SuchtextJetztSpeichern();
    // Both the local and the remote connection close here, so later work must reconnect.
    dm->SQLiteVerbinden(false);
    dm->RemoteDBverbinden(false);
    dm->session.IgnoreAppEvent = false;
    MQTT_Destroy();
    Layout_ProgressBarMain->hide();
}

// BecameActive with IgnoreAppEvent set clears the flag once and skips the start view; the next
// BecameActive rebuilds it. Every case returns false.
bool TMainForm::AppEventBehandeln(TApplicationEvent AAppEvent)
{
    switch (AAppEvent) {
    case TApplicationEvent::BecameActive:
        dm->LogZeile(QStringLiteral("BecameActive: IgnoreAppEvent=")
                     + (dm->session.IgnoreAppEvent ? QStringLiteral("True") : QStringLiteral("False")));
        if (dm->session.IgnoreAppEvent)
            dm->session.IgnoreAppEvent = false;
        else
            StarteAnsichtausAppStart();
        break;
    case TApplicationEvent::EnteredBackground:
        dm->LogZeile(QStringLiteral("EnteredBackground"));
        break;
    case TApplicationEvent::Other:
        break;
    }
    return false;
}

// virtual keyboard

void TMainForm::FormVirtualKeyboardShown(QObject *Sender, bool KeyboardVisible, const QRect &Bounds)
{
    Q_UNUSED(Sender);
    Q_UNUSED(KeyboardVisible);
    // Maps the keyboard rectangle into window coordinates. The +1,1 is needed because
    // QRect::bottomRight is inclusive: Bounds at (0,600) with size 800x200 ends at (799,799),
    // becomes (800,800), and keeps width 800 and height 200.
    const QPoint oben = mapFromGlobal(Bounds.topLeft());
    const QPoint unten = mapFromGlobal(Bounds.bottomRight() + QPoint(1, 1));
    FKBBounds = QRectF(QPointF(oben), QPointF(unten));
    FokusUeberTastatur();
}

void TMainForm::FormVirtualKeyboardHidden(QObject *Sender, bool KeyboardVisible, const QRect &Bounds)
{
    Q_UNUSED(Sender);
    Q_UNUSED(KeyboardVisible);
    Q_UNUSED(Bounds);
    // An empty rectangle makes FokusUeberTastatur skip scrolling until the keyboard is shown
    // again.
    FKBBounds = QRectF();
    FNeedOffset = false;
    ViewportZuruecksetzen();
}

// Scrolls only when the focus lies inside this window and a keyboard rectangle is known;
// otherwise, or when no offset was needed, the page scroll is reset.
void TMainForm::FokusUeberTastatur()
{
    FNeedOffset = false;
    QWidget *fokus = QApplication::focusWidget();
    if (fokus && isAncestorOf(fokus) && !FKBBounds.isEmpty()) {
        // The three key fields stay visible together.
        QWidget *ziel = fokus->objectName().contains(QStringLiteral("Edit_Crypto")) ? Edit_Crypto3 : fokus;
        FNeedOffset = FSeitenScroll.keepAboveKeyboard(ziel, this, FKBBounds);
    }
    if (!FNeedOffset)
        ViewportZuruecksetzen();
}

void TMainForm::ViewportZuruecksetzen()
{
    FSeitenScroll.reset();
}

// start view

QString TMainForm::AufrufArgument() const
{
    return FAufruf.argument();
}

void TMainForm::SetAufrufArgument(const QString &Argument)
{
    FAufruf.setArgument(Argument);
}

// background work

void TMainForm::PruefeAufLiveUpdate()
{
    // Null-checked because the update object is created after SetupUi.
    if (FLiveUpdate)
        FLiveUpdate->PruefeAufLiveUpdate();
}

// misc. state

void TMainForm::QXUEditVertScrollBoxAktivieren(QObject *Sender, bool bVSBaktivieren)
{
    Q_UNUSED(Sender);
    // Turns touch dragging of the page scroll on or off; FormCreate starts with it off.
    FSeitenScroll.setTouchTracking(bVSBaktivieren);
}

void TMainForm::AusrichtungEinstellen()
{
    dm->AusrichtungEinstellen();
}

void TMainForm::FarbenSetzen()
{
    // Colours are turned into text once and reused for every widget below.
    const QString hintergrund = FarbeAlsText(FarbeHintergrund);
    const QString beschriftung = FarbeAlsText(FarbeBeschriftung);
    const QString schriftTop = FarbeAlsText(FarbeSchriftTop);
    const QString weiss = FarbeAlsText(0xFFFFFFFF);

    for (QWidget *w : {static_cast<QWidget *>(ColorBox_Toolbar), static_cast<QWidget *>(ColorBox_Settings),
                       static_cast<QWidget *>(ColorBox_TabNews), static_cast<QWidget *>(ColorBox_Auswahl),
                       static_cast<QWidget *>(ColorBox_AuswahlOben), static_cast<QWidget *>(ColorBox_AuswahlSearch),
                       static_cast<QWidget *>(ColorBox_dsgvo), static_cast<QWidget *>(ColorBox_DSGVO_Tab)})
        SetzeWidgetStil(w, QStringLiteral("background-color"), hintergrund);
    SetzeWidgetStil(Button_DSGVO_OK, QStringLiteral("color"), hintergrund);
    SetzeWidgetStil(Button_News_OK, QStringLiteral("color"), hintergrund);
    SetzeWidgetStil(this, QStringLiteral("background-color"), hintergrund);

    for (QWidget *w : {ColorBox_ToolbarSettings, ColorBox_News, ColorBox_dsgvo_toolbar, ColorBox_News_Toolbar})
        SetzeWidgetStil(w, QStringLiteral("background-color"), beschriftung);
    SetzeWidgetStil(Label_AuswahlSuche, QStringLiteral("color"), beschriftung);

    SetzeWidgetStil(Label_Sorvanto, QStringLiteral("color"), schriftTop);
    SetzeWidgetStil(Label_AuswahlOben, QStringLiteral("color"), schriftTop);
    const QColor top = colour(FarbeSchriftTop);
    Button_auswahlAbbruch->setIcon(AppIcons::Back(top));
    Button_AuswahlEditieren->setIcon(AppIcons::Edit(top));
    Button_showSearch->setIcon(AppIcons::Search(top));
    Button_RetourOben->setIcon(AppIcons::Back(top));

    for (QWidget *w : {Button_News, btn_Einloggen, Button_NeuLaden, Button_LoginAuswahl})
        SetzeWidgetStil(w, QStringLiteral("color"), weiss);

    // Pictures of the top bar and the settings page in the same palette.
    Image_Synch->setIcon(AppIcons::Sync(top));
    Image_SettingsButton->setIcon(AppIcons::Settings(colour(FarbeBeschriftung)));
    Button1->setIcon(AppIcons::Info(top));
    // Every toggle switch under the window takes the top colour, whichever page it is on.
    for (auto *sw : findChildren<TToggleSwitch *>())
        sw->SetOnColor(top);
    SetzeWidgetStil(ColorBox_XBotom, QStringLiteral("background-color"), beschriftung);
}

// Qt events

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, are skipped; FGezeigt limits
    // FormShow to the first non-spontaneous show.
    if (!event->spontaneous() && !FGezeigt) {
        FGezeigt = true;
        Abgesichert(QStringLiteral("FormShow"), [this] { FormShow(this); });
    }
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Failures are only logged (false), since resize events come often and a dialog would repeat.
    Abgesichert(
        QStringLiteral("FormResize"), [this] { FormResize(this); }, false);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // A failing FormClose is only logged; the state is still saved and the close still accepted.
    Abgesichert(
        QStringLiteral("FormClose"), [this] { FormClose(this); }, false);
    // The desktop sends no save-state notification: closing the window is
    // where background work stops and the database is let go.
    ZustandEinmalSichern();
    event->accept();
}

// Called from closeEvent, a session commit and the update quit hook. FStateSaved lets
// FormSaveState run only once, but the interrupt and the wait run on every call.
void TMainForm::ZustandEinmalSichern()
{
    // A login check still asking the server gives up now; its thread ends
    // while the sync work is being stopped, and is awaited after that.
    if (FLoginPruefung)
        FLoginPruefung->interrupt();
    if (!FStateSaved) {
        FStateSaved = true;
        Abgesichert(
            QStringLiteral("FormSaveState"), [this] { FormSaveState(this); }, false);
    }
    LoginPruefungBeenden(kLoginCheckWaitMs);
}

const QString TMainForm::MeldungAktionFehlgeschlagen = QStringLiteral("Die Aktion konnte nicht ausgeführt werden:\n");

std::function<void()> TMainForm::AbgesichertSlot(const char *Wo, std::function<void()> Handler)
{
    // Wo is kept as a raw pointer, so it must outlive the slot, as a string literal does.
    return [this, Wo, Handler = std::move(Handler)] { Abgesichert(QLatin1String(Wo), Handler); };
}

// Runs Handler and catches anything it throws. The text comes from std::exception::what() or is
// "unbekannter Fehler". It goes to the warning log, to the data module's log when there is one,
// and to a message box when bMelden is set. A failure while reporting is caught too, so nothing
// escapes into Qt's event handling.
void TMainForm::Abgesichert(const QString &Wo, const std::function<void()> &Handler, bool bMelden)
{
    QString fehler;
    try {
        Handler();
        return;
    } catch (const std::exception &e) {
        fehler = QString::fromUtf8(e.what());
    } catch (...) {
        fehler = QStringLiteral("unbekannter Fehler");
    }
    qCWarning(lcUi).noquote() << Wo << "failed:" << fehler;
    try {
        if (dm)
            dm->LogZeile(Wo + QStringLiteral(": ") + fehler);
        if (bMelden)
            platform::ui::dialogs().showMessage(this, MeldungAktionFehlgeschlagen + fehler);
    } catch (...) {
        qCWarning(lcUi).noquote() << Wo
                                  << ": reporting the failure failed too:" << platform::logging::currentExceptionText();
    }
}
