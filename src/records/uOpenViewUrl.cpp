#include "records/uOpenViewUrl.h"

#include "platform/logging.h"
#include "platform/os.h"

namespace {

// The public web map service of the map search.
const QString kMapHost = QStringLiteral("maps.google.com");

bool hasControlChars(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() < 32 || c.unicode() == 127)
            return true;
    return false;
}

} // namespace

bool OpenURL(const QUrl &Url)
{
    if (!Url.isValid() || Url.scheme().isEmpty()) {
        qCWarning(lcRecords) << "OpenURL: not a valid URL, nothing opened";
        return false;
    }
    const bool ok = platform::os::openUrl(Url);
    if (!ok)
        qCWarning(lcRecords) << "OpenURL: the desktop did not open a" << Url.scheme() << "URL";
    return ok;
}

void OpenURL(const QUrl &Url, QObject *Kontext, std::function<void(bool Geoeffnet)> Fertig)
{
    if (!Url.isValid() || Url.scheme().isEmpty()) {
        qCWarning(lcRecords) << "OpenURL: not a valid URL, nothing opened";
        if (Fertig)
            Fertig(false);
        return;
    }
    const QString schema = Url.scheme();
    platform::os::openUrl(Url, Kontext, [schema, Fertig = std::move(Fertig)](bool ok, const QString &grund) {
        if (!ok)
            qCWarning(lcRecords).noquote() << "OpenURL: nothing opened a" << schema << "URL:" << grund;
        if (Fertig)
            Fertig(ok);
    });
}

bool OpenURL(const QString &A, const QString &B)
{
    const QUrl url(A + B, QUrl::StrictMode);
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0) {
        qCWarning(lcRecords) << "OpenURL: a file URL given as text is refused";
        return false;
    }
    return OpenURL(url);
}

namespace FeldAktionUrl {

namespace {
// Every character outside the unreserved set is escaped, so "&", "#" or "="
// of an address stay part of the query text; spaces become "+".
QByteArray searchQuery(const QString &BereinigterText)
{
    QByteArray q = QUrl::toPercentEncoding(BereinigterText, QByteArray(" "));
    q.replace(' ', '+');
    return q;
}
} // namespace

QUrl Karte(const QString &BereinigterText)
{
    const QUrl url =
        QUrl::fromEncoded("https://" + kMapHost.toUtf8() + "?q=" + searchQuery(BereinigterText), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https"))
        return {};
    return url;
}

QUrl KarteGeo(const QString &BereinigterText)
{
    const QByteArray q = searchQuery(BereinigterText);
    // The geo scheme's own form: the position as the path ("0,0": none),
    // the search as the query. With "//" the position would be a host name,
    // which cannot hold a comma.
    const QUrl url = QUrl::fromEncoded("geo:0,0?q=" + q, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("geo") || url.path() != QLatin1String("0,0")
        || !url.host().isEmpty() || url.hasFragment() || url.query(QUrl::FullyEncoded) != QLatin1String("q=" + q))
        return {};
    return url;
}

QUrl Email(const QString &Wert)
{
    if (Wert.isEmpty() || hasControlChars(Wert))
        return {};
    QUrl url;
    if (Wert.startsWith(QLatin1String("mailto:"))) {
        url = QUrl(Wert, QUrl::StrictMode);
    } else {
        // The whole value is the address: "?" or "#" in it are escaped and
        // cannot add headers or a fragment.
        url.setScheme(QStringLiteral("mailto"));
        url.setPath(Wert, QUrl::DecodedMode);
    }
    if (!url.isValid() || url.scheme() != QLatin1String("mailto") || url.path().isEmpty())
        return {};
    return url;
}

QUrl Webseite(const QString &Wert)
{
    if (Wert.isEmpty() || hasControlChars(Wert))
        return {};
    const QString text = Wert.startsWith(QLatin1String("http")) ? Wert : QStringLiteral("http://") + Wert;
    const QUrl url(text, QUrl::TolerantMode);
    const QString schema = url.scheme();
    if (!url.isValid() || (schema != QLatin1String("http") && schema != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return url;
}

} // namespace FeldAktionUrl
