// The start view, the login on the settings page and the stored-login picker
// page of the main window: the picker page is built and handled here.

#include "app/AppIcons.h"
#include "app/AuswahlItemDelegate.h"
#include "app/FormWidgets.h"
#include "app/ListWidgetEntries.h"
#include "app/LoginServerCheck.h"
#include "app/MainForm1.h"
#include "app/ToggleSwitch.h"
#include "platform/config.h"
#include "platform/logging.h"
#include "platform/ui/Dialogs.h"
#include "records/SorvantoListe.h"
#include "store/SQLiteTurnMarks.h"
#include "store/StoredLogin.h"
#include "store/dm1.h"

#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <functional>

const QString TMainForm::MeldungPinKeineZahl = QStringLiteral("Die Firma-Pin darf nur aus Ziffern bestehen!");
const QString TMainForm::MeldungServerNichtErreichbar =
    QStringLiteral("Der Server ist nicht erreichbar. Bitte die Internetverbindung prüfen.");

// Builds the message in one of three forms. With no CA file configured, it is the base sentence
// alone. With a CA file that has a reported problem, a second line says the file cannot be read.
// With a usable CA file, a second line names it as the file the check used. The path is shown with
// the platform's own separators.
QString TMainForm::MeldungZertifikatNichtAkzeptiert()
{
    const QString text = QStringLiteral("Das Zertifikat des Servers wurde nicht akzeptiert; die Verbindung wurde "
                                        "deshalb nicht aufgebaut.");
    const QString ca = platform::config::caFile();
    if (ca.isEmpty())
        return text;
    const QString datei = QDir::toNativeSeparators(ca);
    // Any non-empty problem text counts as unreadable; the problem text itself is not shown to the
    // user.
    if (!platform::config::caFileProblem().isEmpty())
        return text
               + QStringLiteral("\nDie Zertifikatsdatei „%1“ (SORVANTO_CA_FILE) kann nicht gelesen werden.").arg(datei);
    return text + QStringLiteral("\nGeprüft mit der Zertifikatsdatei „%1“ (SORVANTO_CA_FILE).").arg(datei);
}

namespace {

const QString kFieldsEmptyMessage = QStringLiteral("Bitte alle Felder ausfüllen");
const QString kWrongDataMessage = QStringLiteral("Die eingegebenen Daten sind nicht korrekt!");
const QString kDeleteLoginQuestion =
    QStringLiteral("Sollen diese Logindaten aus der Mandantenauswahl gelöscht werden?");

// The built-in sample account.
const QString kSamplePin = QStringLiteral("4772");
const QString kSampleCompanyPassword = QStringLiteral("palk");
const QString kSampleUser = QStringLiteral("Palk");
const QString kSampleUserPassword = QStringLiteral("palk");

// From this many stored logins on, the picker opens with its search row.
constexpr int kSearchThreshold = 20;

// A company PIN as typed: digits of a 32-bit number, blanks around allowed.
bool readPin(const QString &text, int &pin)
{
    // Fails on letters, inner blanks or a value outside int. For example, " 0815 " gives 815 and
    // true, "08 15" gives false. The value left in pin is only used when the result is true.
    bool ok = false;
    pin = text.trimmed().toInt(&ok, 10);
    return ok;
}

// The picker rows in edit mode carry a "löschen" button at the right.
class PickerEditDelegate : public TAuswahlItemDelegate {
public:
    PickerEditDelegate(QObject *parent, std::function<bool()> editModus)
        : TAuswahlItemDelegate(parent), m_editMode(std::move(editModus))
    {}

    // Both painting and the click test use this, so the drawn button and the hit area stay
    // identical. For example, a row from x 0 to 399 (right 399) at top 100 with height 60 gives x
    // 399-12-84 = 303, y 100+(60-30)/2 = 115, size 84 by 30.
    static QRect deleteRect(const QRect &zeile)
    {
        const int b = 84, h = 30;
        return {zeile.right() - 12 - b, zeile.top() + (zeile.height() - h) / 2, b, h};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        TAuswahlItemDelegate::paint(painter, option, index);
        // With no callback, or outside edit mode, the row looks exactly as the base delegate draws
        // it.
        if (!m_editMode || !m_editMode())
            return;
        // save and restore keep the pen, brush, font and hint changes from leaking into the next
        // row's painting.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect r = deleteRect(option.rect);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xE0, 0x3B, 0x2F));
        painter->drawRoundedRect(r, 8, 8);
        QFont f = option.font;
        f.setPixelSize(14);
        f.setBold(true);
        painter->setFont(f);
        painter->setPen(Qt::white);
        painter->drawText(r, Qt::AlignCenter, QStringLiteral("löschen"));
        painter->restore();
    }

private:
    std::function<bool()> m_editMode;
};

// Mouse releases on the picker's viewport: a release on a row's delete
// button in edit mode asks to delete that row.
class PickerClickFilter : public QObject {
public:
    PickerClickFilter(QObject *parent, std::function<bool(const QPoint &)> onRelease)
        : QObject(parent), m_onRelease(std::move(onRelease))
    {}

protected:
    // Returning true consumes the release before the list sees it. The list then emits no
    // itemClicked for a press on a delete button, so the row is not taken over as a login. Any
    // other event, or a release the callback rejects, goes on as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton && m_onRelease(me->position().toPoint()))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QPoint &)> m_onRelease;
};

} // namespace

