#pragma once
// The main window: a top bar, a page control whose pages are switched in
// code (records, settings, login selection, log, news, privacy) and a set of
// bottom bars. Every widget carries its component name as objectName.

#include "app/AppColours.h"
#include "app/GlobalTypes.h"
#include "app/HostedListForm.h"
#include "app/LaunchActions.h"
#include "app/LaunchParameter.h"
#include "app/MainFormWidgets.h"
#include "app/MqttHookup.h"
#include "app/PageScrollBox.h"
#include "app/RunProgress.h"
#include "app/TabControl.h"

#include <QMainWindow>
#include <QRectF>

#include <functional>
#include <memory>

class QListWidgetItem;
class LiveUpdate;
class LoginServerCheck;
struct LoginInput;
class QThread;
class QVBoxLayout;
class RunControl;
class TMyMQTT;
class TSorvantoListe;
namespace platform::sql {
class Query;
}

class TMainForm : public QMainWindow, public MainFormWidgets {
    Q_OBJECT
public:
    // Builds the window and runs FormCreate. The data module and the SQLite
    // module must exist (the program block creates them first).
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    void FormCreate(QObject *Sender);
    void FormShow(QObject *Sender);
    void FormResize(QObject *Sender);
    void FormClose(QObject *Sender);
    void FormSaveState(QObject *Sender);
    // Result: the event was handled (always False).
    bool AppEventBehandeln(TApplicationEvent AAppEvent);

    // Virtual keyboard (Bounds in screen coordinates).
    void FormVirtualKeyboardShown(QObject *Sender, bool KeyboardVisible, const QRect &Bounds);
    void FormVirtualKeyboardHidden(QObject *Sender, bool KeyboardVisible, const QRect &Bounds);
    void FokusUeberTastatur();
    void ViewportZuruecksetzen();
    QRectF KBBounds() const { return FKBBounds; }
    bool NeedOffset() const { return FNeedOffset; }

    void StarteAnsichtausAppStart();
    void HandleAufrufParameter(const QString &Parameter);
    // A later start of the program on the same data folder: the window comes
    // to the front and takes that start's launch parameter, unless an edit
    // is open (a launch would take the user away from unsaved input).
    void ZweiterStart(const QString &Parameter);
    // The first command-line argument, as FormShow sees it (a test sets it).
    QString AufrufArgument() const;
    void SetAufrufArgument(const QString &Argument);
    // Count of launch parameters handed to HandleAufrufParameter (tests).
    int AufrufParameterAnzahl() const { return FAufruf.Anzahl; }
    // A calling app to return to (never on this platform).
    bool AufruferAppAktiv();
    void ZurueckZurAufruferApp();
    static QString GibAufrufParameterWert(const QStringList &Teile, const QString &Schluessel);
    static constexpr int AufrufParameterMaxLaenge = LaunchParameter::MaxLength;

    // Fronts of the run control, and the handlers of the run's reports;
    // reports of a run that is no longer registered are ignored.
    void ThreadDatenAusCloudStarten(bool bAniIndikatorAusblenden);
    void ThreadDatenAusCloudTerminieren();
    void ThreadMeinTimerStarten();
    void ThreadMeinTimerTerminieren();
    void MeinTimerCallback();
    void GetThreadFortschritt(QObject *Sender, const QString &sFortschritt);
    void GetThreadStatus(QObject *Sender, TSyncStatus Status, bool bIstRestart, int iWertPosition, int iWertGesamt);
    void ZeigeFileUploadFortschritt(int Status, qint64 Counter);
    void ZeigeAnzahlDateienUpload(int iAnzahl);
    void SyncAnzeigeSichtbar(bool bAnzeigen);
    // A start that waits for the end of an earlier run.
    bool LaufStartWartet() const;

    // Fronts of the MQTT hold; the window creates no client.
    bool MQTTIstVerbunden() const { return FMQTT.connected(); }
    void MQTTSenden(const QString &sNachricht) { FMQTT.send(sNachricht); }
    void MQTT_Destroy() { FMQTT.release(); }
    void adoptMqttClient(TMyMQTT *Client) { FMQTT.adopt(Client); }
    TMyMQTT *mqttClient() const { return FMQTT.client(); }
    void PruefeAufLiveUpdate();

