// The settings page (login of the device, keys, switches, sync times), the
// database reset, and the news, privacy and log pages: each built and
// handled here.

#include "app/AppIcons.h"
#include "app/ClickLabel.h"
#include "app/FormWidgets.h"
#include "app/MainForm1.h"
#include "app/ToggleSwitch.h"
#include "app/WidgetStyle.h"
#include "platform/logging.h"
#include "platform/os.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextHeight.h"
#include "store/StoredLogin.h"
#include "store/dm1.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSysInfo>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <QMouseEvent>

#include <exception>
#include <functional>

// Builds the settings, log, news and privacy pages into the window's fields, wires their signals,
// and fills the settings page from the database each time it is shown. BaueSettingsSeite runs the
// section builders top to bottom; each one creates widgets, stores them in TMainForm fields and
// adds them to the centred column that buildSettingsFrame returns. VerbindeSettingsSeiten uses
// those fields directly, so the Baue* pages must be built before it runs. EinstellungenAnzeigen
// reads stored values into the controls without triggering their change handlers, and the handlers
// write each user change straight back through dm. This question is the one Button_NeuLadenClick
// asks before the database reset.
const QString TMainForm::FrageDBzuruecksetzen = QStringLiteral("Datenbank zurücksetzen, um alle Daten neu zu laden?");

namespace {

// The system the program runs on, named as its users know it.
QString platformName()
{
    // On Linux productType gives the distribution's id rather than a fixed word, so Linux is
    // recognised by the kernel type; any other system falls back to Qt's readable product name.
    const QString art = QSysInfo::productType();
    if (art == QLatin1String("windows"))
        return QStringLiteral("Windows");
    if (art == QLatin1String("macos") || art == QLatin1String("osx"))
        return QStringLiteral("macOS");
    if (QSysInfo::kernelType() == QLatin1String("linux"))
        return QStringLiteral("Linux");
    return QSysInfo::prettyProductName();
}

// A Qt label breaks the line at "\n" (a lone carriage return shows nothing).
const QString kServerUpdateText = QStringLiteral("Server-Update:\nBitte aktualisieren sie ihren TARN-Server.");
// Restores the encryption caption each time the settings are shown; it is the same text
// buildKeyFields sets at build time.
const QString kEncryptionText = QStringLiteral("Verschlüsselung:");

void setTextColour(QWidget *w, QRgb farbe)
{
    // Only the colour entry goes through SetzeWidgetStil, with the value converted to text by
    // FarbeAlsText.
    SetzeWidgetStil(w, QStringLiteral("color"), FarbeAlsText(farbe));
}

// A sync time of the company: "-" when none is stored, else the time in the
// locale's format, in the warning colour when it is more than two whole days
// old.
void showSyncTime(QLabel *label, int MandantID, const QString &key)
{
    const QString text = dm->GrundlagenLeseTXT(MandantID, key, QStringLiteral("-"));
    // A time that is not valid, whether none is stored or the stored text yields an invalid
    // QDateTime, ends in the "-" branch below.
    const QDateTime dt = text == QLatin1String("-") ? QDateTime() : Tdm::DTstringToDatetime(text, QDateTime());
    if (!dt.isValid()) {
        setTextColour(label, FarbeBeschriftung);
        label->setText(QStringLiteral("-"));
        return;
    }
    // qAbs counts a time in the future as old too, and the division drops part days: 250000 s
    // gives 2 whole days and the caption colour, 259200 s gives 3 and the warning colour.
    const qint64 ganzeTage = qAbs(dt.secsTo(QDateTime::currentDateTime())) / 86400;
    setTextColour(label, ganzeTage > 2 ? FarbeWarnung : FarbeBeschriftung);
    label->setText(QLocale().toString(dt, QLocale::ShortFormat));
}

// Reports a left click on a picture.
class PictureClick : public QObject {
public:
    // The parent owns the filter, so it is deleted together with the picture it watches.
    PictureClick(QObject *parent, std::function<void()> onKlick) : QObject(parent), m_onClick(std::move(onKlick)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // It reacts to the release of the left button, not the press, and leaves the event
        // unconsumed so the label still handles it.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_onClick();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClick;
};

// Reports a new size of a widget.
class ResizeFilter : public QObject {
public:
    // Parented like PictureClick; the callback runs for every resize event the watched object
    // gets.
    ResizeFilter(QObject *parent, std::function<void()> onGroesse) : QObject(parent), m_onResize(std::move(onGroesse))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_onResize();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onResize;
};

} // namespace

using namespace form_widgets;

// the settings page, one builder per section in the order the page shows them

namespace {

// The scroll box with its centred column; returns the column.
QVBoxLayout *buildSettingsFrame(TMainForm *f, QWidget *&inhalt)
{
    // The page's widgets nest as TabItem_Settings, then ColorBox_Settings, then the scroll area;
    // the content widget is returned through inhalt and is handed to the scroll area only after
    // every section has been added.
    f->TabItem_Settings = benannt(new QWidget, QStringLiteral("TabItem_Settings"));
    auto *seite = new QVBoxLayout(f->TabItem_Settings);
    seite->setContentsMargins(0, 0, 0, 0);
    f->ColorBox_Settings = benannt(new QFrame, QStringLiteral("ColorBox_Settings"));
    seite->addWidget(f->ColorBox_Settings);
    auto *box = new QVBoxLayout(f->ColorBox_Settings);
    box->setContentsMargins(0, 0, 0, 0);

    f->VertScrollBox_Settings = benannt(new QScrollArea, QStringLiteral("VertScrollBox_Settings"));
    // With a resizable widget the content follows the viewport's width, which the centring below
    // relies on.
    f->VertScrollBox_Settings->setWidgetResizable(true);
    f->VertScrollBox_Settings->setFrameShape(QFrame::NoFrame);
    f->VertScrollBox_Settings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->addWidget(f->VertScrollBox_Settings);

    inhalt = benannt(new QWidget, QStringLiteral("Layout_SettingsInhalt"));
    auto *zentriert = new QHBoxLayout(inhalt);
    zentriert->setContentsMargins(16, 18, 16, 24);
    // One column, centred and kept readable on wide windows.
    auto *spalteWidget = benannt(new QWidget, QStringLiteral("Layout_SettingsSpalte"));
    spalteWidget->setMaximumWidth(680);
    auto *spalte = new QVBoxLayout(spalteWidget);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(10);
    // The stretches of 1, 100 and 1, together with the 680 px cap, centre the column: in a
    // viewport 968 px wide inside the margins, the column stops at 680 and the remaining 288 px
    // are shared by the two stretches.
    zentriert->addStretch(1);
    zentriert->addWidget(spalteWidget, 100);
    zentriert->addStretch(1);
    return spalte;
}

// Company, user and version.
void buildSettingsHeader(TMainForm *f, QVBoxLayout *spalte)
{
    auto *kopf = new QHBoxLayout;
    auto *namen = new QVBoxLayout;
    namen->setSpacing(2);
    // This text stays until ZeigeLoginNamen finds a stored login and replaces it.
    f->label_Firmaname = neuesLabel(QStringLiteral("label_Firmaname"), QStringLiteral("Bitte zuerst Anmelden"));
    f->label_Firmaname->setWordWrap(true);
    f->Label_UserName = neuesLabel(QStringLiteral("Label_UserName"), QStringLiteral("Benutzer"));
    namen->addWidget(f->label_Firmaname);
    namen->addWidget(f->Label_UserName);
    kopf->addLayout(namen, 1);
    // EinstellungenAnzeigen sets the version text again each time the page is shown.
    f->Label_AppVersion = neuesLabel(QStringLiteral("Label_AppVersion"), VersionsText);
    f->Label_AppVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);
    kopf->addWidget(f->Label_AppVersion, 0, Qt::AlignTop);
    spalte->addLayout(kopf);

