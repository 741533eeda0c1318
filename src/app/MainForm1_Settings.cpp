// The settings page (login of the device, keys, switches, sync times), the
// database reset, and the way in and out of the news, privacy and log pages.

#include "app/ClickLabel.h"
#include "app/MainForm1.h"
#include "app/ToggleSwitch.h"
#include "platform/logging.h"
#include "platform/os.h"
#include "platform/ui/Dialogs.h"
#include "store/dm1.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <QMouseEvent>

#include <exception>
#include <functional>

const QString TMainForm::FrageDBzuruecksetzen = QStringLiteral("Datenbank zurücksetzen, um alle Daten neu zu laden?");

namespace {

// A Qt label breaks the line at "\n" (a lone carriage return shows nothing).
const QString kTextServerVersion = QStringLiteral("Server-Update:\nBitte aktualisieren sie ihren TARN-Server.");
const QString kTextVerschluesselung = QStringLiteral("Verschlüsselung:");

void setzeFarbe(QWidget *w, QRgb farbe)
{
    SetzeWidgetStil(w, QStringLiteral("color"), FarbeAlsText(farbe));
}

// A sync time of the company: "-" when none is stored, else the time in the
// locale's format, in the warning colour when it is more than two whole days
// old.
void zeigeSyncZeit(QLabel *label, int MandantID, const QString &key)
{
    const QString text = dm->GrundlagenLeseTXT(MandantID, key, QStringLiteral("-"));
    const QDateTime dt = text == QLatin1String("-") ? QDateTime() : Tdm::DTstringToDatetime(text, QDateTime());
    if (!dt.isValid()) {
        setzeFarbe(label, FarbeBeschriftung);
        label->setText(QStringLiteral("-"));
        return;
    }
    const qint64 ganzeTage = qAbs(dt.secsTo(QDateTime::currentDateTime())) / 86400;
    setzeFarbe(label, ganzeTage > 2 ? FarbeWarnung : FarbeBeschriftung);
    label->setText(QLocale().toString(dt, QLocale::ShortFormat));
}

// Reports a left click on a picture.
class TBildKlick : public QObject {
public:
    TBildKlick(QObject *parent, std::function<void()> onKlick) : QObject(parent), FOnKlick(std::move(onKlick)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            FOnKlick();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FOnKlick;
};

// Reports a new size of a widget.
class TGroessenFilter : public QObject {
public:
    TGroessenFilter(QObject *parent, std::function<void()> onGroesse)
        : QObject(parent), FOnGroesse(std::move(onGroesse))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            FOnGroesse();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FOnGroesse;
};

} // namespace

void TMainForm::VerbindeSettingsSeiten()
{
    // Every handler runs guarded: a database error must not end the program.
    connect(Image_SettingsButton, &QToolButton::clicked, this,
            AbgesichertSlot("Image_SettingsButtonClick", [this] { Image_SettingsButtonClick(Image_SettingsButton); }));
    connect(Switch1, &QCheckBox::clicked, this, AbgesichertSlot("Switch1Click", [this] { Switch1Click(Switch1); }));
    connect(Switch2, &QCheckBox::clicked, this, AbgesichertSlot("Switch2Click", [this] { Switch2Click(Switch2); }));
    connect(Switch_30Sekunden, &QCheckBox::clicked, this,
            AbgesichertSlot("Switch_30SekundenClick", [this] { Switch_30SekundenClick(Switch_30Sekunden); }));
    connect(Switch_Ausrichtung, &QCheckBox::clicked, this,
            AbgesichertSlot("Switch_AusrichtungClick", [this] { Switch_AusrichtungClick(Switch_Ausrichtung); }));
    connect(Switch_BilderSpeichern, &QCheckBox::clicked, this,
            AbgesichertSlot("Switch_BilderSpeichernClick", [this] { Switch_BilderSpeichernClick(Switch_BilderSpeichern); }));
    connect(ComboBox_BilderPixel, &QComboBox::currentIndexChanged, this,
            AbgesichertSlot("ComboBox_BilderPixelChange", [this] { ComboBox_BilderPixelChange(ComboBox_BilderPixel); }));
    connect(Button_NeuLaden, &QPushButton::clicked, this,
            AbgesichertSlot("Button_NeuLadenClick", [this] { Button_NeuLadenClick(Button_NeuLaden); }));
    connect(Button1, &QToolButton::clicked, this, AbgesichertSlot("Button1Click", [this] { Button1Click(Button1); }));
    connect(Button_DSGVO_OK, &QPushButton::clicked, this,
            AbgesichertSlot("Button_DSGVO_OKClick", [this] { Button_DSGVO_OKClick(Button_DSGVO_OK); }));
    connect(Button_News, &QPushButton::clicked, this, AbgesichertSlot("Button_NewsClick", [this] { Button_NewsClick(Button_News); }));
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
        new TGroessenFilter(ListView_LOG, AbgesichertSlot("ListView_LOGUpdateObjects", [this] {
            for (int i = 0; i < ListView_LOG->count(); ++i)
                ListView_LOGUpdateObjects(ListView_LOG, ListView_LOG->item(i));
        })));
    // The logo pictures are plain labels: a click on them opens the web site too.
    for (QLabel *bild : {Image2, Image_DSGVOLogo})
        bild->installEventFilter(new TBildKlick(bild, AbgesichertSlot("Image2Click", [this, bild] { Image2Click(bild); })));
}

// ------------------------------------------------------------ settings page

