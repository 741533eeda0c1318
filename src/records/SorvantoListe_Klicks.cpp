// Navigation: clicks in both lists, back, and the text window of a right click.

#include "records/SorvantoListe.h"

#include "platform/logging.h"
#include "records/Form_Textanzeige.h"
#include "records/ListenModell.h"

#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>
#include <QWidget>

namespace {
// This returns 0 for text that is empty or not a whole number, for example " 12 " gives 12 and
// "abc" gives 0, so a real 0 cannot be told apart from a failure.
int toIntOrZero(const QString &s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : 0;
}
} // namespace

// back

void TSorvantoListe::ListenEbeneZurueck()
{
    bool entfernt = false;
    // On a phone the last level is always removed. In split view, when no level goes, back only
    // switches from the details to the list of the same level.
    if (QXUiAmPhone) {
        FLPC.LetzteStufeLoeschen();
        entfernt = true;
    } else {
        entfernt = FLPC.LetzteStufeRetourBeiSplittview();
        bListenAnsicht = !entfernt;
    }
    if (entfernt) {
        // The keys come from the new top level, and an empty stack falls back to the list of
        // lists, where ListenID is 0.
        if (const TListenPosition *top = FLPC.Letzte()) {
            ListenID = top->PLD_ID;
            ObjektID = top->OBJ_ID;
            ParentID = top->PAR_ID;
            SubID = top->SUB_ID;
            bListenAnsicht = top->bListenansicht;
            FBIstParentDefEintrag = top->bIstParentDefEintrag;
        } else {
            ListenID = 0;
            ObjektID = 0;
            ParentID = 0;
            SubID = 0;
            bListenAnsicht = true;
            FBIstParentDefEintrag = false;
        }
    }
    // The list of lists (ListenID 0) is always shown as a list.
    if (ListenID == 0)
        bListenAnsicht = true;
}

void TSorvantoListe::Button_RetourClick()
{
    // Back from the start list in list view leaves the form instead of removing a level.
    if (ListenID == FStartListenID && bListenAnsicht) {
        // The form is left: its list opens again with the text typed.
        SuchtextJetztSpeichern();
        // A root widget that has no parent any more is left alone, and the callback is skipped.
        if (ContainerLayout->parentWidget()) {
            if (bBeimBeendenLayoutFreigeben)
                ContainerLayout->setParent(nullptr);
            if (QXUAnzeigeBeendet)
                QXUAnzeigeBeendet(this);
        }
        return;
    }
    // Leaving a list level clears that list's stored search text, and a failure only logs, so back
    // still works.
    if (bListenAnsicht) {
        // The list opens without a search when it is entered again.
        try {
            SuchtextSpeichern(QString(), ListenID);
        } catch (const std::exception &e) {
            qCWarning(lcRecords) << "cannot clear the stored search text of list" << ListenID << e.what();
        }
    }
    ListenEbeneZurueck();
    StarteDatenanzeige(-1, false);
}

void TSorvantoListe::HardwareRetourPressed()
{
    // A hidden back button also blocks the hardware back key.
    if (Button_Retour->isHidden())
        return;
    // On the empty tab, back returns to the QXU tab without navigating.
    if (TabControl1->currentWidget() == TabItem_LEER) {
        ZeigeTab(TabItem_QXU);
        return;
    }
    Button_RetourClick();
}

// right list

void TSorvantoListe::ListView_RechtsItemClick(int Index)
{
    if (Index < 0 || Index >= FModellRechts->Count())
        return;
    const TListenEintrag item = FModellRechts->Eintrag(Index);
    if (item.IstHeader)
        return;

    QString link;
    // The link field comes from the top level once there are at least two levels, and otherwise it
    // is PAR_ID.
    if (FLPC.Count() >= 2)
        link = FLPC.Letzte()->sFeldnameChildID;
    if (link.isEmpty())
        link = QStringLiteral("PAR_ID");
    FBIstParentDefEintrag = false;

    // ListenID 0 means a list was chosen, list view means a record was chosen, and anything else
    // is a detail entry.
    if (ListenID == 0) {
        ListeGewaehlt(item, link);
        return;
    }
    if (bListenAnsicht) {
        DatensatzGewaehlt(item, link);
        return;
    }
    DetailEintragGeklickt(item, ListenID, ObjektID, true);
}

// A list chosen in the list of lists.
void TSorvantoListe::ListeGewaehlt(const TListenEintrag &item, const QString &Link)
{
    const QString name = item.TextListeBezeichnung;
    bListenAnsicht = true;
    ListenID = item.Tag;
    // A level is pushed only if the top is not already this list, so a repeated click adds no
    // duplicate level.
    if (!FLPC.IstLetzteStufeIdent(ListenID, ObjektID, ParentID, true)) {
        FLPC.Add(TListenPosition::CreateMitWerten(ListenID, ObjektID, SubID, ParentID, true, false));
        FLPC.StufeINC();
        TListenPosition *top = FLPC.Letzte();
        top->leftPLD_ID = ListenID;
        top->leftbListenansicht = true;
        top->sFeldnameChildID = Link;
        top->sListenName = name;
        top->leftsListenName = name;
    }
    StarteDatenanzeige(-1, false);
}

