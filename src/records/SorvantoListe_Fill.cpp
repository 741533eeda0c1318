// Showing data: which lists to fill and with which level, the common frame
// of every fill, the list of lists and the records of a list.

#include "records/SorvantoListe_Fill.h"

#include "platform/logging.h"
#include "platform/text.h"
#include "records/ListenModell.h"
#include "store/DatenStand.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

#include <optional>

namespace {
using platform::text::numberText;
} // namespace

// StarteDatenanzeige

void TSorvantoListe::StarteDatenanzeige(int LinksItemIndex, bool bNurRechts)
{
    // Text typed in a list that is no longer shown is written now; in the
    // list shown it waits for the typing to settle.
    if (!(bListenAnsicht && FSuchtext.waiting(MandantID, UserKurz, ListenID)))
        SuchtextJetztSpeichern();
    // While the editor, the selection list or a document is open, redraws are dropped.
    if (TabControl1->currentWidget() != TabItem_QXU)
        return;

    if (QXUiAmPhone) {
        Layout_Links->hide();
        if (!bBinBeimListeFuellen)
            ListeFuellen(ListView_Rechts, ListenID, ObjektID, SubID, ParentID, bListenAnsicht, FBIstParentDefEintrag);
        return;
    }

    Layout_Links->setFixedWidth(qMax(1, ContainerLayout->width() / 2));
    bool linksOhneDatensatz = false;
    if (!bNurRechts) {
        if (LinksItemIndex >= 0) {
            if (LinksItemIndex < FModellLinks->Count())
                ListView_Links->setCurrentIndex(FModellLinks->index(LinksItemIndex));
        } else if (ListenID != 0 || ParentID != 0) {
            Layout_Links->show();
            if (!bBinBeimListeFuellen) {
                int pld = 0, obj = 0, sub = 0, par = 0;
                bool bla = true;
                QString feld;
                LinkeEbeneErmitteln(pld, obj, sub, par, bla, feld);
                ListeFuellen(ListView_Links, pld, obj, sub, par, bla, FBIstParentDefEintrag);
                linksOhneDatensatz = obj == 0;
            }
        } else {
            Layout_Links->hide();
        }
    }

    if (bBinBeimListeFuellen)
        return;
    if (linksOhneDatensatz) {
        // The right half stays empty until a record is chosen on the left.
        FModellRechts->Clear();
        return;
    }
    // The list of lists asked for (by the host, say) is shown as asked, even
    // when the stack still holds the levels of an earlier position.
    const bool listeDerListen = ListenID == 0 && ParentID == 0;
    TListenPosition *top = FLPC.Letzte();
    if (top && !listeDerListen) {
        ListenID = top->PLD_ID;
        ObjektID = top->OBJ_ID;
        ParentID = top->PAR_ID;
        bListenAnsicht = top->bListenansicht;
        FBIstParentDefEintrag = top->bIstParentDefEintrag;
    }
    ListeFuellen(ListView_Rechts, ListenID, ObjektID, SubID, ParentID, bListenAnsicht, FBIstParentDefEintrag);
}

void TSorvantoListe::ResetAufAnfang()
{
    ListenID = FStartListenID;
    ObjektID = FStartObjektID;
    ParentID = FStartParentID;
    StarteDatenanzeige(-1, false);
}

void TSorvantoListe::LinkeEbeneErmitteln(int &PLD, int &OBJ, int &SUB, int &PAR, bool &bLA, QString &sFeldnameChildID)
{
    PLD = ListenID;
    OBJ = ObjektID;
    SUB = SubID;
    PAR = ParentID;
    bLA = true;
    sFeldnameChildID = QStringLiteral("PAR_ID");
    if (const TListenPosition *top = FLPC.Letzte()) {
        PLD = top->leftPLD_ID;
        OBJ = top->leftOBJ_ID;
        SUB = top->leftSUB_ID;
        PAR = top->leftPAR_ID;
        bLA = top->leftbListenansicht;
        if (FLPC.Count() >= 2)
            sFeldnameChildID = top->leftsFeldnameChildID;
    } else {
        PLD = FStartListenID;
        OBJ = FStartObjektID;
        SUB = StartSubID;
        PAR = FStartParentID;
        bLA = true;
    }
}

// the fill frame

