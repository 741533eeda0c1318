// Showing data: which lists to fill and with which level, the common frame
// of every fill, the list of lists and the records of a list.

#include "records/SorvantoListe_Fill.h"

#include "platform/logging.h"
#include "records/ListenModell.h"
#include "store/DatenStand.h"
#include "store/EditJournal.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <optional>

using platform::sql::Query;

namespace {
QString zahl(int i)
{
    return QString::number(i);
}

// A condition text from the company's definitions stays inside the
// parentheses it is put in: outside its quotes it closes no parenthesis it
// did not open, leaves none open, and holds no statement end or comment
// (which could hide a closing parenthesis of ours).
bool bleibtInKlammern(const QString &t)
{
    int tiefe = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        QChar ende;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            ende = c;
        else if (c == QLatin1Char('['))
            ende = QLatin1Char(']');
        if (!ende.isNull()) {
            // A doubled closing quote is part of the quoted text.
            for (++i;; ++i) {
                if (i >= t.size())
                    return false;
                if (t.at(i) == ende) {
                    if (ende != QLatin1Char(']') && i + 1 < t.size() && t.at(i + 1) == ende) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        if (c == QLatin1Char('('))
            ++tiefe;
        else if (c == QLatin1Char(')') && --tiefe < 0)
            return false;
        else if (c == QLatin1Char(';'))
            return false;
        else if (i + 1 < t.size()
                 && ((c == QLatin1Char('-') && t.at(i + 1) == QLatin1Char('-'))
                     || (c == QLatin1Char('/') && t.at(i + 1) == QLatin1Char('*'))))
            return false;
    }
    return tiefe == 0;
}
} // namespace

// StarteDatenanzeige

void TSorvantoListe::StarteDatenanzeige(int LinksItemIndex, bool bNurRechts)
{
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
    AnsichtsStelleSetzen(View,
                         QStringLiteral("%1|%2|%3|%4|%5").arg(PLD).arg(OBJ).arg(SUB).arg(PAR).arg(bLA)
                             + (bLA ? QStringLiteral("|%1|").arg(FSortierungTag) + Edit_AuswahlSearch->text().trimmed()
                                    : QString()),
                         stelle);
}

void TSorvantoListe::AnsichtsStelleSetzen(QListView *View, const QString &Ansicht, int VorherigeStelle)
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
    auto q = QueryHolen();
    q->setSql(QStringLiteral(" select PLD_Bezeichnung from ") + FTableListen + QStringLiteral(" Where MandantID = ")
              + zahl(MandantID) + QStringLiteral(" AND PLD_ID = ") + zahl(PLD));
    q->open();
    return q->eof() ? QString() : q->fieldByName(QStringLiteral("PLD_Bezeichnung")).asString();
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
void setzeTitel(QLabel *label, QFrame *bar, const QString &titel)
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
    setzeTitel(Label_Top, ToolBar1, TitelErmitteln(f.PLD));

    auto q = QueryHolen();
    if (FVorAbfrage)
        FVorAbfrage(QStringLiteral("ListenDerListen"));
    q->setSql(QStringLiteral(" Select * from  ") + FTableListen + QStringLiteral(" Where PLD_Parent = 0 AND MandantID = ")
              + zahl(MandantID) + QStringLiteral(" order by PLD_OrderBy, PLD_Bezeichnung "));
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

bool TSorvantoListe::ListeErlaubt(int PLD)
{
    if (ZeigeAlleListen)
        return true;
    auto q = QueryHolen();
    q->setSql(QStringLiteral(" select BLI_PLD_ID from ") + TableUserListen
              + QStringLiteral(" where MandantID = :MandantID and BLI_BER_ID = :BerID and BLI_PLD_ID = :PldID "));
    q->setParam(QStringLiteral("MandantID"), MandantID);
    q->setParam(QStringLiteral("BerID"), TableUserBerID);
    q->setParam(QStringLiteral("PldID"), PLD);
    q->open();
    return !q->eof();
}

// shared preparation

void TSorvantoListe::VorbereitungFuellen(TFill &f)
{
    if (f.PLD > 0 && f.bLA) {
        f.ZusatzSpalte = ZusatzFeldSpalteLesen(f.PLD);
        f.FarbSpalte = FarbFeldSpalteLesen(f.PLD);
    }
    ToolbarNewsAnzeigen(false);
    Button_showSearch->setVisible(f.bLA);
    Button_Retour->setText(QString());
    Button_Retour->show();
    if (f.PLD == FStartListenID && f.PAR == FStartParentID)
        AktionsbuttonAnzeigen(f.bLA);

    f.Limit = MaxListenEintraege == 0 ? QStringLiteral("  ")
                                      : QStringLiteral(" LIMIT ") + zahl(MaxListenEintraege) + QStringLiteral(" ");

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

    f.Mandant = QStringLiteral(" Where MandantID = ") + zahl(MandantID);
    f.ListenBed = f.PLD == 0 ? QString() : QStringLiteral(" AND PLD_ID = ") + zahl(f.PLD);

    if (QXUIstSorvanto) {
        // Without a level on the stack (a record opened directly) the level
        // counts as one reached through PAR_ID.
        const TListenPosition *t = FLPC.Letzte();
        const bool d = t ? (f.Links ? t->leftbIstParentDefEintrag : t->bIstParentDefEintrag) : false;
        QString c = t ? (f.Links ? t->leftsFeldnameChildID : t->sFeldnameChildID) : QString();
        // The linking column comes from the company's definitions: it is used
        // only when it names a column of the data table.
        if (!c.isEmpty() && !IstDatenSpalte(c)) {
            qCWarning(lcRecords) << "linking column is not a data column:" << c;
            c.clear();
        }
        if (d) {
            if (f.bLA)
                f.DatensatzBed = f.OBJ > 0 && !c.isEmpty() ? QStringLiteral(" AND ") + c + QStringLiteral(" = ") + zahl(f.OBJ)
                                                           : QStringLiteral(" AND OBJ_ID = -1");
            else
                f.DatensatzBed = f.OBJ == 0 ? QString() : QStringLiteral(" AND OBJ_ID = ") + zahl(f.OBJ);
        } else {
            f.DatensatzBed = f.bLA || f.OBJ == 0 ? QString()
                                                 : QStringLiteral(" AND OBJ_ID = ") + zahl(f.OBJ)
                                                       + QStringLiteral(" AND SUB_ID = ") + zahl(f.SUB);
        }
        if (FLPC.Count() <= 1) {
            f.ParentBed = f.PAR == 0 ? QString() : QStringLiteral(" AND PAR_ID = ") + zahl(f.PAR);
        } else {
            const QString spalte = c.isEmpty() ? QStringLiteral("PAR_ID") : c;
            f.ParentBed = f.PAR == 0 ? QString() : QStringLiteral(" AND ") + spalte + QStringLiteral(" = ") + zahl(f.PAR);
        }
    } else {
        f.DatensatzBed = f.bLA || f.OBJ == 0 ? QString()
                                             : QStringLiteral(" AND OBJ_ID = ") + zahl(f.OBJ)
                                                   + QStringLiteral(" AND SUB_ID = ") + zahl(f.SUB);
        f.ParentBed = f.PAR == 0 ? QString() : QStringLiteral(" AND PAR_ID = ") + zahl(f.PAR);
    }
    f.ExtraFilter = ZusaetzlicherSQLFilter.isEmpty() ? QString() : QStringLiteral(" And ") + ZusaetzlicherSQLFilter;

    setzeTitel(Label_Top, ToolBar1, TitelErmitteln(f.PLD));
    f.M->BeginUpdate();
    f.M->Clear();
}

QString TSorvantoListe::DefinitionsSpalteLesen(const QString &Spalte, int PLD)
{
    try {
        auto q = QueryHolen();
        q->setSql(QStringLiteral(" Select ") + Spalte + QStringLiteral(" from ") + FTableListen
                  + QStringLiteral(" where MandantID = ") + zahl(MandantID) + QStringLiteral(" and pld_id = :id"));
        q->setParam(QStringLiteral("id"), PLD);
        q->open();
        if (q->eof())
            return {};
        const QString name = q->fields(0).asString().trimmed();
        if (name.isEmpty() || IstDatenSpalte(name))
            return name;
        qCWarning(lcRecords) << Spalte << "of list" << PLD << "is not a data column, ignored:" << name;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot read" << Spalte << "of list" << PLD << e.what();
    }
    return {};
}

QString TSorvantoListe::ZusatzFeldSpalteLesen(int PLD)
{
    return FFeldExist_PLD_ZusatzFeld ? DefinitionsSpalteLesen(QStringLiteral("PLD_ZusatzFeld"), PLD) : QString();
}

QString TSorvantoListe::FarbFeldSpalteLesen(int PLD)
{
    return FFeldExist_PLD_FarbeFeld ? DefinitionsSpalteLesen(QStringLiteral("PLD_FarbeFeld"), PLD) : QString();
}

// records screen

bool TSorvantoListe::NeueEintraegeVorhanden(int PLD, int PAR)
{
    try {
        return Journal().hasPendingNew(MandantID, PLD, PAR);
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot count pending new records" << e.what();
        return false;
    }
}

QString TSorvantoListe::SortierRichtungSQL() const
{
    return FSortierungTag == 1 ? QStringLiteral(" DESC ") : QStringLiteral(" ");
}

void TSorvantoListe::DatensaetzeFuellen(TFill &f)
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

    if (NeueEintraegeVorhanden(f.PLD, f.PAR)) {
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

    // The journal mark (the sum of the company number over the record's
    // journal rows, 0 without any) comes from one grouped pass over the
    // journal joined to the shown rows: asked per row, every shown row read
    // the whole journal again.
    const QString journal = Journal().markJoin(MandantID, f.PLD, TableDaten);
    QString sql = QStringLiteral(" Select OBJ_ID, Sortierung, ifnull(j.jSumme, 0) as IstEditStatus ");
    int spalte = 3;
    int zusatzIndex = -1, farbIndex = -1;
    if (!f.ZusatzSpalte.isEmpty()) {
        sql += QStringLiteral(",") + f.ZusatzSpalte;
        zusatzIndex = spalte++;
    }
    if (!f.FarbSpalte.isEmpty()) {
        sql += QStringLiteral(",") + f.FarbSpalte;
        farbIndex = spalte++;
    }
    const int subIndex = spalte;

    // A row of the statement, read once; then added to the model.
    struct TGelesen {
        int obj = 0, sub = 0;
        bool inArbeit = false;
        QString text1, farbe, zusatz;
    };
    const auto lesen = [&](const Query &q) {
        TGelesen r;
        r.obj = q.fields(0).asInteger();
        r.sub = q.fields(subIndex).asInteger();
        r.inArbeit = q.fields(2).asFloat() > 0;
        r.text1 = q.fields(1).asString();
        r.farbe = farbIndex >= 0 ? q.fields(farbIndex).asString() : QStringLiteral("S");
        if (zusatzIndex >= 0)
            r.zusatz = q.fields(zusatzIndex).asString();
        return r;
    };
    const auto eintrag = [&](const TGelesen &r) {
        TListenEintrag &e = f.M->Add();
        e.Tag = r.obj;
        e.TagString = zahl(r.sub);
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
    };

    // Texts from outside the code (the host's extra filter, the group's
    // filter, the search) narrow rows already limited to the company, the
    // list and the level: the inner select is all they can see.
    const QString grund = f.Mandant + f.ListenBed + f.DatensatzBed + f.ParentBed;
    const QString gruppe = UserFilterSQL(f.PLD);
    const QString weitereOhneSuche = f.ExtraFilter + gruppe;
    const QString weitere = f.ExtraFilter + f.SuchSql + gruppe;
    const QString quelle = QStringLiteral("(select *, rowid as zZeile from ") + TableDaten + grund + QStringLiteral(") ")
                           + TableDaten + QStringLiteral(" where 1 ") + weitere;

    // A list of the store's data table with a row limit can be answered
    // from its copy in memory. The group and extra filters are applied while
    // the copy is read; one that reads other rows or tables (a subquery) or
    // the clock or chance could give other rows later without a change of
    // this list's rows, so such a list is always answered by its statement.
    static const QRegularExpression veraenderlich(QStringLiteral("select|now|random|current_|julianday|strftime"),
                                                  QRegularExpression::CaseInsensitiveOption);
    const bool kopierbar = f.PLD > 0 && MaxListenEintraege > 0 && SchnellwegMaxZeilen > 0
                           && TableDaten.compare(QStringLiteral("QXU_SyncTabelle"), Qt::CaseInsensitive) == 0
                           && !(f.ExtraFilter + gruppe).contains(veraenderlich);
    const QString schluessel = kopierbar ? TableDaten + QLatin1Char('\n') + grund + QLatin1Char('\n') + weitereOhneSuche
                                               + QLatin1Char('\n') + f.ZusatzSpalte
                                         : QString();
    if (const auto kopie = kopierbar ? KopieFuer(schluessel, MandantID, f.PLD) : nullptr) {
        TListenKopie::TSuche such;
        such.Woerter = f.SuchSql.isEmpty() ? QStringList() : f.SuchWoerter;
        such.Absteigend = FSortierungTag == 1;
        such.Limit = MaxListenEintraege;
        const std::vector<qint64> ids = kopie->Suchen(such);
        // Only the rows shown are read, by row id, and shown in the copy's
        // order. The read keeps to the company and the list: a row id freed
        // by a write since the copy was read may belong to another list now.
        // (The unary plus keeps the planner on the row ids instead of
        // reading the whole list through the key index.)
        std::vector<std::optional<TGelesen>> gelesen(ids.size());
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
            if (FVorAbfrage)
                FVorAbfrage(QStringLiteral("Datensaetze"));
            q->setSql(sql + QStringLiteral(" , SUB_ID, ") + TableDaten + QStringLiteral(".rowid from ") + TableDaten
                      + journal + QStringLiteral(" where +") + TableDaten + QStringLiteral(".MandantID = ")
                      + zahl(MandantID) + QStringLiteral(" and +") + TableDaten + QStringLiteral(".PLD_ID = ")
                      + zahl(f.PLD) + QStringLiteral(" and ") + TableDaten + QStringLiteral(".rowid in (") + liste
                      + QStringLiteral(")"));
            q->open();
            for (; !q->eof(); q->next()) {
                const auto it = stelleVon.constFind(q->fields(subIndex + 1).asLargeInt());
                if (it != stelleVon.constEnd())
                    gelesen[it.value()] = lesen(*q);
            }
            // Rows written since the copy was checked (a run's page replaces
            // rows under new row ids) are missing from what was read: the
            // statement answers, and the copy is read again.
            aktuell = DatenStand::Stand(MandantID, f.PLD) == kopie->Stand;
        }
        if (aktuell) {
            ++FSchnellwegFuellungen;
            if ((static_cast<int>(ids.size()) >= 20 && Edit_AuswahlSearch->text().isEmpty()) || f.SuchtextGeladen)
                SucheAnzeigen(true);
            for (const std::optional<TGelesen> &r : gelesen)
                if (r)
                    eintrag(*r);
            return;
        }
        qCDebug(lcRecords) << "rows of list" << f.PLD << "changed while read through its copy: read by the statement";
    }

    // The rows are chosen, sorted and cut first; only the rows shown are
    // joined to the journal. Equal sort texts keep the order of their row ids.
    QString innen = QStringLiteral("MandantID, PLD_ID, OBJ_ID, Sortierung, SUB_ID");
    if (!f.ZusatzSpalte.isEmpty())
        innen += QStringLiteral(", ") + f.ZusatzSpalte;
    if (!f.FarbSpalte.isEmpty())
        innen += QStringLiteral(", ") + f.FarbSpalte;
    const QString ordnung = QStringLiteral(" order by upper(Sortierung) ") + SortierRichtungSQL()
                            + QStringLiteral(", zZeile ") + SortierRichtungSQL();
    const QString bedingung = grund + weitere;
    const auto abfrage = [&](bool ueberIndex) {
        QString auswahl;
        if (ueberIndex) {
            // A whole list without further conditions: the rows to show are
            // picked from the key index (the list's row ids) and the sort-text
            // index (their sort texts), both read without touching the wide
            // rows; only the rows shown are read from the table.
            auswahl = QStringLiteral("(select ") + innen + QStringLiteral(", rowid as zZeile from ") + TableDaten
                      + QStringLiteral(" where rowid in (select s.rowid from ") + TableDaten
                      + QStringLiteral(" s INDEXED BY ") + SortierIndexName()
                      + QStringLiteral(" where s.rowid in (select zZeile from ") + quelle
                      + QStringLiteral(") order by upper(s.Sortierung) ") + SortierRichtungSQL()
                      + QStringLiteral(", s.rowid ") + SortierRichtungSQL() + f.Limit + QStringLiteral("))");
        } else {
            auswahl = QStringLiteral("(select ") + innen + QStringLiteral(", zZeile from ") + quelle + ordnung + f.Limit
                      + QStringLiteral(")");
        }
        return sql + QStringLiteral(" , SUB_ID from ") + auswahl + QStringLiteral(" ") + TableDaten + journal + ordnung;
    };
    bool ueberIndex =
        f.PLD > 0 && !f.Limit.trimmed().isEmpty() && bedingung == f.Mandant + f.ListenBed && SortierIndexVorhanden();

    QElapsedTimer dauer;
    dauer.start();
    auto q = QueryHolen();
    if (FVorAbfrage)
        FVorAbfrage(QStringLiteral("Datensaetze"));
    q->setSql(abfrage(ueberIndex));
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
        FSortierIndexDa = false;
        ueberIndex = false;
        q->setSql(abfrage(false));
        q->open();
    }

