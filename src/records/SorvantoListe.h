#pragma once
// The list and record editor as one embeddable component. A host creates
// one TSorvantoListe, sets its properties and callbacks, moves its root
// widget ContainerLayout into a container of its own and calls
// StarteDatenanzeige. The component knows nothing of its host: it reaches
// the local database only through the query factory FDQueryGet and reports
// back only through its callbacks.

#include "records/ListFormCallbacks.h"
#include "records/ListFormFiles.h"
#include "records/ListFormProperties.h"
#include "records/ListFormQueries.h"
#include "records/ListFormView.h"
#include "records/ListenKopie.h"
#include "records/PRBarCodeScanner.h"
#include "records/uHelperClasses.h"
#include "store/SQLiteTurnMarks.h"

#include <QObject>
#include <QUuid>
#include <QVariant>

#include <memory>

class QScrollArea;
class ListFileActions;
struct TListenEintrag;
class DataTable;
class EditJournal;

// The front of the list form, the names its host and the tests use. What a
// host sets is in ListFormProperties and ListFormCallbacks; the widgets and
// the view's own steps are in ListFormView; the statements in ListQuery and
// ListCopies (named in ListFormQueries); the file actions in ListFileActions
// (named in ListFormFiles); the journal in EditJournal.
class TSorvantoListe : public QObject,
                       public SQLiteTurnMarks,
                       public ListFormQueries,
                       public ListFormProperties,
                       public ListFormCallbacks,
                       public ListFormFiles,
                       public ListFormView {
    Q_OBJECT

public:
    explicit TSorvantoListe(QObject *AOwner = nullptr);
    ~TSorvantoListe() override;

    // public operations
    void StarteDatenanzeige(int LinksItemIndex, bool bNurRechts);
    void ResetAufAnfang();
    void ResetDokumenteAnzeige();
    void HardwareRetourPressed();
    void ScanVerarbeiteBarcode(const QString &Barcode, int ImModul);
    void IgnoreAppEventSetzen() override;
    void ToolbarNewsAnzeigen(bool bAnzeigen);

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
    bool InsertErlaubt(int PLD_ID);
    bool UpdateErlaubt(int PLD_ID);
    bool DeleteErlaubt(int PLD_ID);
    bool UnterschriftUndDokumente(int PLD_ID, bool &bDokumente);
    int WertAusDaten(int PLD_ID, int OBJ_ID, const QString &Spalte);

    // clicks and text
    void ListView_RechtsItemClick(int Index);
    void ListView_LinksItemClick(int Index);
    void ListView_RechtsMouseUp(Qt::MouseButton Button, const QPoint &Punkt);

    // sort and search (stored through ListFormQueries, the boxes in the view)
    void SortierungAnzeigen(int PLD_ID);
    void Button_sortierungClick();
    void Button_showSearchClick();
    void Edit_AuswahlSearchChangeTracking();

    // The list functions' drawer: filled when it opens, emptied when it closes.
    void Button_FunktionenClick();
    void MultiView_FunktionenStartShowing();
    void MultiView_FunktionenStartHiding();
    void FunktionenListeFuellen(QListView *LV);
    // Widens the drawer to its longest name, within half the form.
    void FunktionenBreiteAnpassen();
    void ListView_FunktionenUpdateObjects(QListView *LV, TListenEintrag &AItem);
    void ListView_FunktionenItemClick(int Index);
    // Looks the function up by its id and asks whether to run it.
    void Funktionen_StartFunktion(int id);
    // The answer to that question (true = Yes): the journal row through
    // FunktionEditEintrag, finished at once.
    void FunktionAusfuehren(bool bJa);

    // The scanners of the list search (1) and the selection search (2).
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
    void VerbindeFunktionenUndScanner();
    int iFunktion = 0;
    // The record the question was asked for.
    int FFunktionListe = 0, FFunktionObjekt = 0, FFunktionSub = 0;

public:
    // Record files: the sign button, the list's signing statement and the
    // document screen; the file actions' other names are in ListFormFiles.
    void ImageButtonUnterschriftClick();
    bool SignSQLVorhanden(int PLD);
    void Button_DocViewerCloseClick();

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    // The file actions' worker writes a signature's signing row through the
    // journal act below and shows its state in the form's widgets.
    friend class ListFileActions;
    // Removes this form's filters from the list views (before they go).
    void ListenFilterEntfernen();

    // The pages come from the view; the form adds its models and connects them.
    void BaueUi();
    void VerbindeSignale();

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
    // A large list: the rows picked for it beforehand (vorab, with the
    // ranges of row ids read whole), or, while they are picked, the rows it
    // showed last or a notice that it loads (true).
    bool DatensaetzeVorauswahl(TFill &f, const ListQuery::RecordsPlan &p, bool absteigend, QString &schluessel,
                               QString &vorab, ListQuery::RowRanges &bereiche, bool &ruhig);
    void DatensatzEintragen(TFill &f, const ListQuery::RecordRow &r);
    void DetailFuellen(TFill &f);
    void DetailKnoepfe(TFill &f, bool &bDokumente);
    void DetailFelder(TFill &f, platform::sql::Query &Felder, const platform::sql::Query &Rec);
    void DetailHeader(TFill &f, const QString &Text);
    void KindListenFuellen(TFill &f);
    void KindListeEintragen(TFill &f, const platform::sql::Query &q);
    void UnterschriftAbschnitt(TFill &f);
    void DokumenteAbschnitt(TFill &f);
    void FillEnde(TFill &f);
    // The steps of the clicks; both lists open a child list the same way.
    void ListeGewaehlt(const TListenEintrag &item, const QString &Link);
    void DatensatzGewaehlt(const TListenEintrag &item, const QString &Link);
    void DetailEintragGeklickt(const TListenEintrag &item, int VonPLD, int VonOBJ, bool NeueStufe);
    void KindListeOeffnen(const TListenEintrag &item, int VonPLD, int VonOBJ, bool NeueStufe);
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
    bool FunktionenVorhanden(int PLD) { return bBerechtigtEdit && FAbfrage.functionsPresent(PLD); }
    bool KindEintragZeigen(const TFill &f, int C, int IstInsert, int IstParentDef, const QString &FeldBez,
                           const QString &FeldBezChild);
    bool EditNachSignErlaubt(int PLD) { return bBerechtigtEdit && FAbfrage.editAfterSignAllowed(PLD); }

    // The editor's buttons and the action button.
    void Button_EditClick();
    void Button_NEUClick();
    void Button_DeleteClick();
    void Button_EditSpeichernClick();
    void Button_EditAbbrechenClick();
    void ButtonAktionButton1Click();

    TListenPosCollection FLPC;
    int FSpaltePLD_SQLSignExist = 0;
    bool FBIstParentDefEintrag = false;

    int FFuellListe = -1; // list of the detail being filled, for its decimal places

    // edit journal, editor, selection
public:
    // Outcome of a journal act: done, refused because the record is no
    // longer in the local data table, or failed (nothing was changed).
    enum class TJournalErgebnis { Ok, DatensatzFehlt, Fehler };

    // The edit journal on TableEDIT, through the query factory.
    EditJournal Journal();
    // The data table on TableDaten, through the query factory: every write
    // of the form to it.
    DataTable DatenTabelle();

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
};
