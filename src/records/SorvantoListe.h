#pragma once
// The list and record editor as one embeddable component. A host creates
// one TSorvantoListe, sets its properties and callbacks, moves its root
// widget ContainerLayout into a container of its own and calls
// StarteDatenanzeige. The component knows nothing of its host: it reaches
// the local database only through the query factory FDQueryGet and reports
// back only through its callbacks.

#include "platform/sql.h"
#include "records/Form_Textanzeige.h"
#include "records/ListCopies.h"
#include "records/ListQuery.h"
#include "records/ListenKopie.h"
#include "records/PRBarCodeScanner.h"
#include "records/uHelperClasses.h"
#include "store/FTPKonto.h"
#include "store/SQLiteTurnMarks.h"

#include <QObject>
#include <QPointer>
#include <QDateTime>
#include <QImage>
#include <QRgb>
#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <memory>

class QFrame;
class QTimer;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QModelIndex;
class QProgressBar;
class QScrollArea;
class QStandardItemModel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TFrameUnterschrift;
class ListFileActions;
class TListenDelegate;
class TListenModell;
struct TListenEintrag;
class EditJournal;

using TQXUGibListenEbene = std::function<void(QObject *Sender, int ListenID, bool bIstListenansicht)>;
using TQXUReagiereAufEditieren = std::function<void(QObject *Sender)>;
using TQXUVertScrollBoxStatus = std::function<void(QObject *Sender, bool bVSBaktivieren)>;
using TQXUToolbarNewsAnzeige = std::function<void(QObject *Sender, bool bAnzeigen)>;
using TQXUSetzeIgnoreAppEvent = std::function<void(QObject *Sender)>;
using TQXUAnzeigeBeendet = std::function<void(QObject *Sender)>;
using TQXUButtonPressedMitListenIDundObjektID = std::function<void(QObject *Sender, int ListenID, int ObjektID)>;
using TQXUProzedur = std::function<void()>;

class TSorvantoListe : public QObject, public SQLiteTurnMarks {
    Q_OBJECT
    // The statements and the state they are built from, published below
    // under the form's own names.
    ListQuery FAbfrage;
    ListCopies FKopien{FAbfrage};

public:
    explicit TSorvantoListe(QObject *AOwner = nullptr);
    ~TSorvantoListe() override;

    // tables
    const QString &TableListen() const { return FAbfrage.TableListen(); }
    // Probes the table for its optional columns (search text, extra and colour column).
    void SetTableListen(const QString &v) { FAbfrage.setTableListen(v); }
    QString &TableFelder = FAbfrage.TableFelder, &TableDaten = FAbfrage.TableDaten,
            &TableFilterDef = FAbfrage.TableFilterDef, &TableUserFilter = FAbfrage.TableUserFilter,
            &TableUserListen = FAbfrage.TableUserListen, &TableEDIT = FAbfrage.TableEDIT,
            &TableParentDef = FAbfrage.TableParentDef, &TableDateien = FAbfrage.TableDateien;
    int &TableUserBerID = FAbfrage.TableUserBerID;

    // company and user
    int &MandantID = FAbfrage.MandantID;
    QString MandantPIN;
    int &UserLPE_ID = FAbfrage.UserLPE_ID;
    QString &UserKurz = FAbfrage.UserKurz;

    // position
    int StartListenID() const { return FStartListenID; }
    int StartObjektID() const { return FStartObjektID; }
    int StartParentID() const { return FStartParentID; }
    // These setters also set the current position; a host sets them first.
    void SetStartListenID(int v);
    void SetStartObjektID(int v);
    void SetStartParentID(int v);
    int StartSubID = 0;
    int ListenID = 0;
    int ObjektID = 0;
    int ParentID = 0;
    int SubID = 0;
    bool bListenAnsicht = false;

