#pragma once
// The state of one list fill, shared by the fill's parts: the conditions
// its statements are built from, and what it shows.

#include "records/SorvantoListe.h"

class QListView;
class TListenModell;

struct TSorvantoListe::TFill : ListLevel {
    QListView *View = nullptr;
    TListenModell *M = nullptr;
    bool Links = false;
    bool bLA = false;
    bool bIstParentDefEintrag = false;
    bool UnterschriftGezeigt = false;
    int LinksAuswahl = -1; // entry of the left list to select once the fill is done
    // What the list definition and the rights allow on this screen; the edit
    // buttons follow from them and the flags of the level shown, which are
    // known only at the end of the fill.
    bool EditKnoepfe = false;
    bool DarfNeu = false, DarfAendern = false, DarfLoeschen = false, DarfSignieren = false;
    int w = 0;
    bool SuchtextGeladen = false;
};
