#include "app/HostedListForm.h"

#include "app/MainForm1.h"
#include "records/SorvantoListe.h"
#include "store/dm1.h"

void HostedListForm::setRights(bool withScan)
{
    TSorvantoListe *qxu = m_window.Listenform();
    if (!qxu)
        return;
    qxu->TableUserBerID = dm->BerechtigungGibBerID(LoginMandantID, LoginUserKurz, LoginUserPW);
    const int ber = qxu->TableUserBerID;
    qxu->ZeigeAlleListen = dm->BerechtigungGibAlleListenErlaubt(LoginMandantID, ber);
    qxu->bBerechtigtInsert = dm->BerechtigungGibInsert(LoginMandantID, ber);
    qxu->bBerechtigtEdit = dm->BerechtigungGibEdit(LoginMandantID, ber);
    qxu->bBerechtigtDelete = dm->BerechtigungGibDelete(LoginMandantID, ber);
    if (withScan) {
        qxu->SetQXUScanFunktionAktivListe(dm->BerechtigungGibScanAktivListe(LoginMandantID, ber));
        qxu->SetQXUScanFunktionAktivAuswahl(dm->BerechtigungGibScanAktivAuswahl(LoginMandantID, ber));
    }
    qxu->UserLPE_ID = LoginPersonalID;
}

void HostedListForm::setFtpAccount()
{
    TSorvantoListe *qxu = m_window.Listenform();
    if (!qxu)
        return;
    qxu->SetFTPKonto(dm->FTPKonto());
}

void HostedListForm::afterRunStop()
{
    if (AufrufStartListenID > 0 && AufrufStartObjektID > 0) {
        const int parent = dm->GibStartExistiertDatensatz(LoginMandantID, AufrufStartListenID, AufrufStartObjektID);
        if (parent >= 0) {
            m_window.QXUstarteAnsicht(AufrufStartListenID, AufrufStartObjektID, parent, false);
            AufrufStartListenID = 0;
            AufrufStartObjektID = 0;
        }
        return;
    }
    m_window.ListenformNeuZeichnen();
}

void HostedListForm::afterListsLoaded()
{
    if (dm->InternalLeseBool(Schluessel::IstFirstLoad, true)) {
        m_window.QXUstarteAnsicht(0, 0, 0, true);
        dm->InternalSchreibeBool(Schluessel::IstFirstLoad, false);
        return;
    }
    setRights(true);
    m_window.ListenformNeuZeichnen();
}