    // behaviour and look
    QString ZusaetzlicherSQLFilter;
    int MaxListenEintraege = 0;
    bool &ZeigeAlleListen = FAbfrage.ZeigeAlleListen;
    bool ZeigeSortierungASCDESC = false;
    bool bBinBeimListeFuellen = false;
    bool QXUiAmPhone = true;
    bool QXUIstSorvanto = true;
    bool QXUStyleBookVorhanden = false;
    bool QXUScanFunktionAktivListe() const { return FScanListe; }
    void SetQXUScanFunktionAktivListe(bool v);
    bool QXUScanFunktionAktivAuswahl() const { return FScanAuswahl; }
    void SetQXUScanFunktionAktivAuswahl(bool v);
    QRgb qxu_ColorHintergrund() const { return FColorHintergrund; }
    void Setqxu_ColorHintergrund(QRgb v);
    QRgb qxu_ColorSchriftTop() const { return FColorSchriftTop; }
    void Setqxu_ColorSchriftTop(QRgb v);
    QRgb qxu_ColorBeschriftung() const { return FColorBeschriftung; }
    void Setqxu_ColorBeschriftung(QRgb v);
    QRgb qxu_ColorButtonText() const { return FColorButtonText; }
    void Setqxu_ColorButtonText(QRgb v);
    QRgb qxu_ColorGelb = 0;

    // rights
    bool bBerechtigtInsert = false;
    bool bBerechtigtEdit = false;
    bool bBerechtigtDelete = false;

    // action button, end of display
    bool showAktionsbutton = false;
    QString AktionsbuttonText;
    QRgb AktionsButtonTextColor = 0;
    TQXUButtonPressedMitListenIDundObjektID QXUAktionsButtonPressedMitListenIDundObjektID;
    bool bBeimBeendenLayoutFreigeben = false;
    TQXUAnzeigeBeendet QXUAnzeigeBeendet;

    // files, photos and FTP
    QString QXUDateienPfad;
    int BildGroesseMax() const { return FBildGroesseMax; }
    // Also the size limit of both photo actions.
    void SetBildGroesseMax(int v);
    bool BildInLibrarySpeichern = false;
    // The document FTP account, set whole; the FTP_ names reach its members.
    TFTPKonto FFTPKonto;
    const TFTPKonto &FTPKonto() const { return FFTPKonto; }
    void SetFTPKonto(const TFTPKonto &v) { FFTPKonto = v; }
    bool &FTP_EigenerFTP = FFTPKonto.EigenerFTP;
    QString &FTP_Server = FFTPKonto.Server;
    QString &FTP_User = FFTPKonto.User;
    QString &FTP_Kennwort = FFTPKonto.Kennwort;
    QString &FTP_Port = FFTPKonto.Port;
    QString &FTP_Ordner = FFTPKonto.Ordner;
    bool &FTP_AESVerwenden = FFTPKonto.AESVerwenden;
    QString &FTP_AESKey = FFTPKonto.AESKey;
    bool &FTP_Passive = FFTPKonto.Passive;
    bool &FTP_UseSSH = FFTPKonto.UseSSH;
    // Largest width and height of a picture the photo actions hand back.
    int FotoAktionMaxGroesse() const { return FFotoMax; }

    // database access, callbacks
    TFDQueryGet &FDQueryGet = FAbfrage.Factory;
    TQXUGibListenEbene QXUGibListenEbene;
    TQXUReagiereAufEditieren QXUReagiereAufEditSpeichern;
    TQXUProzedur QXUReagiereAufEditStart;
    TQXUProzedur QXUReagiereAufEditCancel;
    TQXUVertScrollBoxStatus QXUVertScrollBoxStatus;
    TQXUToolbarNewsAnzeige QXUToolbarNewsAnzeige;
    TQXUSetzeIgnoreAppEvent QXUSetzeIgnoreAppEvent;

    // public operations
    void StarteDatenanzeige(int LinksItemIndex, bool bNurRechts);
    void ResetAufAnfang();
    void ResetDokumenteAnzeige();
    void HardwareRetourPressed();
    void PermissionStarteFoto();
    void PermissionStarteFotoLibrary();
    void ScanVerarbeiteBarcode(const QString &Barcode, int ImModul);
    void IgnoreAppEventSetzen();
    void ToolbarNewsAnzeigen(bool bAnzeigen);

    // A new query from the factory. Throws SqlError when none is set.
    std::unique_ptr<platform::sql::Query> QueryHolen() { return FAbfrage.newQuery(); }
    bool SpalteVorhanden(const QString &Tabelle, const QString &Spalte);

    // navigation
    TListenPosCollection &LPC() { return FLPC; }
    void Button_RetourClick();
    void ListenEbeneZurueck();

