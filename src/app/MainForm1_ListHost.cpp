// The records page and the list form it hosts: building the page, creating
// and configuring the form, and the callbacks that tie its edits to the sync
// run control.

#include "app/FormWidgets.h"
#include "app/MainForm1.h"
#include "app/RunControl.h"

#include "platform/logging.h"
#include "records/SorvantoListe.h"
#include "store/EditJournal.h"
#include "store/dm1.h"

#include <QFrame>
#include <QLayout>
#include <QVBoxLayout>

using namespace form_widgets;

// the steps of QXUstarteAnsicht

namespace {

// Where the form starts (the record asked for, or the list level) and how it looks.
void setStartAndView(TSorvantoListe *qxu, int ListenID, int ObjektID, int ParentID, bool bListenAnsicht)
{
    qxu->SetStartListenID(0);
    qxu->SetStartObjektID(0);
    qxu->StartSubID = 0;
    qxu->SetStartParentID(0);
    qxu->ListenID = ListenID;
    qxu->ObjektID = ObjektID;
    qxu->SubID = 0;
    qxu->ParentID = ParentID;

    qxu->ZusaetzlicherSQLFilter.clear();
    qxu->bListenAnsicht = bListenAnsicht;
    qxu->showAktionsbutton = false;
    qxu->ZeigeSortierungASCDESC = true;
    qxu->QXUAktionsButtonPressedMitListenIDundObjektID = nullptr;
    qxu->QXUAnzeigeBeendet = nullptr;
    qxu->AktionsbuttonText.clear();
    qxu->AktionsButtonTextColor = 0xFF8B008B;
    qxu->bBeimBeendenLayoutFreigeben = false;
}

// The callbacks reach the window only while it exists; the list form goes
// with the window, so they never outlive it.
void connectCallbacks(TSorvantoListe *qxu, TMainForm *f)
{
    qxu->QXUGibListenEbene = [f](QObject *s, int id, bool la) { f->QXUReagiereAufListenEbene(s, id, la); };
    qxu->QXUReagiereAufEditSpeichern = [f](QObject *s) { f->QXUReagiereAufEditieren(s); };
    qxu->QXUReagiereAufEditStart = [f] { f->EditStartWeitergeben(); };
    qxu->QXUReagiereAufEditCancel = [f] { f->EditCancelWeitergeben(); };
    qxu->QXUVertScrollBoxStatus = [f](QObject *s, bool b) { f->QXUEditVertScrollBoxAktivieren(s, b); };
    qxu->QXUStyleBookVorhanden = true;
    qxu->QXUToolbarNewsAnzeige = [f](QObject *s, bool b) { f->QXUToolbarNewsAnzeige(s, b); };
}

void setPicturesAndLists(TSorvantoListe *qxu)
{
    const int pixel = qBound(0, dm->InternalLeseINT(Schluessel::BilderPixelMax, 0), 3);
    qxu->SetBildGroesseMax((pixel + 1) * 1024);
    qxu->BildInLibrarySpeichern = false;
    qxu->MaxListenEintraege = AuswahlMaxAnzahl;
    qxu->TableUserListen = QXU_UserListen;
}

// The window's colours; the scan functions stay off until the rights say otherwise.
void setColoursAndScan(TSorvantoListe *qxu)
{
    qxu->Setqxu_ColorHintergrund(FarbeHintergrund);
    qxu->Setqxu_ColorSchriftTop(FarbeSchriftTop);
    qxu->Setqxu_ColorBeschriftung(FarbeBeschriftung);
    qxu->qxu_ColorGelb = FarbeGelb;
    qxu->Setqxu_ColorButtonText(FarbeSchriftTop);

    qxu->SetQXUScanFunktionAktivAuswahl(false);
    qxu->SetQXUScanFunktionAktivListe(false);
    qxu->QXUDateienPfad = dm->GetDateienPfad();
}

// Places the form's container on the records page (once).
void attachToPage(TSorvantoListe *qxu, QWidget *ContainerLayout)
{
    if (qxu->ContainerLayout->parentWidget() != ContainerLayout) {
        ContainerLayout->layout()->addWidget(qxu->ContainerLayout);
        qxu->ContainerLayout->show();
    }
}

} // namespace

