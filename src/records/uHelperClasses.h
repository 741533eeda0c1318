#pragma once
// The navigation stack of the list form: one position per level from the
// list of lists down to what is shown now. Each position holds what the
// right list shows and, for the split view, what the left list shows.

#include <QString>

#include <memory>
#include <vector>

class TListenPosition {
public:
    TListenPosition() = default;
    static std::unique_ptr<TListenPosition> CreateMitWerten(int iPLD_ID, int iOBJ_ID, int iSUB_ID, int iPAR_ID,
                                                            bool bIstListenansicht, bool bIstParentDefEintrag);

    bool bListenansicht = false;
    int OBJ_ID = 0;
    int PLD_ID = 0;
    int PAR_ID = 0;
    bool bIstParentDefEintrag = false;
    bool bUnterschriftVorhanden = false;
    bool bEditierenErlaubt = false;
    int leftOBJ_ID = 0;
    int leftPLD_ID = 0;
    int leftPAR_ID = 0;
    bool leftbListenansicht = false;
    bool leftbIstParentDefEintrag = false;
    QString leftsFeldnameChildID;
    QString sFeldnameChildID;
    int ChildWertID = 0;
    int SUB_ID = 0;
    int leftSUB_ID = 0;
    bool bParentEditierenErlaubt = false;
    bool leftbParentEditierenErlaubt = false;
    QString sListenName;
    QString leftsListenName;
};

class TListenPosCollection {
public:
    int Stufe() const { return FStufe; }
    void SetStufe(int v) { FStufe = v; }
    int Count() const { return static_cast<int>(FItems.size()); }
    // The top position, or nullptr on an empty stack.
    TListenPosition *Letzte() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    // The position below the top, or nullptr.
    TListenPosition *Vorletzte() const { return FItems.size() < 2 ? nullptr : FItems[FItems.size() - 2].get(); }
    void Add(std::unique_ptr<TListenPosition> p) { FItems.push_back(std::move(p)); }

    void clear();
    void StufeINC() { ++FStufe; }
    void StufeDEC();
    bool IstLetzteStufeIdent(int iPLD_ID, int iOBJ_ID, int iPAR_ID, bool bIstListenansicht) const;
    void LetzteStufeLoeschen();
    bool LetzteStufeRetourBeiSplittview();
    // False on an empty stack: nothing is shown, so nothing may be edited.
    bool LetzteStufeEditierenErlaubt() const;

private:
    std::vector<std::unique_ptr<TListenPosition>> FItems;
    int FStufe = 0;
};