    // items and lookups
    void ListView_RechtsUpdateObjects(QListView *Sender, TListenEintrag &AItem);
    int TextHoeheBerechnen(const QFont &Font, const QString &Text, double Breite) const;
    QRgb FarbeAusCode(const QString &Code) const;
    void FeldWertFormatieren(const QVariant &Value, int FeldTyp, int PFD_Key, const QString &FeldName,
                             QString &Ergebnis);
    int DezimalStellenLesen(int PLD_ID, int PFD_Key) { return FAbfrage.decimalPlaces(PLD_ID, PFD_Key); }
    bool InsertErlaubt(int PLD_ID);
    bool UpdateErlaubt(int PLD_ID);
    bool DeleteErlaubt(int PLD_ID);
    bool DokNurAnzeige(int PLD_ID) { return FAbfrage.documentsViewOnly(PLD_ID); }
    bool UnterschriftUndDokumente(int PLD_ID, bool &bDokumente);
    void NurFuerEditFilter(QString &Filter) { Filter = FAbfrage.editOnlyFilter(); }
    int WertAusDaten(int PLD_ID, int OBJ_ID, const QString &Spalte);
    // A company-defined column name is used only when it names a column of
    // the data table; anything else counts as no column.
    bool IstDatenSpalte(const QString &Spalte) { return FAbfrage.isDataColumn(Spalte); }

    // clicks and text
    void ListView_RechtsItemClick(int Index);
    void ListView_LinksItemClick(int Index);
    void ListView_RechtsMouseUp(Qt::MouseButton Button, const QPoint &Punkt);
    TForm_Textanzeige *Textanzeige() const { return FTextanzeige; }

    // sort and search, per list and user
    int SortierungLesen(int PLD_ID);
    void SortierungAnzeigen(int PLD_ID);
    void SortierungSpeichern(int PLD_ID, int Wert);
    void Button_sortierungClick();
    QString SuchtextLesen(int PLD_ID);
    void SuchtextSpeichern(const QString &Text, int PLD_ID);
    void SucheAnzeigen(bool bAnzeigen);
    void AuswahlSucheAnzeigen(bool bAnzeigen);
    void Button_showSearchClick();
    void btnEdit_AuswahlClearClick();
    void Edit_AuswahlSearchChangeTracking();
    // A key typed after a slow search waits for the keys already typed; true
    // until that search has run.
    bool SucheAnstehend() const { return FSucheAnstehend; }
    // The bounds of a search text: characters and words beyond them are not
    // searched for (any text then gives a result).
    static constexpr int SuchMaxZeichen = 1000;
    static constexpr int SuchMaxWoerter = 50;
    // A search that took this long makes the next key's search wait for the
    // events already queued (keys typed meanwhile), not for any time.
    static constexpr qint64 SucheLangMs = 50;
    // The words of a search text within these bounds (the first may be blank).
    static QStringList SuchWoerter(const QString &S);
    bool SearchTextSpeichern() const { return FAbfrage.searchTextColumn(); }
    // The search condition and its bound values (each word one parameter).
    using TSuchFilter = ListQuery::SearchFilter;
    TSuchFilter SuchFilterSQL(const QString &S, const QString &Z) { return ListQuery::searchFilter(SuchWoerter(S), Z); }
    // The role's filter condition (" and (...)") or empty.
    QString UserFilterSQL(int PLD) { return FAbfrage.groupFilterSql(PLD); }
    static const QString &SortierIndexName() { return ListQuery::sortIndexName(); }
    bool SortierIndexVorhanden() { return FAbfrage.sortIndexPresent(); }