using namespace form_widgets;

// picker page

QWidget *TMainForm::BaueAuswahlSeite()
{
    // The page is a colour box holding, from top to bottom: the title bar, the hidden search row,
    // the hint label and the list, which takes all remaining height.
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
    // Checkable so that the pressed look shows edit mode; Button_AuswahlEditierenClick keeps the
    // check state equal to FAuswahlEditModus.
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
    // Hidden until AuswahlAktualisieren finds many rows or the user asks for it.
    Layout_Search->hide();
    box->addWidget(Layout_Search);

    // What the list is for, and what to do when it is empty.
    Label_AuswahlHinweis = neuesLabel(QStringLiteral("Label_AuswahlHinweis"), QString());
    Label_AuswahlHinweis->setWordWrap(true);
    Label_AuswahlHinweis->setContentsMargins(16, 10, 16, 6);
    box->addWidget(Label_AuswahlHinweis);

    ListView_Auswahl = benannt(new QListWidget, QStringLiteral("ListView_Auswahl"));
    // Replaced by the edit-mode delegate in VerbindeLoginSeiten; this plain delegate only draws
    // the rows until then.
    ListView_Auswahl->setItemDelegate(new TAuswahlItemDelegate(ListView_Auswahl));
    ListView_Auswahl->setUniformItemSizes(true);
    ListView_Auswahl->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    box->addWidget(ListView_Auswahl, 1);
    return TabItem_Auswahl;
}

void TMainForm::VerbindeLoginSeiten()
{
    // Every handler runs guarded: a database error must not end the program.
    connect(btn_Einloggen, &QPushButton::clicked, this,
            AbgesichertSlot("btn_EinloggenClick", [this] { btn_EinloggenClick(btn_Einloggen); }));
    connect(Button_LoginAuswahl, &QPushButton::clicked, this,
            AbgesichertSlot("Button_LoginAuswahlClick", [this] { Button_LoginAuswahlClick(Button_LoginAuswahl); }));

    // The lambda reads the flag at paint time, so edit mode never needs a new delegate.
    ListView_Auswahl->setItemDelegate(new PickerEditDelegate(ListView_Auswahl, [this] { return FAuswahlEditModus; }));
    ListView_Auswahl->setSelectionMode(QAbstractItemView::SingleSelection);
    // Called for every left-button release on the viewport. It returns true, consuming the click,
    // only in edit mode when the release lies inside the delete button of an existing row.
    ListView_Auswahl->viewport()->installEventFilter(new PickerClickFilter(this, [this](const QPoint &pos) {
        if (!FAuswahlEditModus)
            return false;
        QListWidgetItem *item = ListView_Auswahl->itemAt(pos);
        if (!item)
            return false;
        const int zeile = ListView_Auswahl->row(item);
        if (!AuswahlLoeschButtonRect(zeile).contains(pos))
            return false;
        // An event filter is no signal slot, so the handler is guarded here directly. The handler
        // never deletes on its own: it asks first, and the deletion follows in the dialog's
        // answer. The flag passed in is therefore not looked at afterwards.
        Abgesichert(QStringLiteral("ListView_AuswahlDeletingItem"), [this, zeile] {
            bool darfLoeschen = true;
            ListView_AuswahlDeletingItem(ListView_Auswahl, zeile, darfLoeschen);
        });
        return true;
    }));
    connect(ListView_Auswahl, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        Abgesichert(QStringLiteral("ListView_AuswahlItemClick"),
                    [this, item] { ListView_AuswahlItemClick(ListView_Auswahl, item); });
    });
    // A mouse activation already arrived as itemClicked. The focus and not-under-mouse test keeps
    // a mouse click from being handled twice and lets only keyboard activation through.
    connect(ListView_Auswahl, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // Enter on a row takes it like a click (the mouse reports itemClicked).
        if (ListView_Auswahl->hasFocus() && !ListView_Auswahl->underMouse())
            Abgesichert(QStringLiteral("ListView_AuswahlItemClick"),
                        [this, item] { ListView_AuswahlItemClick(ListView_Auswahl, item); });
    });

    connect(Edit_AuswahlSearch, &QLineEdit::textChanged, this,
            AbgesichertSlot("Edit_AuswahlSearchChangeTracking",
                            [this] { Edit_AuswahlSearchChangeTracking(Edit_AuswahlSearch); }));
    connect(btnEdit_AuswahlClear, &QToolButton::clicked, this,
            AbgesichertSlot("btnEdit_AuswahlClearClick", [this] { btnEdit_AuswahlClearClick(btnEdit_AuswahlClear); }));
    connect(Button_showSearch, &QToolButton::clicked, this,
            AbgesichertSlot("Button_showSearchClick", [this] { Button_showSearchClick(Button_showSearch); }));
    connect(Button_AuswahlEditieren, &QToolButton::clicked, this,
            AbgesichertSlot("Button_AuswahlEditierenClick",
                            [this] { Button_AuswahlEditierenClick(Button_AuswahlEditieren); }));
    connect(Button_auswahlAbbruch, &QToolButton::clicked, this, AbgesichertSlot("Button_auswahlAbbruchClick", [this] {
                Button_auswahlAbbruchClick(Button_auswahlAbbruch);
            }));
}

