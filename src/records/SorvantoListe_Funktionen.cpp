// List functions: named actions that the server carries out on a record.
// They arrive as data rows of list 99997 (PAR_ID: the list that offers
// them); the drawer lists those of the shown record's list, a choice is
// confirmed, and a Yes writes an edit-journal row with code 1000 + the
// function's id that the next run uploads.

#include "records/ListenModell.h"
#include "records/SorvantoListe.h"

#include "platform/logging.h"
#include "platform/ui/Dialogs.h"
#include "tables/ListIdsFieldTypes.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QToolButton>

namespace {

// The drawer's width when its names are short.
constexpr int kFunktionenBreite = 250;

// Both queries in this file select these columns, and every fieldByName call reads the aliases ID,
// Funktion, Beschreibung and Frage, so an alias renamed here must also be renamed at each of those
// reads.
const QString kFunctionColumns = QStringLiteral("SELECT OBJ_ID ID, Text1 Funktion, Memo1 Beschreibung, Memo2 Frage");

// Closes the drawer whenever its button goes (another screen is shown).
class FunctionsDrawerGuard : public QObject {
public:
    // The guard is a child of the list form, so Qt deletes it with the form and m_list stays valid
    // for as long as the filter can run.
    FunctionsDrawerGuard(TSorvantoListe *liste) : QObject(liste), m_list(liste) {}

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        // HideToParent reaches the filter when the watched button is hidden. The model is cleared
        // before the drawer hides, in the same order as Button_FunktionenClick, so a drawer that
        // is opened again is read afresh.
        if (ev->type() == QEvent::HideToParent && m_list->MultiView_Funktionen->isVisibleTo(m_list->ContainerLayout)) {
            m_list->MultiView_FunktionenStartHiding();
            m_list->MultiView_Funktionen->hide();
        }
        // The base filter returns false, so the button still gets the event.
        return QObject::eventFilter(obj, ev);
    }

private:
    TSorvantoListe *m_list;
};

} // namespace

// This creates FModellFunktionen and the two scanners, which the drawer's fill and the scan
// handlers dereference, so it has to run before any of them.
void TSorvantoListe::VerbindeFunktionenUndScanner()
{
    // The drawer's look: a light olive panel, its title centred, the list
    // drawn on the panel.
    MultiView_Funktionen->setAutoFillBackground(true);
    // Without the auto-filled background, the Window colour set below would not be painted.
    QPalette pal = MultiView_Funktionen->palette();
    pal.setColor(QPalette::Window, QColor(0xEA, 0xEA, 0xD1));
    MultiView_Funktionen->setPalette(pal);
    // findChild searches recursively by object name, and a missing child just skips its step.
    if (auto *kopf = MultiView_Funktionen->findChild<QWidget *>(QStringLiteral("ColorBox2")))
        kopf->setPalette(pal);
    if (auto *titel = MultiView_Funktionen->findChild<QLabel *>(QStringLiteral("Label2"))) {
        titel->setAlignment(Qt::AlignCenter);
        QFont tf = titel->font();
        tf.setPixelSize(16);
        tf.setBold(true);
        titel->setFont(tf);
    }
    // A transparent Base and a viewport that does not fill let the drawer's panel show through the
    // list.
    QPalette lpal = ListView_Funktionen->palette();
    lpal.setColor(QPalette::Base, Qt::transparent);
    ListView_Funktionen->setPalette(lpal);
    ListView_Funktionen->viewport()->setAutoFillBackground(false);

    // The model's parent is the form, which therefore owns it.
    FModellFunktionen = new TListenModell(this);
    ListView_Funktionen->setModel(FModellFunktionen);
    ListView_Funktionen->setItemDelegate(FDelegate);
    ListView_Funktionen->setAccessibleName(QStringLiteral("Funktionen"));
    // The lambda drops the clicked(bool) argument, because the handler takes none.
    connect(Button_Funktionen, &QToolButton::clicked, this, [this] { Button_FunktionenClick(); });
    // Only the row is forwarded, and ListView_FunktionenItemClick checks it against the model's
    // count.
    connect(ListView_Funktionen, &QListView::clicked, this,
            [this](const QModelIndex &i) { ListView_FunktionenItemClick(i.row()); });
    // The filter is owned by the form, not by the button it watches.
    Button_Funktionen->installEventFilter(new FunctionsDrawerGuard(this));

    PRBarCodeScanner1 = new TPRBarCodeScanner(this);
    PRBarCodeScanner1->setObjectName(QStringLiteral("PRBarCodeScanner1"));
    // Scanner 1 fills Edit_AuswahlSearch and scanner 2 fills Edit_AuswahlSuche, and each marks its
    // own button when ZXing is reported missing.
    PRBarCodeScanner1->SetOnScanResult([this](QObject *s, const QString &r) { PRBarCodeScanner1ScanResult(s, r); });
    PRBarCodeScanner1->SetOnZXingNotInstalled([this](QObject *s, bool n) { PRBarCodeScanner1ZXingNotInstalled(s, n); });
    PRBarCodeScanner1->SetOnScanCanceled([this](QObject *s) { PRBarCodeScanner1ScanCanceled(s); });
    PRBarCodeScanner2 = new TPRBarCodeScanner(this);
    PRBarCodeScanner2->setObjectName(QStringLiteral("PRBarCodeScanner2"));
    PRBarCodeScanner2->SetOnScanResult([this](QObject *s, const QString &r) { PRBarCodeScanner2ScanResult(s, r); });
    PRBarCodeScanner2->SetOnZXingNotInstalled([this](QObject *s, bool n) { PRBarCodeScanner2ZXingNotInstalled(s, n); });
    PRBarCodeScanner2->SetOnScanCanceled([this](QObject *s) { PRBarCodeScanner2ScanCanceled(s); });
    connect(Image_ScanBarcodeUebersicht, &QToolButton::clicked, this, [this] { Image_ScanBarcodeUebersichtClick(); });
    connect(Image_ScanBarcodeAuswahl, &QToolButton::clicked, this, [this] { Image_ScanBarcodeAuswahlClick(); });
}