    // widgets
    QWidget *ContainerLayout = nullptr;
    QStackedWidget *TabControl1 = nullptr;
    QWidget *TabItem_QXU = nullptr, *TabItem_EditVSB = nullptr, *TabItem_Auswahl = nullptr, *TabItem_LEER = nullptr,
            *TabItem_DocViewer = nullptr;
    QFrame *ColorBox_qxu = nullptr;
    QFrame *ToolBar1 = nullptr, *ColorBox_ToolboxOben = nullptr;
    QLabel *Label_Top = nullptr;
    QToolButton *Button_Retour = nullptr, *Button_sortierung = nullptr, *Button_showSearch = nullptr;
    QWidget *Layout_Search = nullptr;
    QFrame *ColorBox_Search = nullptr;
    QLabel *Label_Suche = nullptr;
    QLineEdit *Edit_AuswahlSearch = nullptr;
    QToolButton *btnEdit_AuswahlClear = nullptr;
    QToolButton *Image_ScanBarcodeUebersicht = nullptr;
    QWidget *Layout_Links = nullptr;
    QListView *ListView_Links = nullptr;
    QFrame *ColorBox3 = nullptr;
    QListView *ListView_Rechts = nullptr;
    QWidget *Layout_Aktionsbuttons = nullptr;
    QPushButton *ButtonAktionButton1 = nullptr;
    QFrame *ToolBar_Unten = nullptr, *ColorBox_ToolboxUnten = nullptr;
    QToolButton *Button_Delete = nullptr, *ImageButtonUnterschrift = nullptr, *Button_Foto = nullptr,
                *Button_FotoLibrary = nullptr, *Button_NEU = nullptr, *Button_Edit = nullptr,
                *Button_Funktionen = nullptr;
    QWidget *Layout_FotoBtn = nullptr;
    QWidget *Layout_Progressbar = nullptr;
    QFrame *ColorBox_Progressbar = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    // Editor, selection list, empty and document screens (shells).
    QFrame *ColorBox_VSB = nullptr, *ToolBar4 = nullptr, *ColorBox_ToolboxEdit = nullptr;
    QLabel *Label_TopEdit = nullptr;
    QPushButton *Button_EditAbbrechen = nullptr, *Button_EditSpeichern = nullptr;
    QFrame *ColorBox_Auswahl = nullptr, *ToolBar2 = nullptr, *ColorBox_AuswahlOben = nullptr;
    QLabel *Label_AuswahlOben = nullptr;
    QToolButton *Button_AuswahlAbbrechen = nullptr, *Button_AuswahlSucheToggle = nullptr;
    QWidget *Layout_AuswahlSuche = nullptr;
    QFrame *ColorBox_AuswahlSuche = nullptr;
    QLabel *Label_AuswahlSuche = nullptr;
    QLineEdit *Edit_AuswahlSuche = nullptr;
    QToolButton *Button_EditAuswahlSucheClear = nullptr, *Image_ScanBarcodeAuswahl = nullptr;
    QListView *ListView_Auswahl = nullptr;
    QFrame *ColorBox_LEER = nullptr;
    QPushButton *Button_DocViewerClose = nullptr;
    QWidget *MultiView_Funktionen = nullptr;
    QListView *ListView_Funktionen = nullptr;

    TListenModell *ModellRechts() const { return FModellRechts; }
    TListenModell *ModellLinks() const { return FModellLinks; }
    TListenModell *ModellFuer(QListView *View) const;
    // Tag of Button_sortierung: 1 descending, 0 ascending.
    int SortierungTag() const { return FSortierungTag; }

    // Test hook: runs before every query of a fill; it may throw.
    std::function<void(const QString &Sql)> &FVorAbfrage = FAbfrage.BeforeQuery;

    // The in-memory copies of the lists shown, their bounds and what they hold.
    int &SchnellwegMaxZeilen = FKopien.MaxRows;
    int &KopieHaltenMs = FKopien.HoldMs;
    int &KopieScheibeMs = FKopien.SliceMs;
    int &KopieScheibeZeilen = FKopien.SliceRows;
    bool ListenKopieAktiv(int PLD) const { return FKopien.active(PLD); }
    int SchnellwegFuellungen() const { return FKopien.Answered; }
    bool ListenKopieImBau() const { return FKopien.building(); }
    qint64 ListenKopienBytes() const { return FKopien.bytes(); }
    int ListenKopienZeilen() const { return FKopien.rows(); }
    void ListenKopienVerwerfen() { FKopien.drop(); }

    // periphery: field actions, list functions, barcode scanners.
public:
    static const QString MeldungTelefon;
    static const QString MeldungAdresseNichtGeoeffnet;
    // Runs the action of a field of type 7 (address), 8 (phone), 9 (e-mail)
    // or 10 (web address) with the value shown in the detail.
    void FeldAktionAusfuehren(const QString &Wert, int Art);
    // Line feeds and backslashes removed, carriage returns as spaces.
    static QString UmbruecheEntfernen(const QString &Text);
    // As UmbruecheEntfernen, and tabs as spaces.
    static QString TextFuerUrlBereinigen(const QString &Text);
    void TelefonMeldung();
    void KarteOeffnen(const QString &Wert);
    void EmailOeffnen(const QString &Wert);
    void WebseiteOeffnen(const QString &Wert);
    // The map of a device's own map application: a "geo:" URL with the
    // cleaned text as its query, nothing else.
    void KarteGeoOeffnen(const QString &Wert);

