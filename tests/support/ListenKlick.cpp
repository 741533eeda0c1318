/*
 * Simulated taps on the right and left lists of a TSorvantoListe, found by an entry's first line
 * through modell::zeile.
 */
#include "support/ListenKlick.h"

#include "records/ListenModell.h"
#include "records/SorvantoListe.h"
#include "support/ModellZeilen.h"

#include <QListView>
#include <QTest>

bool klicke(TSorvantoListe *f, const QString &text1)
{
    const int i = modell::zeile(f->ModellRechts(), text1);
    if (i < 0)
        return false;
    const QModelIndex index = f->ModellRechts()->index(i);
    // Scrolling first makes the entry's visual rectangle lie inside the viewport, so the click at
    // its centre hits it.
    f->ListView_Rechts->scrollTo(index);
    const QRect r = f->ListView_Rechts->visualRect(index);
    QTest::mouseClick(f->ListView_Rechts->viewport(), Qt::LeftButton, {}, r.center());
    return true;
}

bool klickeLinks(TSorvantoListe *f, const QString &text1)
{
    const int i = modell::zeile(f->ModellLinks(), text1);
    if (i < 0)
        return false;
    const QModelIndex index = f->ModellLinks()->index(i);
    f->ListView_Links->scrollTo(index);
    const QRect r = f->ListView_Links->visualRect(index);
    QTest::mouseClick(f->ListView_Links->viewport(), Qt::LeftButton, {}, r.center());
    return true;
}

void oeffne(TSorvantoListe *f, const QString &name)
{
    const int i = modell::zeile(f->ModellRechts(), name);
    QVERIFY2(i >= 0, qPrintable(name));
    // QVERIFY2 fails the test and returns here, so the handler runs only for a found entry.
    f->ListView_RechtsItemClick(i);
}