// drawer

void TSorvantoListe::Button_FunktionenClick()
{
    // While the drawer is disabled, the button does nothing.
    if (!MultiView_Funktionen->isEnabled())
        return;
    // isVisibleTo(ContainerLayout) asks whether the drawer would be shown within the container, so
    // the toggle also works while the container itself is hidden.
    if (MultiView_Funktionen->isVisibleTo(ContainerLayout)) {
        MultiView_FunktionenStartHiding();
        MultiView_Funktionen->hide();
    } else {
        // The drawer is filled before it is shown, so its entries are laid out against the
        // drawer's fixed width rather than the list's current width.
        MultiView_FunktionenStartShowing();
        MultiView_Funktionen->show();
    }
}

void TSorvantoListe::MultiView_FunktionenStartShowing()
{
    FunktionenListeFuellen(ListView_Funktionen);
}

void TSorvantoListe::MultiView_FunktionenStartHiding()
{
    // Every hide empties the model, and every show queries again for the list that is current at
    // that moment.
    FModellFunktionen->Clear();
}

void TSorvantoListe::FunktionenListeFuellen(QListView *LV)
{
    // Only the drawer's list has a model here, so any other view is ignored.
    TListenModell *m = LV == ListView_Funktionen ? FModellFunktionen : nullptr;
    if (!m)
        return;
    // The catch sits inside the BeginUpdate/EndUpdate pair, so EndUpdate runs even when reading
    // fails halfway.
    m->BeginUpdate();
    m->Clear();
    try {
        auto q = QueryHolen();
        // This reads the rows of list ListFunctions for this company whose Par_id is the shown
        // list, and the numbers are inserted as text.
        q->setSql(QStringList{kFunctionColumns, QStringLiteral("FROM"), TableDaten, QStringLiteral("WHERE"),
                              QStringLiteral("PLD_ID = ") + QString::number(tables::listid::ListFunctions)
                                  + QStringLiteral(" AND"),
                              QStringLiteral("MandantID = ") + QString::number(MandantID) + QStringLiteral(" AND"),
                              QStringLiteral("Par_id = ") + QString::number(ListenID)}
                      .join(QLatin1Char('\n')));
        q->open();
        for (; !q->eof(); q->next()) {
            TListenEintrag &e = m->Add();
            // Tag holds the function's OBJ_ID, which a click later passes to
            // Funktionen_StartFunktion.
            e.Tag = q->fieldByName(QStringLiteral("ID")).asInteger();
            e.Text1 = q->fieldByName(QStringLiteral("Funktion")).asString();
            e.Text2 = q->fieldByName(QStringLiteral("Beschreibung")).asString();
            e.AccessoryVisible = false;
        }
    } catch (const std::exception &e) {
        // The functions read so far stay in the drawer.
        qCWarning(lcRecords) << "cannot read the list functions of list" << ListenID << e.what();
    }
    // The width is fixed before the entries are laid out, because ListView_FunktionenUpdateObjects
    // reads the drawer's width while the drawer is still hidden.
    FunktionenBreiteAnpassen();
    for (int i = 0; i < m->Count(); ++i)
        ListView_FunktionenUpdateObjects(LV, m->EintragAendern(i));
    m->EndUpdate();
}