    // Four action sheets, each a menu of its first action and "Abbrechen",
    // whose title is the value the action uses. Nothing shows them yet; a
    // caller sets the title and pops one up.
    QMenu *fgActionSheet_TelWaehlen = nullptr;
    QMenu *fgActionSheet_EmailSenden = nullptr;
    QMenu *fgActionSheet_MapsOeffnen = nullptr;
    QMenu *fgActionSheet_WebOeffnen = nullptr;
    void fgActionSheet_TelWaehlenActions0Click();
    void fgActionSheet_EmailSendenActions0Click();
    void fgActionSheet_MapsOeffnenActions0Click();
    void fgActionSheet_WebOeffnenActions0Click();

    // The functions drawer: filled when it opens, emptied when it closes.
    void Button_FunktionenClick();
    void MultiView_FunktionenStartShowing();
    void MultiView_FunktionenStartHiding();
    void FunktionenListeFuellen(QListView *LV);
    void ListView_FunktionenUpdateObjects(QListView *LV, TListenEintrag &AItem);
    void ListView_FunktionenItemClick(int Index);
    // Looks the function up by its id and asks whether to run it.
    void Funktionen_StartFunktion(int id);
    // The answer to that question (true = Yes): the journal row through
    // FunktionEditEintrag, finished at once.
    void FunktionAusfuehren(bool bJa);
    TListenModell *ModellFunktionen() const { return FModellFunktionen; }

    // The scanners of the list search (1) and the selection search (2).
    TPRBarCodeScanner *PRBarCodeScanner1 = nullptr;
    TPRBarCodeScanner *PRBarCodeScanner2 = nullptr;
    void Image_ScanBarcodeUebersichtClick();
    void Image_ScanBarcodeAuswahlClick();
    void PRBarCodeScanner1ScanResult(QObject *Sender, const QString &AResult);
    void PRBarCodeScanner1ZXingNotInstalled(QObject *Sender, bool notInstalled);
    void PRBarCodeScanner1ScanCanceled(QObject *Sender);
    void PRBarCodeScanner2ScanResult(QObject *Sender, const QString &AResult);
    void PRBarCodeScanner2ZXingNotInstalled(QObject *Sender, bool notInstalled);
    void PRBarCodeScanner2ScanCanceled(QObject *Sender);

private:
    void AktionsBlaetterBauen();
    void AdresseOeffnen(const QUrl &Url, int Art);
    void VerbindeFunktionenUndScanner();
    TListenModell *FModellFunktionen = nullptr;
    int iFunktion = 0;
    // The record the question was asked for.
    int FFunktionListe = 0, FFunktionObjekt = 0, FFunktionSub = 0;

public:

    // record files: photos, signatures, documents
public:
    // Photos. This platform has no camera: the camera action ends as a
    // cancelled one does. The library is a picture file chosen through the
    // dialog interface.
    void Button_FotoClick();
    void Button_FotoLibraryClick();
    void TakePhotoFromCameraAction1DidFinishTaking(const QImage &Image);
    void TakePhotoFromLibraryAction1DidFinishTaking(const QImage &Image);
    // Stores the picture as JPEG and registers it; false (after a German
    // message, with no file and no row left) when that fails.
    bool DateienSpeichereJPG(const QImage &Image);
    // Display and stored name of a new file, both from the one time given.
    void DateinamenErzeugen(const QString &Art, const QString &Endung, const QDateTime &Zeit, QString &Anzeigename,
                            QString &Dateiname) const;
    static QString ZeitstempelText(const QDateTime &Zeit);
    // One file table row; false when the insert failed (it throws nothing).
    bool DateiEintragen(const QString &Anzeigename, const QString &Dateiname, bool IstUnterschrift, const QString &Typ,
                        const QString &Ordner, const QDateTime &Zeit);

