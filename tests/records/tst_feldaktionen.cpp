// Field actions of a record's detail with a recording opener: every field
// type with normal, blank, multi-line and hostile values. Only a URL of the
// scheme its field type expects reaches the desktop, the value percent-
// encoded; anything else is refused with a message.

#include "records/ListenModell.h"
#include "records/uOpenViewUrl.h"
#include "support/ListenKlick.h"
#include "support/RecordsFixture.h"
#include "support/TestDialogs.h"
#include "support/UrlRecorder.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

// Prefix of every address URL: the expected URL is this prefix plus the cleaned value, encoded as
// a form query, e.g. "Hauptstraße 1, 12345 Musterstadt" gives ß as %C3%9F, each space as "+" and
// the comma as %2C.
const QString kKarte = QStringLiteral("https://maps.google.com?q=");

} // namespace

// One fixture serves all test functions, but each test builds its own TestDialogs and UrlRecorder
// on the stack, so the recorded messages and URLs start empty for each data row.
class TestFeldAktionen : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordsFixture> m_fx;

private slots:
    // The fixture lives from the first test to the last; every test asks it for a fresh form
    // through neueListe instead of reusing one.
    void initTestCase() { m_fx = std::make_unique<RecordsFixture>(); }
    void cleanupTestCase() { m_fx.reset(); }

    void aktion_data()
    {
        // Field type as handed to FeldAktionAusfuehren; the rows use 7 for address, 8 phone, 9
        // e-mail and 10 web, with 1 and 12 as other types.
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("url");     // opened, empty: nothing
        QTest::addColumn<QString>("meldung"); // shown, empty: none
        // The rows expect one call for any handled type and a second once the value was turned
        // into a URL, opened or refused; phone and blank values stop after the first, type 12 gets
        // none.
        QTest::addColumn<int>("rueckrufe");   // host told to ignore app events

        const QString refused = TSorvantoListe::MeldungAdresseNichtGeoeffnet;
        const QString tel = TSorvantoListe::MeldungTelefon;

        // Address: cleaned, spaces as "+", everything else escaped.
        QTest::newRow("adresse") << 7 << "Hauptstraße 1, 12345 Musterstadt"
                                 << kKarte + "Hauptstra%C3%9Fe+1%2C+12345+Musterstadt"
                                 << "" << 2;
        // Worked example: the CR LF pair becomes one space, the backslash is dropped and the
        // trailing tab survives as a final "+", so the value is not trimmed after cleaning.
        QTest::newRow("adresse zwei zeilen") << 7 << "Weg 2\r\n12345 Ort\\Süd\t" << kKarte + "Weg+2+12345+OrtS%C3%BCd+"
                                             << "" << 2;
        // Only whitespace counts as empty: no URL, no message, and only the first callback, unlike
        // the tab kept inside a real value above.
        QTest::newRow("adresse blank") << 7 << " \t "
                                       << ""
                                       << "" << 1;
        QTest::newRow("adresse leer") << 7 << ""
                                      << ""
                                      << "" << 1;
        // Each of & = # " / ' is escaped, a literal "%20" becomes "%2520" so it is never decoded
        // twice, and "+" becomes %2B so it cannot be read back as a space.
        QTest::newRow("adresse feindlich")
            << 7 << "A&b=c#x \"y\" ../.. 'z'%20+" << kKarte + "A%26b%3Dc%23x+%22y%22+..%2F..+%27z%27%2520%2B"
            << "" << 2;
        // A file or script value only ever ends up as query text behind the map prefix; the scheme
        // opened stays https.
        QTest::newRow("adresse file") << 7 << "file:///etc/passwd" << kKarte + "file%3A%2F%2F%2Fetc%2Fpasswd"
                                      << "" << 2;
        QTest::newRow("adresse javascript") << 7 << "javascript:alert(1)" << kKarte + "javascript%3Aalert%281%29"
                                            << "" << 2;

        // Phone: the message whatever the value.
        QTest::newRow("telefon") << 8 << "+49 30 123456"
                                 << "" << tel << 1;
        // The phone message appears even for an empty value, before any emptiness check.
        QTest::newRow("telefon leer") << 8 << ""
                                      << "" << tel << 1;

        // E-mail: "mailto:" and the address, which cannot add headers.
        QTest::newRow("mail") << 9 << "info@mueller.example"
                              << "mailto:info@mueller.example"
                              << "" << 2;
        QTest::newRow("mail mit blanks") << 9 << "  info@x.example \r\n"
                                         << "mailto:info@x.example"
                                         << "" << 2;
        // A value that already begins with lower-case "mailto:" passes unchanged, query included.
        QTest::newRow("mail schon mailto") << 9 << "mailto:info@x.example?subject=Hallo"
                                           << "mailto:info@x.example?subject=Hallo"
                                           << "" << 2;
        // The prefix test is case-sensitive: upper-case "MAILTO:" is not recognised and gets a
        // second prefix.
        QTest::newRow("mail grossbuchstaben") << 9 << "MAILTO:info@x.example"
                                              << "mailto:MAILTO:info@x.example"
                                              << "" << 2;
        // Only the "?" is escaped to %3F while "=" and "&" stay literal, so no query part starts
        // and everything remains the address.
        QTest::newRow("mail kopfzeilen") << 9 << "a@x.example?cc=b@y.example&body=hi"
                                         << "mailto:a@x.example%3Fcc=b@y.example&body=hi"
                                         << "" << 2;
        // Quotes and the space become %22 and %20, and "#" becomes %23 so no fragment is split
        // off.
        QTest::newRow("mail raute und anfuehrung") << 9 << "\"a b\"@x.example#f"
                                                   << "mailto:%22a%20b%22@x.example%23f"
                                                   << "" << 2;
        QTest::newRow("mail leer") << 9 << ""
                                   << ""
                                   << "" << 1;
        // A line break in the address is refused with the message, yet both callbacks still
        // happen.
        QTest::newRow("mail zwei zeilen") << 9 << "a@x.example\nb@y.example"
                                          << "" << refused << 2;
        // Other schemes in an e-mail value are not refused; they just become text after "mailto:".
        QTest::newRow("mail javascript") << 9 << "javascript:alert(1)"
                                         << "mailto:javascript:alert(1)"
                                         << "" << 2;
        QTest::newRow("mail file") << 9 << "file:///etc/passwd"
                                   << "mailto:file:///etc/passwd"
                                   << "" << 2;

        // Web: "http://" unless the value begins with "http"; only http(s) with a host.
        QTest::newRow("web ohne schema") << 10 << "www.mueller.example"
                                         << "http://www.mueller.example"
                                         << "" << 2;
        // An https value is passed verbatim, query and fragment included.
        QTest::newRow("web https") << 10 << "https://x.example/a?b=1&c=2#d"
                                   << "https://x.example/a?b=1&c=2#d"
                                   << "" << 2;
        // In web values a space becomes %20, not "+" as in addresses.
        QTest::newRow("web leerzeichen") << 10 << "x.example/a b/\"q\""
                                         << "http://x.example/a%20b/%22q%22"
                                         << "" << 2;
        // Dot segments in the path are kept, not resolved.
        QTest::newRow("web punkte") << 10 << "x.example/../../etc"
                                    << "http://x.example/../../etc"
                                    << "" << 2;
        QTest::newRow("web leer") << 10 << ""
                                  << ""
                                  << "" << 1;
        QTest::newRow("web zwei zeilen") << 10 << "x.example\ny.example"
                                         << "" << refused << 2;
        QTest::newRow("web javascript") << 10 << "javascript:alert(1)"
                                        << "" << refused << 2;
        // An http URL whose host is called "file": never a local path.
        QTest::newRow("web file") << 10 << "file:///etc/passwd"
                                  << "FILE"
                                  << "" << 2;
        QTest::newRow("web http ohne doppelpunkt") << 10 << "httpx.example"
                                                   << "" << refused << 2;
        // Begins with "http" but is another scheme, or http without a host.
        QTest::newRow("web httpx schema") << 10 << "httpx://x.example/a"
                                          << "" << refused << 2;
        // The scheme is http but there is no host, so it is refused; the https row below has an
        // empty authority and fails the same way.
        QTest::newRow("web http ohne host") << 10 << "http:/etc/passwd"
                                            << "" << refused << 2;
        QTest::newRow("web https ohne host") << 10 << "https:///etc/passwd"
                                             << "" << refused << 2;

        // Other types: nothing but the first callback; above 11 not even that.
        QTest::newRow("text") << 1 << "https://x.example"
                              << ""
                              << "" << 1;
        // Even a valid URL in a type-12 field opens nothing and triggers no callback.
        QTest::newRow("uhrzeit") << 12 << "https://x.example"
                                 << ""
                                 << "" << 0;
    }

    // Runs one field action on a fresh form and checks the three visible outcomes: URLs reaching
    // the opener, messages shown and callbacks to the host.
    void aktion()
    {
        QFETCH(int, art);
        QFETCH(QString, wert);
        QFETCH(QString, url);
        QFETCH(QString, meldung);
        QFETCH(int, rueckrufe);

        TestDialogs dialoge;
        UrlRecorder opener;
        TSorvantoListe *f = m_fx->neueListe();
        int gerufen = 0;
        // The hook only counts; capturing by reference works because FeldAktionAusfuehren runs
        // synchronously within this scope.
        f->QXUSetzeIgnoreAppEvent = [&gerufen](QObject *) { ++gerufen; };

        f->FeldAktionAusfuehren(wert, art);

        if (url == QLatin1String("FILE")) {
            QCOMPARE(opener.urls.size(), 1);
            QCOMPARE(opener.urls[0].scheme(), QStringLiteral("http"));
            QCOMPARE(opener.urls[0].host(), QStringLiteral("file"));
        } else {
            // Comparing whole lists also proves that at most one URL reached the opener.
            QCOMPARE(opener.texte(), url.isEmpty() ? QStringList() : QStringList{url});
        }
        QCOMPARE(dialoge.meldungen, meldung.isEmpty() ? QStringList() : QStringList{meldung});
        QCOMPARE(gerufen, rueckrufe);
    }

    // With the opener declining, the attempt is still recorded once and the same refusal message
    // as for a bad value is shown.
    void desktopOeffnetNicht()
    {
        TestDialogs dialoge;
        UrlRecorder opener;
        opener.annehmen = false;
        TSorvantoListe *f = m_fx->neueListe();
        f->FeldAktionAusfuehren(QStringLiteral("www.x.example"), 10);
        QCOMPARE(opener.urls.size(), 1);
        QCOMPARE(dialoge.meldungen, QStringList{TSorvantoListe::MeldungAdresseNichtGeoeffnet});
    }

    // EmailOeffnen is called through the ListFormView reference; the hook must receive exactly the
    // form itself, once.
    void ausDerAnsichtMeldetDieListe()
    {
        // The view asks its owner to tell the host; the host hears the form.
        TestDialogs dialoge;
        UrlRecorder opener;
        TSorvantoListe *f = m_fx->neueListe();
        QList<QObject *> sender;
        f->QXUSetzeIgnoreAppEvent = [&sender](QObject *s) { sender << s; };
        ListFormView &ansicht = *f;
        ansicht.EmailOeffnen(QStringLiteral("a@b.example"));
        QCOMPARE(sender, QList<QObject *>{f});
        QCOMPARE(opener.texte(), QStringList{QStringLiteral("mailto:a@b.example")});
    }

    // Needs the demo data: the clicks walk from the list into "Kunden", then the record, then its
    // e-mail, phone and address fields; each klicke must find its text.
    void klickImDetail()
    {
        // The road from a tap on the entry: e-mail and phone of the demo record.
        m_fx->demo();
        TestDialogs dialoge;
        UrlRecorder opener;
        TSorvantoListe *f = m_fx->neueListe();
        f->StarteDatenanzeige(-1, false);
        QVERIFY(klicke(f, QStringLiteral("Kunden")));
        QVERIFY(klicke(f, QStringLiteral("Müller GmbH")));
        QVERIFY(klicke(f, QStringLiteral("info@mueller.example")));
        QVERIFY(klicke(f, QStringLiteral("+49 30 123456")));
        QVERIFY(klicke(f, QStringLiteral("Hauptstraße 1, 12345 Musterstadt")));
        // Opened URLs follow the click order; the phone click contributes only its message.
        QCOMPARE(opener.texte(),
                 (QStringList{"mailto:info@mueller.example", kKarte + "Hauptstra%C3%9Fe+1%2C+12345+Musterstadt"}));
        QCOMPARE(dialoge.meldungen, QStringList{TSorvantoListe::MeldungTelefon});
        // Field actions leave the form on the record's detail.
        QVERIFY(!f->bListenAnsicht); // still the detail
    }

    // The four action sheets: a menu of the first action and "Abbrechen";
    // the first action takes the sheet's title as its value, with the
    // checks of the field actions, and the map opens only a geo URL.
    void aktionsBlaetter_data()
    {
        // Object name of the QMenu searched for below ContainerLayout.
        QTest::addColumn<QString>("blatt");
        QTest::addColumn<QString>("aktion");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("meldung");

        const QString refused = TSorvantoListe::MeldungAdresseNichtGeoeffnet;
        QTest::newRow("telefon") << "fgActionSheet_TelWaehlen"
                                 << "Wählen"
                                 << "+49 30 1"
                                 << "" << TSorvantoListe::MeldungTelefon;
        QTest::newRow("mail") << "fgActionSheet_EmailSenden"
                              << "Email senden"
                              << "info@x.example"
                              << "mailto:info@x.example"
                              << "";
        QTest::newRow("mail kopfzeilen") << "fgActionSheet_EmailSenden"
                                         << "Email senden"
                                         << "a@x.example?cc=b@y.example"
                                         << "mailto:a@x.example%3Fcc=b@y.example"
                                         << "";
        // The map sheet uses a geo URL instead of the map prefix; CR LF becomes one "+", "&" %26
        // and "#" %23.
        QTest::newRow("karte") << "fgActionSheet_MapsOeffnen"
                               << "Karte anzeigen"
                               << "Weg 2\r\n12345 Ort & Co#1"
                               << "geo:0,0?q=Weg+2+12345+Ort+%26+Co%231"
                               << "";
        // A blank title opens nothing and shows no message.
        QTest::newRow("karte leer") << "fgActionSheet_MapsOeffnen"
                                    << "Karte anzeigen"
                                    << "  "
                                    << ""
                                    << "";
        QTest::newRow("web") << "fgActionSheet_WebOeffnen"
                             << "Webseite anzeigen"
                             << "x.example/a"
                             << "http://x.example/a"
                             << "";
        QTest::newRow("web javascript") << "fgActionSheet_WebOeffnen"
                                        << "Webseite anzeigen"
                                        << "javascript:alert(1)"
                                        << "" << refused;
        QTest::newRow("web ohne host") << "fgActionSheet_WebOeffnen"
                                       << "Webseite anzeigen"
                                       << "http:/etc/passwd"
                                       << "" << refused;
    }

    void aktionsBlaetter()
    {
        QFETCH(QString, blatt);
        QFETCH(QString, aktion);
        QFETCH(QString, titel);
        QFETCH(QString, url);
        QFETCH(QString, meldung);

        TestDialogs dialoge;
        UrlRecorder opener;
        TSorvantoListe *f = m_fx->neueListe();
        // findChild searches all descendants, so the menu may sit anywhere under ContainerLayout.
        auto *menu = f->ContainerLayout->findChild<QMenu *>(blatt);
        QVERIFY(menu);
        // The menus exist but are never shown, so the test drives them only through their actions.
        QVERIFY(!menu->isVisible()); // nothing shows them
        const QList<QAction *> aktionen = menu->actions();
        QCOMPARE(aktionen.size(), 2);
        QCOMPARE(aktionen[0]->text(), aktion);
        QCOMPARE(aktionen[1]->text(), QStringLiteral("Abbrechen"));

        // The title is the value the first action works on.
        menu->setTitle(titel);
        // Cancel runs first, so anything recorded afterwards comes from the first action alone.
        aktionen[1]->trigger(); // cancel does nothing
        QVERIFY(opener.urls.isEmpty());
        QVERIFY(dialoge.meldungen.isEmpty());
        aktionen[0]->trigger();
        QCOMPARE(opener.texte(), url.isEmpty() ? QStringList() : QStringList{url});
        QCOMPARE(dialoge.meldungen, meldung.isEmpty() ? QStringList() : QStringList{meldung});
        // The recorded QUrl must carry the expected scheme after parsing, not just matching text.
        if (!url.isEmpty())
            QCOMPARE(opener.urls[0].scheme(), QUrl(url).scheme());
    }

    // Checks OpenURL directly, with only the recorder installed and no form or dialogs.
    void urlAlsText()
    {
        // Text handed to OpenURL is opened only as a URL: no path, no file URL.
        UrlRecorder opener;
        QVERIFY(OpenURL(QStringLiteral("navelo://"), QStringLiteral("ABC")));
        // A bare path, a file URL given as text in either case and an empty string are all
        // refused, and none of them reaches the recorder.
        QVERIFY(!OpenURL(QStringLiteral("/etc/passwd")));
        QVERIFY(!OpenURL(QStringLiteral("file:///etc/passwd")));
        QVERIFY(!OpenURL(QStringLiteral("FILE:/etc/passwd")));
        QVERIFY(!OpenURL(QString()));
        // A file URL is opened only when passed as a QUrl; the space in the path is recorded as
        // %20.
        QVERIFY(OpenURL(QUrl::fromLocalFile(QStringLiteral("/tmp/Angebot 1.pdf"))));
        QCOMPARE(opener.texte(), (QStringList{"navelo://abc", "file:///tmp/Angebot%201.pdf"}));
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order, each data row as
// its own case.
QTEST_MAIN(TestFeldAktionen)
#include "tst_feldaktionen.moc"