void TSorvantoListe::ListeFuellen(QListView *View, int PLD, int OBJ, int SUB, int PAR, bool bLA,
                                  bool bIstParentDefEintrag)
{
    if (bBinBeimListeFuellen)
        return;
    TFill f;
    f.View = View;
    f.M = ModellFuer(View);
    f.Links = View == ListView_Links;
    f.PLD = PLD;
    f.OBJ = OBJ;
    f.SUB = SUB;
    f.PAR = PAR;
    f.bLA = bLA;
    f.bIstParentDefEintrag = bIstParentDefEintrag;
    const int stelle = View->verticalScrollBar()->value();
    bBinBeimListeFuellen = true;
    try {
        ListeFuellenAblauf(f);
    } catch (const std::exception &e) {
        // The list stays usable: what was read so far stays, a header says
        // that the rest is missing, and the next redraw tries again.
        qCWarning(lcRecords) << "list fill failed, list" << PLD << "record" << OBJ << ":" << e.what();
        f.M->EndAllUpdates();
        TListenEintrag &h = f.M->Add();
        h.IstHeader = true;
        h.HeaderText = QStringLiteral("Daten konnten nicht geladen werden - bitte erneut versuchen");
        h.FarbeHeader = 0xFFE94130;
    } catch (...) {
        qCWarning(lcRecords) << "list fill failed with an unknown error, list" << PLD;
        f.M->EndAllUpdates();
    }
    f.M->EndAllUpdates();
    bBinBeimListeFuellen = false;
    AnsichtsStelleSetzen(
        View,
        QStringLiteral("%1|%2|%3|%4|%5").arg(PLD).arg(OBJ).arg(SUB).arg(PAR).arg(bLA)
            + (bLA ? QStringLiteral("|%1|").arg(FSortierungTag) + Edit_AuswahlSearch->text().trimmed() : QString()),
        stelle);
}

void TSorvantoListe::ListeFuellenAblauf(TFill &f)
{
    if (!QXUiAmPhone && f.bLA && !FBinBeimSearchen)
        SucheAnzeigen(false);
    f.w = TextBreite(f.View);
    if (f.PLD == 0 && f.PAR == 0) {
        ListenDerListenFuellen(f);
    } else {
        VorbereitungFuellen(f);
        if (f.bLA)
            DatensaetzeFuellen(f);
        else
            DetailFuellen(f);
    }
    FillEnde(f);
}

void TSorvantoListe::FillEnde(TFill &f)
{
    f.M->EndAllUpdates();
    if (f.Links && f.LinksAuswahl >= 0)
        ListView_Links->setCurrentIndex(f.M->index(f.LinksAuswahl));
    if (QXUGibListenEbene)
        QXUGibListenEbene(this, f.PLD, f.bLA);
    if (!f.Links) {
        if (!FLPC.IstLetzteStufeIdent(f.PLD, f.OBJ, f.PAR, f.bLA)) {
            FLPC.Add(TListenPosition::CreateMitWerten(f.PLD, f.OBJ, f.SUB, f.PAR, f.bLA, f.bIstParentDefEintrag));
            FLPC.StufeINC();
        }
        TListenPosition *top = FLPC.Letzte();
        const bool nachSign = EditNachSignErlaubt(f.PLD);
        if (const TListenPosition *unter = FLPC.Vorletzte()) {
            top->bUnterschriftVorhanden = f.UnterschriftGezeigt || unter->bUnterschriftVorhanden;
            top->bEditierenErlaubt = !top->bUnterschriftVorhanden || nachSign;
        } else {
            top->bUnterschriftVorhanden = f.UnterschriftGezeigt;
            top->bEditierenErlaubt = !f.UnterschriftGezeigt && nachSign;
        }
        MultiView_Funktionen->setEnabled(!Button_Funktionen->isHidden());
    }
    EditKnoepfeSetzen(f);
    if (!QXUiAmPhone && f.bLA && FBinBeimSearchen)
        FBinBeimSearchen = false;
}

QString TSorvantoListe::TitelErmitteln(int PLD)
{
    if (QXUIstSorvanto) {
        if (PLD == FStartListenID)
            return {};
        if (const TListenPosition *top = FLPC.Letzte())
            if (!top->sListenName.isEmpty())
                return top->sListenName;
    }
    return FAbfrage.listTitle(PLD);
}