    // Signatures.
    void ImageButtonUnterschriftClick();
    void UnterschriftStarten();
    void UnterschriftSpeichern(QObject *Sender, const QImage &DieUnterschrift);
    void UnterschriftAbbrechen(QObject *Sender);
    void UnterschriftLayoutFreigeben(bool bSpeichern);
    QString UnterschriftDateiname(bool AlsSuchmaske, const QDateTime &Zeit) const;
    bool SignSQLVorhanden(int PLD);
    bool UnterschriftAufServerSuchen(int PLD, int OBJ, QString &Dateiname);
    TFrameUnterschrift *FrameUnterschrift() const;
    QWidget *UnterschriftLayout() const;
    // Whether a signature picture of that name is being fetched.
    bool SignaturAbrufLaeuft(const QString &Dateiname) const;

    // Documents.
    void DateiOeffnen(const QString &Pfad);
    void DokumentEintragOeffnen(const TListenEintrag &item);
    void DateienFTPDownloadStart(const QString &Anzeigename, const QString &CloudName, const QString &Ordner);
    void FTPDownloadStatus(int Status, qint64 Counter, const QString &sFilenameMitPfad);
    void DownloadFertig(const QString &Ordner, const QString &CloudName);
    void FTPDownloadStoppen();
    void Button_DocViewerCloseClick();
    bool DownloadLaeuft() const;
    // A short note in the bar's place after a download that failed; hidden
    // again by the next download or after a few seconds.
    void DownloadMeldungZeigen(const QString &Text);

    // The clock of new file names (a test may fix it).
    std::function<QDateTime()> FUhr;
    // Waits for a server answer and a connection (a test may shorten them).
    int FTPVerbindenTimeoutMs = 30000;
    int FTPLeseTimeoutMs = 600000;

private:
    // The file actions' work and state (ListFileActions.h); the members
    // above forward to it. It writes a signature's signing row through the
    // journal act below.
    friend class ListFileActions;
    std::unique_ptr<ListFileActions> FDateien;
    void TaskDownloadFilesVonFTP(const QString &CloudName);
    void UnterschriftVollenden(int PLD, int OBJ);
    // end of record files

    // What each list view showed at its last fill (list, record, parent,
    // kind, and for a record list its order and search), so a fill of the
    // same again keeps the view's place.
    QString FAnsichtRechts, FAnsichtLinks;
    void AnsichtsStelleSetzen(QListView *View, const QString &Ansicht, int VorherigeStelle);

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    // Removes this form's filters from the list views (before they go).
    void ListenFilterEntfernen();
    QPointer<QWidget> FViewportRechts; // the right view's viewport, filtered for right clicks

private:
    // Widgets.
    void BaueUi();
    QWidget *BaueListenSeite();
    // The list page's parts, top to bottom, each into the page's box.
    void BaueObereLeiste(QVBoxLayout *inhalt);
    void BaueSuchLeiste(QVBoxLayout *inhalt);
    void BaueListen(QVBoxLayout *inhalt);
    void BaueAktionsKnopf(QVBoxLayout *inhalt);
    void BaueUntereLeiste(QVBoxLayout *inhalt);
    void BaueFortschritt(QVBoxLayout *inhalt);
    QWidget *BaueEditSeite();
    QWidget *BaueAuswahlSeite();
    void VerbindeSignale();
    void SetzeSortierungTag(int Tag);
    void FarbenAnwenden();

