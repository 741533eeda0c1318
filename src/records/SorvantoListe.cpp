// Construction, destruction and the acts a list allows.

#include "records/SorvantoListe.h"

#include "platform/logging.h"
#include "records/Form_Textanzeige.h"
#include "records/ListFileActions.h"
#include "records/ListenModell.h"

#include <QEvent>
#include <QListView>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QWidget>

TSorvantoListe::TSorvantoListe(QObject *AOwner) : QObject(AOwner)
{
    FDateien = std::make_unique<ListFileActions>(*this);
    setObjectName(QStringLiteral("SorvantoListe"));
    BaueUi();
    FContainerWache = ContainerLayout;
    AktionsBlaetterBauen();

    bListenAnsicht = false;
    ZusaetzlicherSQLFilter.clear();
    MaxListenEintraege = 0;
    ZeigeAlleListen = true;
    bBerechtigtInsert = false;

    TabControl1->setCurrentWidget(TabItem_QXU);
    Image_ScanBarcodeUebersicht->hide();
    Image_ScanBarcodeAuswahl->hide();
    Layout_Progressbar->hide();
    MultiView_Funktionen->hide();
    MultiView_Funktionen->setEnabled(false);

    QXUiAmPhone = true;
    QXUIstSorvanto = true;
    Layout_Search->hide();
    SetBildGroesseMax(2048);
}

TSorvantoListe::~TSorvantoListe()
{
    // Text typed in the last second is kept while the database still answers.
    SuchtextJetztSpeichern();
    // Frames going with the widgets lose the focus; the form hears no more.
    EditFramesStummSchalten();
    // Background work ends with the form: the download and the signature
    // fetches are cancelled, and nothing they report reaches it any more.
    FDateien->shutDown();
    FLPC.clear();
    // The list views go with the root widget below, and while they are torn
    // down they still send events; a filter of this form must not see views
    // that are half gone.
    ListenFilterEntfernen();
    // The host holds the root widget in its own layout; it goes with the
    // form, and with it the text window and every widget that could still
    // call back into the form.
    delete FContainerWache.data();
}

void TSorvantoListe::IgnoreAppEventSetzen()
{
    if (QXUSetzeIgnoreAppEvent)
        QXUSetzeIgnoreAppEvent(this);
}

void TSorvantoListe::ToolbarNewsAnzeigen(bool bAnzeigen)
{
    if (QXUToolbarNewsAnzeige)
        QXUToolbarNewsAnzeige(this, bAnzeigen);
}

// the statements' answers

bool TSorvantoListe::SpalteVorhanden(const QString &Tabelle, const QString &Spalte)
{
    return FAbfrage.columnExists(Tabelle, Spalte);
}

bool TSorvantoListe::UnterschriftUndDokumente(int PLD_ID, bool &bDokumente)
{
    return FAbfrage.signatureAndDocuments(PLD_ID, bDokumente);
}

int TSorvantoListe::WertAusDaten(int PLD_ID, int OBJ_ID, const QString &Spalte)
{
    return FAbfrage.valueFromData(PLD_ID, OBJ_ID, Spalte);
}

// the acts a list allows: the user's right, then the list's statement

bool TSorvantoListe::InsertErlaubt(int PLD_ID)
{
    return bBerechtigtInsert && FAbfrage.actStatementSet(QStringLiteral("PLD_SQLInsert"), PLD_ID);
}

bool TSorvantoListe::UpdateErlaubt(int PLD_ID)
{
    return bBerechtigtEdit && FAbfrage.actStatementSet(QStringLiteral("PLD_SQLUpdate"), PLD_ID);
}

bool TSorvantoListe::DeleteErlaubt(int PLD_ID)
{
    return bBerechtigtDelete && FAbfrage.actStatementSet(QStringLiteral("PLD_SQLDelete"), PLD_ID);
}

// mouse, resize

void TSorvantoListe::ListenFilterEntfernen()
{
    // Without the root widget the views are gone, and their filters with them.
    if (!FContainerWache)
        return;
    for (QObject *o : {static_cast<QObject *>(FViewportRechts.data()), static_cast<QObject *>(ListView_Rechts),
                       static_cast<QObject *>(ListView_Links)})
        if (o)
            o->removeEventFilter(this);
}

bool TSorvantoListe::eventFilter(QObject *obj, QEvent *ev)
{
    // The views are asked through their meta-object: when the host tears
    // down the widgets first, a view in its destructor is no list view any
    // more and is left alone.
    if (ev->type() == QEvent::MouseButtonRelease && obj == FViewportRechts.data()
        && qobject_cast<QListView *>(obj->parent()) == ListView_Rechts) {
        auto *me = static_cast<QMouseEvent *>(ev);
        if (me->button() == Qt::RightButton)
            ListView_RechtsMouseUp(me->button(), me->position().toPoint());
    }
    auto *view = qobject_cast<QListView *>(obj);
    if (view && (view == ListView_Rechts || view == ListView_Links) && ev->type() == QEvent::Resize) {
        // The layout rule depends on the width: entries are measured again.
        TListenModell *m = ModellFuer(view);
        if (m && m->Count() > 0) {
            for (int i = 0; i < m->Count(); ++i)
                ListView_RechtsUpdateObjects(view, m->EintragAendern(i));
            m->GeometrieGeaendert();
        }
    }
    return QObject::eventFilter(obj, ev);
}