    // The label starts hidden; EinstellungenAnzeigen replaces its text with kServerUpdateText and
    // shows it only when the stored server version is below ServerVersionMindest.
    f->Label_ServerVersionInfo =
        neuesLabel(QStringLiteral("Label_ServerVersionInfo"),
                   QStringLiteral("Server-Update:\rBitte aktualisieren sie ihren TARN-Server."));
    f->Label_ServerVersionInfo->setWordWrap(true);
    f->Label_ServerVersionInfo->hide();
    spalte->addWidget(f->Label_ServerVersionInfo);
}

// A row of the login card: a caption and its field.
void loginField(QGridLayout *lg, int zeile, QLabel *&caption, const QString &cname, const QString &text,
                QLineEdit *&edit, const QString &ename)
{
    // The 110 px minimum keeps column 0 equally wide in every row; the buddy link moves focus to
    // the field when the caption's shortcut is used.
    caption = neuesLabel(cname, text);
    caption->setMinimumWidth(110);
    edit = benannt(new QLineEdit, ename);
    caption->setBuddy(edit);
    lg->addWidget(caption, zeile, 0);
    lg->addWidget(edit, zeile, 1);
}

// One of the three cipher numbers: a caption above its field.
void keyField(QHBoxLayout *keys, QLabel *&caption, const QString &cname, const QString &text, QLineEdit *&edit,
              const QString &ename)
{
    // Each key gets its own stack of caption over field, and stretch 1 makes the three stacks
    // share the row's width equally.
    auto *k = new QVBoxLayout;
    k->setSpacing(4);
    caption = neuesLabel(cname, text);
    edit = benannt(new QLineEdit, ename);
    // The digit hint only changes the input method; no validator is set, so the field still
    // accepts any text.
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    edit->setAlignment(Qt::AlignCenter);
    caption->setBuddy(edit);
    k->addWidget(caption);
    k->addWidget(edit);
    keys->addLayout(k, 1);
}

// The cipher numbers, in rows 4 and 5 of the login card.
void buildKeyFields(TMainForm *f, QGridLayout *lg)
{
    f->Label_TextVerschluesselung =
        neuesLabel(QStringLiteral("Label_TextVerschluesselung"), QStringLiteral("Verschlüsselung:"));
    // Rows 0 to 3 of the grid belong to the four login fields, so the key caption spans both
    // columns in row 4 and the key fields go in row 5.
    lg->addWidget(f->Label_TextVerschluesselung, 4, 0, 1, 2);
    // The minimum height of 34 px for row 4 leaves space between the password row and the keys.
    lg->setRowMinimumHeight(4, 34);
    auto *keys = new QHBoxLayout;
    keys->setSpacing(12);
    keyField(keys, f->Label_Crypto1, QStringLiteral("Label_Crypto1"), QStringLiteral("Key 1"), f->Edit_Crypto1,
             QStringLiteral("Edit_Crypto1"));
    keyField(keys, f->Label_Crypto2, QStringLiteral("Label_Crypto2"), QStringLiteral("Key 2"), f->Edit_Crypto2,
             QStringLiteral("Edit_Crypto2"));
    keyField(keys, f->Label_Crypto3, QStringLiteral("Label_Crypto3"), QStringLiteral("Key 3"), f->Edit_Crypto3,
             QStringLiteral("Edit_Crypto3"));
    lg->addLayout(keys, 5, 0, 1, 2);
}

// Login fields.
void buildLoginCard(TMainForm *f, QVBoxLayout *spalte)
{
    spalte->addSpacing(6);
    spalte->addWidget(neuerAbschnitt(QStringLiteral("Label_AbschnittAnmeldung"), QStringLiteral("ANMELDUNG")));
    auto *login = neueKarte(QStringLiteral("Layout_Login"));
    auto *lg = new QGridLayout(login);
    // The card is a grid with captions in column 0 and fields in column 1; buildKeyFields adds its
    // rows to this same grid.
    lg->setContentsMargins(16, 14, 16, 14);
    lg->setHorizontalSpacing(14);
    lg->setVerticalSpacing(10);
    loginField(lg, 0, f->Label_FirmaPin, QStringLiteral("Label_FirmaPin"), QStringLiteral("Firma-Pin"),
               f->Edit_FirmaPin, QStringLiteral("Edit_FirmaPin"));
    loginField(lg, 1, f->Label_FirmaKennwort, QStringLiteral("Label_FirmaKennwort"), QStringLiteral("Kennwort"),
               f->Edit_FirmaKennwort, QStringLiteral("Edit_FirmaKennwort"));
    loginField(lg, 2, f->Label_UserKurz, QStringLiteral("Label_UserKurz"), QStringLiteral("User kurz"),
               f->Edit_userKurz, QStringLiteral("Edit_userKurz"));
    loginField(lg, 3, f->Label_UserKennwort, QStringLiteral("Label_UserKennwort"), QStringLiteral("Kennwort"),
               f->Edit_userKennwort, QStringLiteral("Edit_userKennwort"));
    // Hints for a first login; the captions alone do not tell the two passwords apart.
    f->Edit_FirmaPin->setPlaceholderText(QStringLiteral("Pin Ihrer Firma (Ziffern)"));
    f->Edit_FirmaKennwort->setPlaceholderText(QStringLiteral("Kennwort der Firma"));
    f->Edit_userKurz->setPlaceholderText(QStringLiteral("Ihr Benutzerkürzel"));
    f->Edit_userKennwort->setPlaceholderText(QStringLiteral("Ihr persönliches Kennwort"));
    // The PIN field also takes the sample account's name, so it takes any text.
    f->Edit_FirmaPin->setInputMethodHints(Qt::ImhDigitsOnly);
    // Both password fields hide what is typed; the user short name only turns off automatic
    // capitals.
    f->Edit_FirmaKennwort->setEchoMode(QLineEdit::Password);
    f->Edit_userKennwort->setEchoMode(QLineEdit::Password);
    f->Edit_userKurz->setInputMethodHints(Qt::ImhNoAutoUppercase);

    buildKeyFields(f, lg);
    // Only column 1 stretches, so the fields take all the width left beside the captions.
    lg->setColumnStretch(1, 1);
    spalte->addWidget(login);
}

// A row of a settings card: a caption and the control that goes with it.
void settingsRow(QVBoxLayout *el, QWidget *&layout, const QString &lname, QLabel *&caption, const QString &cname,
                 const QString &text, QWidget *steuer)
{
    // The frame around the row is handed back through layout, so a caller can later hide or show
    // the whole row at once.
    auto *row = benannt(new QFrame, lname);
    row->setMinimumHeight(kZeileHoehe);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(16, 4, 16, 4);
    caption = neuesLabel(cname, text);
    caption->setWordWrap(true);
    // The caption takes all spare width (stretch 1) while the control keeps its own size at the
    // right edge.
    h->addWidget(caption, 1);
    h->addWidget(steuer, 0, Qt::AlignVCenter);
    // A control takes its caption as its name, unless it has its own; a
    // value shown in a label needs none.
    if (!qobject_cast<QLabel *>(steuer)) {
        caption->setBuddy(steuer);
        if (steuer->accessibleName().isEmpty())
            steuer->setAccessibleName(text);
    }
    el->addWidget(row);
    // Callers that have no use for the row pass a dummy pointer that is simply overwritten.
    layout = row;
}

TToggleSwitch *toggleSwitch(const QString &name)
{
    return benannt(new TToggleSwitch, name);
}

// A card whose rows are stacked without gaps.
QVBoxLayout *rowCard(QFrame *karte)
{
    auto *el = new QVBoxLayout(karte);
    el->setContentsMargins(0, 4, 0, 4);
    el->setSpacing(0);
    return el;
}

// Display and sync settings.
void buildSettingsCard(TMainForm *f, QVBoxLayout *spalte)
{
    spalte->addSpacing(6);
    spalte->addWidget(neuerAbschnitt(QStringLiteral("Label_AbschnittEinstellungen"), QStringLiteral("EINSTELLUNGEN")));
    auto *einst = neueKarte(QStringLiteral("Layout_Einstellungen"));
    QVBoxLayout *el = rowCard(einst);
    f->Switch1 = toggleSwitch(QStringLiteral("Switch1"));
    settingsRow(el, f->Layout_SettingSplitt, QStringLiteral("Layout_SettingSplitt"), f->Label_Switch1,
                QStringLiteral("Label_Switch1"), QStringLiteral("Anzeige splitten"), f->Switch1);
    f->Switch2 = toggleSwitch(QStringLiteral("Switch2"));
    settingsRow(el, f->Layout_SettingsGoogleMaps, QStringLiteral("Layout_SettingsGoogleMaps"), f->Label_Switch2,
                QStringLiteral("Label_Switch2"), QStringLiteral("Verwende Google Maps (Anstelle der Apple Karten App)"),
                f->Switch2);
    // This row is built but hidden here, and EinstellungenAnzeigen hides it again each time the
    // page is shown.
    f->Layout_SettingsGoogleMaps->hide();
    f->Switch_30Sekunden = toggleSwitch(QStringLiteral("Switch_30Sekunden"));
    settingsRow(el, f->Layout_Setting30Sekunden, QStringLiteral("Layout_Setting30Sekunden"), f->Label_30Sekunden,
                QStringLiteral("Label_30Sekunden"),
                QStringLiteral("Alle 30 Sekunden aktualisieren (bei geöffneter App)"), f->Switch_30Sekunden);
    f->ComboBox_BilderPixel = benannt(new QComboBox, QStringLiteral("ComboBox_BilderPixel"));
    // What is stored for this box is the item's index, not the pixel count: picking "2048 px"
    // writes 1.
    f->ComboBox_BilderPixel->addItems(
        {QStringLiteral("1024 px"), QStringLiteral("2048 px"), QStringLiteral("3072 px"), QStringLiteral("4096 px")});
    f->ComboBox_BilderPixel->setMinimumWidth(130);
    settingsRow(el, f->Layout_SettingBilderPixel, QStringLiteral("Layout_SettingBilderPixel"), f->Label_BilderPixel,
                QStringLiteral("Label_BilderPixel"), QStringLiteral("Bilder verkleinern auf"), f->ComboBox_BilderPixel);
    f->Switch_BilderSpeichern = toggleSwitch(QStringLiteral("Switch_BilderSpeichern"));
    settingsRow(el, f->Layout_SettingBilderSpeichern, QStringLiteral("Layout_SettingBilderSpeichern"),
                f->Label_BilderSpeichern, QStringLiteral("Label_BilderSpeichern"),
                QStringLiteral("Bilder zusätzlich auf Gerät speichern"), f->Switch_BilderSpeichern);
    // The row for saving pictures on the device starts hidden as well.
    f->Layout_SettingBilderSpeichern->hide();
    f->Switch_DateienLoeschen = toggleSwitch(QStringLiteral("Switch_DateienLoeschen"));
    settingsRow(el, f->Layout_SettingDateienLoeschen, QStringLiteral("Layout_SettingDateienLoeschen"),
                f->Label_DateienLoeschen, QStringLiteral("Label_DateienLoeschen"),
                QStringLiteral("Temporäre Daten jetzt aufräumen"), f->Switch_DateienLoeschen);
    f->Switch_Ausrichtung = toggleSwitch(QStringLiteral("Switch_Ausrichtung"));
    settingsRow(el, f->Layout_SettingAusrichtung, QStringLiteral("Layout_SettingAusrichtung"), f->Label_Ausrichtung,
                QStringLiteral("Label_Ausrichtung"), QStringLiteral("App nur Aufrecht (vertikal) verwenden"),
                f->Switch_Ausrichtung);
    spalte->addWidget(einst);
}

// Times of the last syncs and the privacy link.
void buildSyncCard(TMainForm *f, QVBoxLayout *spalte)
{
    spalte->addSpacing(6);
    spalte->addWidget(neuerAbschnitt(QStringLiteral("Label_AbschnittSync"), QStringLiteral("SYNCHRONISATION")));
    auto *sync = neueKarte(QStringLiteral("Layout_SyncZeiten"));
    QVBoxLayout *el = rowCard(sync);
    // The rows of this card are never hidden, so their frames go into one throwaway pointer.
    QWidget *dummy = nullptr;
    f->Label_DTLocalFullSync = neuesLabel(QStringLiteral("Label_DTLocalFullSync"), QStringLiteral("-"));
    settingsRow(el, dummy, QStringLiteral("Layout_DTLocalFullSync"), f->Label_TextDTLocalFullSync,
                QStringLiteral("Label_TextDTLocalFullSync"), QStringLiteral("Letzter kompleter lokaler Sync"),
                f->Label_DTLocalFullSync);
    f->Label_DTServer = neuesLabel(QStringLiteral("Label_DTServer"), QStringLiteral("-"));
    settingsRow(el, dummy, QStringLiteral("Layout_DTServer"), f->Label_TextDTServer,
                QStringLiteral("Label_TextDTServer"), QStringLiteral("Letzter Server Sync"), f->Label_DTServer);
    f->Button1 = neuerIconButton(QStringLiteral("Button1"));
    f->Button1->setToolTip(QStringLiteral("Datenschutz"));
    // The button carries its own accessible name, so settingsRow keeps it instead of giving it the
    // caption's text.
    f->Button1->setAccessibleName(f->Button1->toolTip());
    settingsRow(el, dummy, QStringLiteral("Layout_InfoDatenschutz"), f->Label_InfoDatenschutz,
                QStringLiteral("Label_InfoDatenschutz"), QStringLiteral("Informationen zum Datenschutz:"), f->Button1);
    spalte->addWidget(sync);
}

} // namespace

