// Sort direction and search text per list and user, and the search box of
// a record list.

#include "records/SorvantoListe.h"

#include "platform/logging.h"
#include "platform/ui/Dialogs.h"
#include "store/KeyValueStores.h"

#include <QLineEdit>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QToolButton>
#include <QWidget>

// Sort direction and search text belong to the company and the user who
// stored them: two users of one company on one device each find their own.
// They are kept in the company's key/value store under a key that names the
// list and the user.

namespace {
QString zahl(int i)
{
    return QString::number(i);
}

const QString kSortierung = QStringLiteral("PLD_OrderAscDesc");
const QString kSuchtext = QStringLiteral("PLD_Searchtext");

QString listenSchluessel(const QString &Was, int PLD_ID, const QString &User)
{
    return Was + u'|' + zahl(PLD_ID) + u'|' + User;
}

KeyValueStores listenWerte(TSorvantoListe &f)
{
    return KeyValueStores([&f] { return f.QueryHolen(); });
}
} // namespace

// sort

int TSorvantoListe::SortierungLesen(int PLD_ID)
{
    const QString schluessel = listenSchluessel(kSortierung, PLD_ID, UserKurz);
    return KeyValueStores::toInt(listenWerte(*this).company(MandantID, schluessel, KeyValueStores::IntColumn), 0);
}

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

void TSorvantoListe::SortierungSpeichern(int PLD_ID, int Wert)
{
    const QString schluessel = listenSchluessel(kSortierung, PLD_ID, UserKurz);
    listenWerte(*this).setCompany(MandantID, schluessel, KeyValueStores::IntColumn, Wert);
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

// search text

QString TSorvantoListe::SuchtextLesen(int PLD_ID)
{
    if (!SearchTextSpeichern())
        return {};
    try {
        const QString schluessel = listenSchluessel(kSuchtext, PLD_ID, UserKurz);
        return KeyValueStores::toText(listenWerte(*this).company(MandantID, schluessel, KeyValueStores::TextColumn),
                                      QString());
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot read the search text of list" << PLD_ID << e.what();
        return {};
    }
}

void TSorvantoListe::SuchtextSpeichern(const QString &Text, int PLD_ID)
{
    if (!SearchTextSpeichern())
        return;
    const KeyValueStores werte = listenWerte(*this);
    const QString schluessel = listenSchluessel(kSuchtext, PLD_ID, UserKurz);
    // Leaving a list stores an empty text; most often nothing changes then.
    if (KeyValueStores::toText(werte.company(MandantID, schluessel, KeyValueStores::TextColumn), QString()) == Text)
        return;
    werte.setCompany(MandantID, schluessel, KeyValueStores::TextColumn, Text);
}

void TSorvantoListe::SucheAnzeigen(bool bAnzeigen)
{
    if (bAnzeigen) {
        Layout_Search->show();
        Edit_AuswahlSearch->setFocus();
    } else {
        Layout_Search->hide();
        if (!Edit_AuswahlSearch->text().isEmpty()) {
            // Emptying the box is no search of its own.
            const QSignalBlocker block(Edit_AuswahlSearch);
            Edit_AuswahlSearch->clear();
        }
    }
}

void TSorvantoListe::AuswahlSucheAnzeigen(bool bAnzeigen)
{
    if (bAnzeigen) {
        Layout_AuswahlSuche->show();
        Edit_AuswahlSuche->setFocus();
    } else {
        Layout_AuswahlSuche->hide();
        if (!Edit_AuswahlSuche->text().isEmpty())
            Edit_AuswahlSuche->clear();
    }
}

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

void TSorvantoListe::btnEdit_AuswahlClearClick()
{
    Edit_AuswahlSearch->clear();
}

void TSorvantoListe::Edit_AuswahlSearchChangeTracking()
{
    if (Layout_Search->isHidden())
        return;
    // Every key searches at once; there is no wait for a pause in the typing.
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
    const QString text = Edit_AuswahlSearch->text().trimmed();
    try {
        SuchtextSpeichern(text, ListenID);
    } catch (const std::exception &e) {
        // The list is still searched; only remembering the text failed.
        qCWarning(lcRecords) << "cannot store the search text of list" << ListenID << e.what();
    }
    FBinBeimSearchen = true;
    QElapsedTimer dauer;
    dauer.start();
    StarteDatenanzeige(-1, false);
    FLetzteSucheMs = dauer.elapsed();
}