// The page only holds the container the list form is placed in.
QWidget *TMainForm::BaueQXUSeite()
{
    TabItem_QXU = benannt(new QWidget, QStringLiteral("TabItem_QXU"));
    auto *qxu = new QVBoxLayout(TabItem_QXU);
    qxu->setContentsMargins(0, 0, 0, 0);
    ContainerLayout = benannt(new QWidget, QStringLiteral("ContainerLayout"));
    auto *container = new QVBoxLayout(ContainerLayout);
    container->setContentsMargins(0, 0, 0, 0);
    container->setSpacing(0);
    qxu->addWidget(ContainerLayout);
    return TabItem_QXU;
}

TSorvantoListe *TMainForm::Listenform() const
{
    return dm ? dynamic_cast<TSorvantoListe *>(dm->Fqxu) : nullptr;
}

std::unique_ptr<platform::sql::Query> TMainForm::ListenQueryHolen()
{
    return dm->GetQueryInstance();
}

void TMainForm::QXUstarteAnsicht(int ListenID, int ObjektID, int ParentID, bool bListenAnsicht)
{
    dm->DokumenteSetFTPDaten();
    QXUEditVertScrollBoxAktivieren(this, false);

    TSorvantoListe *qxu = Listenform();
    const bool neu = !qxu;
    if (neu) {
        qxu = new TSorvantoListe(this);
        dm->Fqxu = qxu;
    }

    qxu->FDQueryGet = [this] { return ListenQueryHolen(); };
    qxu->SetTableListen(QXU_ListenDef);
    qxu->TableFelder = QXU_FelderDef;
    qxu->TableDaten = QXU_SyncTabelle;
    qxu->TableFilterDef = QXU_FilterDef;
    qxu->TableUserFilter = QXU_UserFilter;
    qxu->TableEDIT = EditJournal::defaultTable();
    qxu->TableParentDef = QXU_ParentView;
    qxu->TableDateien = QXU_Dateien;
    qxu->MandantID = dm->session.LoginMandantID;
    qxu->MandantPIN = dm->session.LoginFirmaPin;

    setStartAndView(qxu, ListenID, ObjektID, ParentID, bListenAnsicht);
    connectCallbacks(qxu, this);
    setPicturesAndLists(qxu);

    FListenform.setRights(false);
    qxu->UserKurz = dm->session.LoginUserKurz;

    setColoursAndScan(qxu);
    attachToPage(qxu, ContainerLayout);

    qxu->QXUiAmPhone = FiamPhone ? true : !dm->InternalLeseBool(Schluessel::AnzeigeSplitten, false);
    FListenform.setFtpAccount();

    // An editor left open when the program ended never finished its act.
    if (neu)
        qxu->EditZeilenOffenEntfernen();

    qxu->StarteDatenanzeige(-1, RunControl::editWindowOpen());
}

void TMainForm::ListenformNeuZeichnen()
{
    TSorvantoListe *qxu = Listenform();
    if (qxu && !FQXUSyncGesperrt)
        qxu->StarteDatenanzeige(-1, RunControl::editWindowOpen());
}

void TMainForm::QXUReagiereAufListenEbene(QObject *Sender, int ListenID, bool IstListenansicht)
{
    Q_UNUSED(Sender);
    if (ListenID == 0 && IstListenansicht) {
        if (ToolBar1->isHidden())
            ToolBar1->show();
    } else if (ListenID >= 1) {
        if (!ToolBar1->isHidden())
            ToolBar1->hide();
    }
}

void TMainForm::QXUReagiereAufEditieren(QObject *Sender)
{
    Q_UNUSED(Sender);
    FQXUSyncGesperrt = false;
    // A connected MQTT channel would tell the other devices instead; the
    // window creates none, so the edit window opens.
    if (!MQTTIstVerbunden())
        dm->FTimeStampEditAbholen = QDateTime::currentDateTime().addMSecs(20000);
    if (!dm->FThreadDatenAusCloud)
        ThreadDatenAusCloudStarten(true);
}

void TMainForm::EditStartWeitergeben()
{
    QXUReagiereAufEditStart();
}

void TMainForm::EditCancelWeitergeben()
{
    QXUReagiereAufEditCancel();
}

void TMainForm::QXUReagiereAufEditStart()
{
    FQXUSyncGesperrt = true;
}

void TMainForm::QXUReagiereAufEditCancel()
{
    FQXUSyncGesperrt = false;
    if (!dm->FThreadDatenAusCloud)
        ThreadDatenAusCloudStarten(true);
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