    // The fill: what it shows; the statements come from FAbfrage.
    struct TFill;
    void LinkeEbeneErmitteln(int &PLD, int &OBJ, int &SUB, int &PAR, bool &bLA, QString &sFeldnameChildID);
    void ListeFuellen(QListView *View, int PLD, int OBJ, int SUB, int PAR, bool bLA, bool bIstParentDefEintrag);
    void ListeFuellenAblauf(TFill &f);
    void ListenDerListenFuellen(TFill &f);
    void VorbereitungFuellen(TFill &f);
    void SucheVorbereiten(TFill &f);
    void EbeneBedingungen(TFill &f);
    void DatensaetzeFuellen(TFill &f);
    void DatensaetzeKopf(TFill &f);
    bool DatensaetzeAusKopie(TFill &f, const ListQuery::RecordsPlan &p);
    void DatensaetzeAusAbfrage(TFill &f, const ListQuery::RecordsPlan &p);
    void DatensatzEintragen(TFill &f, const ListQuery::RecordRow &r);
    void DetailFuellen(TFill &f);
    void DetailKnoepfe(TFill &f, bool &bDokumente);
    void DetailFelder(TFill &f, platform::sql::Query &Felder, const platform::sql::Query &Rec);
    void DetailHeader(TFill &f, const QString &Text);
    void KindListenFuellen(TFill &f);
    void KindListeEintragen(TFill &f, const platform::sql::Query &q);
    // The steps of the clicks; both lists open a child list the same way.
    void ListeGewaehlt(const TListenEintrag &item, const QString &Link);
    void DatensatzGewaehlt(const TListenEintrag &item, const QString &Link);
    void DetailEintragGeklickt(const TListenEintrag &item, int VonPLD, int VonOBJ, bool NeueStufe);
    void KindListeOeffnen(const TListenEintrag &item, int VonPLD, int VonOBJ, bool NeueStufe);
    void UnterschriftAbschnitt(TFill &f);
    void DokumenteAbschnitt(TFill &f);
    void FillEnde(TFill &f);
    // The buttons of the acts that the level's edit flags govern.
    void EditKnoepfeSetzen(const TFill &f);
    void LeisteUntenAnzeigen();
    // Asked again when an act's button is pressed: the act is allowed by the
    // list, the rights and the flags of the level shown. When not, the user
    // is told and the screen redrawn.
    bool AktErlaubt(bool bListeErlaubt, const QString &Meldung);
    // What the list definition and the rights allowed when the buttons were
    // last decided (asked again at a press without touching the file).
    bool FAktNeu = false, FAktAendern = false, FAktLoeschen = false, FAktSignieren = false;
    QString TitelErmitteln(int PLD);
    void AktionsbuttonAnzeigen(bool bAusblenden);
    bool ListeErlaubt(int PLD) { return FAbfrage.listAllowed(PLD); }
    bool FunktionenVorhanden(int PLD) { return bBerechtigtEdit && FAbfrage.functionsPresent(PLD); }
    bool KindEintragZeigen(const TFill &f, int C, int IstInsert, int IstParentDef, const QString &FeldBez,
                           const QString &FeldBezChild);
    bool EditNachSignErlaubt(int PLD) { return bBerechtigtEdit && FAbfrage.editAfterSignAllowed(PLD); }
    QString UnterschriftenPfad() const;
    QString DokumentePfad() const;
    void EintragHoehen(QListView *View, TListenEintrag &e, int w);
    int TextBreite(QListView *View) const;
    void ZeigeTab(QWidget *Tab);

    // The editor's buttons and the action button.
    void Button_EditClick();
    void Button_NEUClick();
    void Button_DeleteClick();
    void Button_EditSpeichernClick();
    void Button_EditAbbrechenClick();
    void ButtonAktionButton1Click();

    int ProbeCache(int &Cache, const QString &Tabelle, const QString &Spalte)
    {
        return FAbfrage.probe(Cache, Tabelle, Spalte);
    }

    const QString &FTableListen = FAbfrage.TableListen();
    int FStartListenID = 0, FStartObjektID = 0, FStartParentID = 0;
    bool FScanListe = false, FScanAuswahl = false;
    QRgb FColorHintergrund = 0, FColorSchriftTop = 0, FColorBeschriftung = 0, FColorButtonText = 0;
    int FBildGroesseMax = 2048;
    int FFotoMax = 2048;
    int FSortierungTag = 0;

    TListenPosCollection FLPC;
    int FSpaltePLD_SQLSignExist = 0;
    bool FBIstParentDefEintrag = false;
    bool FBinBeimSearchen = false;

    TListenModell *FModellRechts = nullptr, *FModellLinks = nullptr;
    TListenDelegate *FDelegate = nullptr;
    QPointer<TForm_Textanzeige> FTextanzeige;
    QPointer<QWidget> FContainerWache; // ContainerLayout, also while a host holds it
    int FFuellListe = -1; // list of the detail being filled, for its decimal places

    // edit journal, editor, selection
    // (SorvantoListe_Journal.cpp, SorvantoListe_Edit.cpp, SorvantoListe_Auswahl.cpp)
public:
    // Outcome of a journal act: done, refused because the record is no
    // longer in the local data table, or failed (nothing was changed).
    enum class TJournalErgebnis { Ok, DatensatzFehlt, Fehler };

