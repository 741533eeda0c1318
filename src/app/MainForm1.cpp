#include "app/MainForm1.h"
#include "app/ListWidgetEntries.h"

#include "app/AppIcons.h"
#include "app/AuswahlItemDelegate.h"
#include "app/ClickLabel.h"
#include "app/LiveUpdate.h"
#include "app/ToggleSwitch.h"
#include "platform/logging.h"
#include "platform/ui/Dialogs.h"
#include "records/SorvantoListe.h"
#include "store/DM_Sqlite1.h"
#include "store/dm1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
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
#include <QScrollBar>
#include <QScroller>
#include <QSessionManager>
#include <QShowEvent>
#include <QTextBrowser>
#include <QToolButton>
#include <QThread>
#include <QUuid>
#include <QVBoxLayout>
#include <QtMath>

TMainForm *MainForm = nullptr;

const QString TMainForm::WebSeite = QStringLiteral("https://www.sorvanto.example");

namespace {

// The device-class view of the window (owned by the window).
TMyCustomMultiView *MyCustomMultiView = nullptr;

// How long closing waits for a login check that was told to stop (it
// leaves its network wait within about a second).
constexpr int kLoginPruefungWarteMs = 2000;

// Layout sizes of a touch screen: rows and buttons a finger can hit.
constexpr int kBarHoehe = 60;
constexpr int kZeileHoehe = 52;
constexpr int kIconGroesse = 30;

QColor farbe(QRgb c)
{
    return QColor::fromRgba(c);
}

template <typename W>
W *benannt(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

QLabel *neuesLabel(const QString &name, const QString &text, QWidget *parent = nullptr)
{
    auto *l = benannt(new QLabel(text, parent), name);
    return l;
}

QToolButton *neuerIconButton(const QString &name, QWidget *parent = nullptr)
{
    auto *b = benannt(new QToolButton(parent), name);
    b->setIconSize(QSize(kIconGroesse, kIconGroesse));
    b->setFixedSize(48, 48);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton *neuerBarButton(const QString &name, const QString &text)
{
    auto *b = benannt(new QPushButton(text), name);
    b->setProperty("barButton", true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFlat(true);
    return b;
}

QFrame *neueKarte(const QString &name)
{
    auto *f = benannt(new QFrame, name);
    f->setProperty("card", true);
    return f;
}

QLabel *neuerAbschnitt(const QString &name, const QString &text)
{
    auto *l = neuesLabel(name, text);
    l->setProperty("sectionTitle", true);
    return l;
}

const char *kBasisStil = R"(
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

// ------------------------------------------------------------ style helpers

QString FarbeAlsText(QRgb c)
{
    const QColor col = QColor::fromRgba(c);
    if (col.alpha() == 255)
        return col.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(col.red()).arg(col.green()).arg(col.blue()).arg(col.alpha());
}

void SetzeWidgetStil(QWidget *w, const QString &property, const QString &value)
{
    if (!w)
        return;
    QVariantMap stil = w->property("_widgetStil").toMap();
    stil.insert(property, value);
    w->setProperty("_widgetStil", stil);
    QString regeln;
    for (auto it = stil.cbegin(); it != stil.cend(); ++it)
        regeln += it.key() + QStringLiteral(": ") + it.value().toString() + QStringLiteral("; ");
    w->setStyleSheet(QStringLiteral("#") + w->objectName() + QStringLiteral(" { ") + regeln + QStringLiteral("}"));
}

// ------------------------------------------------------------------ window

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
    SetupUi();
    VerbindeLoginSeiten();
    VerbindeSettingsSeiten();

    FLiveUpdate = new LiveUpdate(this);
    FLiveUpdate->setButton(Button_UpdateVerfuegbar);
    FLiveUpdate->setDialogParent(this);
    // The updater replaces the program file: stop the background work and let
    // go of the database before the program ends.
    FLiveUpdate->setQuitHook([this] {
        ZustandEinmalSichern();
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    connect(Button_UpdateVerfuegbar, &QPushButton::clicked, FLiveUpdate, &LiveUpdate::Button_UpdateVerfuegbarClick);

    try {
        FormCreate(this);
    } catch (...) {
        // The window is not made: nothing may point at it afterwards.
        if (MainForm == this)
            MainForm = nullptr;
        dm->SetLogAktivAbfrage({});
        dm->SetLogListView(nullptr);
        throw;
    }
}

TMainForm::~TMainForm()
{
    LoginPruefungBeenden(kLoginPruefungWarteMs);
    // The list form is the window's: it goes first, so that nothing reaches
    // it through the data module afterwards.
    if (TSorvantoListe *qxu = Listenform()) {
        dm->Fqxu = nullptr;
        delete qxu;
    }
    if (dm) {
        dm->SetLogAktivAbfrage({});
        dm->SetLogListView(nullptr);
    }
    if (MyCustomMultiView && MyCustomMultiView->parent() == this)
        MyCustomMultiView = nullptr;
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::SetupUi()
{
    auto *client = benannt(new QWidget, QStringLiteral("MainFormClient"));
    client->setStyleSheet(QString::fromLatin1(kBasisStil));
    auto *outer = new QVBoxLayout(client);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    outer->addWidget(BaueTopBar());

    VertScrollBox_App = benannt(new QScrollArea, QStringLiteral("VertScrollBox_App"));
    VertScrollBox_App->setWidgetResizable(true);
    VertScrollBox_App->setFrameShape(QFrame::NoFrame);
    VertScrollBox_App->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FScrollInhalt = benannt(new QWidget, QStringLiteral("VertScrollBox_AppInhalt"));
    auto *inhalt = new QVBoxLayout(FScrollInhalt);
    inhalt->setContentsMargins(0, 0, 0, 0);
    inhalt->setSpacing(0);

    TabControl1 = benannt(new TTabControl, QStringLiteral("TabControl1"));
    inhalt->addWidget(TabControl1);

    TabItem_QXU = benannt(new QWidget, QStringLiteral("TabItem_QXU"));
    auto *qxu = new QVBoxLayout(TabItem_QXU);
    qxu->setContentsMargins(0, 0, 0, 0);
    ContainerLayout = benannt(new QWidget, QStringLiteral("ContainerLayout"));
    auto *container = new QVBoxLayout(ContainerLayout);
    container->setContentsMargins(0, 0, 0, 0);
    container->setSpacing(0);
    qxu->addWidget(ContainerLayout);

    TabControl1->addWidget(TabItem_QXU);
    TabControl1->addWidget(BaueSettingsSeite());
    TabControl1->addWidget(BaueAuswahlSeite());
    TabControl1->addWidget(BaueLogSeite());
    TabControl1->addWidget(BaueNewsSeite());
    TabControl1->addWidget(BaueDSGVOSeite());
    // The log page exists but is not reachable: nothing makes it visible.
    TabControl1->SetTabVisible(TabItem_log, false);
    connect(TabControl1, &TTabControl::Change, this, &TMainForm::TabControl1Change);

    VertScrollBox_App->setWidget(FScrollInhalt);
    outer->addWidget(VertScrollBox_App, 1);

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

    dm->SetLogListView(ListWidgetEntries::of(ListView_LOG));
    dm->SetLogAktivAbfrage([this] { return TabControl1 && TabControl1->IsTabVisible(TabItem_log); });

#ifndef QT_NO_SESSIONMANAGER
    // A log-off ends the program without closing the window first.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { ZustandEinmalSichern(); });
#endif
}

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
    LabelSyncFortschritt->hide();
    Button_UpdateVerfuegbar = benannt(new QPushButton(QStringLiteral("Update verfügbar...")),
                                      QStringLiteral("Button_UpdateVerfuegbar"));
    Button_UpdateVerfuegbar->setCursor(Qt::PointingHandCursor);
    Button_UpdateVerfuegbar->setFocusPolicy(Qt::NoFocus);
    Button_UpdateVerfuegbar->hide();
    Image_Synch = neuerIconButton(QStringLiteral("Image_Synch"));
    Image_Synch->setToolTip(QStringLiteral("Synchronisation läuft"));
    Image_SettingsButton = neuerIconButton(QStringLiteral("Image_SettingsButton"));
    Image_SettingsButton->setToolTip(QStringLiteral("Einstellungen"));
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

QWidget *TMainForm::BaueSettingsSeite()
{
    TabItem_Settings = benannt(new QWidget, QStringLiteral("TabItem_Settings"));
    auto *seite = new QVBoxLayout(TabItem_Settings);
    seite->setContentsMargins(0, 0, 0, 0);
    ColorBox_Settings = benannt(new QFrame, QStringLiteral("ColorBox_Settings"));
    seite->addWidget(ColorBox_Settings);
    auto *box = new QVBoxLayout(ColorBox_Settings);
    box->setContentsMargins(0, 0, 0, 0);

    VertScrollBox_Settings = benannt(new QScrollArea, QStringLiteral("VertScrollBox_Settings"));
    VertScrollBox_Settings->setWidgetResizable(true);
    VertScrollBox_Settings->setFrameShape(QFrame::NoFrame);
    VertScrollBox_Settings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->addWidget(VertScrollBox_Settings);

    auto *inhalt = benannt(new QWidget, QStringLiteral("Layout_SettingsInhalt"));
    auto *zentriert = new QHBoxLayout(inhalt);
    zentriert->setContentsMargins(16, 18, 16, 24);
    // One column, centred and kept readable on wide windows.
    auto *spalteWidget = benannt(new QWidget, QStringLiteral("Layout_SettingsSpalte"));
    spalteWidget->setMaximumWidth(680);
    auto *spalte = new QVBoxLayout(spalteWidget);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(10);
    zentriert->addStretch(1);
    zentriert->addWidget(spalteWidget, 100);
    zentriert->addStretch(1);

    // Company, user and version.
    auto *kopf = new QHBoxLayout;
    auto *namen = new QVBoxLayout;
    namen->setSpacing(2);
    label_Firmaname = neuesLabel(QStringLiteral("label_Firmaname"), QStringLiteral("Bitte zuerst Anmelden"));
    label_Firmaname->setWordWrap(true);
    Label_UserName = neuesLabel(QStringLiteral("Label_UserName"), QStringLiteral("Benutzer"));
    namen->addWidget(label_Firmaname);
    namen->addWidget(Label_UserName);
    kopf->addLayout(namen, 1);
    Label_AppVersion = neuesLabel(QStringLiteral("Label_AppVersion"), VersionsText);
    Label_AppVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);
    kopf->addWidget(Label_AppVersion, 0, Qt::AlignTop);
    spalte->addLayout(kopf);

    Label_ServerVersionInfo = neuesLabel(QStringLiteral("Label_ServerVersionInfo"),
                                         QStringLiteral("Server-Update:\rBitte aktualisieren sie ihren TARN-Server."));
    Label_ServerVersionInfo->setWordWrap(true);
    Label_ServerVersionInfo->hide();
    spalte->addWidget(Label_ServerVersionInfo);

    // Login fields.
    spalte->addSpacing(6);
    spalte->addWidget(neuerAbschnitt(QStringLiteral("Label_AbschnittAnmeldung"), QStringLiteral("ANMELDUNG")));
    auto *login = neueKarte(QStringLiteral("Layout_Login"));
    auto *lg = new QGridLayout(login);
    lg->setContentsMargins(16, 14, 16, 14);
    lg->setHorizontalSpacing(14);
    lg->setVerticalSpacing(10);
    auto feld = [&](int zeile, QLabel *&caption, const QString &cname, const QString &text, QLineEdit *&edit,
                    const QString &ename) {
        caption = neuesLabel(cname, text);
        caption->setMinimumWidth(110);
        edit = benannt(new QLineEdit, ename);
        caption->setBuddy(edit);
        lg->addWidget(caption, zeile, 0);
        lg->addWidget(edit, zeile, 1);
    };
    feld(0, Label_FirmaPin, QStringLiteral("Label_FirmaPin"), QStringLiteral("Firma-Pin"), Edit_FirmaPin,
         QStringLiteral("Edit_FirmaPin"));
    feld(1, Label_FirmaKennwort, QStringLiteral("Label_FirmaKennwort"), QStringLiteral("Kennwort"),
         Edit_FirmaKennwort, QStringLiteral("Edit_FirmaKennwort"));
    feld(2, Label_UserKurz, QStringLiteral("Label_UserKurz"), QStringLiteral("User kurz"), Edit_userKurz,
         QStringLiteral("Edit_userKurz"));
    feld(3, Label_UserKennwort, QStringLiteral("Label_UserKennwort"), QStringLiteral("Kennwort"),
         Edit_userKennwort, QStringLiteral("Edit_userKennwort"));
    // Hints for a first login; the captions alone do not tell the two passwords apart.
    Edit_FirmaPin->setPlaceholderText(QStringLiteral("Pin Ihrer Firma (Ziffern)"));
    Edit_FirmaKennwort->setPlaceholderText(QStringLiteral("Kennwort der Firma"));
    Edit_userKurz->setPlaceholderText(QStringLiteral("Ihr Benutzerkürzel"));
    Edit_userKennwort->setPlaceholderText(QStringLiteral("Ihr persönliches Kennwort"));
    // The PIN field also takes the sample account's name, so it takes any text.
    Edit_FirmaPin->setInputMethodHints(Qt::ImhDigitsOnly);
    Edit_FirmaKennwort->setEchoMode(QLineEdit::Password);
    Edit_userKennwort->setEchoMode(QLineEdit::Password);
    Edit_userKurz->setInputMethodHints(Qt::ImhNoAutoUppercase);

    Label_TextVerschluesselung = neuesLabel(QStringLiteral("Label_TextVerschluesselung"),
                                            QStringLiteral("Verschlüsselung:"));
    lg->addWidget(Label_TextVerschluesselung, 4, 0, 1, 2);
    lg->setRowMinimumHeight(4, 34);
    auto *keys = new QHBoxLayout;
    keys->setSpacing(12);
    auto key = [&](QLabel *&caption, const QString &cname, const QString &text, QLineEdit *&edit,
                   const QString &ename) {
        auto *k = new QVBoxLayout;
        k->setSpacing(4);
        caption = neuesLabel(cname, text);
        edit = benannt(new QLineEdit, ename);
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        edit->setAlignment(Qt::AlignCenter);
        caption->setBuddy(edit);
        k->addWidget(caption);
        k->addWidget(edit);
        keys->addLayout(k, 1);
    };
    key(Label_Crypto1, QStringLiteral("Label_Crypto1"), QStringLiteral("Key 1"), Edit_Crypto1,
        QStringLiteral("Edit_Crypto1"));
    key(Label_Crypto2, QStringLiteral("Label_Crypto2"), QStringLiteral("Key 2"), Edit_Crypto2,
        QStringLiteral("Edit_Crypto2"));
    key(Label_Crypto3, QStringLiteral("Label_Crypto3"), QStringLiteral("Key 3"), Edit_Crypto3,
        QStringLiteral("Edit_Crypto3"));
    lg->addLayout(keys, 5, 0, 1, 2);
    lg->setColumnStretch(1, 1);
    spalte->addWidget(login);

    // Display and sync settings.
    spalte->addSpacing(6);
    spalte->addWidget(neuerAbschnitt(QStringLiteral("Label_AbschnittEinstellungen"), QStringLiteral("EINSTELLUNGEN")));
    auto *einst = neueKarte(QStringLiteral("Layout_Einstellungen"));
    auto *el = new QVBoxLayout(einst);
    el->setContentsMargins(0, 4, 0, 4);
    el->setSpacing(0);
    auto zeile = [&](QWidget *&layout, const QString &lname, QLabel *&caption, const QString &cname,
                     const QString &text, QWidget *steuer) {
        auto *row = benannt(new QFrame, lname);
        row->setMinimumHeight(kZeileHoehe);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(16, 4, 16, 4);
        caption = neuesLabel(cname, text);
        caption->setWordWrap(true);
        h->addWidget(caption, 1);
        h->addWidget(steuer, 0, Qt::AlignVCenter);
        el->addWidget(row);
        layout = row;
    };
    auto schalter = [](const QString &name) { return benannt(new TToggleSwitch, name); };
    Switch1 = schalter(QStringLiteral("Switch1"));
    zeile(Layout_SettingSplitt, QStringLiteral("Layout_SettingSplitt"), Label_Switch1, QStringLiteral("Label_Switch1"),
          QStringLiteral("Anzeige splitten"), Switch1);
    Switch2 = schalter(QStringLiteral("Switch2"));
    zeile(Layout_SettingsGoogleMaps, QStringLiteral("Layout_SettingsGoogleMaps"), Label_Switch2,
          QStringLiteral("Label_Switch2"), QStringLiteral("Verwende Google Maps (Anstelle der Apple Karten App)"),
          Switch2);
    Layout_SettingsGoogleMaps->hide();
    Switch_30Sekunden = schalter(QStringLiteral("Switch_30Sekunden"));
    zeile(Layout_Setting30Sekunden, QStringLiteral("Layout_Setting30Sekunden"), Label_30Sekunden,
          QStringLiteral("Label_30Sekunden"), QStringLiteral("Alle 30 Sekunden aktualisieren (bei geöffneter App)"),
          Switch_30Sekunden);
    ComboBox_BilderPixel = benannt(new QComboBox, QStringLiteral("ComboBox_BilderPixel"));
    ComboBox_BilderPixel->addItems({QStringLiteral("1024 px"), QStringLiteral("2048 px"), QStringLiteral("3072 px"),
                                    QStringLiteral("4096 px")});
    ComboBox_BilderPixel->setMinimumWidth(130);
    zeile(Layout_SettingBilderPixel, QStringLiteral("Layout_SettingBilderPixel"), Label_BilderPixel,
          QStringLiteral("Label_BilderPixel"), QStringLiteral("Bilder verkleinern auf"), ComboBox_BilderPixel);
    Switch_BilderSpeichern = schalter(QStringLiteral("Switch_BilderSpeichern"));
    zeile(Layout_SettingBilderSpeichern, QStringLiteral("Layout_SettingBilderSpeichern"), Label_BilderSpeichern,
          QStringLiteral("Label_BilderSpeichern"), QStringLiteral("Bilder zusätzlich auf Gerät speichern"),
          Switch_BilderSpeichern);
    Layout_SettingBilderSpeichern->hide();
    Switch_DateienLoeschen = schalter(QStringLiteral("Switch_DateienLoeschen"));
    zeile(Layout_SettingDateienLoeschen, QStringLiteral("Layout_SettingDateienLoeschen"), Label_DateienLoeschen,
          QStringLiteral("Label_DateienLoeschen"), QStringLiteral("Temporäre Daten jetzt aufräumen"),
          Switch_DateienLoeschen);
    Switch_Ausrichtung = schalter(QStringLiteral("Switch_Ausrichtung"));
    zeile(Layout_SettingAusrichtung, QStringLiteral("Layout_SettingAusrichtung"), Label_Ausrichtung,
          QStringLiteral("Label_Ausrichtung"), QStringLiteral("App nur Aufrecht (vertikal) verwenden"),
          Switch_Ausrichtung);
    spalte->addWidget(einst);

    // Times of the last syncs and the privacy link.
    spalte->addSpacing(6);
    spalte->addWidget(neuerAbschnitt(QStringLiteral("Label_AbschnittSync"), QStringLiteral("SYNCHRONISATION")));
    auto *sync = neueKarte(QStringLiteral("Layout_SyncZeiten"));
    el = new QVBoxLayout(sync);
    el->setContentsMargins(0, 4, 0, 4);
    el->setSpacing(0);
    QWidget *dummy = nullptr;
    Label_DTLocalFullSync = neuesLabel(QStringLiteral("Label_DTLocalFullSync"), QStringLiteral("-"));
    zeile(dummy, QStringLiteral("Layout_DTLocalFullSync"), Label_TextDTLocalFullSync,
          QStringLiteral("Label_TextDTLocalFullSync"), QStringLiteral("Letzter kompleter lokaler Sync"),
          Label_DTLocalFullSync);
    Label_DTServer = neuesLabel(QStringLiteral("Label_DTServer"), QStringLiteral("-"));
    zeile(dummy, QStringLiteral("Layout_DTServer"), Label_TextDTServer, QStringLiteral("Label_TextDTServer"),
          QStringLiteral("Letzter Server Sync"), Label_DTServer);
    Button1 = neuerIconButton(QStringLiteral("Button1"));
    Button1->setToolTip(QStringLiteral("Datenschutz"));
    zeile(dummy, QStringLiteral("Layout_InfoDatenschutz"), Label_InfoDatenschutz,
          QStringLiteral("Label_InfoDatenschutz"), QStringLiteral("Informationen zum Datenschutz:"), Button1);
    spalte->addWidget(sync);
    spalte->addStretch(1);

    VertScrollBox_Settings->setWidget(inhalt);
    return TabItem_Settings;
}

QWidget *TMainForm::BaueAuswahlSeite()
{
    TabItem_Auswahl = benannt(new QWidget, QStringLiteral("TabItem_Auswahl"));
    auto *seite = new QVBoxLayout(TabItem_Auswahl);
    seite->setContentsMargins(0, 0, 0, 0);
    ColorBox_Auswahl = benannt(new QFrame, QStringLiteral("ColorBox_Auswahl"));
    seite->addWidget(ColorBox_Auswahl);
    auto *box = new QVBoxLayout(ColorBox_Auswahl);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    ColorBox_AuswahlOben = benannt(new QFrame, QStringLiteral("ColorBox_AuswahlOben"));
    ColorBox_AuswahlOben->setFixedHeight(kBarHoehe - 4);
    auto *oben = new QHBoxLayout(ColorBox_AuswahlOben);
    oben->setContentsMargins(8, 0, 8, 0);
    Button_auswahlAbbruch = neuerIconButton(QStringLiteral("Button_auswahlAbbruch"));
    Button_auswahlAbbruch->setToolTip(QStringLiteral("Zurück"));
    Label_AuswahlOben = neuesLabel(QStringLiteral("Label_AuswahlOben"), QStringLiteral("Login-Daten"));
    Label_AuswahlOben->setAlignment(Qt::AlignCenter);
    Button_AuswahlEditieren = neuerIconButton(QStringLiteral("Button_AuswahlEditieren"));
    Button_AuswahlEditieren->setCheckable(true);
    Button_AuswahlEditieren->setToolTip(QStringLiteral("Bearbeiten"));
    Button_showSearch = neuerIconButton(QStringLiteral("Button_showSearch"));
    Button_showSearch->setText(QStringLiteral("Fertig"));
    Button_showSearch->setToolTip(QStringLiteral("Suche"));
    oben->addWidget(Button_auswahlAbbruch);
    oben->addSpacing(48); // balances the two buttons on the right
    oben->addWidget(Label_AuswahlOben, 1);
    oben->addWidget(Button_AuswahlEditieren);
    oben->addWidget(Button_showSearch);
    box->addWidget(ColorBox_AuswahlOben);

    Layout_Search = benannt(new QWidget, QStringLiteral("Layout_Search"));
    auto *ls = new QVBoxLayout(Layout_Search);
    ls->setContentsMargins(0, 0, 0, 0);
    ColorBox_AuswahlSearch = benannt(new QFrame, QStringLiteral("ColorBox_AuswahlSearch"));
    ls->addWidget(ColorBox_AuswahlSearch);
    auto *such = new QHBoxLayout(ColorBox_AuswahlSearch);
    such->setContentsMargins(14, 8, 10, 8);
    such->setSpacing(10);
    Label_AuswahlSuche = neuesLabel(QStringLiteral("Label_AuswahlSuche"), QStringLiteral("Suche:"));
    Edit_AuswahlSearch = benannt(new QLineEdit, QStringLiteral("Edit_AuswahlSearch"));
    Label_AuswahlSuche->setBuddy(Edit_AuswahlSearch);
    btnEdit_AuswahlClear = neuerIconButton(QStringLiteral("btnEdit_AuswahlClear"));
    btnEdit_AuswahlClear->setIcon(AppIcons::Clear(QColor(0xA8, 0xA8, 0x9C)));
    btnEdit_AuswahlClear->setIconSize(QSize(22, 22));
    btnEdit_AuswahlClear->setFixedSize(40, 40);
    such->addWidget(Label_AuswahlSuche);
    such->addWidget(Edit_AuswahlSearch, 1);
    such->addWidget(btnEdit_AuswahlClear);
    Layout_Search->hide();
    box->addWidget(Layout_Search);

    // What the list is for, and what to do when it is empty.
    Label_AuswahlHinweis = neuesLabel(QStringLiteral("Label_AuswahlHinweis"), QString());
    Label_AuswahlHinweis->setWordWrap(true);
    Label_AuswahlHinweis->setContentsMargins(16, 10, 16, 6);
    box->addWidget(Label_AuswahlHinweis);

    ListView_Auswahl = benannt(new QListWidget, QStringLiteral("ListView_Auswahl"));
    ListView_Auswahl->setItemDelegate(new TAuswahlItemDelegate(ListView_Auswahl));
    ListView_Auswahl->setUniformItemSizes(true);
    ListView_Auswahl->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    box->addWidget(ListView_Auswahl, 1);
    return TabItem_Auswahl;
}

QWidget *TMainForm::BaueLogSeite()
{
    TabItem_log = benannt(new QWidget, QStringLiteral("TabItem_log"));
    auto *seite = new QVBoxLayout(TabItem_log);
    seite->setContentsMargins(12, 12, 12, 12);
    seite->setSpacing(10);
    ListView_LOG = benannt(new QListWidget, QStringLiteral("ListView_LOG"));
    ListView_LOG->setWordWrap(true);
    ListView_LOG->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    seite->addWidget(ListView_LOG, 1);
    Button_LogClear = benannt(new QPushButton(QStringLiteral("Clear")), QStringLiteral("Button_LogClear"));
    Button_LogClear->setCursor(Qt::PointingHandCursor);
    seite->addWidget(Button_LogClear, 0, Qt::AlignRight);
    return TabItem_log;
}

// The content of the news and the privacy page: the logo and a title, a
// fixed text, and the line with the web site.
static void BaueInfoInhalt(QFrame *box, QLabel *&Bild, const QString &bildName, const QString &titelName,
                           const QString &titel, QTextBrowser *&Memo, const QString &memoName, const QString &html,
                           TClickLabel *&Webseite, const QString &webName)
{
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(24, 20, 24, 16);
    l->setSpacing(12);

    auto *kopf = new QHBoxLayout;
    kopf->setSpacing(14);
    Bild = neuesLabel(bildName, QString());
    Bild->setPixmap(AppIcons::Logo(64, QColor(0x2F, 0x9F, 0xF2), Qt::white));
    Bild->setCursor(Qt::PointingHandCursor);
    kopf->addWidget(Bild);
    kopf->addWidget(neuesLabel(titelName, titel), 1);
    l->addLayout(kopf);

    Memo = benannt(new QTextBrowser, memoName);
    Memo->setOpenLinks(false);
    Memo->setHtml(html);
    l->addWidget(Memo, 1);

    Webseite = benannt(new TClickLabel(QStringLiteral("www.sorvanto.example")), webName);
    Webseite->setCursor(Qt::PointingHandCursor);
    Webseite->setAlignment(Qt::AlignCenter);
    l->addWidget(Webseite);
}

QWidget *TMainForm::BaueNewsSeite()
{
    TabItem_News = benannt(new QWidget, QStringLiteral("TabItem_News"));
    auto *seite = new QVBoxLayout(TabItem_News);
    seite->setContentsMargins(0, 0, 0, 0);
    ColorBox_TabNews = benannt(new QFrame, QStringLiteral("ColorBox_TabNews"));
    seite->addWidget(ColorBox_TabNews);
    BaueInfoInhalt(ColorBox_TabNews, Image2, QStringLiteral("Image2"), QStringLiteral("Label_NewsTitel"),
                   QStringLiteral("Neuigkeiten"), Memo_News, QStringLiteral("Memo_News"),
                   QStringLiteral(
                       "<p><b>TARN für Windows</b></p>"
                       "<p>Ihre Listen und Datensätze stehen auch ohne Verbindung zur Verfügung. Änderungen werden "
                       "gespeichert und beim nächsten Abgleich an den Server übertragen.</p>"
                       "<p>Fotos, Unterschriften und Dokumente gehören zum jeweiligen Datensatz und werden "
                       "automatisch hochgeladen.</p>"
                       "<p>Über das Zahnrad oben rechts erreichen Sie jederzeit die Einstellungen und die Anmeldung.</p>"),
                   Label1, QStringLiteral("Label1"));
    return TabItem_News;
}

QWidget *TMainForm::BaueDSGVOSeite()
{
    TabItem_DSGVO = benannt(new QWidget, QStringLiteral("TabItem_DSGVO"));
    auto *seite = new QVBoxLayout(TabItem_DSGVO);
    seite->setContentsMargins(0, 0, 0, 0);
    ColorBox_DSGVO_Tab = benannt(new QFrame, QStringLiteral("ColorBox_DSGVO_Tab"));
    seite->addWidget(ColorBox_DSGVO_Tab);
    auto *tab = new QVBoxLayout(ColorBox_DSGVO_Tab);
    tab->setContentsMargins(0, 0, 0, 0);
    ColorBox_dsgvo = benannt(new QFrame, QStringLiteral("ColorBox_dsgvo"));
    tab->addWidget(ColorBox_dsgvo);
    BaueInfoInhalt(
        ColorBox_dsgvo, Image_DSGVOLogo, QStringLiteral("Image_DSGVOLogo"), QStringLiteral("Label_DSGVOTitel"),
        QStringLiteral("Datenschutz"), Memo_DSGVO, QStringLiteral("Memo_DSGVO"),
        QStringLiteral(
            "<p>TARN speichert die Listen und Datensätze Ihres Unternehmens in einer Datenbank auf diesem "
            "Gerät, damit Sie auch ohne Verbindung arbeiten können.</p>"
            "<p>Der Abgleich mit dem Server Ihres Unternehmens erfolgt über eine verschlüsselte Verbindung. "
            "Feldinhalte werden zusätzlich mit den Schlüsseln Ihres Unternehmens verschlüsselt übertragen.</p>"
            "<p>Zur Zuordnung von Änderungen wird eine zufällige Gerätekennung erzeugt und mit jeder Änderung "
            "übertragen. Weitere Daten über das Gerät werden nicht erhoben.</p>"
            "<p>Verantwortlich für die Daten ist Ihr Unternehmen. Fragen zum Datenschutz richten Sie bitte an "
            "dessen Datenschutzbeauftragte.</p>"),
        Label_DSGVOWebseite, QStringLiteral("Label_DSGVOWebseite"));
    return TabItem_DSGVO;
}

void TMainForm::BaueBottomBars(QVBoxLayout *outer)
{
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
    TMSFMXProgressBar1 = benannt(new QProgressBar, QStringLiteral("TMSFMXProgressBar1"));
    TMSFMXProgressBar1->setTextVisible(false);
    TMSFMXProgressBar1->setFixedHeight(10);
    TMSFMXProgressBar1->setRange(0, 100);
    TMSFMXProgressBar1->setValue(0);
    Label_AnzahlDateienUpload = neuesLabel(QStringLiteral("Label_AnzahlDateienUpload"), QStringLiteral("x Fotos"));
    p->addWidget(TMSFMXProgressBar1, 1);
    p->addWidget(Label_AnzahlDateienUpload);
    outer->addWidget(Layout_ProgressBarMain);

    ColorBox_XBotom = benannt(new QFrame, QStringLiteral("ColorBox_XBotom"));
    ColorBox_XBotom->setFixedHeight(20);
    outer->addWidget(ColorBox_XBotom);
}

// ---------------------------------------------------------------- handlers

void TMainForm::FormCreate(QObject *Sender)
{
    Q_UNUSED(Sender);
    FiamPhone = false;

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

    if (FiamPhone && !dm->InternalVorhanden(Schluessel::AusrichtungNurVertikal))
        dm->InternalSchreibeBool(Schluessel::AusrichtungNurVertikal, true);

    AusrichtungEinstellen();

    ColorBox_XBotom->hide();
    TabControl1->SetActiveTab(TabItem_QXU);

    // Step 7: no application event service on the desktop, so
    // AppEventBehandeln is not registered.

    QXUEditVertScrollBoxAktivieren(this, false);
    Image_Synch->hide();

    IgnoreAppEvent = false;
    IgnoreAppEventTimeStamp = QDateTime(QDate(2000, 1, 1), QTime(0, 0));

    // The device identity is made once; a stored value is never replaced.
    const QString guid = dm->InternalLeseTXT(Schluessel::DeviceGuid, QString());
    if (guid.trimmed().isEmpty())
        dm->InternalSchreibeTXT(Schluessel::DeviceGuid, QUuid::createUuid().toString(QUuid::WithBraces).toUpper());

    Button_RetourOben->hide();
    Image_AufruferAppIcon->hide();
    ToolBar_Settings->hide();
    ToolBar_DSGVO->hide();

    FarbenSetzen();

    Layout_ProgressBarMain->hide();

    PruefeAufLiveUpdate();
}

void TMainForm::FormShow(QObject *Sender)
{
    Q_UNUSED(Sender);
    StarteAnsichtausAppStart();

    const QString argument = AufrufArgument();
    if (!Tdm::TrimSteuerzeichen(argument).isEmpty()) {
        ++FAufrufParameterAnzahl;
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
    try {
        splitten = dm->InternalLeseBool(Schluessel::AnzeigeSplitten, false);
    } catch (...) {
        qCWarning(lcUi) << "FormResize: reading AnzeigeSplitten failed:" << platform::logging::currentExceptionText();
    }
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
    ThreadDatenAusCloudTerminieren();
    IgnoreAppEventTimeStamp = QDateTime::currentDateTime();
    ThreadMeinTimerTerminieren();
    dm->LogZeile(QStringLiteral("FormSaveState"));
    dm->SQLiteVerbinden(false);
    dm->RemoteDBverbinden(false);
    IgnoreAppEvent = false;
    MQTT_Destroy();
    Layout_ProgressBarMain->hide();
}

bool TMainForm::AppEventBehandeln(TApplicationEvent AAppEvent)
{
    switch (AAppEvent) {
    case TApplicationEvent::BecameActive:
        dm->LogZeile(QStringLiteral("BecameActive: IgnoreAppEvent=")
                     + (IgnoreAppEvent ? QStringLiteral("True") : QStringLiteral("False")));
        if (IgnoreAppEvent)
            IgnoreAppEvent = false;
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

// --------------------------------------------------------- virtual keyboard

void TMainForm::FormVirtualKeyboardShown(QObject *Sender, bool KeyboardVisible, const QRect &Bounds)
{
    Q_UNUSED(Sender);
    Q_UNUSED(KeyboardVisible);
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
    FKBBounds = QRectF();
    FNeedOffset = false;
    ViewportZuruecksetzen();
}

void TMainForm::FokusUeberTastatur()
{
    FNeedOffset = false;
    QWidget *fokus = QApplication::focusWidget();
    if (fokus && isAncestorOf(fokus) && !FKBBounds.isEmpty()) {
        // The three key fields stay visible together.
        QWidget *ziel = fokus->objectName().contains(QStringLiteral("Edit_Crypto")) ? Edit_Crypto3 : fokus;
        QRectF r(QPointF(ziel->mapTo(this, QPoint(0, 0))), QSizeF(ziel->size()));
        QScrollBar *vbar = VertScrollBox_App->verticalScrollBar();
        r.translate(0, vbar->value());
        if (r.intersects(FKBBounds) && FKBBounds.top() < r.bottom()) {
            FNeedOffset = true;
            const int versatz = qCeil(r.bottom() - FKBBounds.top());
            // Let the pages grow beyond the viewport so they can move up.
            FScrollInhalt->setMinimumHeight(VertScrollBox_App->viewport()->height() + versatz);
            FScrollInhalt->adjustSize();
            VertScrollBox_App->widget()->updateGeometry();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            vbar->setRange(0, qMax(vbar->maximum(), versatz));
            vbar->setValue(versatz);
        }
    }
    if (!FNeedOffset)
        ViewportZuruecksetzen();
}

void TMainForm::ViewportZuruecksetzen()
{
    VertScrollBox_App->verticalScrollBar()->setValue(0);
    FScrollInhalt->setMinimumHeight(0);
    FScrollInhalt->updateGeometry();
}

// ------------------------------------------------------------- start view

void TMainForm::HandleAufrufParameter(const QString &Parameter)
{
    // Launch parameters of the sibling apps are not handled yet.
    Q_UNUSED(Parameter);
}

bool TMainForm::AufruferAppAktiv()
{
    // No way leads back to a calling app on this platform.
    Image_AufruferAppIcon->hide();
    return false;
}

QString TMainForm::AufrufArgument() const
{
    if (FAufrufArgumentGesetzt)
        return FAufrufArgument;
    return QCoreApplication::arguments().value(1);
}

void TMainForm::SetAufrufArgument(const QString &Argument)
{
    FAufrufArgument = Argument;
    FAufrufArgumentGesetzt = true;
}

// -------------------------------------------------------- background work

void TMainForm::MQTT_Destroy() {}

void TMainForm::PruefeAufLiveUpdate()
{
    if (FLiveUpdate)
        FLiveUpdate->PruefeAufLiveUpdate();
}

// ------------------------------------------------------------ misc. state

void TMainForm::QXUEditVertScrollBoxAktivieren(QObject *Sender, bool bVSBaktivieren)
{
    Q_UNUSED(Sender);
    if (FVSBTouchTracking == bVSBaktivieren)
        return;
    FVSBTouchTracking = bVSBaktivieren;
    QWidget *flaeche = VertScrollBox_App->viewport();
    // QScroller registers a new recogniser with every grab and never frees
    // the one an ungrab drops, so it is grabbed once and afterwards only
    // the viewport's interest in that gesture is switched.
    if (FScrollGeste == Qt::GestureType(0)) {
        if (!bVSBaktivieren)
            return;
        FScrollGeste = QScroller::grabGesture(flaeche, QScroller::TouchGesture);
        return;
    }
    if (bVSBaktivieren)
        flaeche->grabGesture(FScrollGeste);
    else
        flaeche->ungrabGesture(FScrollGeste);
}

void TMainForm::AusrichtungEinstellen()
{
    dm->AusrichtungEinstellen();
}

void TMainForm::FarbenSetzen()
{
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
    const QColor top = farbe(FarbeSchriftTop);
    Button_auswahlAbbruch->setIcon(AppIcons::Back(top));
    Button_AuswahlEditieren->setIcon(AppIcons::Edit(top));
    Button_showSearch->setIcon(AppIcons::Search(top));
    Button_RetourOben->setIcon(AppIcons::Back(top));

    for (QWidget *w : {Button_News, btn_Einloggen, Button_NeuLaden, Button_LoginAuswahl})
        SetzeWidgetStil(w, QStringLiteral("color"), weiss);

    // Pictures of the top bar and the settings page in the same palette.
    Image_Synch->setIcon(AppIcons::Sync(top));
    Image_SettingsButton->setIcon(AppIcons::Settings(farbe(FarbeBeschriftung)));
    Button1->setIcon(AppIcons::Info(top));
    for (auto *sw : findChildren<TToggleSwitch *>())
        sw->SetOnColor(top);
    SetzeWidgetStil(ColorBox_XBotom, QStringLiteral("background-color"), beschriftung);
}

// ------------------------------------------------------------- Qt events

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous() && !FGezeigt) {
        FGezeigt = true;
        Abgesichert(QStringLiteral("FormShow"), [this] { FormShow(this); });
    }
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Abgesichert(QStringLiteral("FormResize"), [this] { FormResize(this); }, false);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    Abgesichert(QStringLiteral("FormClose"), [this] { FormClose(this); }, false);
    // The desktop sends no save-state notification: closing the window is
    // where background work stops and the database is let go.
    ZustandEinmalSichern();
    event->accept();
}

void TMainForm::ZustandEinmalSichern()
{
    // A login check still asking the server gives up now; its thread ends
    // while the sync work is being stopped, and is awaited after that.
    if (FLoginThread)
        FLoginThread->requestInterruption();
    if (!FStateSaved) {
        FStateSaved = true;
        Abgesichert(QStringLiteral("FormSaveState"), [this] { FormSaveState(this); }, false);
    }
    LoginPruefungBeenden(kLoginPruefungWarteMs);
}

const QString TMainForm::MeldungAktionFehlgeschlagen =
    QStringLiteral("Die Aktion konnte nicht ausgeführt werden:\n");

std::function<void()> TMainForm::AbgesichertSlot(const char *Wo, std::function<void()> Handler)
{
    return [this, Wo, Handler = std::move(Handler)] { Abgesichert(QLatin1String(Wo), Handler); };
}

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
        qCWarning(lcUi).noquote() << Wo << ": reporting the failure failed too:"
                                  << platform::logging::currentExceptionText();
    }
}