// start view

bool TMainForm::LoginDatenLesen()
{
    // The last tenant and user come from the internal settings; with nothing stored they are 0 and
    // an empty text.
    dm->session.LoginMandantID = dm->InternalLeseINT(Schluessel::Mandant_ID, 0);
    dm->session.LoginUserKurz = dm->InternalLeseTXT(Schluessel::User_Kurz, QString());

    {
        // When no stored login matches, the session keeps whatever PIN, passwords and names it
        // held before.
        const StoredLogin gespeichert = StoredLogin::read(dm->session.LoginMandantID, dm->session.LoginUserKurz);
        if (gespeichert.found) {
            dm->session.LoginFirmaPin = gespeichert.FirmaPin;
            dm->session.LoginFirmaPW = gespeichert.FirmaPW;
            // The stored user password is decoded here with false. It is encoded again with true
            // for the password check below, so the session and the fields hold it readable.
            dm->session.LoginUserPW = Tdm::cryptoStandart(gespeichert.UserPW, false);
            dm->session.LoginFirmaName = gespeichert.FirmaName;
            dm->session.LoginUserName = gespeichert.UserName;
        }
    }

    dm->session.LoginPersonalID = dm->GrundlagenLeseINT(dm->session.LoginMandantID, Schluessel::PersonalID, 0);

    // An empty company name leaves the label as it was instead of blanking it.
    if (!dm->session.LoginFirmaName.isEmpty())
        label_Firmaname->setText(dm->session.LoginFirmaName);
    Label_UserName->setText(dm->session.LoginUserName);

    Edit_FirmaPin->setText(dm->session.LoginFirmaPin);
    Edit_FirmaKennwort->setText(dm->session.LoginFirmaPW);
    Edit_userKurz->setText(dm->session.LoginUserKurz);
    Edit_userKennwort->setText(dm->session.LoginUserPW);

    // Counted as logged in only when the password matches for tenant and user, and PIN, company
    // password and user short name are all non-empty. For example, a match with an empty company
    // password still gives false.
    dm->session.LoginIstAngemeldet =
        dm->CheckUserKennwortMitMandantIDundUserKurz(dm->session.LoginMandantID, dm->session.LoginUserKurz,
                                                     Tdm::cryptoStandart(dm->session.LoginUserPW, true))
        && !dm->session.LoginFirmaPin.isEmpty() && !dm->session.LoginFirmaPW.isEmpty()
        && !dm->session.LoginUserKurz.isEmpty();

    // Records the failure for that tenant, so the stored success mark does not outlive a login
    // that no longer holds.
    if (!dm->session.LoginIstAngemeldet)
        dm->GrundlagenSchreibeBool(dm->session.LoginMandantID, Schluessel::User_Anmeldung_OK, false);
    return dm->session.LoginIstAngemeldet;
}

void TMainForm::NachLoginDatenLesen() {}

