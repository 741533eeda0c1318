// The view's steps that touch nothing but its widgets and models.

#include "records/ListFormView.h"
#include "records/ListenModell.h"

#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

TListenModell *ListFormView::ModellFuer(QListView *View) const
{
    if (View == ListView_Links)
        return FModellLinks;
    if (View == ListView_Rechts)
        return FModellRechts;
    return nullptr;
}

int ListFormView::TextBreite(QListView *View) const
{
    int w = View->viewport()->width();
    if (w <= 50)
        w = View->width();
    return qMax(40, w - 50);
}

void ListFormView::ZeigeTab(QWidget *Tab)
{
    TabControl1->setCurrentWidget(Tab);
}

void ListFormView::AnsichtsStelleSetzen(QListView *View, const QString &Ansicht, int VorherigeStelle)
{
    // The same again (a redraw after a background download, a sync run or
    // a saved edit) stays where the user scrolled to; anything else, a list
    // in another order or with another search too, starts at its top.
    QString &vorher = View == ListView_Links ? FAnsichtLinks : FAnsichtRechts;
    const bool gleich = vorher == Ansicht;
    vorher = Ansicht;
    if (!gleich) {
        View->scrollToTop();
        return;
    }
    // Laid out now, so the place is not cut to the size of an empty list.
    View->doItemsLayout();
    View->verticalScrollBar()->setValue(VorherigeStelle);
}

bool ListFormView::scrollToDocument(const QString &NameInCloud)
{
    for (int i = FModellRechts->Count() - 1; i >= 0; --i) {
        const TListenEintrag &e = FModellRechts->Eintrag(i);
        if (e.TextDatenTyp == QLatin1String("-3000") && e.TextFeldnameID == NameInCloud) {
            ListView_Rechts->scrollTo(FModellRechts->index(i), QAbstractItemView::EnsureVisible);
            return true;
        }
    }
    return false;
}

// the search boxes

void ListFormView::SucheAnzeigen(bool bAnzeigen)
{
    if (bAnzeigen) {
        Layout_Search->show();
        Edit_AuswahlSearch->setFocus();
    } else {
        Layout_Search->hide();
        if (!Edit_AuswahlSearch->text().isEmpty()) {
            // Emptying the box is no search of its own.
            const QSignalBlocker block(Edit_AuswahlSearch);
            Edit_AuswahlSearch->clear();
        }
    }
}

void ListFormView::AuswahlSucheAnzeigen(bool bAnzeigen)
{
    if (bAnzeigen) {
        Layout_AuswahlSuche->show();
        Edit_AuswahlSuche->setFocus();
    } else {
        Layout_AuswahlSuche->hide();
        if (!Edit_AuswahlSuche->text().isEmpty())
            Edit_AuswahlSuche->clear();
    }
}

void ListFormView::btnEdit_AuswahlClearClick()
{
    Edit_AuswahlSearch->clear();
}

// the look a host sets

void ListFormView::SetQXUScanFunktionAktivListe(bool v)
{
    FScanListe = v;
    Image_ScanBarcodeUebersicht->setVisible(v);
}

void ListFormView::SetQXUScanFunktionAktivAuswahl(bool v)
{
    FScanAuswahl = v;
    Image_ScanBarcodeAuswahl->setVisible(v);
}

void ListFormView::Setqxu_ColorHintergrund(QRgb v)
{
    FColorHintergrund = v;
    FarbenAnwenden();
}

void ListFormView::Setqxu_ColorSchriftTop(QRgb v)
{
    FColorSchriftTop = v;
    FarbenAnwenden();
}

void ListFormView::Setqxu_ColorBeschriftung(QRgb v)
{
    FColorBeschriftung = v;
    FarbenAnwenden();
}

void ListFormView::Setqxu_ColorButtonText(QRgb v)
{
    FColorButtonText = v;
    FarbenAnwenden();
}
