// Sort direction and search text per list, kept in QXU_ListenDetails, and
// the search condition of a record list.

#include "records/SorvantoListe.h"

#include "platform/logging.h"
#include "platform/ui/Dialogs.h"

#include <QLineEdit>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QToolButton>
#include <QWidget>

namespace {
const QString ListenDetails = QStringLiteral("QXU_ListenDetails");

QString zahl(int i)
{
    return QString::number(i);
}
} // namespace

// sort

int TSorvantoListe::SortierungLesen(int PLD_ID)
{
    auto q = QueryHolen();
    q->setSql(QStringLiteral(" select PLD_OrderAscDesc from ") + ListenDetails
              + QStringLiteral(" where PLD_ID = :id and MandantID = ") + zahl(MandantID));
    q->setParam(QStringLiteral("id"), PLD_ID);
    q->open();
    return q->eof() ? 0 : q->fields(0).asInteger();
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

namespace {
// Inserts or updates one column of a list's row.
void listenDetailSchreiben(TSorvantoListe &f, int MandantID, int PLD_ID, const QString &Spalte,
                           const QString &Param, const QVariant &Wert)
{
    bool vorhanden = false;
    {
        auto q = f.QueryHolen();
        q->setSql(QStringLiteral(" select * from  ") + ListenDetails + QStringLiteral(" where PLD_ID = :id and MandantID = ")
                  + zahl(MandantID));
        q->setParam(QStringLiteral("id"), PLD_ID);
        q->open();
        vorhanden = !q->eof();
    }
    auto q = f.QueryHolen();
    if (!vorhanden)
        q->setSql(QStringLiteral(" insert into ") + ListenDetails + QStringLiteral(" ( MandantID, PLD_ID, ") + Spalte
                  + QStringLiteral(" )") + QStringLiteral(" VALUES ") + QStringLiteral(" (  ") + zahl(MandantID)
                  + QStringLiteral(", :id, :") + Param + QStringLiteral(" )"));
    else
        q->setSql(QStringLiteral(" update ") + ListenDetails + QStringLiteral(" SET ") + Spalte + QStringLiteral(" = :")
                  + Param + QStringLiteral(" ") + QStringLiteral(" where PLD_ID = :id and MandantID = ")
                  + zahl(MandantID));
    q->setParam(QStringLiteral("id"), PLD_ID);
    q->setParam(Param, Wert);
    q->execSql();
}
} // namespace

void TSorvantoListe::SortierungSpeichern(int PLD_ID, int Wert)
{
    listenDetailSchreiben(*this, MandantID, PLD_ID, QStringLiteral("PLD_OrderAscDesc"), QStringLiteral("order"), Wert);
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
    if (!FbSearchTextSpeichern)
        return {};
    try {
        auto q = QueryHolen();
        q->setSql(QStringLiteral(" select PLD_Searchtext from ") + ListenDetails
                  + QStringLiteral(" Where MandantID = :MandantID and PLD_ID = :PLD_ID "));
        q->setParam(QStringLiteral("MandantID"), MandantID);
        q->setParam(QStringLiteral("PLD_ID"), PLD_ID);
        q->open();
        return q->eof() ? QString() : q->fields(0).asString();
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot read the search text of list" << PLD_ID << e.what();
        return {};
    }
}

void TSorvantoListe::SuchtextSpeichern(const QString &Text, int PLD_ID)
{
    if (!FbSearchTextSpeichern)
        return;
    listenDetailSchreiben(*this, MandantID, PLD_ID, QStringLiteral("PLD_Searchtext"), QStringLiteral("sText"), Text);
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

// search condition

QStringList TSorvantoListe::SuchWoerter(const QString &S)
{
    // A stored search text comes back on every visit of its list, so any
    // text must give a result: SQLite refuses a like pattern over 50,000
    // bytes and a condition nested about a thousand deep. The text is cut at
    // SuchMaxZeichen characters (never inside a surrogate pair) and at
    // SuchMaxWoerter words; blank words after the first are no words.
    QString text = S;
    if (text.size() > SuchMaxZeichen) {
        qsizetype n = SuchMaxZeichen;
        if (text.at(n - 1).isHighSurrogate())
            --n;
        text.truncate(n);
    }
    QStringList woerter;
    const QStringList teile = text.split(QLatin1Char(' '));
    for (const QString &w : teile) {
        if (!woerter.isEmpty() && w.trimmed().isEmpty())
            continue;
        if (woerter.size() >= SuchMaxWoerter)
            break;
        woerter << w;
    }
    return woerter;
}

TSorvantoListe::TSuchFilter TSorvantoListe::SuchFilterSQL(const QString &S, const QString &Z)
{
    // Each word is a bound parameter, folded for every letter; % and _ in a
    // word stay wildcards of like. The folding function lives on the
    // connection, the ordering stays SQLite's upper().
    const QString E = Z.isEmpty() ? QStringLiteral("Sortierung")
                                  : QStringLiteral("Sortierung || ' ' || ifnull(") + Z + QStringLiteral(",'')");
    TSuchFilter r;
    const QStringList woerter = SuchWoerter(S);
    int n = 0;
    for (const QString &w : woerter) {
        const QString name = QStringLiteral("such") + zahl(n++);
        const QString klausel = QStringLiteral("(foldcase(") + E + QStringLiteral(") like :") + name + QStringLiteral(") ");
        r.Sql += r.Sql.isEmpty() ? klausel : QStringLiteral(" and ") + klausel;
        r.Parameter.insert(name, QStringLiteral("%") + platform::sql::unicodeFold(w) + QStringLiteral("%"));
    }
    r.Sql = QStringLiteral("(") + r.Sql + QStringLiteral(")");
    return r;
}