    bool QXUSyncGesperrt() const { return FQXUSyncGesperrt; }
    void SetQXUSyncGesperrt(bool Value) { FQXUSyncGesperrt = Value; }
    bool iamPhone() const { return FiamPhone; }
    // Touch tracking of the scroll box around the pages.
    void QXUEditVertScrollBoxAktivieren(QObject *Sender, bool bVSBaktivieren);
    bool VertScrollBoxTouchTracking() const { return FSeitenScroll.touchTracking(); }
    void AusrichtungEinstellen();
    void FarbenSetzen();

    // Reads the last user's stored login into the login variables, the name
    // labels and the login fields; True when it is still valid.
    bool LoginDatenLesen();
    void NachLoginDatenLesen();
    // A login not stored on this device is checked by the server on a worker
    // thread; the steps after the check follow when the answer is in.
    void btn_EinloggenClick(QObject *Sender);
    // The steps of a login that the check has accepted.
    void LoginUebernehmen(const LoginInput &Eingabe, int mandant, int status);
    // True while a login click is being handled, the server check included
    // (a second click is ignored).
    bool LoginLaeuft() const { return FLoginLaeuft; }
    // Fronts of the server check of a login (a worker thread while it runs).
    bool LoginServerPruefungLaeuft() const;
    QThread *LoginPruefungThread() const;
    // The window closes: the check gives up its network wait at once; waits
    // for its thread at most ms milliseconds.
    void LoginPruefungBeenden(int ms);
    static const QString MeldungServerNichtErreichbar;
    // The host was reached but its certificate refused; names the CA file
    // of SORVANTO_CA_FILE where one is set.
    static QString MeldungZertifikatNichtAkzeptiert();
    // The cipher numbers of the built-in sample account; the settings page
    // shows them for a company that has none stored.
    static constexpr int BeispielCrypto1 = 8061, BeispielCrypto2 = 7190, BeispielCrypto3 = 6029;
    static const QString MeldungPinKeineZahl;

    // Stored-login picker.
    void Button_LoginAuswahlClick(QObject *Sender);
    void ZeigeAuswahl(TAuswahlTyp Typ);
    void AuswahlAktualisieren(TAuswahlTyp Typ, bool AllowDelete, int Limit, const QString &Filter);
    void AuswahlSucheAnzeigen(bool Anzeigen);
    void Edit_AuswahlSearchChangeTracking(QObject *Sender);
    void btnEdit_AuswahlClearClick(QObject *Sender);
    void Button_showSearchClick(QObject *Sender);
    void Button_AuswahlEditierenClick(QObject *Sender);
    bool AuswahlEditModus() const { return FAuswahlEditModus; }
    void ListView_AuswahlItemClick(QObject *Sender, QListWidgetItem *Item);
    // Asks before a stored login goes; the list itself never deletes (CanDelete stays false).
    void ListView_AuswahlDeletingItem(QObject *Sender, int ItemIndex, bool &CanDelete);
    void Button_auswahlAbbruchClick(QObject *Sender);
    // Where the delete button of a picker row lies in edit mode (viewport coordinates).
    QRect AuswahlLoeschButtonRect(int Zeile) const;
    void AuswahlHinweisSetzen(bool mitFilter);

    // Settings, news, privacy and log pages.
    void EinstellungenAnzeigen(int MandantID, bool bAusAppStart);
    // Company and user name of the stored login of a tenant and the user field.
    void ZeigeLoginNamen(int MandantID);
    void Image_SettingsButtonClick(QObject *Sender);
    void Switch1Click(QObject *Sender);
    void Switch2Click(QObject *Sender);
    void Switch_30SekundenClick(QObject *Sender);
    void Switch_AusrichtungClick(QObject *Sender);
    void Switch_BilderSpeichernClick(QObject *Sender);
    void ComboBox_BilderPixelChange(QObject *Sender);
    void Button_NeuLadenClick(QObject *Sender);
    void Button1Click(QObject *Sender);
    void Button_DSGVO_OKClick(QObject *Sender);
    void Button_NewsClick(QObject *Sender);
    void Button_News_OKClick(QObject *Sender);
    void Button_RetourObenClick(QObject *Sender);
    void Label_SorvantoClick(QObject *Sender);
    void Button_LogClearClick(QObject *Sender);
    void ListView_LOGUpdateObjects(QObject *Sender, QListWidgetItem *Item);
    void Image2Click(QObject *Sender);
    void Label1Click(QObject *Sender);
    static const QString FrageDBzuruecksetzen;

