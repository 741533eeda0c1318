#pragma once
// Every hand-over to another application (a map search, a new mail, a web
// page, a downloaded document) goes through OpenURL, which passes a URL to
// the desktop's opener (platform::os, where tests install a recording one).
// Nothing here runs a shell: a text is only ever opened as a URL.

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// Opens A followed by B. The joined text must be a complete URL with a
// scheme; "file:" URLs are refused here (a local file is opened through the
// QUrl overload, from a path the program built itself). True when the
// desktop accepted it; a refusal is logged.
bool OpenURL(const QString &A, const QString &B = QString());
// Opens a URL the program built (QUrl::fromLocalFile for a document).
bool OpenURL(const QUrl &Url);
// The same, with the outcome: Fertig(true) when an application took it,
// Fertig(false) when nothing opened it (why is logged here). Called later,
// on this thread, and only while Kontext lives.
void OpenURL(const QUrl &Url, QObject *Kontext, std::function<void(bool Geoeffnet)> Fertig);

// The addresses of the field actions, checked: an empty URL means the value
// yields nothing that may be opened.
namespace FeldAktionUrl {
// The map search: https, the map host, "?q=" and the cleaned text,
// percent-encoded with spaces as "+".
QUrl Karte(const QString &BereinigterText);
// The same search for the device's map application: "geo:0,0?q=" and the
// text, encoded the same way; only a geo URL with that query comes back.
QUrl KarteGeo(const QString &BereinigterText);
// "mailto:" and the address, unless the value already begins with "mailto:"
// (case-sensitive); only a mailto URL comes back.
QUrl Email(const QString &Wert);
// "http://" and the value, unless it already begins with "http"
// (case-sensitive); only an http or https URL with a host comes back.
QUrl Webseite(const QString &Wert);
} // namespace FeldAktionUrl
