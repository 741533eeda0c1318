// Construction, destruction, the properties with side effects, the query
// factory and the column probe.

#include "records/SorvantoListe.h"

#include "platform/logging.h"
#include "records/Form_Textanzeige.h"
#include "records/ListenModell.h"
#include "store/Thread.FTPDownload.h"

#include <QEvent>
#include <QListView>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QWidget>

using platform::sql::Query;
using platform::sql::SqlError;

TSorvantoListe::TSorvantoListe(QObject *AOwner) : QObject(AOwner)
{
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
    // Frames going with the widgets lose the focus; the form hears no more.
    EditFramesStummSchalten();
    // Background work ends with the form: the download and the signature
    // fetches are cancelled, and nothing they report reaches it any more.
    FTPDownloadStoppen();
    if (FWache)
        FWache->Abmelden();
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

// properties

void TSorvantoListe::SetTableListen(const QString &v)
{
    FTableListen = v;
    FbSearchTextSpeichern = SpalteVorhanden(v, QStringLiteral("PLD_Searchtext"));
    FFeldExist_PLD_ZusatzFeld = SpalteVorhanden(v, QStringLiteral("PLD_ZusatzFeld"));
    FFeldExist_PLD_FarbeFeld = SpalteVorhanden(v, QStringLiteral("PLD_FarbeFeld"));
}

void TSorvantoListe::SetStartListenID(int v)
{
    FStartListenID = v;
    ListenID = v;
}

void TSorvantoListe::SetStartObjektID(int v)
{
    FStartObjektID = v;
    ObjektID = v;
}

void TSorvantoListe::SetStartParentID(int v)
{
    FStartParentID = v;
    ParentID = v;
}

void TSorvantoListe::SetQXUScanFunktionAktivListe(bool v)
{
    FScanListe = v;
    Image_ScanBarcodeUebersicht->setVisible(v);
}

void TSorvantoListe::SetQXUScanFunktionAktivAuswahl(bool v)
{
    FScanAuswahl = v;
    Image_ScanBarcodeAuswahl->setVisible(v);
}

void TSorvantoListe::SetBildGroesseMax(int v)
{
    FBildGroesseMax = v;
    FFotoMax = v;
}

void TSorvantoListe::Setqxu_ColorHintergrund(QRgb v)
{
    FColorHintergrund = v;
    FarbenAnwenden();
}

void TSorvantoListe::Setqxu_ColorSchriftTop(QRgb v)
{
    FColorSchriftTop = v;
    FarbenAnwenden();
}

void TSorvantoListe::Setqxu_ColorBeschriftung(QRgb v)
{
    FColorBeschriftung = v;
    FarbenAnwenden();
}

void TSorvantoListe::Setqxu_ColorButtonText(QRgb v)
{
    FColorButtonText = v;
    FarbenAnwenden();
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

// query factory

std::unique_ptr<Query> TSorvantoListe::QueryHolen()
{
    if (!FDQueryGet)
        throw SqlError(QStringLiteral("list form without a query factory"));
    auto q = FDQueryGet();
    if (!q)
        throw SqlError(QStringLiteral("the query factory gave no query"));
    return q;
}

bool TSorvantoListe::SpalteVorhanden(const QString &Tabelle, const QString &Spalte)
{
    if (Tabelle.trimmed().isEmpty())
        return false;
    try {
        auto q = QueryHolen();
        q->setSql(QStringLiteral(" select * from ") + Tabelle + QStringLiteral(" Limit 0"));
        q->open();
        return q->hasField(Spalte);
    } catch (const std::exception &e) {
        // A missing table or column is an expected answer here.
        qCDebug(lcRecords) << "column probe" << Tabelle << Spalte << e.what();
        return false;
    }
}

int TSorvantoListe::ProbeCache(int &Cache, const QString &Tabelle, const QString &Spalte)
{
    if (Cache == 0)
        Cache = SpalteVorhanden(Tabelle, Spalte) ? 1 : 2;
    return Cache;
}

QStringList TSorvantoListe::DatenSpalten()
{
    if (FDatenSpaltenTabelle != TableDaten || FDatenSpalten.isEmpty()) {
        FDatenSpalten.clear();
        FDatenSpaltenTabelle = TableDaten;
        try {
            auto q = QueryHolen();
            q->setSql(QStringLiteral(" select * from ") + TableDaten + QStringLiteral(" Limit 0"));
            q->open();
            FDatenSpalten = q->fieldNames();
        } catch (const std::exception &e) {
            qCWarning(lcRecords) << "cannot read the columns of" << TableDaten << e.what();
        }
    }
    return FDatenSpalten;
}

bool TSorvantoListe::IstDatenSpalte(const QString &Spalte)
{
    const QString s = Spalte.trimmed();
    if (s.isEmpty())
        return false;
    for (const QString &name : DatenSpalten())
        if (name.compare(s, Qt::CaseInsensitive) == 0)
            return true;
    return false;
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

TListenModell *TSorvantoListe::ModellFuer(QListView *View) const
{
    if (View == ListView_Links)
        return FModellLinks;
    if (View == ListView_Rechts)
        return FModellRechts;
    return nullptr;
}

int TSorvantoListe::TextBreite(QListView *View) const
{
    int w = View->viewport()->width();
    if (w <= 50)
        w = View->width();
    return qMax(40, w - 50);
}
