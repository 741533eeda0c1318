/*
 * Reads a TListenModell by index, marking headers with '#' and skipping them in searches.
 */
#include "support/ModellZeilen.h"

#include "records/ListenModell.h"

namespace modell {

QStringList texte(const TListenModell *m)
{
    QStringList r;
    for (int i = 0; i < m->Count(); ++i) {
        const TListenEintrag &e = m->Eintrag(i);
        r << (e.IstHeader ? QLatin1Char('#') + e.HeaderText : e.Text1);
    }
    return r;
}

int zeile(const TListenModell *m, const QString &text1)
{
    // Headers are skipped even when their text matches; the first match wins, so duplicates return
    // the lower index.
    for (int i = 0; i < m->Count(); ++i)
        if (!m->Eintrag(i).IstHeader && m->Eintrag(i).Text1 == text1)
            return i;
    return -1;
}

} // namespace modell
