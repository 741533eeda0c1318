// Signatures: the sign button, and the lookup of the list definition's
// signing statement. The pad, its picture and the fetch of a signature made
// on another device are reached through ListFormFiles.

#include "records/ListFileActions.h"
#include "records/SorvantoListe.h"

#include "platform/logging.h"
#include "platform/text.h"
#include "store/EditJournal.h"

void TSorvantoListe::ImageButtonUnterschriftClick()
{
    if (!AktErlaubt(!bListenAnsicht && FAktSignieren && bBerechtigtEdit,
                    QStringLiteral("Dieser Datensatz darf nicht unterschrieben werden.")))
        return;
    UnterschriftStarten();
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
