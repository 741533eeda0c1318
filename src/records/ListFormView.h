#pragma once
// The view of the list form: its widgets, the models and the delegate of
// its lists, the look a host set, and the state of the search, the
// selection list and the text window; with the steps that build the pages
// and those that touch nothing but widgets. TSorvantoListe derives from it,
// so its handlers, its host and the tests reach all of this by the names
// they always used. The view reads no database and writes no journal. Its
// builder steps share the drawing helpers of the form's BaueUi and are
// defined beside it (SorvantoListe_Ui.cpp), the field actions beside the
// action sheets the form builds (SorvantoListe_Aktionen.cpp).

#include "records/Form_Textanzeige.h"
#include "records/ListFormWidgets.h"

#include <QPointer>
#include <QRgb>
#include <QString>
#include <QUrl>

class QStandardItemModel;
class QVBoxLayout;
class TListenDelegate;
class TListenModell;

class ListFormView : public ListFormWidgets {
public:
    TListenModell *ModellRechts() const { return FModellRechts; }
    TListenModell *ModellLinks() const { return FModellLinks; }
    TListenModell *ModellFuer(QListView *View) const;
    TListenModell *ModellFunktionen() const { return FModellFunktionen; }
    // Tag of Button_sortierung: 1 descending, 0 ascending.
    int SortierungTag() const { return FSortierungTag; }
    TForm_Textanzeige *Textanzeige() const { return FTextanzeige; }

    // The look a host sets; each shows at once.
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

    // Scrolls the right list to the document entry of the file stored as
    // NameInCloud; false when the list shows none.
    bool scrollToDocument(const QString &NameInCloud);

    // The search boxes of the record list and of the selection list.
    void SucheAnzeigen(bool bAnzeigen);
    void AuswahlSucheAnzeigen(bool bAnzeigen);
    void btnEdit_AuswahlClearClick();
    // A key typed after a slow search waits for the keys already typed; true
    // until that search has run.
    bool SucheAnstehend() const { return FSucheAnstehend; }
    // A search that took this long makes the next key's search wait for the
    // events already queued (keys typed meanwhile), not for any time.
    static constexpr qint64 SucheLangMs = 50;

    // Field actions: the values of a record's detail opened on the desktop.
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

    // The first action of each action sheet (ListFormWidgets).
    void fgActionSheet_TelWaehlenActions0Click();
    void fgActionSheet_EmailSendenActions0Click();
    void fgActionSheet_MapsOeffnenActions0Click();
    void fgActionSheet_WebOeffnenActions0Click();

protected:
    ListFormView() = default;
    ~ListFormView() = default;

    // The owner tells its host to ignore the activation that follows an
    // address opened outside.
    virtual void IgnoreAppEventSetzen() = 0;
    void AdresseOeffnen(const QUrl &Url, int Art);

    // The pages; the list page's parts, top to bottom, each into the page's box.
    QWidget *BaueListenSeite();
    void BaueObereLeiste(QVBoxLayout *inhalt);
    void BaueSuchLeiste(QVBoxLayout *inhalt);
    void BaueListen(QVBoxLayout *inhalt);
    void BaueAktionsKnopf(QVBoxLayout *inhalt);
    void BaueUntereLeiste(QVBoxLayout *inhalt);
    void BaueFortschritt(QVBoxLayout *inhalt);
    QWidget *BaueEditSeite();
    QWidget *BaueAuswahlSeite();
    void SetzeSortierungTag(int Tag);
    void FarbenAnwenden();
    void ZeigeTab(QWidget *Tab);
    int TextBreite(QListView *View) const;

    // What each list view showed at its last fill (list, record, parent,
    // kind, and for a record list its order and search), so a fill of the
    // same again keeps the view's place.
    QString FAnsichtRechts, FAnsichtLinks;
    void AnsichtsStelleSetzen(QListView *View, const QString &Ansicht, int VorherigeStelle);

    TListenModell *FModellRechts = nullptr, *FModellLinks = nullptr;
    TListenDelegate *FDelegate = nullptr;
    TListenModell *FModellFunktionen = nullptr;
    QPointer<TForm_Textanzeige> FTextanzeige;
    QPointer<QWidget> FContainerWache; // ContainerLayout, also while a host holds it
    QPointer<QWidget> FViewportRechts; // the right view's viewport, filtered for right clicks

    // The look a host set (colour 0: the view's own colour).
    bool FScanListe = false, FScanAuswahl = false;
    QRgb FColorHintergrund = 0, FColorSchriftTop = 0, FColorBeschriftung = 0, FColorButtonText = 0;
    int FSortierungTag = 0;

    // The list search.
    bool FBinBeimSearchen = false;
    qint64 FLetzteSucheMs = 0; // the last search's fill
    bool FSucheAnstehend = false;
    int FSucheListe = 0; // the list the queued search belongs to

    // The selection list and the editor field it fills.
    QPointer<QLineEdit> FAktuellesDDObjekt;
    int FAktuellerDDK_Key = 0;
    QStandardItemModel *FAuswahlModell = nullptr;
    bool FAuswahlFuellenUnterdrueckt = false;
};