void TSorvantoListe::AktionsbuttonAnzeigen(bool bAusblenden)
{
    if (!QXUAktionsButtonPressedMitListenIDundObjektID || bAusblenden) {
        Layout_Aktionsbuttons->hide();
        ButtonAktionButton1->hide();
        return;
    }
    Layout_Aktionsbuttons->setVisible(showAktionsbutton);
    ButtonAktionButton1->setVisible(showAktionsbutton);
    if (showAktionsbutton) {
        QPalette pal = ButtonAktionButton1->palette();
        pal.setColor(QPalette::ButtonText, QColor::fromRgba(AktionsButtonTextColor));
        ButtonAktionButton1->setPalette(pal);
        ButtonAktionButton1->setText(AktionsbuttonText.isEmpty() ? QStringLiteral("drück mich für Aktionen")
                                                                 : AktionsbuttonText);
    }
}

namespace {
void setTitle(QLabel *label, QFrame *bar, const QString &titel)
{
    label->setText(titel);
    bar->setVisible(!titel.isEmpty());
}
} // namespace

// list of lists

void TSorvantoListe::ListenDerListenFuellen(TFill &f)
{
    if (!f.Links)
        FLPC.clear();
    UnterschriftLayoutFreigeben(false);
    SucheAnzeigen(false);
    for (QWidget *w : {static_cast<QWidget *>(Button_showSearch), static_cast<QWidget *>(Button_sortierung),
                       static_cast<QWidget *>(Button_NEU), static_cast<QWidget *>(Button_Edit),
                       static_cast<QWidget *>(Button_Delete), Layout_FotoBtn,
                       static_cast<QWidget *>(ImageButtonUnterschrift), static_cast<QWidget *>(ToolBar_Unten)})
        w->hide();
    if (!QXUAnzeigeBeendet)
        Button_Retour->hide();
    ToolbarNewsAnzeigen(true);

    f.M->BeginUpdate();
    f.M->Clear();
    setTitle(Label_Top, ToolBar1, TitelErmitteln(f.PLD));

    auto q = QueryHolen();
    FAbfrage.beforeQuery(QStringLiteral("ListenDerListen"));
    q->setSql(FAbfrage.topListsSql());
    q->open();
    for (; !q->eof(); q->next()) {
        const int pld = q->fieldByName(QStringLiteral("PLD_ID")).asInteger();
        if (!ListeErlaubt(pld))
            continue;
        TListenEintrag &e = f.M->Add();
        e.Tag = pld;
        e.Bezeichnung.clear();
        e.Text1 = q->fieldByName(QStringLiteral("PLD_Bezeichnung")).asString();
        e.TextListeBezeichnung = e.Text1;
        e.FarbeText1 = FarbeAusCode(QStringLiteral("S"));
        ListView_RechtsUpdateObjects(f.View, e);
    }
    q.reset();
    f.M->EndUpdate();
    if (!f.Links)
        AktionsbuttonAnzeigen(false);
}

// shared preparation

void TSorvantoListe::VorbereitungFuellen(TFill &f)
{
    if (f.PLD > 0 && f.bLA) {
        f.ZusatzSpalte = FAbfrage.extraColumn(f.PLD);
        f.FarbSpalte = FAbfrage.colourColumn(f.PLD);
    }
    ToolbarNewsAnzeigen(false);
    Button_showSearch->setVisible(f.bLA);
    Button_Retour->setText(QString());
    Button_Retour->show();
    if (f.PLD == FStartListenID && f.PAR == FStartParentID)
        AktionsbuttonAnzeigen(f.bLA);

    f.Limit = MaxListenEintraege == 0
                  ? QStringLiteral("  ")
                  : QStringLiteral(" LIMIT ") + numberText(MaxListenEintraege) + QStringLiteral(" ");
    SucheVorbereiten(f);

    f.Mandant = QStringLiteral(" Where MandantID = ") + numberText(MandantID);
    f.ListenBed = f.PLD == 0 ? QString() : QStringLiteral(" AND PLD_ID = ") + numberText(f.PLD);
    EbeneBedingungen(f);
    f.ExtraFilter = ZusaetzlicherSQLFilter.isEmpty() ? QString() : QStringLiteral(" And ") + ZusaetzlicherSQLFilter;

    setTitle(Label_Top, ToolBar1, TitelErmitteln(f.PLD));
    f.M->BeginUpdate();
    f.M->Clear();
}

