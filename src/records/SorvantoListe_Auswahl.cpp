// The selection list: the company's drop-down values of one key (data rows
// of list 99999), narrowed by search words, handed back into the combo
// frame's edit on a tap.

#include "records/SorvantoListe.h"

#include "platform/logging.h"
#include "records/FrameEditBasis.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>

QStandardItemModel *TSorvantoListe::AuswahlModell()
{
    if (!FAuswahlModell) {
        FAuswahlModell = new QStandardItemModel(this);
        ListView_Auswahl->setModel(FAuswahlModell);
    }
    return FAuswahlModell;
}

void TSorvantoListe::AuswahlListeZeigen(QObject *Sender, int DDK_Key, const QString &sCaption)
{
    // A value typed into another field is taken before the editor goes
    // out of sight.
    if (VSB && !TFrameEditBasis::FokussiertenWertUebernehmen(VSB))
        return;
    VertScrollBoxStatusMelden(false);
    Label_AuswahlOben->setText(sCaption);
    FAktuellesDDObjekt = qobject_cast<QLineEdit *>(Sender);
    if (!FAktuellesDDObjekt)
        qCWarning(lcRecords) << "selection list asked for without an edit to receive the value";
    FAktuellerDDK_Key = DDK_Key;
    FAuswahlFuellenUnterdrueckt = true;
    Edit_AuswahlSuche->clear();
    FAuswahlFuellenUnterdrueckt = false;
    AuswahlListeFuellen(ListView_Auswahl, DDK_Key, QString());
    ZeigeTab(TabItem_Auswahl);
    if (!Layout_AuswahlSuche->isHidden())
        Edit_AuswahlSuche->setFocus(Qt::OtherFocusReason);
}

TSorvantoListe::TSuchFilter TSorvantoListe::AuswahlSuchFilterSQL(const QString &Suchtext)
{
    return ListQuery::selectionFilter(Suchtext);
}

void TSorvantoListe::AuswahlListeFuellen(QListView *View, int DDK_Key, const QString &Suchtext)
{
    QStandardItemModel *m = View == ListView_Auswahl ? AuswahlModell()
                                                     : qobject_cast<QStandardItemModel *>(View->model());
    if (!m)
        return;
    m->clear();
    try {
        auto q = QueryHolen();
        const TSuchFilter filter = Suchtext.isEmpty() ? TSuchFilter() : AuswahlSuchFilterSQL(Suchtext);
        q->setSql(FAbfrage.selectionSql(DDK_Key, filter));
        for (auto it = filter.Parameter.cbegin(); it != filter.Parameter.cend(); ++it)
            q->setParam(it.key(), it.value());
        q->open();
        for (; !q->eof(); q->next()) {
            auto *item = new QStandardItem(q->fields(0).asString());
            item->setData(q->fields(1).asInteger(), Qt::UserRole);
            item->setEditable(false);
            m->appendRow(item);
        }
    } catch (const std::exception &e) {
        // The list stays empty; the user can go back or search again.
        qCWarning(lcRecords) << "cannot read the selection values of key" << DDK_Key << e.what();
    }
}

void TSorvantoListe::ListView_AuswahlItemClick(int Index)
{
    // Only while the list is shown: a click and an activation of one tap
    // choose once.
    QStandardItemModel *m = AuswahlModell();
    if (TabControl1->currentWidget() != TabItem_Auswahl || Index < 0 || Index >= m->rowCount())
        return;
    AuswahlWertUebernehmen(m->item(Index)->text());
}

void TSorvantoListe::AuswahlWertUebernehmen(const QString &Wert)
{
    // Setting the text is the combo frame's change: it reports the value
    // unless it is the one it holds already.
    if (FAktuellesDDObjekt)
        FAktuellesDDObjekt->setText(Wert);
    Button_auswahlAbbrechenClick();
}

void TSorvantoListe::Button_auswahlAbbrechenClick()
{
    VertScrollBoxStatusMelden(true);
    ZeigeTab(VSB ? TabItem_EditVSB : TabItem_QXU);
}

void TSorvantoListe::Edit_AuswahlSucheChangeTracking()
{
    if (FAuswahlFuellenUnterdrueckt || Layout_AuswahlSuche->isHidden())
        return;
    AuswahlListeFuellen(ListView_Auswahl, FAktuellerDDK_Key, Edit_AuswahlSuche->text());
}

void TSorvantoListe::Button_EditAuswahlSucheClearClick()
{
    Edit_AuswahlSuche->clear();
}

void TSorvantoListe::Button_AuswahlSucheToggleClick()
{
    if (!Layout_AuswahlSuche->isHidden() && !Edit_AuswahlSuche->text().isEmpty()) {
        FAuswahlFuellenUnterdrueckt = true;
        Edit_AuswahlSuche->clear();
        FAuswahlFuellenUnterdrueckt = false;
        AuswahlListeFuellen(ListView_Auswahl, FAktuellerDDK_Key, QString());
    }
    AuswahlSucheAnzeigen(Layout_AuswahlSuche->isHidden());
}