void TMainForm::StarteAnsichtausAppStart()
{
    // A start from scratch: no earlier sync position is resumed.
    dm->session.SyncIstRestart = false;
    dm->session.SyncRestartPos = 0;
    dm->session.SyncRestartGesamt = 0;

    if (LoginDatenLesen()) {
        NachLoginDatenLesen();
        ToolBar_Settings->setVisible(TabControl1->ActiveTab() == TabItem_Settings);

        bool kennwortVerlangt = false;
        // Minutes since IgnoreAppEventTimeStamp, rounded down. For example, 45 minutes and 59
        // seconds give 45. Below MinutenNeuStart the current view stays and only the sync run is
        // restarted.
        const qint64 minuten = dm->session.IgnoreAppEventTimeStamp.secsTo(QDateTime::currentDateTime()) / 60;
        if (minuten >= MinutenNeuStart) {
            if (TSorvantoListe *qxu = Listenform())
                qxu->ResetDokumenteAnzeige();
            const int berID = dm->BerechtigungGibBerID(dm->session.LoginMandantID, dm->session.LoginUserKurz,
                                                       dm->session.LoginUserPW);
            // A permission group that always asks for the password sends the user to the settings
            // page. No sync run starts until the password is typed again.
            if (dm->BerechtigungGibImmerKennwortAbfragen(dm->session.LoginMandantID, berID)) {
                kennwortVerlangt = true;
                Edit_userKennwort->clear();
                // Logged out until the password is typed again: the session
                // keeps no password meanwhile.
                dm->session.Abmelden();
                EinstellungenAnzeigen(dm->session.LoginMandantID, true);
                Edit_userKennwort->setFocus();
            } else {
                TabControl1->SetActiveTab(TabItem_QXU);
                dm->LogZeile(QStringLiteral("StarteAnsichtausAppStart"));
                QXUstarteAnsicht(0, 0, 0, true);
            }
        }
        // The run is stopped and started again, so a run left from before the start does not keep
        // going with old session values.
        if (!kennwortVerlangt) {
            ThreadDatenAusCloudTerminieren();
            ThreadDatenAusCloudStarten(false);
        }
    } else {
        // No valid login: the settings page opens with the sample account filled in, so the fields
        // are never empty on a first start.
        EinstellungenAnzeigen(dm->session.LoginMandantID, true);
        Edit_FirmaPin->setText(kSamplePin);
        Edit_FirmaKennwort->setText(kSampleCompanyPassword);
        Edit_userKurz->setText(kSampleUser);
        Edit_userKennwort->setText(kSampleUserPassword);
    }

    FQXUSyncGesperrt = false;
    ToolBar_Settings->setVisible(TabControl1->ActiveTab() == TabItem_Settings);
}

// login

void TMainForm::btn_EinloggenClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    // A click that arrives while a login is under way (from a message box's
    // own event loop, or while the server is being asked) must not start a
    // second one.
    if (FLoginLaeuft)
        return;
    // Cleared again only in LoginEnde. The button is disabled as well, so the flag guards the
    // paths the disabled button cannot.
    FLoginLaeuft = true;
    // The end of every path, also of one where a step failed, unless the
    // server check has taken the login over.
    struct LoginEnd {
        TMainForm *f;
        bool handedOver = false;
        ~LoginEnd()
        {
            if (!handedOver)
                f->LoginEnde();
        }
    } ende{this};
    btn_Einloggen->setEnabled(false);

    FQXUSyncGesperrt = false;
    // Hidden while the fields are checked, so a refused input shows no sync activity.
    SyncAnzeigeSichtbar(false);

    // Must come before the fields are read, so that typing the sample PIN or name alone yields a
    // complete sample login.
    BeispielkontoEinsetzen();
    LoginInput eingabe;
    if (!LoginEingabeLesen(eingabe))
        return;

    SyncAnzeigeSichtbar(true);
    // Cleared so that the names shown afterwards come only from this login's check, never from the
    // previous user.
    dm->session.LoginFirmaName.clear();
    dm->session.LoginUserName.clear();

    // True means the stored data decided the login, or its lookup failed; either way
    // LoginNachPruefung has already run.
    if (LoginGespeichertPruefen(eingabe))
        return;

    // Not stored here: the server is asked off the main thread.
    LoginServerPruefungStarten(eingabe);
    // From here, only the check's callback ends the login.
    ende.handedOver = true;
}

void TMainForm::BeispielkontoEinsetzen()
{
    // The sample account by its PIN or its name.
    const QString pinFeld = Edit_FirmaPin->text();
    // The name is compared in upper case, so any spelling of it in upper or lower case counts.
    if (pinFeld == kSamplePin || pinFeld.toUpper() == QLatin1String("PALK")) {
        Edit_FirmaPin->setText(kSamplePin);
        Edit_FirmaKennwort->setText(kSampleCompanyPassword);
        Edit_userKurz->setText(kSampleUser);
        Edit_userKennwort->setText(kSampleUserPassword);
        Edit_Crypto1->setText(QString::number(BeispielCrypto1));
        Edit_Crypto2->setText(QString::number(BeispielCrypto2));
        Edit_Crypto3->setText(QString::number(BeispielCrypto3));
    }
}