void TSorvantoListe::SucheVorbereiten(TFill &f)
{
    if (f.bLA && Edit_AuswahlSearch->text().trimmed().isEmpty()) {
        // Loading the stored text is not typing: no search run of its own.
        const QSignalBlocker block(Edit_AuswahlSearch);
        Edit_AuswahlSearch->setText(SuchtextLesen(f.PLD));
        f.SuchtextGeladen = !Edit_AuswahlSearch->text().isEmpty();
    }
    if ((!Layout_Search->isHidden() && !Edit_AuswahlSearch->text().isEmpty()) || f.SuchtextGeladen) {
        const TSuchFilter s = SuchFilterSQL(Edit_AuswahlSearch->text(), f.ZusatzSpalte);
        f.SuchSql = QStringLiteral(" AND ") + s.Sql;
        f.SuchParameter = s.Parameter;
        f.SuchWoerter = SuchWoerter(Edit_AuswahlSearch->text());
    }
}

void TSorvantoListe::EbeneBedingungen(TFill &f)
{
    if (!QXUIstSorvanto) {
        ListQuery::plainLevelConditions(f, f.bLA);
        return;
    }
    // Without a level on the stack (a record opened directly) the level
    // counts as one reached through PAR_ID.
    const TListenPosition *t = FLPC.Letzte();
    const bool d = t ? (f.Links ? t->leftbIstParentDefEintrag : t->bIstParentDefEintrag) : false;
    const QString c = t ? (f.Links ? t->leftsFeldnameChildID : t->sFeldnameChildID) : QString();
    FAbfrage.levelConditions(f, f.bLA, d, c, FLPC.Count() > 1);
}

// records screen

void TSorvantoListe::DatensaetzeFuellen(TFill &f)
{
    DatensaetzeKopf(f);
    const ListQuery::RecordsPlan p = FAbfrage.recordsPlan(f, MaxListenEintraege, SchnellwegMaxZeilen);
    if (DatensaetzeAusKopie(f, p))
        return;
    DatensaetzeAusAbfrage(f, p);
}

void TSorvantoListe::DatensaetzeKopf(TFill &f)
{
    UnterschriftLayoutFreigeben(false);
    // Decided again at the end of the fill, from the flags it sets.
    f.EditKnoepfe = true;
    f.DarfNeu = InsertErlaubt(f.PLD);
    EditKnoepfeSetzen(f);
    for (QWidget *w : {static_cast<QWidget *>(Button_Edit), static_cast<QWidget *>(Button_Delete), Layout_FotoBtn,
                       static_cast<QWidget *>(ImageButtonUnterschrift), static_cast<QWidget *>(Button_Funktionen)})
        w->hide();
    Button_sortierung->setVisible(ZeigeSortierungASCDESC);
    SortierungAnzeigen(f.PLD);

    if (FAbfrage.pendingNewRecords(f.PLD, f.PAR)) {
        TListenEintrag &e = f.M->Add();
        e.Tag = -1;
        e.Bezeichnung = QStringLiteral("Neuer Eintrag wird verarbeitet - bitte warten");
        e.FarbeBezeichnung = FColorBeschriftung ? FColorBeschriftung : FarbeAusCode(QStringLiteral("S"));
        e.AccessoryVisible = false;
        e.Text1.clear();
        e.Text1Hoehe = 0;
        e.Hoehe = e.BezeichnungHoehe + 20;
        e.Text1Breite = f.w;
    }
}

void TSorvantoListe::DatensatzEintragen(TFill &f, const ListQuery::RecordRow &r)
{
    TListenEintrag &e = f.M->Add();
    e.Tag = r.obj;
    e.TagString = numberText(r.sub);
    e.Bezeichnung = r.inArbeit ? QStringLiteral("geänderter Datensatz wird verarbeitet") : QString();
    e.FarbeBezeichnung = FColorBeschriftung ? FColorBeschriftung : FarbeAusCode(QStringLiteral("S"));
    e.Text1 = r.text1;
    e.FarbeText1 = FarbeAusCode(r.farbe);
    e.FarbeText2 = e.FarbeText1;
    if (!r.zusatz.trimmed().isEmpty())
        e.Text2 = r.zusatz;
    ListView_RechtsUpdateObjects(f.View, e);
    if (f.Links && r.obj == f.OBJ && r.sub == f.SUB)
        f.LinksAuswahl = f.M->Count() - 1;
}

