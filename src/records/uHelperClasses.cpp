/*
 * Creates navigation positions and runs the stack that owns them through unique_ptr. The level
 * counter FStufe is separate from the item count: Add leaves it unchanged, StufeINC raises it, and
 * LetzteStufeLoeschen lowers it when it pops.
 */
#include "records/uHelperClasses.h"

std::unique_ptr<TListenPosition> TListenPosition::CreateMitWerten(int iPLD_ID, int iOBJ_ID, int iSUB_ID, int iPAR_ID,
                                                                  bool bIstListenansicht, bool bIstParentDefEintrag)
{
    auto p = std::make_unique<TListenPosition>();
    p->PLD_ID = iPLD_ID;
    p->OBJ_ID = iOBJ_ID;
    p->SUB_ID = iSUB_ID;
    p->PAR_ID = iPAR_ID;
    p->bListenansicht = bIstListenansicht;
    p->bIstParentDefEintrag = bIstParentDefEintrag;
    // The struct's edit flags default to false, so a position made here starts editable.
    p->bEditierenErlaubt = true;
    p->bParentEditierenErlaubt = true;
    p->leftbParentEditierenErlaubt = true;
    return p;
}

void TListenPosCollection::clear()
{
    FItems.clear();
    FStufe = 0;
}

void TListenPosCollection::StufeDEC()
{
    // The level never goes below zero.
    if (FStufe > 0)
        --FStufe;
}

bool TListenPosCollection::IstLetzteStufeIdent(int iPLD_ID, int iOBJ_ID, int iPAR_ID, bool bIstListenansicht) const
{
    const TListenPosition *p = Letzte();
    if (!p)
        return false;
    // SUB_ID is not compared, so positions that differ only in their sub-row count as the same.
    return p->PLD_ID == iPLD_ID && p->OBJ_ID == iOBJ_ID && p->PAR_ID == iPAR_ID
           && p->bListenansicht == bIstListenansicht;
}

void TListenPosCollection::LetzteStufeLoeschen()
{
    if (FItems.empty())
        return;
    FItems.pop_back();
    StufeDEC();
}

bool TListenPosCollection::LetzteStufeRetourBeiSplittview()
{
    TListenPosition *p = Letzte();
    if (!p)
        return false;
    // The result tells the caller whether the level was popped (true) or the top position was
    // rewritten in place (false).
    if (p->bListenansicht || p->leftbListenansicht) {
        LetzteStufeLoeschen();
        return true;
    }
    // A child record's details beside its parent's details: go back to the
    // child list, which stays on this level.
    p->bListenansicht = true;
    // Otherwise the left list's record becomes the right side's parent. For example, leftOBJ_ID 17
    // and leftSUB_ID 3 give PAR_ID 17, SUB_ID 3 and OBJ_ID 0.
    if (p->bIstParentDefEintrag) {
        p->OBJ_ID = p->ChildWertID;
    } else {
        p->OBJ_ID = 0;
        p->PAR_ID = p->leftOBJ_ID;
        p->SUB_ID = p->leftSUB_ID;
    }
    return false;
}

bool TListenPosCollection::LetzteStufeEditierenErlaubt() const
{
    const TListenPosition *p = Letzte();
    return p && p->bEditierenErlaubt && p->bParentEditierenErlaubt;
}