bool TMainForm::LoginEingabeLesen(LoginInput &eingabe)
{
    // The user password may be empty; only PIN, company password and user short name are required.
    if (Edit_FirmaPin->text().isEmpty() || Edit_FirmaKennwort->text().isEmpty() || Edit_userKurz->text().isEmpty()) {
        platform::ui::dialogs().showMessage(this, kFieldsEmptyMessage);
        return false;
    }
    if (!readPin(Edit_FirmaPin->text(), eingabe.Pin)) {
        // Nothing is checked or stored for a PIN that is no number.
        platform::ui::dialogs().showMessage(this, MeldungPinKeineZahl);
        return false;
    }
    eingabe.FirmaKennwort = Edit_FirmaKennwort->text();
    eingabe.UserKurz = Edit_userKurz->text();
    eingabe.UserKennwort = Edit_userKennwort->text();
    eingabe.Crypto1 = Edit_Crypto1->text();
    eingabe.Crypto2 = Edit_Crypto2->text();
    eingabe.Crypto3 = Edit_Crypto3->text();
    return true;
}

bool TMainForm::LoginGespeichertPruefen(const LoginInput &eingabe)
{
    SessionState &s = dm->session;
    int mandant = 0;
    int status = 0;
    bool gespeichert = false;
    bool lokalerFehler = false;
    // The lookup fills the session's company name, user name and personal id through references,
    // and gives the status and tenant of a match.
    try {
        gespeichert = dm->CheckGespeichertesLogin(eingabe.daten(), s.LoginFirmaName, s.LoginUserName, s.LoginPersonalID,
                                                  status, mandant);
    } catch (const std::exception &e) {
        qCWarning(lcLogin) << "stored-login lookup failed:" << e.what();
        dm->LogZeile(QStringLiteral("Login: ") + QString::fromUtf8(e.what()));
        lokalerFehler = true;
    }
    // Only a lookup that worked and found nothing goes on to the server. A failed lookup counts as
    // a refused login and shows the wrong-data message.
    if (!gespeichert && !lokalerFehler)
        return false;
    LoginNachPruefung(eingabe, gespeichert, mandant, status, kWrongDataMessage);
    return true;
}

void TMainForm::LoginServerPruefungStarten(const LoginInput &Eingabe)
{
    // Made once and parented to the window, so later logins reuse the same check object.
    if (!FLoginPruefung)
        FLoginPruefung = new LoginServerCheck(this);
    // Eingabe is captured as a copy: the click handler's input is gone by the time the answer
    // arrives.
    FLoginPruefung->start(Eingabe.daten(), [this, Eingabe](const TServerLoginErgebnis &ergebnis, bool abgebrochen) {
        // The lambda runs at once inside Abgesichert, so capturing by reference is enough. The
        // guard ends the login on every path, a cut-off check included.
        Abgesichert(QStringLiteral("btn_EinloggenClick"), [&] {
            struct LoginEnd {
                TMainForm *f;
                ~LoginEnd() { f->LoginEnde(); }
            } ende{this};
            // Cut off because the window closes: nothing more happens.
            if (abgebrochen)
                return;
            int mandant = 0;
            int status = 0;
            // The server's result is taken over into the session names and the personal id, as the
            // stored-login lookup does.
            const bool ok = dm->ServerLoginUebernehmen(ergebnis, Eingabe.daten(), dm->session.LoginFirmaName,
                                                       dm->session.LoginUserName, dm->session.LoginPersonalID, status,
                                                       mandant);
            // A server that did not answer has not looked at the data at all.
            const QString meldung = ergebnis.ZertifikatAbgelehnt ? MeldungZertifikatNichtAkzeptiert()
                                    : ergebnis.Erreichbar        ? kWrongDataMessage
                                                                 : MeldungServerNichtErreichbar;
            // Shares the rest of the path with a login decided from stored data.
            LoginNachPruefung(Eingabe, ok, mandant, status, meldung);
        });
    });
}

bool TMainForm::LoginServerPruefungLaeuft() const
{
    // False before the first server check, since the check object does not exist yet.
    return FLoginPruefung && FLoginPruefung->running();
}

QThread *TMainForm::LoginPruefungThread() const
{
    return FLoginPruefung ? FLoginPruefung->thread() : nullptr;
}

void TMainForm::LoginPruefungBeenden(int ms)
{
    // Nothing to stop when no server check was ever started.
    if (FLoginPruefung)
        FLoginPruefung->stop(ms);
}

void TMainForm::LoginNachPruefung(const LoginInput &Eingabe, bool ok, int mandant, int status, const QString &meldung)
{
    // Set before the steps run, because LoginUebernehmen reads the session, and LoginEnde later
    // reports this value.
    dm->session.LoginIstAngemeldet = ok;
    if (!ok) {
        SyncAnzeigeSichtbar(false);
        platform::ui::dialogs().showMessage(this, meldung);
        return;
    }
    // An exception leaves the session marked as not logged in, so the LoginEnde run while it
    // unwinds hides the sync display and emits false.
    try {
        LoginUebernehmen(Eingabe, mandant, status);
    } catch (...) {
        // Not logged in after all; the caller reports the failure.
        dm->session.LoginIstAngemeldet = false;
        throw;
    }
}

