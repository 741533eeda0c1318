// Field actions of a record's detail: an address opens a map search, a
// phone number tells that this device cannot call, an e-mail address starts
// a new mail, a web address opens the browser. Every address goes to the
// desktop through OpenURL, and only with the scheme its field type expects.

#include "records/SorvantoListe.h"

#include "platform/logging.h"
#include "platform/ui/Dialogs.h"
#include "records/uOpenViewUrl.h"
#include "tables/ListIdsFieldTypes.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace fieldtype = tables::fieldtype;

const QString ListFormView::MeldungTelefon = QStringLiteral("Auf diesem Gerät kann nicht telefoniert werden.");
const QString ListFormView::MeldungAdresseNichtGeoeffnet = QStringLiteral("Diese Adresse kann nicht geöffnet werden.");

QString ListFormView::UmbruecheEntfernen(const QString &Text)
{
    QString t = Text;
    t.remove(QChar(10));
    t.remove(QLatin1Char('\\'));
    t.replace(QChar(13), QLatin1Char(' '));
    return t;
}

QString ListFormView::TextFuerUrlBereinigen(const QString &Text)
{
    QString t = UmbruecheEntfernen(Text);
    t.replace(QChar(9), QLatin1Char(' '));
    return t;
}

void ListFormView::FeldAktionAusfuehren(const QString &Wert, int Art)
{
    if (Art > fieldtype::LongText)
        return;
    IgnoreAppEventSetzen();
    switch (Art) {
    case fieldtype::Address:
        KarteOeffnen(Wert);
        break;
    case fieldtype::Phone:
        TelefonMeldung();
        break;
    case fieldtype::Email:
        EmailOeffnen(Wert);
        break;
    case fieldtype::Web:
        WebseiteOeffnen(Wert);
        break;
    default:
        break;
    }
}

void ListFormView::TelefonMeldung()
{
    platform::ui::dialogs().showMessage(ContainerLayout, MeldungTelefon);
}

void ListFormView::KarteOeffnen(const QString &Wert)
{
    if (Wert.trimmed().isEmpty())
        return;
    IgnoreAppEventSetzen();
    AdresseOeffnen(FeldAktionUrl::Karte(TextFuerUrlBereinigen(Wert)), 7);
}

void ListFormView::EmailOeffnen(const QString &Wert)
{
    const QString w = Wert.trimmed();
    if (w.isEmpty())
        return;
    IgnoreAppEventSetzen();
    AdresseOeffnen(FeldAktionUrl::Email(w), 9);
}

void ListFormView::WebseiteOeffnen(const QString &Wert)
{
    const QString w = Wert.trimmed();
    if (w.isEmpty())
        return;
    IgnoreAppEventSetzen();
    AdresseOeffnen(FeldAktionUrl::Webseite(w), 10);
}

void ListFormView::KarteGeoOeffnen(const QString &Wert)
{
    if (Wert.trimmed().isEmpty())
        return;
    IgnoreAppEventSetzen();
    AdresseOeffnen(FeldAktionUrl::KarteGeo(TextFuerUrlBereinigen(Wert)), 7);
}

// action sheets

void TSorvantoListe::AktionsBlaetterBauen()
{
    // Children of the root widget: they go with the form.
    // The clicks are the view's: called through the view, never through a
    // member pointer converted to the form's type.
    const auto blatt = [this](const char *name, const QString &aktion, void (ListFormView::*klick)()) {
        auto *menu = new QMenu(ContainerLayout);
        menu->setObjectName(QLatin1String(name));
        QAction *erste = menu->addAction(aktion);
        erste->setObjectName(QLatin1String(name) + QStringLiteral("Actions0"));
        connect(erste, &QAction::triggered, this, [this, klick] { (static_cast<ListFormView *>(this)->*klick)(); });
        QAction *abbrechen = menu->addAction(QStringLiteral("Abbrechen"));
        abbrechen->setObjectName(QLatin1String(name) + QStringLiteral("Actions1"));
        return menu;
    };
    fgActionSheet_TelWaehlen = blatt("fgActionSheet_TelWaehlen", QStringLiteral("Wählen"),
                                     &ListFormView::fgActionSheet_TelWaehlenActions0Click);
    fgActionSheet_EmailSenden = blatt("fgActionSheet_EmailSenden", QStringLiteral("Email senden"),
                                      &ListFormView::fgActionSheet_EmailSendenActions0Click);
    fgActionSheet_MapsOeffnen = blatt("fgActionSheet_MapsOeffnen", QStringLiteral("Karte anzeigen"),
                                      &ListFormView::fgActionSheet_MapsOeffnenActions0Click);
    fgActionSheet_WebOeffnen = blatt("fgActionSheet_WebOeffnen", QStringLiteral("Webseite anzeigen"),
                                     &ListFormView::fgActionSheet_WebOeffnenActions0Click);
}

// The first action of each sheet takes the sheet's title as its value.

void ListFormView::fgActionSheet_TelWaehlenActions0Click()
{
    TelefonMeldung();
}

void ListFormView::fgActionSheet_EmailSendenActions0Click()
{
    EmailOeffnen(fgActionSheet_EmailSenden->title());
}

void ListFormView::fgActionSheet_MapsOeffnenActions0Click()
{
    KarteGeoOeffnen(fgActionSheet_MapsOeffnen->title());
}

void ListFormView::fgActionSheet_WebOeffnenActions0Click()
{
    WebseiteOeffnen(fgActionSheet_WebOeffnen->title());
}

void ListFormView::AdresseOeffnen(const QUrl &Url, int Art)
{
    // The value itself stays out of the log: it is the company's data.
    if (Url.isEmpty()) {
        qCWarning(lcRecords) << "field action of type" << Art << "refused: the value is no address of its kind";
        platform::ui::dialogs().showMessage(ContainerLayout, MeldungAdresseNichtGeoeffnet);
        return;
    }
    // The answer comes when the opener has ended, and only while the form lives.
    QWidget *eltern = ContainerLayout;
    OpenURL(Url, eltern, [eltern](bool Geoeffnet) {
        if (!Geoeffnet)
            platform::ui::dialogs().showMessage(eltern, MeldungAdresseNichtGeoeffnet);
    });
}