// A record chosen in the right list; only entries that lead further react.
void TSorvantoListe::DatensatzGewaehlt(const TListenEintrag &item, const QString &Link)
{
    // Entries without an accessory lead nowhere and are ignored.
    if (!item.AccessoryVisible)
        return;
    bListenAnsicht = false;
    ObjektID = item.Tag;
    SubID = toIntOrZero(item.TagString);
    // In split view the top level turns into details in place. On a phone a new level is pushed
    // that inherits the edit rights and list name of the level below.
    if (!QXUiAmPhone) {
        if (TListenPosition *top = FLPC.Letzte()) {
            top->bListenansicht = false;
            top->OBJ_ID = ObjektID;
            top->SUB_ID = SubID;
        }
    } else if (!FLPC.IstLetzteStufeIdent(ListenID, ObjektID, ParentID, false)) {
        FLPC.Add(TListenPosition::CreateMitWerten(ListenID, ObjektID, SubID, ParentID, false, false));
        FLPC.StufeINC();
        TListenPosition *top = FLPC.Letzte();
        top->leftPLD_ID = ListenID;
        top->leftbListenansicht = false;
        top->sFeldnameChildID = Link;
        if (const TListenPosition *unter = FLPC.Vorletzte()) {
            top->bEditierenErlaubt = unter->bEditierenErlaubt;
            top->bParentEditierenErlaubt = unter->bParentEditierenErlaubt;
            top->sListenName = unter->sListenName;
        }
    }
    StarteDatenanzeige(-1, false);
}

// An entry of a record's details (VonPLD, VonOBJ): a child list, a document
// or a field value.
void TSorvantoListe::DetailEintragGeklickt(const TListenEintrag &item, int VonPLD, int VonOBJ, bool NeueStufe)
{
    const int art = toIntOrZero(item.TextDatenTyp);
    // -1000 routes to the child list and -3000 to the document, and every other value goes to
    // FeldAktionAusfuehren together with the entry's Text1.
    if (art == -1000) {
        KindListeOeffnen(item, VonPLD, VonOBJ, NeueStufe);
        return;
    }
    if (art == -3000) {
        DokumentEintragOeffnen(item);
        return;
    }
    FeldAktionAusfuehren(item.Text1, art);
}

// Opens the child list of a detail entry. The right list opens it as a new
// level (the record stays as the left list's level); the left list puts it
// in place of the level shown on the right.
void TSorvantoListe::KindListeOeffnen(const TListenEintrag &item, int VonPLD, int VonOBJ, bool NeueStufe)
{
    const QString feldBez = item.TextFeldnameID;
    const bool allowEdit = toIntOrZero(item.TextPARAllowEdit) != 0;
    // A link field other than OBJ_ID means the child record is the value of that field in the
    // record VonPLD/VonOBJ. With OBJ_ID, the child list lists the records whose parent is VonOBJ.
    if (feldBez != QLatin1String("OBJ_ID")) {
        ParentID = 0;
        ObjektID = WertAusDaten(VonPLD, VonOBJ, feldBez);
        FBIstParentDefEintrag = true;
    } else {
        ParentID = VonOBJ;
        ObjektID = 0;
        FBIstParentDefEintrag = false;
    }
    ListenID = item.Tag;
    bListenAnsicht = true;
    if (NeueStufe) {
        FLPC.Add(TListenPosition::CreateMitWerten(ListenID, ObjektID, SubID, ParentID, true, FBIstParentDefEintrag));
        FLPC.StufeINC();
        TListenPosition *top = FLPC.Letzte();
        // The new level keeps the level below as its left side, so the left list goes on showing
        // it.
        if (const TListenPosition *unter = FLPC.Vorletzte()) {
            top->leftPLD_ID = unter->PLD_ID;
            top->leftOBJ_ID = unter->OBJ_ID;
            top->leftSUB_ID = unter->SUB_ID;
            top->leftPAR_ID = unter->PAR_ID;
            top->leftbListenansicht = unter->bListenansicht;
            top->leftbIstParentDefEintrag = unter->bIstParentDefEintrag;
            top->leftsFeldnameChildID = unter->sFeldnameChildID;
        }
        top->sFeldnameChildID = item.TextFeldnameChildID;
        top->ChildWertID = ObjektID;
        top->bParentEditierenErlaubt = allowEdit;
        top->sListenName = item.TextListeBezeichnung;
        if (const TListenPosition *unter = FLPC.Vorletzte()) {
            top->bEditierenErlaubt = unter->bEditierenErlaubt;
            // A level below that forbids parent editing turns the entry's permission off, for
            // example allowEdit true under a forbidding level gives false.
            if (!unter->bParentEditierenErlaubt)
                top->bParentEditierenErlaubt = false;
            top->leftsListenName = unter->sListenName;
        }
    } else if (TListenPosition *top = FLPC.Letzte()) {
        top->PLD_ID = item.Tag;
        top->OBJ_ID = ObjektID;
        top->SUB_ID = SubID;
        top->PAR_ID = ParentID;
        top->bListenansicht = true;
        top->bIstParentDefEintrag = FBIstParentDefEintrag;
        top->sFeldnameChildID = item.TextFeldnameChildID;
        top->ChildWertID = ObjektID;
        const TListenPosition *unter = FLPC.Vorletzte();
        // This is the same rule in one expression, and with no level below, allowEdit alone
        // decides.
        top->bParentEditierenErlaubt = allowEdit && !(unter && !unter->bParentEditierenErlaubt);
        top->sListenName = item.TextListeBezeichnung;
    }
    StarteDatenanzeige(-1, false);
}