void TMainForm::LoginEnde()
{
    // After a success the sync display stays, because LoginUebernehmen has already set it for the
    // new run.
    if (!dm->session.LoginIstAngemeldet)
        SyncAnzeigeSichtbar(false);
    dm->RemoteDBverbinden(false);
    FLoginLaeuft = false;
    btn_Einloggen->setEnabled(true);
    // Emitted once for each login that got past the double-click guard, refused or failed logins
    // included.
    emit LoginBeendet(dm->session.LoginIstAngemeldet);
}

void TMainForm::LoginUebernehmen(const LoginInput &Eingabe, int mandant, int status)
{
    const int pin = Eingabe.Pin;
    // The tenant status is written only when the check supplied a company name.
    if (!dm->session.LoginFirmaName.isEmpty()) {
        label_Firmaname->setText(dm->session.LoginFirmaName);
        dm->GrundlagenSchreibeINT(mandant, Schluessel::MandantStatus, status);
    }
    Label_UserName->setText(dm->session.LoginUserName);

    dm->InternalSchreibeTXT(Schluessel::User_Kurz, Eingabe.UserKurz);
    dm->GrundlagenSchreibeINT(mandant, Schluessel::PersonalID, dm->session.LoginPersonalID);
    dm->GrundlagenSchreibeINT(mandant, Schluessel::SyncVersion, 0);

    // A failure to store the ciphers is logged, and the login goes on without them.
    try {
        dm->LoginDatenSetCrypto(pin, mandant, Eingabe.Crypto1, Eingabe.Crypto2, Eingabe.Crypto3);
    } catch (const std::exception &e) {
        qCWarning(lcLogin) << "LoginDatenSetCrypto failed:" << QString::fromUtf8(e.what());
        dm->LogZeile(QStringLiteral("LoginDatenSetCrypto: ") + QString::fromUtf8(e.what()));
    }

    dm->GrundlagenSchreibeBool(mandant, Schluessel::User_Anmeldung_OK, true);
    // Stored before LoginDatenLesen, which reads the tenant back from these settings. The labels,
    // fields and logged-in flag are then rebuilt from the stored login.
    dm->InternalSchreibeINT(Schluessel::Mandant_ID, mandant);
    dm->session.LoginMandantID = mandant;

    LoginDatenLesen();
    NachLoginDatenLesen();

    SyncAnzeigeSichtbar(false);
    ThreadDatenAusCloudTerminieren();

    // Per-company mark: the user has no permission group mirrored yet.
    dm->GrundlagenSchreibeBool(mandant, Schluessel::IstFirstLoad,
                               dm->BerechtigungGibBerID(mandant, dm->session.LoginUserKurz, dm->session.LoginUserPW)
                                   == 0);

    QXUEditVertScrollBoxAktivieren(this, false);

    // Coming from a calling app, the tab changes only when the records page is not active already.
    // A normal login always slides to it.
    if (dm->session.LoginVonAufruferApp) {
        if (TabControl1->ActiveTab() != TabItem_QXU)
            TabControl1->SetActiveTabWithTransition(TabItem_QXU, TTabTransition::Slide,
                                                    TTabTransitionDirection::Reversed);
    } else {
        TabControl1->SetActiveTabWithTransition(TabItem_QXU, TTabTransition::Slide, TTabTransitionDirection::Reversed);
    }
    ToolBar_Settings->hide();

    const bool vonAufrufer = dm->session.LoginVonAufruferApp;
    // The calling-app mark serves one login only.
    dm->session.LoginVonAufruferApp = false;

    // The clean-up empties the edit journal and the file rows: it has to be
    // done before the new run starts reading them.
    if (!vonAufrufer && Switch_DateienLoeschen->isChecked()) {
        dm->EditDeleteFromEditTempTables();
        dm->DateienDeleteAllFiles();
        dm->DateienDeleteQxuDateien();
        Switch_DateienLoeschen->setChecked(false);
        qCInfo(lcLogin) << "clean-up at login: journal, change and file rows removed";
    }

    // The run takes the document FTP account as it stands: that of this company.
    dm->DokumenteSetFTPDaten();
    ThreadDatenAusCloudStarten(false);

    // The old list form was set up for the previous tenant. Deleting it makes QXUstarteAnsicht
    // build a new one, which also clears editor rows left open.
    if (dm->Fqxu) {
        delete dm->Fqxu;
        dm->Fqxu = nullptr;
    }
    QXUstarteAnsicht(0, 0, 0, true);
}