// the pages

QWidget *TMainForm::BaueSettingsSeite()
{
    // The section builders run in the order the page shows them; buildSettingsFrame also sets
    // TabItem_Settings and VertScrollBox_Settings, which are used below.
    QWidget *inhalt = nullptr;
    QVBoxLayout *spalte = buildSettingsFrame(this, inhalt);
    buildSettingsHeader(this, spalte);
    buildLoginCard(this, spalte);
    buildSettingsCard(this, spalte);
    buildSyncCard(this, spalte);
    spalte->addStretch(1);

    // setWidget comes last, after every section has been added to the content widget.
    VertScrollBox_Settings->setWidget(inhalt);
    return TabItem_Settings;
}

QWidget *TMainForm::BaueLogSeite()
{
    TabItem_log = benannt(new QWidget, QStringLiteral("TabItem_log"));
    auto *seite = new QVBoxLayout(TabItem_log);
    seite->setContentsMargins(12, 12, 12, 12);
    seite->setSpacing(10);
    // Word wrap and per-pixel scrolling suit lines of differing heights; ListView_LOGUpdateObjects
    // sets each item's height from its text.
    ListView_LOG = benannt(new QListWidget, QStringLiteral("ListView_LOG"));
    ListView_LOG->setWordWrap(true);
    ListView_LOG->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    seite->addWidget(ListView_LOG, 1);
    Button_LogClear = benannt(new QPushButton(QStringLiteral("Clear")), QStringLiteral("Button_LogClear"));
    Button_LogClear->setCursor(Qt::PointingHandCursor);
    // The button only clears the list shown; it is connected to Button_LogClearClick in
    // VerbindeSettingsSeiten.
    seite->addWidget(Button_LogClear, 0, Qt::AlignRight);
    return TabItem_log;
}

