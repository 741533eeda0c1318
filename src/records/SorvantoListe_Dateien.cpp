// The document screen: an open document closes back to the list. The file
// actions' other names are in ListFormFiles.

#include "records/ListFileActions.h"
#include "records/SorvantoListe.h"

void TSorvantoListe::ResetDokumenteAnzeige()
{
    // Documents open with the default application; an embedded view is
    // never built, but one that existed would go here.
    FDateien->dropDocumentView();
    ZeigeTab(TabItem_QXU);
}

void TSorvantoListe::Button_DocViewerCloseClick()
{
    ZeigeTab(TabItem_QXU);
}