    // The edit journal on TableEDIT, through the query factory.
    EditJournal Journal();

    // Creates the journal row of a new act (status 1): for a new record of
    // ListenID under ParentID, or a copy of the record shown (ListenID,
    // ObjektID, SubID). Answers the row's GUID, or a null GUID when the
    // record to copy is gone. Throws SqlError.
    QUuid EditZeileAnlegen(bool bNeu);
    // Writes one reported value into the open act's row. Only the 35 value
    // columns may be named. False when the value was not stored (the row
    // keeps its previous value; a failed write is shown to the user).
    bool EditSaveDatenAusFrame(QObject *Sender, const QString &FeldName, int FeldTyp, const QVariant &Wert,
                               bool WertIstNULL);
    // Finishes the open act: copies its values into the local data row of
    // an existing record and sets status 2, both or neither. False on failure.
    bool EditSpeichern();
    // Drops the open act and raises QXUReagiereAufEditCancel.
    void EditAbbrechen();
    // The answer of the delete question: on Yes, records the deletion of the
    // record shown (TYPSQL 3, status 2) and removes it locally, both or
    // neither; then goes one level back and refreshes.
    void DatensatzLoeschenAusfuehren(bool bJa);
    // The signing row of the record shown: a copy with TYPSQL 4, finished at
    // once. FGUIDedit is not changed. Shows a message when it fails.
    TJournalErgebnis UnterschriftEditEintrag();
    // The row of list function iFunktion (> 0) on the record shown: a copy
    // with TYPSQL 1000 + iFunktion, finished at once. FGUIDedit names only
    // the act of an open editor and is not changed. Shows a message when it
    // fails.
    TJournalErgebnis FunktionEditEintrag(int iFunktion);
    // Removes this company's rows left at status 1 by an editor that never
    // finished (the program ended while it was open); the row of an editor
    // open now is kept. Saved rows are never touched.
    void EditZeilenOffenEntfernen();
    // Which of the 35 value columns a field name names, in its canonical
    // spelling; empty for anything else.
    static QString WertSpalte(const QString &FeldName);

    QUuid GUIDedit() const { return FGUIDedit; }
    QScrollArea *VSB = nullptr; // the editor's scroll box, only while the editor is open

    // Selection list.
    void AuswahlListeZeigen(QObject *Sender, int DDK_Key, const QString &sCaption);
    void AuswahlListeFuellen(QListView *View, int DDK_Key, const QString &Suchtext);
    // The condition of the search words with their bound values.
    TSuchFilter AuswahlSuchFilterSQL(const QString &Suchtext);
    void AuswahlWertUebernehmen(const QString &Wert);
    void ListView_AuswahlItemClick(int Index);
    void Button_auswahlAbbrechenClick();
    void Button_AuswahlSucheToggleClick();
    void Edit_AuswahlSucheChangeTracking();
    void Button_EditAuswahlSucheClearClick();
    QStandardItemModel *AuswahlModell();

private:
    void SucheAusfuehren();
    qint64 FLetzteSucheMs = 0; // the last search's fill
    bool FSucheAnstehend = false;
    int FSucheListe = 0; // the list the queued search belongs to
    void EditStarten(bool bNeu);
    void EditFramesErzeugen(QScrollArea *Box);
    void EditFrameErzeugen(QWidget *Inhalt, const platform::sql::Query &Feld, const platform::sql::Query &Zeile);
    void EditBoxFreigeben();
    // Frames report nothing more: the act is over.
    void EditFramesStummSchalten();
    void VertScrollBoxStatusMelden(bool bAktivieren);
    TJournalErgebnis EditZeileFertigEintragen(int TypSql, bool bDatensatzEntfernen, QUuid &Guid);
    void JournalMeldung(TJournalErgebnis Ergebnis, const QString &Fehlertext);

    QUuid FGUIDedit;
    bool FMeldungOffen = false;
    QPointer<QLineEdit> FAktuellesDDObjekt;
    int FAktuellerDDK_Key = 0;
    QStandardItemModel *FAuswahlModell = nullptr;
    bool FAuswahlFuellenUnterdrueckt = false;
};