// The content of the news and the privacy page: the logo and a title, a
// fixed text, and the line with the web site.
static void buildInfoContent(QFrame *box, QLabel *&Bild, const QString &bildName, const QString &titelName,
                             const QString &titel, QTextBrowser *&Memo, const QString &memoName, const QString &html,
                             TClickLabel *&Webseite, const QString &webName)
{
    // News and privacy pages share this layout: the logo and title on top, the text taking all
    // spare height, and the web site line underneath.
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(24, 20, 24, 16);
    l->setSpacing(12);

    auto *kopf = new QHBoxLayout;
    kopf->setSpacing(14);
    Bild = neuesLabel(bildName, QString());
    Bild->setPixmap(AppIcons::Logo(64, QColor(0x2F, 0x9F, 0xF2), Qt::white));
    // The pointer cursor signals that the logo can be clicked; VerbindeSettingsSeiten installs the
    // PictureClick filter that opens the web site.
    Bild->setCursor(Qt::PointingHandCursor);
    kopf->addWidget(Bild);
    kopf->addWidget(neuesLabel(titelName, titel), 1);
    l->addLayout(kopf);

    Memo = benannt(new QTextBrowser, memoName);
    // With links not opened, a click on a link in the text does not replace the text shown.
    Memo->setOpenLinks(false);
    Memo->setHtml(html);
    l->addWidget(Memo, 1);

    // The site label is a TClickLabel, whose clicked signal VerbindeSettingsSeiten connects to
    // Label1Click.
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
    buildInfoContent(
        ColorBox_TabNews, Image2, QStringLiteral("Image2"), QStringLiteral("Label_NewsTitel"),
        QStringLiteral("Neuigkeiten"), Memo_News, QStringLiteral("Memo_News"),
        QStringLiteral("<p><b>TARN für ") + platformName().toHtmlEscaped()
            + QStringLiteral(
                "</b></p>"
                "<p>Ihre Listen und Datensätze stehen auch ohne Verbindung zur Verfügung. Änderungen werden "
                "gespeichert und beim nächsten Abgleich an den Server übertragen.</p>"
                "<p>Fotos, Unterschriften und Dokumente gehören zum jeweiligen Datensatz und werden "
                "automatisch hochgeladen.</p>"
                "<p>Über das Zahnrad oben rechts erreichen Sie jederzeit die Einstellungen und die "
                "Anmeldung.</p>"),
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
    // The privacy page has one more frame level than the news page: ColorBox_DSGVO_Tab holds
    // ColorBox_dsgvo, which holds the content.
    auto *tab = new QVBoxLayout(ColorBox_DSGVO_Tab);
    tab->setContentsMargins(0, 0, 0, 0);
    ColorBox_dsgvo = benannt(new QFrame, QStringLiteral("ColorBox_dsgvo"));
    tab->addWidget(ColorBox_dsgvo);
    buildInfoContent(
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

void TMainForm::VerbindeSettingsSeiten()
{
    // Every handler runs guarded: a database error must not end the program.
    connect(Image_SettingsButton, &QToolButton::clicked, this,
            AbgesichertSlot("Image_SettingsButtonClick", [this] { Image_SettingsButtonClick(Image_SettingsButton); }));
    // QCheckBox::clicked comes only from the user, never from setChecked, so EinstellungenAnzeigen
    // can set the switches without writing their values back.
    connect(Switch1, &QCheckBox::clicked, this, AbgesichertSlot("Switch1Click", [this] { Switch1Click(Switch1); }));
    connect(Switch2, &QCheckBox::clicked, this, AbgesichertSlot("Switch2Click", [this] { Switch2Click(Switch2); }));
    connect(Switch_30Sekunden, &QCheckBox::clicked, this,
            AbgesichertSlot("Switch_30SekundenClick", [this] { Switch_30SekundenClick(Switch_30Sekunden); }));
    connect(Switch_Ausrichtung, &QCheckBox::clicked, this,
            AbgesichertSlot("Switch_AusrichtungClick", [this] { Switch_AusrichtungClick(Switch_Ausrichtung); }));
    connect(Switch_BilderSpeichern, &QCheckBox::clicked, this, AbgesichertSlot("Switch_BilderSpeichernClick", [this] {
                Switch_BilderSpeichernClick(Switch_BilderSpeichern);
            }));
    // currentIndexChanged also fires for a change made in code, which is why EinstellungenAnzeigen
    // blocks the box's signals while it shows the stored index.
    connect(
        ComboBox_BilderPixel, &QComboBox::currentIndexChanged, this,
        AbgesichertSlot("ComboBox_BilderPixelChange", [this] { ComboBox_BilderPixelChange(ComboBox_BilderPixel); }));
    connect(Button_NeuLaden, &QPushButton::clicked, this,
            AbgesichertSlot("Button_NeuLadenClick", [this] { Button_NeuLadenClick(Button_NeuLaden); }));
    connect(Button1, &QToolButton::clicked, this, AbgesichertSlot("Button1Click", [this] { Button1Click(Button1); }));
    connect(Button_DSGVO_OK, &QPushButton::clicked, this,
            AbgesichertSlot("Button_DSGVO_OKClick", [this] { Button_DSGVO_OKClick(Button_DSGVO_OK); }));
    connect(Button_News, &QPushButton::clicked, this,
            AbgesichertSlot("Button_NewsClick", [this] { Button_NewsClick(Button_News); }));
    connect(Button_News_OK, &QPushButton::clicked, this,
            AbgesichertSlot("Button_News_OKClick", [this] { Button_News_OKClick(Button_News_OK); }));
    connect(Button_RetourOben, &QToolButton::clicked, this,
            AbgesichertSlot("Button_RetourObenClick", [this] { Button_RetourObenClick(Button_RetourOben); }));
    connect(Label_Sorvanto, &TClickLabel::clicked, this,
            AbgesichertSlot("Label_SorvantoClick", [this] { Label_SorvantoClick(Label_Sorvanto); }));
    connect(Button_LogClear, &QPushButton::clicked, this,
            AbgesichertSlot("Button_LogClearClick", [this] { Button_LogClearClick(Button_LogClear); }));
    connect(Label1, &TClickLabel::clicked, this, AbgesichertSlot("Label1Click", [this] { Label1Click(Label1); }));
    connect(Label_DSGVOWebseite, &TClickLabel::clicked, this,
            AbgesichertSlot("Label1Click", [this] { Label1Click(Label_DSGVOWebseite); }));
    // The log lines are laid out again for a new width of the list.
    ListView_LOG->viewport()->installEventFilter(
        new ResizeFilter(ListView_LOG, AbgesichertSlot("ListView_LOGUpdateObjects", [this] {
                             for (int i = 0; i < ListView_LOG->count(); ++i)
                                 ListView_LOGUpdateObjects(ListView_LOG, ListView_LOG->item(i));
                         })));
    // The logo pictures are plain labels: a click on them opens the web site too.
    for (QLabel *bild : {Image2, Image_DSGVOLogo})
        bild->installEventFilter(
            new PictureClick(bild, AbgesichertSlot("Image2Click", [this, bild] { Image2Click(bild); })));
}

// settings page

void TMainForm::EinstellungenAnzeigen(int MandantID, bool bAusAppStart)
{
    // Only from the QXU or the selection tab does the page open; from any other tab the call just
    // closes the MQTT client.
    QWidget *aktiv = TabControl1->ActiveTab();
    if (aktiv != TabItem_QXU && aktiv != TabItem_Auswahl) {
        MQTT_Destroy();
        return;
    }

    ToolBar_Settings->show();

    // If a company has no stored keys, the Beispiel values are shown.
    Edit_Crypto1->setText(QString::number(dm->GrundlagenLeseINT(MandantID, Schluessel::Crypto1, BeispielCrypto1)));
    Edit_Crypto2->setText(QString::number(dm->GrundlagenLeseINT(MandantID, Schluessel::Crypto2, BeispielCrypto2)));
    Edit_Crypto3->setText(QString::number(dm->GrundlagenLeseINT(MandantID, Schluessel::Crypto3, BeispielCrypto3)));

    // No sync run and no timer while the settings are open.
    ThreadDatenAusCloudTerminieren();
    ThreadMeinTimerTerminieren();
    SyncAnzeigeSichtbar(false);

    Label_ServerVersionInfo->setText(kServerUpdateText);
    Label_TextVerschluesselung->setText(kEncryptionText);
    setTextColour(Label_ServerVersionInfo, FarbeBeschriftung);
    setTextColour(Label_TextVerschluesselung, FarbeBeschriftung);
    setTextColour(label_Firmaname, FarbeSchriftTop);
    setTextColour(Label_UserName, FarbeSchriftTop);
    // When no server version is stored, the default equals ServerVersionMindest and is not below
    // it, so the notice stays hidden.
    Label_ServerVersionInfo->setVisible(
        dm->GrundlagenLeseINT(MandantID, Schluessel::ServerVersion, ServerVersionMindest) < ServerVersionMindest);
    Label_AppVersion->setText(VersionsText);
    for (QLabel *l : {Label_FirmaPin, Label_FirmaKennwort, Label_UserKurz, Label_UserKennwort, Label_Crypto1,
                      Label_Crypto2, Label_Crypto3, Label_Switch1, Label_Switch2, Label_30Sekunden, Label_BilderPixel,
                      Label_BilderSpeichern, Label_DateienLoeschen, Label_Ausrichtung, Label_TextDTLocalFullSync,
                      Label_TextDTServer, Label_InfoDatenschutz})
        setTextColour(l, FarbeBeschriftung);

    // The cleanup switch always starts in the off position, whatever was chosen the last time.
    Switch_DateienLoeschen->setChecked(false);

    // On a phone the split row is hidden and Switch1 keeps whatever state it had before.
    if (FiamPhone) {
        Layout_SettingSplitt->hide();
    } else {
        Layout_SettingSplitt->show();
        Switch1->setChecked(dm->InternalLeseBool(Schluessel::AnzeigeSplitten, false));
    }

    showSyncTime(Label_DTLocalFullSync, MandantID, Schluessel::DTLastLocalFullSync);
    showSyncTime(Label_DTServer, MandantID, Schluessel::DTLastServerSync);

    // Updating every 30 seconds defaults to on, unlike the other switches, which default to off.
    Switch_30Sekunden->setChecked(dm->InternalLeseBool(Schluessel::AktualisiereAlle30Sekunden, true));
    {
        // Showing the stored value is no change of it.
        const QSignalBlocker still(ComboBox_BilderPixel);
        const int index = dm->InternalLeseINT(Schluessel::BilderPixelMax, 0);
        // A stored index outside the list, such as 7 or -1, falls back to 0, the first entry.
        ComboBox_BilderPixel->setCurrentIndex(index >= 0 && index < ComboBox_BilderPixel->count() ? index : 0);
    }
    Switch_BilderSpeichern->setChecked(dm->InternalLeseBool(Schluessel::BilderInLibrary, false));
    Switch_Ausrichtung->setChecked(dm->InternalLeseBool(Schluessel::AusrichtungNurVertikal, false));
    Layout_SettingsGoogleMaps->hide();

    QXUEditVertScrollBoxAktivieren(this, true);

    // From the selection tab the page slides in reversed and shows the stored login names; at app
    // start it appears with no transition; from QXU it slides normally.
    if (aktiv == TabItem_Auswahl) {
        ZeigeLoginNamen(MandantID);
        TabControl1->SetActiveTabWithTransition(TabItem_Settings, TTabTransition::Slide,
                                                TTabTransitionDirection::Reversed);
    } else if (bAusAppStart) {
        TabControl1->SetActiveTab(TabItem_Settings);
    } else {
        TabControl1->SetActiveTabWithTransition(TabItem_Settings, TTabTransition::Slide,
                                                TTabTransitionDirection::Normal);
    }

    // Both ways through this method end by closing the MQTT client.
    MQTT_Destroy();
}

void TMainForm::ZeigeLoginNamen(int MandantID)
{
    // The stored login is looked up by company and by the short name currently in the field; when
    // none is found the labels keep their current text.
    const StoredLogin gespeichert = StoredLogin::read(MandantID, Edit_userKurz->text());
    if (gespeichert.found) {
        label_Firmaname->setText(gespeichert.FirmaName);
        Label_UserName->setText(gespeichert.UserName);
    }
}

void TMainForm::Image_SettingsButtonClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    QXUToolbarNewsAnzeige(nullptr, false);
    // The page opens for the company of the session's login.
    EinstellungenAnzeigen(dm->session.LoginMandantID, false);
}

void TMainForm::Switch1Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    // Each switch and the combo box write their new value under their own key at once; nothing
    // waits for the page to close.
    dm->InternalSchreibeBool(Schluessel::AnzeigeSplitten, Switch1->isChecked());
}

void TMainForm::Switch2Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    dm->InternalSchreibeBool(Schluessel::UseGoogleMaps, Switch2->isChecked());
}

