// Sort direction and search text per list and user, and the search box of
// a record list. Reading and storing them is ListQuery's.

#include "records/SorvantoListe.h"

#include "platform/logging.h"
#include "platform/ui/Dialogs.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMetaObject>
#include <QToolButton>
#include <QWidget>

// sort

void TSorvantoListe::SortierungAnzeigen(int PLD_ID)
{
    int wert = 0;
    try {
        wert = SortierungLesen(PLD_ID);
    } catch (const std::exception &e) {
        // The list is shown ascending; the stored direction stays as it is.
        qCWarning(lcRecords) << "cannot read the sort direction of list" << PLD_ID << e.what();
    }
    SetzeSortierungTag(wert == 1 ? 1 : 0);
}

void TSorvantoListe::Button_sortierungClick()
{
    const int alt = FSortierungTag;
    const int neu = alt == 1 ? 0 : 1;
    try {
        SortierungSpeichern(ListenID, neu);
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot store the sort direction of list" << ListenID << e.what();
        platform::ui::dialogs().showMessage(ContainerLayout,
                                            QStringLiteral("Die Sortierung konnte nicht gespeichert werden."));
        return;
    }
    SetzeSortierungTag(neu);
    StarteDatenanzeige(-1, false);
}

// search

void TSorvantoListe::Button_showSearchClick()
{
    if (!Layout_Search->isHidden() && !Edit_AuswahlSearch->text().isEmpty()) {
        {
            const QSignalBlocker block(Edit_AuswahlSearch);
            Edit_AuswahlSearch->clear();
        }
        try {
            SuchtextSpeichern(QString(), ListenID);
        } catch (const std::exception &e) {
            qCWarning(lcRecords) << "cannot clear the stored search text of list" << ListenID << e.what();
        }
        StarteDatenanzeige(-1, false);
    }
    SucheAnzeigen(Layout_Search->isHidden());
}

void TSorvantoListe::Edit_AuswahlSearchChangeTracking()
{
    if (Layout_Search->isHidden())
        return;
    // Every key searches at once; only writing the text waits for a pause
    // in the typing.
    if (FLetzteSucheMs < SucheLangMs) {
        SucheAusfuehren();
        return;
    }
    // The last search took long (the list's copy is not read yet): this one
    // runs right after the events already waiting, so keys typed while the
    // last one ran give one search, of the text as it is by then.
    FSucheListe = ListenID;
    if (FSucheAnstehend)
        return;
    FSucheAnstehend = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FSucheAnstehend = false;
            // The user went elsewhere meanwhile: the text typed is gone with the box.
            if (Layout_Search->isHidden() || ListenID != FSucheListe || !bListenAnsicht)
                return;
            SucheAusfuehren();
        },
        Qt::QueuedConnection);
}

void TSorvantoListe::SucheAusfuehren()
{
    SuchtextVormerken(Edit_AuswahlSearch->text().trimmed(), ListenID);
    FBinBeimSearchen = true;
    QElapsedTimer dauer;
    dauer.start();
    StarteDatenanzeige(-1, false);
    FLetzteSucheMs = dauer.elapsed();
}