// login picker

void TMainForm::Button_LoginAuswahlClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    ToolBar_Settings->hide();
    ZeigeAuswahl(TAuswahlTyp::awtLogIn);
    QXUEditVertScrollBoxAktivieren(this, false);
}

void TMainForm::ZeigeAuswahl(TAuswahlTyp Typ)
{
    // Remembered so that Button_auswahlAbbruchClick can go back to where the picker was opened
    // from.
    FAuswahlAktiverTab = TabControl1->ActiveTab();
    AuswahlSucheAnzeigen(false);
    // Only the login picker is filled; any other type only hides the search row.
    if (Typ != TAuswahlTyp::awtLogIn)
        return;
    FAuswahlEditModus = false;
    Button_AuswahlEditieren->setChecked(false);
    Button_AuswahlEditieren->setToolTip(QStringLiteral("Gespeicherte Anmeldungen löschen"));
    Button_showSearch->setToolTip(QStringLiteral("Suchen"));
    dm->session.AktuellerAuswahlTyp = TAuswahlTyp::awtLogIn;
    Label_AuswahlOben->setText(QStringLiteral("Login-Daten"));
    Button_showSearch->show();
    // The fill happens before the slide, so the page arrives with its rows and hint already in
    // place.
    AuswahlAktualisieren(TAuswahlTyp::awtLogIn, true, 0, QString());
    TabControl1->SetActiveTabWithTransition(TabItem_Auswahl, TTabTransition::Slide, TTabTransitionDirection::Normal);
}

void TMainForm::AuswahlAktualisieren(TAuswahlTyp Typ, bool AllowDelete, int Limit, const QString &Filter)
{
    try {
        dm->ZeigeAuswahlRefreshDaten(ListWidgetEntries::of(ListView_Auswahl), Typ, AllowDelete, Limit, Filter, 0);
    } catch (const std::exception &e) {
        // The list stays as the failed fill left it (empty).
        qCWarning(lcLogin) << "AuswahlAktualisieren: filling the stored logins failed:" << QString::fromUtf8(e.what());
        dm->LogZeile(QStringLiteral("AuswahlAktualisieren: ") + QString::fromUtf8(e.what()));
    }
    AuswahlHinweisSetzen(!Filter.isEmpty());
    // Only an unfiltered fill opens the search row; a fill caused by typing leaves it as it is.
    if (ListView_Auswahl->count() >= kSearchThreshold && Filter.isEmpty()) {
        {
            // The search text is already what the list shows: no second fill.
            const QSignalBlocker still(Edit_AuswahlSearch);
            Edit_AuswahlSearch->clear();
        }
        Layout_Search->show();
        Edit_AuswahlSearch->setFocus();
    }
}

void TMainForm::AuswahlSucheAnzeigen(bool Anzeigen)
{
    if (Anzeigen) {
        Layout_Search->show();
        Edit_AuswahlSearch->setFocus();
    } else {
        // Clearing a non-empty search text emits textChanged, which refills the list without a
        // filter. An empty text is left alone, so hiding costs no fill.
        if (!Edit_AuswahlSearch->text().isEmpty())
            Edit_AuswahlSearch->clear();
        Layout_Search->hide();
    }
}

void TMainForm::Edit_AuswahlSearchChangeTracking(QObject *Sender)
{
    Q_UNUSED(Sender);
    const QString text = Edit_AuswahlSearch->text();
    // Text of blanks only counts as no search. A real search passes the text as typed, with
    // AuswahlMaxAnzahl as the limit.
    if (!text.trimmed().isEmpty())
        AuswahlAktualisieren(dm->session.AktuellerAuswahlTyp, true, AuswahlMaxAnzahl, text);
    else
        AuswahlAktualisieren(dm->session.AktuellerAuswahlTyp, true, 0, QString());
}

void TMainForm::btnEdit_AuswahlClearClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    Edit_AuswahlSearch->clear();
}

void TMainForm::Button_showSearchClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    // Visibility relative to the page, so the toggle works from the row's own state even while the
    // page itself is not shown.
    AuswahlSucheAnzeigen(!Layout_Search->isVisibleTo(TabItem_Auswahl));
}

void TMainForm::Button_AuswahlEditierenClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    FAuswahlEditModus = !FAuswahlEditModus;
    // The checkable button has already toggled itself on the click; this keeps it equal to the
    // flag, which is the one that counts.
    Button_AuswahlEditieren->setChecked(FAuswahlEditModus);
    AuswahlHinweisSetzen(!Edit_AuswahlSearch->text().trimmed().isEmpty());
    // Repaints the rows so the delegate shows or hides the delete buttons.
    ListView_Auswahl->viewport()->update();
}