void TMainForm::Switch_30SekundenClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    dm->InternalSchreibeBool(Schluessel::AktualisiereAlle30Sekunden, Switch_30Sekunden->isChecked());
}

void TMainForm::Switch_AusrichtungClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    dm->InternalSchreibeBool(Schluessel::AusrichtungNurVertikal, Switch_Ausrichtung->isChecked());
    // After storing the choice, AusrichtungEinstellen applies the new orientation setting.
    AusrichtungEinstellen();
}

void TMainForm::Switch_BilderSpeichernClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    dm->InternalSchreibeBool(Schluessel::BilderInLibrary, Switch_BilderSpeichern->isChecked());
}

void TMainForm::ComboBox_BilderPixelChange(QObject *Sender)
{
    Q_UNUSED(Sender);
    dm->InternalSchreibeINT(Schluessel::BilderPixelMax, ComboBox_BilderPixel->currentIndex());
}

void TMainForm::Button_NeuLadenClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    bool ok = false;
    // The PIN is read before the question is asked: " 1234 " becomes 1234, while text that is not
    // a whole number or overflows an int gives 0.
    const int pin = Edit_FirmaPin->text().trimmed().toInt(&ok);
    const int firmaPin = ok ? pin : 0;
    // The answer callback captures only the number and checks dm before using it, so it works on
    // nothing that was not copied or checked; only std::exception is caught inside it, and the
    // error goes both to the warning log and to dm's log lines.
    platform::ui::dialogs().askYesNo(this, FrageDBzuruecksetzen, [firmaPin](bool ja) {
        if (!ja || !dm)
            return;
        try {
            dm->DBzuruecksetzen(firmaPin);
        } catch (const std::exception &e) {
            qCWarning(lcStore) << "DBzuruecksetzen failed:" << QString::fromUtf8(e.what());
            dm->LogZeile(QStringLiteral("DBzuruecksetzen: ") + QString::fromUtf8(e.what()));
        }
    });
}