    if ((q->recordCount() >= 20 && Edit_AuswahlSearch->text().isEmpty()) || f.SuchtextGeladen)
        SucheAnzeigen(true);

    for (; !q->eof(); q->next())
        eintrag(lesen(*q));

    // A list that fills its row limit, or whose search took its time, gets
    // a copy for its next fills and keys.
    if (kopierbar && (q->recordCount() >= MaxListenEintraege || (!f.SuchSql.isEmpty() && dauer.elapsed() >= 50)))
        KopieBauen(schluessel, f.PLD, grund, weitereOhneSuche, f.ZusatzSpalte);
}

const QString &TSorvantoListe::SortierIndexName()
{
    static const QString name = QStringLiteral("QXU_SyncTabelle_idx_Sortierung");
    return name;
}

bool TSorvantoListe::SortierIndexVorhanden()
{
    // Asked once per data table: the index belongs to the store's data table,
    // a table given by the host may not have it.
    if (FSortierIndexTabelle == TableDaten)
        return FSortierIndexDa;
    FSortierIndexTabelle = TableDaten;
    FSortierIndexDa = false;
    try {
        auto q = QueryHolen();
        q->setSql(QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = :name collate nocase and tbl_name = :tabelle collate nocase"));
        q->setParam(QStringLiteral("name"), SortierIndexName());
        q->setParam(QStringLiteral("tabelle"), TableDaten);
        q->open();
        FSortierIndexDa = !q->eof() && q->fields(0).asInteger() > 0;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot look for the sort-text index, records are read without it:" << e.what();
    }
    return FSortierIndexDa;
}

QString TSorvantoListe::UserFilterSQL(int PLD)
{
    if (TableFilterDef.isEmpty() || TableUserFilter.isEmpty())
        return {};
    QString filter;
    try {
        const QString F = TableFilterDef, U = TableUserFilter;
        auto q = QueryHolen();
        q->setSql(QStringList{QStringLiteral("SELECT "), QStringLiteral("  ") + F + QStringLiteral(".PFI_SQL"),
                              QStringLiteral("FROM"), QStringLiteral("  ") + U,
                              QStringLiteral("  INNER JOIN ") + F + QStringLiteral(" ON (") + U
                                  + QStringLiteral(".UFI_PFI_ID = ") + F + QStringLiteral(".PFI_ID)"),
                              QStringLiteral("  AND (") + U + QStringLiteral(".MandantID = ") + F
                                  + QStringLiteral(".MandantID)"),
                              QStringLiteral("WHERE"),
                              QStringLiteral("  ") + U + QStringLiteral(".UFI_BER_ID = ") + zahl(TableUserBerID)
                                  + QStringLiteral(" AND "),
                              QStringLiteral("  ") + U + QStringLiteral(".UFI_PLD_ID = ") + zahl(PLD)
                                  + QStringLiteral(" AND "),
                              QStringLiteral("  ") + U + QStringLiteral(".MandantID = ") + zahl(MandantID)}
                      .join(QLatin1Char('\n')));
        q->open();
        if (!q->eof())
            filter = q->fields(0).asString();
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot read the group filter of list" << PLD << e.what();
        return {};
    }
    if (filter.trimmed().isEmpty())
        return {};
    // The user's short name goes in as an SQL text literal: quotes doubled.
    QString kurz = UserKurz;
    kurz.replace(QLatin1Char('\''), QStringLiteral("''"));
    filter.replace(QStringLiteral("[LPE_ID]"), zahl(UserLPE_ID));
    filter.replace(QStringLiteral("[UserKurz]"), kurz);
    if (!bleibtInKlammern(filter)) {
        // A filter meant to narrow the list that cannot be applied safely
        // shows nothing rather than more than the group may see.
        qCWarning(lcRecords) << "group filter of list" << PLD
                             << "leaves its parentheses or holds a comment or statement end; the list shows no rows";
        return QStringLiteral(" and (0)");
    }
    // In parentheses, so that an "or" inside cannot reach past the list's
    // and the company's conditions; the records statement also applies it
    // to rows already limited to them.
    return QStringLiteral(" and (") + filter + QStringLiteral(")");
}

// in-memory copies of lists

std::shared_ptr<const TListenKopie> TSorvantoListe::KopieFuer(const QString &Schluessel, int Mandant, int PLD)
{
    KopienAufraeumen();
    const quint64 stand = DatenStand::Stand(Mandant, PLD);
    for (auto it = FKopien.begin(); it != FKopien.end(); ++it) {
        if (it->Kopie->Schluessel != Schluessel || it->Kopie->Mandant != Mandant)
            continue;
        if (it->Kopie->Stand != stand) {
            // Its rows changed since it was read: the statement answers
            // until a new copy is built.
            FKopien.erase(it);
            return nullptr;
        }
        it->Benutzt.restart();
        return it->Kopie;
    }
    return nullptr;
}

void TSorvantoListe::KopieBauen(const QString &Schluessel, int PLD, const QString &Grund, const QString &Weitere,
                                const QString &Zusatz)
{
    const quint64 stand = DatenStand::Stand(MandantID, PLD);
    if (FKopieBau && FKopieBau->Schluessel() == Schluessel && FKopieBau->Stand() == stand)
        return;
    // One build at a time: the list shown now wins.
    FKopieBau = std::make_unique<TListenKopieBau>(Schluessel, MandantID, PLD, stand, TableDaten, Grund, Weitere, Zusatz);
    FKopieBauListe = PLD;
    FKopieBauGrund = Grund;
    FKopieBauWeitere = Weitere;
    FKopieBauZusatz = Zusatz;
    if (!FKopieTimer) {
        FKopieTimer = new QTimer(this);
        FKopieTimer->setSingleShot(true);
        connect(FKopieTimer, &QTimer::timeout, this, [this] { KopieScheibe(); });
    }
    FKopieTimer->start(0);
}

void TSorvantoListe::KopieScheibe()
{
    if (!FKopieBau)
        return;
    const int pld = FKopieBauListe;
    if (DatenStand::Stand(MandantID, pld) != FKopieBau->Stand()) {
        // Rows changed while the copy was read: read it again from the start.
        const QString schluessel = FKopieBau->Schluessel();
        FKopieBau.reset();
        KopieBauen(schluessel, pld, FKopieBauGrund, FKopieBauWeitere, FKopieBauZusatz);
        return;
    }
    if (FKopieBau->Komplett()) {
        KopieFertig();
        return;
    }
    QElapsedTimer zeit;
    zeit.start();
    try {
        const int zeilen = KopieScheibeZeilen > 0 ? KopieScheibeZeilen : FKopieScheibe;
        FKopieBau->Scheibe([this] { return QueryHolen(); }, std::min(zeilen, SchnellwegMaxZeilen + 1));
    } catch (const std::exception &e) {
        // The statement keeps answering; the next full fill tries again.
        qCWarning(lcRecords) << "reading the copy of list" << pld << "failed, the list is read by its statement:"
                             << e.what();
        FKopieBau.reset();
        return;
    }
    if (FKopieBau->Gelesen() > SchnellwegMaxZeilen) {
        qCInfo(lcRecords) << "list" << pld << "has more than" << SchnellwegMaxZeilen
                          << "rows: it is searched by its statement";
        FKopieBau.reset();
        return;
    }
    // The next slice takes about KopieScheibeMs; it grows at most twofold,
    // as the file's pages may not all be as quick to read as these.
    const qint64 ms = qMax<qint64>(1, zeit.elapsed());
    FKopieScheibe = static_cast<int>(std::clamp<qint64>(qint64(FKopieScheibe) * KopieScheibeMs / ms, 500,
                                                        std::min<qint64>(20'000, 2 * qint64(FKopieScheibe))));
    // Sorting is a step of its own, so it does not add to a slice's reading.
    FKopieTimer->start(0);
}

void TSorvantoListe::KopieFertig()
{
    std::shared_ptr<const TListenKopie> kopie = FKopieBau->Fertig();
    FKopieBau.reset();
    if (kopie->Stand != DatenStand::Stand(kopie->Mandant, kopie->PLD) || kopie->Mandant != MandantID)
        return; // changed meanwhile; the next full fill builds it again
    for (auto it = FKopien.begin(); it != FKopien.end();)
        it = it->Kopie->Schluessel == kopie->Schluessel ? FKopien.erase(it) : it + 1;
    // The left and the right list: the copy used longest ago goes.
    while (FKopien.size() >= 2) {
        auto alt = std::max_element(FKopien.begin(), FKopien.end(), [](const TKopieEintrag &a, const TKopieEintrag &b) {
            return a.Benutzt.elapsed() < b.Benutzt.elapsed();
        });
        FKopien.erase(alt);
    }
    TKopieEintrag e;
    e.Kopie = std::move(kopie);
    e.Benutzt.start();
    FKopien.push_back(std::move(e));
    if (!FKopieAufraeumen) {
        FKopieAufraeumen = new QTimer(this);
        connect(FKopieAufraeumen, &QTimer::timeout, this, [this] { KopienAufraeumen(); });
    }
    FKopieAufraeumen->start(qBound(10, KopieHaltenMs / 3, 60'000));
}

void TSorvantoListe::KopienAufraeumen()
{
    // Unused for long, of another company, or its rows changed (a company's
    // data removed at its logout counts too).
    for (auto it = FKopien.begin(); it != FKopien.end();)
        it = it->Benutzt.elapsed() > KopieHaltenMs || it->Kopie->Mandant != MandantID
                     || it->Kopie->Stand != DatenStand::Stand(it->Kopie->Mandant, it->Kopie->PLD)
                 ? FKopien.erase(it)
                 : it + 1;
    if (FKopieBau && FKopieBau->Mandant() != MandantID)
        FKopieBau.reset();
    if (FKopien.empty() && FKopieAufraeumen)
        FKopieAufraeumen->stop();
    else if (FKopieAufraeumen)
        FKopieAufraeumen->setInterval(qBound(10, KopieHaltenMs / 3, 60'000));
}

bool TSorvantoListe::ListenKopieAktiv(int PLD) const
{
    for (const TKopieEintrag &e : FKopien)
        if (e.Kopie->PLD == PLD && e.Kopie->Mandant == MandantID && e.Benutzt.elapsed() <= KopieHaltenMs
            && e.Kopie->Stand == DatenStand::Stand(e.Kopie->Mandant, e.Kopie->PLD))
            return true;
    return false;
}

qint64 TSorvantoListe::ListenKopienBytes() const
{
    qint64 n = 0;
    for (const TKopieEintrag &e : FKopien)
        if (e.Benutzt.elapsed() <= KopieHaltenMs)
            n += e.Kopie->Bytes();
    return n;
}

int TSorvantoListe::ListenKopienZeilen() const
{
    int n = 0;
    for (const TKopieEintrag &e : FKopien)
        if (e.Benutzt.elapsed() <= KopieHaltenMs)
            n += e.Kopie->Anzahl();
    return n;
}

void TSorvantoListe::ListenKopienVerwerfen()
{
    FKopien.clear();
    FKopieBau.reset();
    if (FKopieTimer)
        FKopieTimer->stop();
    if (FKopieAufraeumen)
        FKopieAufraeumen->stop();
}
