#pragma once
// The state of one list fill, shared by the fill's parts
// (SorvantoListe_Fill.cpp and SorvantoListe_Detail.cpp).

#include "records/SorvantoListe.h"

#include <QVariantMap>

class QListView;
class TListenModell;

struct TSorvantoListe::TFill {
    QListView *View = nullptr;
    TListenModell *M = nullptr;
    bool Links = false;
    int PLD = 0, OBJ = 0, SUB = 0, PAR = 0;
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

    // Shared preparation of the records and detail screens.
    QString ZusatzSpalte, FarbSpalte;
    QString Limit;
    bool SuchtextGeladen = false;
    QString SuchSql;
    QVariantMap SuchParameter;
    QStringList SuchWoerter; // the words of SuchSql, when it is not empty
    QString Mandant, ListenBed, DatensatzBed, ParentBed, ExtraFilter;
};