// privacy and news

void TMainForm::Button1Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    // The privacy page replaces the settings page, and its toolbar replaces the settings toolbar;
    // Button_DSGVO_OKClick reverses both steps.
    TabControl1->SetActiveTabWithTransition(TabItem_DSGVO, TTabTransition::Slide, TTabTransitionDirection::Normal);
    ToolBar_Settings->hide();
    ToolBar_DSGVO->show();
}

void TMainForm::Button_DSGVO_OKClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    TabControl1->SetActiveTabWithTransition(TabItem_Settings, TTabTransition::Slide, TTabTransitionDirection::Reversed);
    ToolBar_DSGVO->hide();
    ToolBar_Settings->show();
}

void TMainForm::Button_NewsClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    // Opening the news shows the back button, hides the calling app's icon and turns the scroll
    // box on; Button_News_OKClick undoes each of these steps.
    QXUToolbarNewsAnzeige(nullptr, false);
    Button_RetourOben->show();
    Image_AufruferAppIcon->hide();
    QXUEditVertScrollBoxAktivieren(this, true);
    ToolBar_News->show();
    TabControl1->SetActiveTabWithTransition(TabItem_News, TTabTransition::Slide, TTabTransitionDirection::Normal);
}

void TMainForm::Button_News_OKClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    TabControl1->SetActiveTabWithTransition(TabItem_QXU, TTabTransition::Slide, TTabTransitionDirection::Reversed);
    // Back on QXU the back button is visible only while AufruferAppAktiv is true.
    Button_RetourOben->setVisible(AufruferAppAktiv());
    ToolBar_News->hide();
    QXUToolbarNewsAnzeige(nullptr, true);
    QXUEditVertScrollBoxAktivieren(this, false);
}