    // The list form host.
    void QXUstarteAnsicht(int ListenID, int ObjektID, int ParentID, bool bListenAnsicht);
    void QXUToolbarNewsAnzeige(QObject *Sender, bool bAnzeigen);
    // The hosted list form (dm->Fqxu), or nullptr.
    TSorvantoListe *Listenform() const;
    std::unique_ptr<platform::sql::Query> ListenQueryHolen();
    void QXUReagiereAufListenEbene(QObject *Sender, int ListenID, bool IstListenansicht);
    void QXUReagiereAufEditieren(QObject *Sender);
    void QXUReagiereAufEditStart();
    void QXUReagiereAufEditCancel();
    void EditStartWeitergeben();
    void EditCancelWeitergeben();
    // Redraws the list form unless an editor is open.
    void ListenformNeuZeichnen();

    // The web site named on the news and privacy pages.
    static const QString WebSeite;

    // Runs a handler of a Qt event or signal. An exception must not reach
    // Qt's event loop (that ends the program): it is logged and, with
    // bMelden, shown to the user, whose action did not take effect.
    void Abgesichert(const QString &Wo, const std::function<void()> &Handler, bool bMelden = true);
    static const QString MeldungAktionFehlgeschlagen;
    // A slot that runs Handler through Abgesichert.
    std::function<void()> AbgesichertSlot(const char *Wo, std::function<void()> Handler);

signals:
    // The end of every login attempt from the settings page (true: logged in).
    void LoginBeendet(bool bErfolg);

public slots:
    void TabControl1Change();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The frame (top bar, page control, bottom bars), then each page.
    void SetupUi();
    QWidget *BaueTopBar();
    QWidget *BaueQXUSeite();
    QWidget *BaueSettingsSeite();
    QWidget *BaueAuswahlSeite();
    QWidget *BaueLogSeite();
    QWidget *BaueNewsSeite();
    QWidget *BaueDSGVOSeite();
    void BaueBottomBars(QVBoxLayout *outer);
    void VerbindeLoginSeiten();    // signal wiring of the login and picker widgets
    void VerbindeSettingsSeiten(); // signal wiring of the settings and side pages
    void VerbindeRunControl();
    // The run's bar at a share of its work, and away with the run.
    void LaufBalkenZeigen(double Anteil);
    void LaufBalkenAus();

    // The steps of btn_EinloggenClick before the server is asked: the sample
    // account's values into the fields when its PIN or name was typed; the
    // fields read (False after a message when they will not do); a login
    // stored on this device checked (True when that has decided the login).
    void BeispielkontoEinsetzen();
    bool LoginEingabeLesen(LoginInput &eingabe);
    bool LoginGespeichertPruefen(const LoginInput &eingabe);
    void LoginServerPruefungStarten(const LoginInput &Eingabe);
    // meldung: what a refused login says (wrong data, or why the server
    // did not look at them).
    void LoginNachPruefung(const LoginInput &Eingabe, bool ok, int mandant, int status, const QString &meldung);
    void LoginEnde();

    // Stops the background work and lets go of the database once, whichever
    // way the program ends (window closed, session ends, updater started).
    void ZustandEinmalSichern();

    RunControl *FRunControl = nullptr;
    RunProgress FLaufFortschritt; // what the run's bar shows
    LaunchParameter FAufruf;
    LaunchActions FAufrufSchritte{*this};
    HostedListForm FListenform{*this};
    LoginServerCheck *FLoginPruefung = nullptr; // made at the first server check
    QWidget *FAuswahlAktiverTab = nullptr;
    QRectF FKBBounds;
    bool FNeedOffset = false;
    bool FiamPhone = false;
    bool FQXUSyncGesperrt = false;
    MqttHookup FMQTT;
    PageScrollBox FSeitenScroll;
    bool FGezeigt = false;
    bool FStateSaved = false;
    bool FLoginLaeuft = false;
    bool FAuswahlEditModus = false;
    LiveUpdate *FLiveUpdate = nullptr;
};

extern TMainForm *MainForm;