bool TSorvantoListe::DatensaetzeAusKopie(TFill &f, const ListQuery::RecordsPlan &p)
{
    // A list of the store's data table with a row limit can be answered
    // from its copy in memory.
    const auto kopie = p.copyable ? FKopien.find(p.key, MandantID, f.PLD) : nullptr;
    if (!kopie)
        return false;
    TListenKopie::TSuche such;
    such.Woerter = f.SuchSql.isEmpty() ? QStringList() : f.SuchWoerter;
    such.Absteigend = FSortierungTag == 1;
    such.Limit = MaxListenEintraege;
    if (!TListenKopie::Beantwortbar(such))
        return false;
    const std::vector<qint64> ids = kopie->Suchen(such);
    // Only the rows shown are read, by row id, and shown in the copy's order.
    std::vector<std::optional<ListQuery::RecordRow>> gelesen(ids.size());
    bool aktuell = true;
    if (!ids.empty()) {
        QString liste;
        liste.reserve(static_cast<qsizetype>(ids.size()) * 8);
        QHash<qint64, size_t> stelleVon;
        stelleVon.reserve(static_cast<qsizetype>(ids.size()));
        for (size_t i = 0; i < ids.size(); ++i) {
            if (!liste.isEmpty())
                liste += QLatin1Char(',');
            liste += QString::number(ids[i]);
            stelleVon.insert(ids[i], i);
        }
        auto q = QueryHolen();
        FAbfrage.beforeQuery(QStringLiteral("Datensaetze"));
        q->setSql(FAbfrage.rowsByIdSql(f, p, liste));
        q->open();
        for (; !q->eof(); q->next()) {
            const auto it = stelleVon.constFind(q->fields(p.subIndex + 1).asLargeInt());
            if (it != stelleVon.constEnd())
                gelesen[it.value()] = p.read(*q);
        }
        // Rows written since the copy was checked (a run's page replaces
        // rows under new row ids) are missing from what was read: the
        // statement answers, and the copy is read again.
        aktuell = DatenStand::Stand(MandantID, f.PLD) == kopie->Stand;
    }
    if (!aktuell) {
        qCDebug(lcRecords) << "rows of list" << f.PLD << "changed while read through its copy: read by the statement";
        return false;
    }
    ++FKopien.Answered;
    if ((static_cast<int>(ids.size()) >= 20 && Edit_AuswahlSearch->text().isEmpty()) || f.SuchtextGeladen)
        SucheAnzeigen(true);
    for (const std::optional<ListQuery::RecordRow> &r : gelesen)
        if (r)
            DatensatzEintragen(f, *r);
    return true;
}

bool TSorvantoListe::DatensaetzeVorauswahl(TFill &f, const ListQuery::RecordsPlan &p, bool absteigend,
                                           QString &schluessel, QString &vorab, ListQuery::RowRanges &bereiche,
                                           bool &ruhig)
{
    if (f.PLD <= 0 || f.Limit.trimmed().isEmpty())
        return false;
    // Everything that decides the rows: the statement and its values.
    schluessel = FAbfrage.recordsSql(f, p, false, absteigend);
    for (auto it = f.SuchParameter.cbegin(); it != f.SuchParameter.cend(); ++it)
        schluessel += QLatin1Char('\n') + it.key() + QLatin1Char('=') + it.value().toString();
    const ListPreselect::Answer a = FVorauswahl.answer(schluessel, DatenStand::Stand(MandantID, f.PLD));
    if (a.kind == ListPreselect::Answer::AtOnce)
        return false;
    if (a.kind == ListPreselect::Answer::Read) {
        vorab = a.RowIds;
        bereiche = a.Ranges;
        ruhig = a.Settled;
        return false;
    }
    // The rows changed since they were picked, or none are picked yet. A
    // walk under way goes on (a new one would start over); a list whose
    // rows are shown again while the lists are drawn because another walk
    // ended waits for the next redraw.
    if (!FVorauswahl.running(schluessel) && !(a.kind == ListPreselect::Answer::Kept && FVorauswahl.refilling())) {
        bool gross = false;
        try {
            gross = FVorauswahl.large(f.Mandant + f.ListenBed);
        } catch (const std::exception &e) {
            qCWarning(lcRecords) << "cannot count the rows of list" << f.PLD << ", it is read at once:" << e.what();
        }
        if (!gross)
            return false;
        // Ordering every row of a large list at once would freeze the
        // window: its first rows are picked in slices, and the list is
        // filled again once they are.
        // The lists shown are drawn again then: the list that waits for its
        // rows (on either side) gets them, and a form that moved on meanwhile
        // shows what it shows anyway.
        ListPreselect::Statements s;
        s.Slice = FAbfrage.recordsSliceSql(f, p, absteigend);
        s.Limit = MaxListenEintraege;
        s.ByKey = [sql = FAbfrage.recordsByKeySql(f, p, QStringLiteral("\x01"), QStringLiteral("\x02"))](
                      const QString &objs, const QString &keys) {
            QString r = sql;
            return r.replace(QChar(1), objs).replace(QChar(2), keys);
        };
        s.Params = f.SuchParameter;
        FVorauswahl.start(schluessel, MandantID, f.PLD, std::move(s), [this] {
            if (!bBinBeimListeFuellen)
                StarteDatenanzeige(-1, false);
        });
    }
    if (a.kind == ListPreselect::Answer::Kept) {
        if ((a.Rows->size() >= 20 && Edit_AuswahlSearch->text().isEmpty()) || f.SuchtextGeladen)
            SucheAnzeigen(true);
        for (const ListQuery::RecordRow &r : *a.Rows)
            DatensatzEintragen(f, r);
        return true;
    }
    TListenEintrag &h = f.M->Add();
    h.IstHeader = true;
    h.HeaderText = QStringLiteral("Liste wird geladen …");
    h.FarbeHeader = FColorBeschriftung ? FColorBeschriftung : FarbeAusCode(QStringLiteral("S"));
    return true;
}