void TMainForm::Button_RetourObenClick(QObject *Sender)
{
    // There is never a calling app to return to here: back from the news.
    Button_News_OKClick(Sender);
}

void TMainForm::TabControl1Change()
{
    // Changing to any other tab leaves the back button as it was.
    if (TabControl1->ActiveTab() == TabItem_QXU)
        Button_RetourOben->setVisible(AufruferAppAktiv());
}

// log

void TMainForm::Label_SorvantoClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    // A test message is sent only while a client is connected; MQTTSenden checks the connection
    // again itself.
    if (MQTTIstVerbunden())
        MQTTSenden(QStringLiteral("der Test"));
    // The name toggles the log: from the log it goes back to QXU, and from any other tab it opens
    // the log only if that tab is visible.
    if (TabControl1->ActiveTab() == TabItem_log)
        TabControl1->SetActiveTabWithTransition(TabItem_QXU, TTabTransition::Slide, TTabTransitionDirection::Reversed);
    else if (TabControl1->IsTabVisible(TabItem_log))
        TabControl1->SetActiveTabWithTransition(TabItem_log, TTabTransition::Slide, TTabTransitionDirection::Normal);
}

void TMainForm::Button_LogClearClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    ListView_LOG->clear();
}

void TMainForm::ListView_LOGUpdateObjects(QObject *Sender, QListWidgetItem *Item)
{
    Q_UNUSED(Sender);
    if (!Item)
        return;
    // The text is measured 40 px narrower than the viewport, but never narrower than 40 px, and
    // gets 10 px of padding above and below: a 300 px viewport and a 36 px high text give a size
    // hint of 260 by 56; a 60 px viewport is measured at 40.
    const int breite = qMax(40, ListView_LOG->viewport()->width() - 40);
    const int hoehe = platform::ui::GetTextHeight(ListView_LOG->font(), Qt::TextWordWrap, breite, Item->text());
    Item->setSizeHint(QSize(breite, 10 + hoehe + 10));
}

// web site

namespace {
// The answer comes when the opener has ended, and only while the window lives.
void openWebSite(QWidget *fenster, const QString &adresse)
{
    // A successful opening is left silent; only a failure is logged with its reason and shown to
    // the user in a message.
    platform::os::openUrl(QUrl(adresse), fenster, [fenster, adresse](bool ok, const QString &grund) {
        if (ok)
            return;
        qCWarning(lcUi).noquote() << "cannot open" << adresse << "-" << grund;
        platform::ui::dialogs().showMessage(fenster, QStringLiteral("Die Webseite kann nicht geöffnet werden."));
    });
}
} // namespace

void TMainForm::Image2Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    // The logo pictures and both site labels all open the same WebSeite address.
    openWebSite(this, WebSeite);
}

void TMainForm::Label1Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    openWebSite(this, WebSeite);
}