void TSorvantoListe::FunktionenBreiteAnpassen()
{
    // The drawer is as wide as its longest name needs, so that a name stays
    // on one line, but never wider than half the form: a longer name wraps
    // and its entry grows.
    const QFontMetrics fm(TListenDelegate::FontText1());
    int breitester = 0;
    for (int i = 0; i < FModellFunktionen->Count(); ++i)
        breitester = qMax(breitester, fm.horizontalAdvance(FModellFunktionen->Eintrag(i).Text1));
    // The 40 matches the 40 that ListView_FunktionenUpdateObjects takes off the width for the
    // text. For example, a longest name of 300 px with a 1 px frame needs 300 + 40 + 2 + 1 = 343.
    const int noetig = breitester + 40 + ListView_Funktionen->frameWidth() * 2 + 1;
    // hoechstens is never below 250, so qBound always gets min ≤ max. For example, a 600 px form
    // caps 343 at 300, a 400 px form gives max(250, 200) = 250, and a 100 px name (143) is raised
    // to 250.
    const int hoechstens = qMax(kFunktionenBreite, ContainerLayout->width() / 2);
    MultiView_Funktionen->setFixedWidth(qBound(kFunktionenBreite, noetig, hoechstens));
}

void TSorvantoListe::ListView_FunktionenUpdateObjects(QListView *LV, TListenEintrag &AItem)
{
    AItem.Text1X = 10;
    AItem.Text1Y = 10;
    // The drawer is filled before it shows: its list spans the drawer's fixed width.
    const int breite = qMax(40, (LV->isVisible() ? LV->width() : MultiView_Funktionen->width()) - 40);
    AItem.Text1Breite = breite;
    // A name too long for the drawer wraps; the entry grows by its extra lines.
    const int mehr = qMax(0, TextHoeheBerechnen(TListenDelegate::FontText1(), AItem.Text1, breite) - 25);
    AItem.Text1Hoehe = 25 + mehr;
    if (!AItem.Text2.isEmpty()) {
        // The description moves down by the name's extra height. With mehr 25 and a 30 px
        // description, the entry is 44 + 25 + 30 + 15 = 114 px, and without a description it is
        // 69.
        AItem.Text2Y = 40 + mehr;
        AItem.Text2Hoehe = TextHoeheBerechnen(TListenDelegate::FontText2(), AItem.Text2, breite);
        AItem.Hoehe = 44 + mehr + AItem.Text2Hoehe + 15;
    } else {
        AItem.Text2Hoehe = 0;
        AItem.Hoehe = 44 + mehr;
    }
}

void TSorvantoListe::ListView_FunktionenItemClick(int Index)
{
    if (Index < 0 || Index >= FModellFunktionen->Count())
        return;
    // The id is read before hiding, because hiding clears the model and takes the entry with it.
    const int id = FModellFunktionen->Eintrag(Index).Tag;
    MultiView_FunktionenStartHiding();
    MultiView_Funktionen->hide();
    Funktionen_StartFunktion(id);
}

// question and row

