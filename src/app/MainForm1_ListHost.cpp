// Hosting the list form on the records page.
//
// The list form itself is not hosted yet: QXUstarteAnsicht only reloads the
// document FTP account and leaves the records page empty.

#include "app/MainForm1.h"
#include "store/dm1.h"

#include <QFrame>

void TMainForm::QXUstarteAnsicht(int ListenID, int ObjektID, int ParentID, bool bListenAnsicht)
{
    Q_UNUSED(ListenID);
    Q_UNUSED(ObjektID);
    Q_UNUSED(ParentID);
    Q_UNUSED(bListenAnsicht);
    dm->DokumenteSetFTPDaten();
    QXUEditVertScrollBoxAktivieren(this, false);
}

void TMainForm::QXUToolbarNewsAnzeige(QObject *Sender, bool bAnzeigen)
{
    Q_UNUSED(Sender);
    const bool aufRecords = TabControl1->ActiveTab() == TabItem_QXU;
    if (aufRecords) {
        ToolBar_Settings->hide();
        ToolBar_DSGVO->hide();
        ToolBar_News->hide();
    }
    ToolBar_News_Startseite->setVisible(bAnzeigen && aufRecords);
}