void TMainForm::EinstellungenAnzeigen(int MandantID, bool bAusAppStart)
{
    QWidget *aktiv = TabControl1->ActiveTab();
    if (aktiv != TabItem_QXU && aktiv != TabItem_Auswahl) {
        MQTT_Destroy();
        return;
    }

    ToolBar_Settings->show();

    Edit_Crypto1->setText(QString::number(dm->GrundlagenLeseINT(MandantID, Schluessel::Crypto1, BeispielCrypto1)));
    Edit_Crypto2->setText(QString::number(dm->GrundlagenLeseINT(MandantID, Schluessel::Crypto2, BeispielCrypto2)));
    Edit_Crypto3->setText(QString::number(dm->GrundlagenLeseINT(MandantID, Schluessel::Crypto3, BeispielCrypto3)));

    // No sync run and no timer while the settings are open.
    ThreadDatenAusCloudTerminieren();
    ThreadMeinTimerTerminieren();
    SyncAnzeigeSichtbar(false);

    Label_ServerVersionInfo->setText(kTextServerVersion);
    Label_TextVerschluesselung->setText(kTextVerschluesselung);
    setzeFarbe(Label_ServerVersionInfo, FarbeBeschriftung);
    setzeFarbe(Label_TextVerschluesselung, FarbeBeschriftung);
    setzeFarbe(label_Firmaname, FarbeSchriftTop);
    setzeFarbe(Label_UserName, FarbeSchriftTop);
    Label_ServerVersionInfo->setVisible(dm->GrundlagenLeseINT(MandantID, Schluessel::ServerVersion, ServerVersionMindest)
                                        < ServerVersionMindest);
    Label_AppVersion->setText(VersionsText);
    for (QLabel *l : {Label_FirmaPin, Label_FirmaKennwort, Label_UserKurz, Label_UserKennwort, Label_Crypto1,
                      Label_Crypto2, Label_Crypto3, Label_Switch1, Label_Switch2, Label_30Sekunden, Label_BilderPixel,
                      Label_BilderSpeichern, Label_DateienLoeschen, Label_Ausrichtung, Label_TextDTLocalFullSync,
                      Label_TextDTServer, Label_InfoDatenschutz})
        setzeFarbe(l, FarbeBeschriftung);

    Switch_DateienLoeschen->setChecked(false);

    if (FiamPhone) {
        Layout_SettingSplitt->hide();
    } else {
        Layout_SettingSplitt->show();
        Switch1->setChecked(dm->InternalLeseBool(Schluessel::AnzeigeSplitten, false));
    }

    zeigeSyncZeit(Label_DTLocalFullSync, MandantID, Schluessel::DTLastLocalFullSync);
    zeigeSyncZeit(Label_DTServer, MandantID, Schluessel::DTLastServerSync);

    Switch_30Sekunden->setChecked(dm->InternalLeseBool(Schluessel::AktualisiereAlle30Sekunden, true));
    {
        // Showing the stored value is no change of it.
        const QSignalBlocker still(ComboBox_BilderPixel);
        const int index = dm->InternalLeseINT(Schluessel::BilderPixelMax, 0);
        ComboBox_BilderPixel->setCurrentIndex(index >= 0 && index < ComboBox_BilderPixel->count() ? index : 0);
    }
    Switch_BilderSpeichern->setChecked(dm->InternalLeseBool(Schluessel::BilderInLibrary, false));
    Switch_Ausrichtung->setChecked(dm->InternalLeseBool(Schluessel::AusrichtungNurVertikal, false));
    Layout_SettingsGoogleMaps->hide();

    QXUEditVertScrollBoxAktivieren(this, true);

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

    MQTT_Destroy();
}

void TMainForm::ZeigeLoginNamen(int MandantID)
{
    auto q = GespeichertesLogin(MandantID, Edit_userKurz->text());
    if (!q->eof()) {
        label_Firmaname->setText(q->fieldByName(QStringLiteral("FirmaName")).asString());
        Label_UserName->setText(q->fieldByName(QStringLiteral("UserName")).asString());
    }
}

void TMainForm::Image_SettingsButtonClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    QXUToolbarNewsAnzeige(nullptr, false);
    EinstellungenAnzeigen(LoginMandantID, false);
}

void TMainForm::Switch1Click(QObject *Sender)
{
    Q_UNUSED(Sender);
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
    const int pin = Edit_FirmaPin->text().trimmed().toInt(&ok);
    const int firmaPin = ok ? pin : 0;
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

// ----------------------------------------------------- privacy and news

void TMainForm::Button1Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    TabControl1->SetActiveTabWithTransition(TabItem_DSGVO, TTabTransition::Slide, TTabTransitionDirection::Normal);
    ToolBar_Settings->hide();
    ToolBar_DSGVO->show();
}

void TMainForm::Button_DSGVO_OKClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    TabControl1->SetActiveTabWithTransition(TabItem_Settings, TTabTransition::Slide,
                                            TTabTransitionDirection::Reversed);
    ToolBar_DSGVO->hide();
    ToolBar_Settings->show();
}

void TMainForm::Button_NewsClick(QObject *Sender)
{
    Q_UNUSED(Sender);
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
    if (TabControl1->ActiveTab() == TabItem_QXU)
        Button_RetourOben->setVisible(AufruferAppAktiv());
}

// ------------------------------------------------------------------ log

void TMainForm::Label_SorvantoClick(QObject *Sender)
{
    Q_UNUSED(Sender);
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
    const int breite = qMax(40, ListView_LOG->viewport()->width() - 40);
    const int hoehe = Tdm::GetTextHeight(ListView_LOG->font(), Qt::TextWordWrap, breite, Item->text());
    Item->setSizeHint(QSize(breite, 10 + hoehe + 10));
}

// ------------------------------------------------------------ web site

void TMainForm::Image2Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    if (!platform::os::openUrl(WebSeite))
        qCWarning(lcUi) << "cannot open" << WebSeite;
}

void TMainForm::Label1Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    if (!platform::os::openUrl(WebSeite))
        qCWarning(lcUi) << "cannot open" << WebSeite;
}
