/*
 * Pushes the logged-in user's rights and FTP account into the window's list form. After a sync
 * run's reports, it decides whether to open a record, restart the view or redraw. Each call reads
 * the session in dm and acts through the window. The two setters do nothing while no list form is
 * hosted.
 */
#include "app/HostedListForm.h"

#include "app/MainForm1.h"
#include "records/SorvantoListe.h"
#include "store/dm1.h"

void HostedListForm::setRights(bool withScan)
{
    TSorvantoListe *qxu = m_window.Listenform();
    if (!qxu)
        return;
    // The rights ID is looked up by company, user short name and password, and every permission
    // flag below is then asked for that ID.
    qxu->TableUserBerID =
        dm->BerechtigungGibBerID(dm->session.LoginMandantID, dm->session.LoginUserKurz, dm->session.LoginUserPW);
    const int ber = qxu->TableUserBerID;
    qxu->ZeigeAlleListen = dm->BerechtigungGibAlleListenErlaubt(dm->session.LoginMandantID, ber);
    qxu->bBerechtigtInsert = dm->BerechtigungGibInsert(dm->session.LoginMandantID, ber);
    qxu->bBerechtigtEdit = dm->BerechtigungGibEdit(dm->session.LoginMandantID, ber);
    qxu->bBerechtigtDelete = dm->BerechtigungGibDelete(dm->session.LoginMandantID, ber);
    if (withScan) {
        qxu->SetQXUScanFunktionAktivListe(dm->BerechtigungGibScanAktivListe(dm->session.LoginMandantID, ber));
        qxu->SetQXUScanFunktionAktivAuswahl(dm->BerechtigungGibScanAktivAuswahl(dm->session.LoginMandantID, ber));
    }
    qxu->UserLPE_ID = dm->session.LoginPersonalID;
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
    if (dm->session.AufrufStartListenID > 0 && dm->session.AufrufStartObjektID > 0) {
        const int parent = dm->GibStartExistiertDatensatz(dm->session.LoginMandantID, dm->session.AufrufStartListenID,
                                                          dm->session.AufrufStartObjektID);
        // A negative answer means the record has not arrived yet. The IDs stay set so the next
        // stop report tries again, and no redraw happens meanwhile.
        if (parent >= 0) {
            m_window.QXUstarteAnsicht(dm->session.AufrufStartListenID, dm->session.AufrufStartObjektID, parent, false);
            // The IDs are cleared only after the view has started, so the record opens once.
            dm->session.AufrufStartListenID = 0;
            dm->session.AufrufStartObjektID = 0;
        }
        return;
    }
    m_window.ListenformNeuZeichnen();
}

void HostedListForm::afterListsLoaded()
{
    // An unset flag counts as a first load. Clearing it after the view starts sends every later
    // load down the rights-and-redraw path.
    if (dm->InternalLeseBool(Schluessel::IstFirstLoad, true)) {
        m_window.QXUstarteAnsicht(0, 0, 0, true);
        dm->InternalSchreibeBool(Schluessel::IstFirstLoad, false);
        return;
    }
    setRights(true);
    m_window.ListenformNeuZeichnen();
}
