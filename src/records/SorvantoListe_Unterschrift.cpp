// Signatures: the form's published names for the pad, its picture and the
// fetch of a signature made on another device (the work is done by
// ListFileActions), and the lookup of the list definition's signing
// statement.

#include "records/ListFileActions.h"
#include "records/SorvantoListe.h"

#include "platform/logging.h"
#include "platform/text.h"
#include "store/EditJournal.h"

// the pad, names, save and cancel

QString TSorvantoListe::UnterschriftDateiname(bool AlsSuchmaske, const QDateTime &Zeit) const
{
    return FDateien->signatureFileName(AlsSuchmaske, Zeit);
}

void TSorvantoListe::ImageButtonUnterschriftClick()
{
    if (!AktErlaubt(!bListenAnsicht && FAktSignieren && bBerechtigtEdit,
                    QStringLiteral("Dieser Datensatz darf nicht unterschrieben werden.")))
        return;
    UnterschriftStarten();
}

TFrameUnterschrift *TSorvantoListe::FrameUnterschrift() const
{
    return FDateien->signatureFrame();
}

QWidget *TSorvantoListe::UnterschriftLayout() const
{
    return FDateien->signaturePad();
}

void TSorvantoListe::UnterschriftStarten()
{
    FDateien->startSignature();
}

void TSorvantoListe::UnterschriftLayoutFreigeben(bool bSpeichern)
{
    FDateien->releaseSignaturePad(bSpeichern);
}

void TSorvantoListe::UnterschriftAbbrechen(QObject *Sender)
{
    Q_UNUSED(Sender);
    FDateien->cancelSignature();
}

void TSorvantoListe::UnterschriftSpeichern(QObject *Sender, const QImage &DieUnterschrift)
{
    Q_UNUSED(Sender);
    FDateien->saveSignature(DieUnterschrift);
}

// list definition

bool TSorvantoListe::SignSQLVorhanden(int PLD)
{
    if (!bBerechtigtEdit || !Journal().configured()
        || ProbeCache(FSpaltePLD_SQLSignExist, FTableListen, QStringLiteral("PLD_SQLSign")) != 1)
        return false;
    try {
        auto q = QueryHolen();
        q->setSql(QStringLiteral(" select PLD_SQLSign from ") + FTableListen
                  + QStringLiteral(" where PLD_ID = :id and MandantID = ") + QString::number(MandantID));
        q->setParam(QStringLiteral("id"), PLD);
        q->open();
        return !q->eof() && !platform::text::trimmedBlanks(q->fields(0).asString()).isEmpty();
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot read the signing statement of list" << PLD << e.what();
        return false;
    }
}

bool TSorvantoListe::UnterschriftAufServerSuchen(int PLD, int OBJ, QString &Dateiname)
{
    return FDateien->findSignatureOnServer(PLD, OBJ, Dateiname);
}

void TSorvantoListe::UnterschriftVollenden(int PLD, int OBJ)
{
    FDateien->finishSignatures(PLD, OBJ);
}

// fetching a picture

void TSorvantoListe::TaskDownloadFilesVonFTP(const QString &CloudName)
{
    FDateien->fetchSignature(CloudName);
}

bool TSorvantoListe::SignaturAbrufLaeuft(const QString &Dateiname) const
{
    return FDateien->signatureFetchRunning(Dateiname);
}