void TSorvantoListe::DatensaetzeAusAbfrage(TFill &f, const ListQuery::RecordsPlan &p)
{
    const bool absteigend = FSortierungTag == 1;
    bool ueberIndex = f.PLD > 0 && !f.Limit.trimmed().isEmpty() && p.grund + p.weitere == f.Mandant + f.ListenBed
                      && FAbfrage.sortIndexPresent();

    QString schluessel, vorab; // the rows picked beforehand in slices; null: none
    ListQuery::RowRanges bereiche;
    bool ruhig = true;
    if (DatensaetzeVorauswahl(f, p, absteigend, schluessel, vorab, bereiche, ruhig))
        return;
    if (!vorab.isNull())
        ueberIndex = false;

    QElapsedTimer dauer;
    dauer.start();
    auto q = QueryHolen();
    FAbfrage.beforeQuery(QStringLiteral("Datensaetze"));
    q->setSql(FAbfrage.recordsSql(f, p, ueberIndex, absteigend, vorab, bereiche));
    for (auto it = f.SuchParameter.cbegin(); it != f.SuchParameter.cend(); ++it)
        q->setParam(it.key(), it.value());
    try {
        q->open();
    } catch (const platform::sql::SqlError &e) {
        if (!ueberIndex || e.isBusy())
            throw;
        // The index went away since it was looked for (a rebuilt file): the
        // rows are read the plain way from now on.
        qCWarning(lcRecords) << "records through the sort-text index failed, read without it:" << e.what();
        FAbfrage.sortIndexGone();
        ueberIndex = false;
        q->setSql(FAbfrage.recordsSql(f, p, false, absteigend));
        q->open();
    }

    if ((q->recordCount() >= 20 && Edit_AuswahlSearch->text().isEmpty()) || f.SuchtextGeladen)
        SucheAnzeigen(true);

    // Rows read from rows picked beforehand are kept, and shown again while
    // the list's rows are picked anew after a change.
    std::vector<ListQuery::RecordRow> gelesen;
    for (; !q->eof(); q->next()) {
        const ListQuery::RecordRow r = p.read(*q);
        DatensatzEintragen(f, r);
        if (!vorab.isNull())
            gelesen.push_back(r);
    }
    if (!vorab.isNull())
        FVorauswahl.keep(schluessel, std::move(gelesen));

    // A list that fills its row limit, or whose search took its time, gets
    // a copy for its next fills and keys; not while its rows are being
    // written (they changed while it was walked): the copy would go at the
    // next change and its reading would compete with the writer for the file.
    if (p.copyable && ruhig
        && (q->recordCount() >= MaxListenEintraege || (!f.SuchSql.isEmpty() && dauer.elapsed() >= 50)))
        FKopien.build(p.key, f.PLD, p.grund, p.weitereOhneSuche, f.ZusatzSpalte);
}