// left list

void TSorvantoListe::ListView_LinksItemClick(int Index)
{
    if (Index < 0 || Index >= FModellLinks->Count())
        return;
    const TListenEintrag item = FModellLinks->Eintrag(Index);
    if (item.IstHeader)
        return;
    int lPLD = 0, lOBJ = 0, lSUB = 0, lPAR = 0;
    bool lLA = true;
    QString lFeld;
    // LinkeEbeneErmitteln reports the level shown on the left. lPLD 0 means the left list shows
    // the list of lists, and lLA false means it shows details.
    LinkeEbeneErmitteln(lPLD, lOBJ, lSUB, lPAR, lLA, lFeld);

    // A list chosen on the left starts from the start keys and drops the top level while more than
    // one level exists.
    if (lPLD == 0) {
        bListenAnsicht = true;
        ListenID = item.Tag;
        ObjektID = FStartObjektID;
        ParentID = FStartParentID;
        SubID = StartSubID;
        if (FLPC.Count() > 1)
            FLPC.LetzteStufeLoeschen();
        StarteDatenanzeige(-1, false);
        return;
    }

    if (!lLA) {
        // NeueStufe false makes the child list replace the level on the right instead of adding
        // one.
        DetailEintragGeklickt(item, lPLD, lOBJ, false);
        return;
    }

    // The left list shows records: the chosen one's details go to the right.
    if (!item.AccessoryVisible)
        return;
    bListenAnsicht = false;
    ObjektID = item.Tag;
    SubID = toIntOrZero(item.TagString);
    if (TListenPosition *top = FLPC.Letzte()) {
        // The top level is rebuilt from its left-side keys with the chosen record, and leftOBJ_ID
        // follows the choice.
        top->PLD_ID = top->leftPLD_ID;
        top->OBJ_ID = item.Tag;
        top->SUB_ID = SubID;
        top->PAR_ID = top->leftPAR_ID;
        top->bListenansicht = false;
        top->bIstParentDefEintrag = top->leftbIstParentDefEintrag;
        top->sFeldnameChildID = top->leftsFeldnameChildID;
        top->leftOBJ_ID = item.Tag;
    }
    // This is the only call here that passes the clicked row instead of -1.
    StarteDatenanzeige(Index, false);
}

// text window

void TSorvantoListe::ListView_RechtsMouseUp(Qt::MouseButton Button, const QPoint &Punkt)
{
    // Only a right click opens the text window, and a point with no entry does nothing.
    if (Button != Qt::RightButton)
        return;
    const QModelIndex idx = ListView_Rechts->indexAt(Punkt);
    if (!idx.isValid())
        return;
    const TListenEintrag &item = FModellRechts->Eintrag(idx.row());
    const QString titel = item.IstHeader ? QStringLiteral("Textanzeige") : item.Bezeichnung;
    // A header carries no value of its own: its window is empty.
    const QString text = item.IstHeader ? QString() : item.Text1;
    try {
        // The window is created once and reused, with the form's root widget as its parent.
        if (!FTextanzeige) {
            // A child of the form's root widget: it goes with the form.
            FTextanzeige = new TForm_Textanzeige(ContainerLayout);
        }
        FTextanzeige->SetTextFuerAnzeige(text);
        FTextanzeige->SetTextTitel(titel);
        FTextanzeige->show();
        FTextanzeige->raise();
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "text window not shown:" << e.what();
        // Deleting through data() sets the QPointer to null, so the next right click creates a new
        // window.
        delete FTextanzeige.data();
    }
}
