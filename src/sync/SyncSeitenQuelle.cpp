/*
 * Sets up the source's own remote client and fetches one page: a parameterised call of one of two
 * server functions, chosen by the deleted-rows flag, from watermark ab for the company, at most
 * the page size. The client connects on the first request, and its abort check is the stop flag,
 * so Beenden ends a request in flight. Stopping is checked before connecting and again before
 * opening; either way the page carries its watermark but no rows.
 */
#include "sync/SyncSeitenQuelle.h"

TSyncSeitenQuelle::TSyncSeitenQuelle(TDaten daten) : FDaten(std::move(daten)), FOhneGeloeschte(FDaten.ohneGeloeschte)
{
    FDb.setServerUri(FDaten.serverUri);
    FDb.setUserName(FDaten.user);
    FDb.setPassword(FDaten.password);
    // The check captures this; FDb is a member, so the client never outlives the source.
    FDb.setAbortCheck([this] { return Beendet(); });
}

TSeitenVorratSchluessel TSyncSeitenQuelle::SchluesselVon(const TDaten &d)
{
    return TSeitenVorratSchluessel{d.serverUri, d.mandant, d.ohneGeloeschte, d.zahlen};
}

TSeitenVorratSchluessel TSyncSeitenQuelle::Schluessel() const
{
    TSeitenVorratSchluessel s = SchluesselVon(FDaten);
    // The key carries the current flag, which AlleZeilen may have cleared, not the one the source
    // was made with.
    s.ohneGeloeschte = FOhneGeloeschte.load();
    return s;
}

void TSyncSeitenQuelle::Wandeln(TSyncSeite &seite) const
{
    SyncSeiteWandeln(seite, FDaten.zahlen[0], FDaten.zahlen[1], FDaten.zahlen[2], FDaten.wandelThreads);
}

TSyncSeite TSyncSeitenQuelle::Abfragen(qint64 ab)
{
    static const QString QOhne =
        QStringLiteral(" dbo.SF_TARN_GibDatenSynctabelleOhneGeloeschte(:Top, :MandantID, :MutZahl)");
    static const QString QAlle = QStringLiteral(" dbo.SF_TARN_GibDatenSynctabelle(:Top, :MandantID, :MutZahl)");
    TSyncSeite s;
    s.ab = ab;
    // The flag is read once, so the query variant chosen below and the page's own flag agree even
    // if AlleZeilen runs meanwhile.
    s.ohneGeloeschte = FOhneGeloeschte.load();
    if (Beendet())
        return s;
    if (!FDb.connected())
        FDb.connect();
    platform::remotedb::Query r(&FDb);
    r.setSql(QStringLiteral(" select *  from ") + (s.ohneGeloeschte ? QOhne : QAlle));
    r.setParam(QStringLiteral("Top"), FDaten.seitenGroesse);
    r.setParam(QStringLiteral("MandantID"), FDaten.mandant);
    r.setParam(QStringLiteral("MutZahl"), ab);
    // Called with bRemote true, as the run's remote datasets report their statements.
    if (FDaten.hook)
        FDaten.hook(r.sql(), true);
    if (Beendet())
        return s;
    r.open();
    SyncSeiteUebernehmen(r, s);
    r.close();
    return s;
}