void TSorvantoListe::Funktionen_StartFunktion(int id)
{
    // Ids of zero or less are ignored.
    if (id <= 0)
        return;
    // iFunktion is reset first, so a failed or empty lookup leaves no function for
    // FunktionAusfuehren to run.
    iFunktion = 0;
    QString name, frage;
    try {
        auto q = QueryHolen();
        // This lookup is restricted to the company and list ListFunctions by OBJ_ID only, not to
        // the shown list's Par_id.
        q->setSql(QStringList{kFunctionColumns, QStringLiteral("FROM"), TableDaten, QStringLiteral("WHERE"),
                              QStringLiteral("PLD_ID = ") + QString::number(tables::listid::ListFunctions)
                                  + QStringLiteral(" AND"),
                              QStringLiteral("MandantID = ") + QString::number(MandantID) + QStringLiteral(" AND"),
                              QStringLiteral("OBJ_ID = ") + QString::number(id)}
                      .join(QLatin1Char('\n')));
        q->open();
        // An unknown id returns silently, without a question.
        if (q->eof())
            return;
        iFunktion = q->fieldByName(QStringLiteral("ID")).asInteger();
        name = q->fieldByName(QStringLiteral("Funktion")).asString();
        frage = q->fieldByName(QStringLiteral("Frage")).asString();
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot read list function" << id << e.what();
        return;
    }
    IgnoreAppEventSetzen();
    // The id is kept as 1000 + id and FunktionAusfuehren subtracts 1000 again, so 7 becomes 1007
    // and then 7. A reset value of 0 gives -1000, and nothing runs.
    iFunktion += 1000;
    if (frage.isEmpty())
        frage = QStringLiteral("Soll \"") + name + QStringLiteral("\" ausgeführt werden?");
    // The dialog answers later, so the record is captured now, while the user may still navigate
    // before answering.
    FFunktionListe = ListenID;
    FFunktionObjekt = ObjektID;
    FFunktionSub = SubID;
    // If the form is destroyed before the answer comes, the QPointer is null and the answer is
    // dropped.
    QPointer<TSorvantoListe> self(this);
    platform::ui::dialogs().askYesNo(ContainerLayout, frage, [self](bool ja) {
        if (self)
            self->FunktionAusfuehren(ja);
    });
}

void TSorvantoListe::FunktionAusfuehren(bool bJa)
{
    const int id = iFunktion - 1000;
    // iFunktion is cleared at once, so a second answer finds -1000 and runs nothing.
    iFunktion = 0;
    if (!bJa || id <= 0)
        return;
    // The row belongs to the record the question was asked for.
    const int l = ListenID, o = ObjektID, s = SubID;
    ListenID = FFunktionListe;
    ObjektID = FFunktionObjekt;
    SubID = FFunktionSub;
    // FunktionEditEintrag adds 1000 again, so function 7 writes a row of kind 1007.
    const TJournalErgebnis r = FunktionEditEintrag(id); // tells the user when it fails
    ListenID = l;
    ObjektID = o;
    SubID = s;
    if (r != TJournalErgebnis::Ok)
        return;
    // The display is refreshed and the callback runs only after a row was written.
    StarteDatenanzeige(-1, false);
    if (QXUReagiereAufEditSpeichern)
        QXUReagiereAufEditSpeichern(this);
}

// scanners

void TSorvantoListe::Image_ScanBarcodeUebersichtClick()
{
    PRBarCodeScanner1->Scan();
}

void TSorvantoListe::Image_ScanBarcodeAuswahlClick()
{
    PRBarCodeScanner2->Scan();
}

void TSorvantoListe::PRBarCodeScanner1ScanResult(QObject *Sender, const QString &AResult)
{
    Q_UNUSED(Sender);
    Edit_AuswahlSearch->setText(AResult);
}

void TSorvantoListe::PRBarCodeScanner1ZXingNotInstalled(QObject *Sender, bool notInstalled)
{
    Q_UNUSED(Sender);
    // The button's Tag is only ever set to 1 here; nothing in this file clears it.
    if (notInstalled)
        Image_ScanBarcodeUebersicht->setProperty("Tag", 1);
}

void TSorvantoListe::PRBarCodeScanner1ScanCanceled(QObject *Sender)
{
    // A cancelled scan changes nothing.
    Q_UNUSED(Sender);
}

void TSorvantoListe::PRBarCodeScanner2ScanResult(QObject *Sender, const QString &AResult)
{
    Q_UNUSED(Sender);
    Edit_AuswahlSuche->setText(AResult);
}

void TSorvantoListe::PRBarCodeScanner2ZXingNotInstalled(QObject *Sender, bool notInstalled)
{
    Q_UNUSED(Sender);
    if (notInstalled)
        Image_ScanBarcodeAuswahl->setProperty("Tag", 1);
}

void TSorvantoListe::PRBarCodeScanner2ScanCanceled(QObject *Sender)
{
    Q_UNUSED(Sender);
}

void TSorvantoListe::ScanVerarbeiteBarcode(const QString &Barcode, int ImModul)
{
    // Code 11 routes like scanner 1 and code 12 like scanner 2, and any other code is ignored.
    if (ImModul == 11)
        Edit_AuswahlSearch->setText(Barcode);
    else if (ImModul == 12)
        Edit_AuswahlSuche->setText(Barcode);
}