void TMainForm::AuswahlHinweisSetzen(bool mitFilter)
{
    QString hinweis;
    // An empty list gets its own hint, with a different one for an empty search result; edit mode
    // changes the hint only when there are rows.
    if (ListView_Auswahl->count() == 0)
        hinweis = mitFilter ? QStringLiteral("Keine gespeicherte Anmeldung passt zur Suche.")
                            : QStringLiteral("Noch keine Anmeldung gespeichert. Jede erfolgreiche Anmeldung "
                                             "erscheint hier und kann später mit einem Klick übernommen werden.");
    else if (FAuswahlEditModus)
        hinweis = QStringLiteral("Mit „löschen“ entfernen Sie eine gespeicherte Anmeldung von diesem Gerät.");
    else
        hinweis = QStringLiteral("Anmeldung anklicken, um sie in die Anmeldefelder zu übernehmen.");
    Label_AuswahlHinweis->setText(hinweis);
}

QRect TMainForm::AuswahlLoeschButtonRect(int Zeile) const
{
    // An invalid row gives an empty rectangle, which contains no point, so a click on it deletes
    // nothing.
    QListWidgetItem *item = ListView_Auswahl->item(Zeile);
    if (!item)
        return {};
    // visualItemRect is in viewport coordinates, the same as the painter's option.rect and the
    // filter's click position.
    return PickerEditDelegate::deleteRect(ListView_Auswahl->visualItemRect(item));
}

void TMainForm::ListView_AuswahlItemClick(QObject *Sender, QListWidgetItem *Item)
{
    Q_UNUSED(Sender);
    // In edit mode, or with no login picker open, a click takes nothing over.
    if (!Item || FAuswahlEditModus || dm->session.AktuellerAuswahlTyp != TAuswahlTyp::awtLogIn)
        return;
    // The row carries the PIN in its tag role and the user short name in its detail role.
    const int pin = Item->data(ListWidgetEntries::AuswahlTagRole).toInt();
    const QString user = Item->data(ListWidgetEntries::AuswahlDetailRole).toString();
    int mandant = 0;
    try {
        // When a read fails, the fields may already hold part of the stored login, and the page
        // stays on the picker.
        mandant = dm->LoginDatenGibMandantID(pin, user);
        Edit_FirmaPin->setText(QString::number(pin));
        Edit_FirmaKennwort->setText(dm->LoginDatenGibFirmaPW(pin, user));
        Edit_userKurz->setText(user);
        Edit_userKennwort->setText(dm->LoginDatenGibUserPW(pin, user));
    } catch (const std::exception &e) {
        qCWarning(lcLogin) << "ListView_AuswahlItemClick: reading the stored login failed:"
                           << QString::fromUtf8(e.what());
        dm->LogZeile(QStringLiteral("ListView_AuswahlItemClick: ") + QString::fromUtf8(e.what()));
        return;
    }
    EinstellungenAnzeigen(mandant, false);
}

void TMainForm::ListView_AuswahlDeletingItem(QObject *Sender, int ItemIndex, bool &CanDelete)
{
    Q_UNUSED(Sender);
    // The row itself is never removed here: the list is refilled after a confirmed deletion
    // instead.
    CanDelete = false;
    QListWidgetItem *item = ListView_Auswahl->item(ItemIndex);
    if (!item)
        return;
    // PIN and user are copied before the question, because the refill after the answer replaces
    // the rows.
    const int pin = item->data(ListWidgetEntries::AuswahlTagRole).toInt();
    const QString user = item->data(ListWidgetEntries::AuswahlDetailRole).toString();
    // The answer may come after the window is gone; the weak pointer and the dm test make such a
    // late answer do nothing.
    QPointer<TMainForm> self(this);
    platform::ui::dialogs().askYesNo(this, kDeleteLoginQuestion, [self, pin, user](bool ja) {
        if (!ja || !self || !dm)
            return;
        dm->LoginDatenLoeschen(pin, user);
        self->AuswahlAktualisieren(TAuswahlTyp::awtLogIn, true, 0, QString());
    });
}

void TMainForm::Button_auswahlAbbruchClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    // Falls back to the settings page when no earlier tab was remembered.
    QWidget *ziel = FAuswahlAktiverTab ? FAuswahlAktiverTab : TabItem_Settings;
    TabControl1->SetActiveTabWithTransition(ziel, TTabTransition::Slide, TTabTransitionDirection::Reversed);
    // With the type reset, a late row click is ignored by ListView_AuswahlItemClick.
    dm->session.AktuellerAuswahlTyp = TAuswahlTyp::awtNone;
    AuswahlSucheAnzeigen(false);
    QXUEditVertScrollBoxAktivieren(this, true);
    ToolBar_Settings->show();
}
