// The edit journal against the real store, driven through the list form's
// buttons: a new record, an edit, a delete and a cancel leave exactly the
// rows and columns the upload reads; saving and deleting are whole or
// nothing when another connection holds the file; a record that vanished
// gets no row; only value columns can be written; rows of editors that
// never finished are removed, saved ones never.

#include "records/FrameEditBasis.h"
#include "records/FrameEditDate1.h"
#include "records/FrameEditText1.h"
#include "records/ListenModell.h"
#include "store/DM_Sqlite1.h"
#include "support/EditFixture.h"
#include "support/LogCapture.h"
#include "support/TestDialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace editfixture;

namespace {

// The company id every journal and data query here is checked against, taken from the fixture.
constexpr int M = RecordsFixture::M1;

// A braced GUID in upper-case hex, grouped 8-4-4-4-12; lower-case hex or missing braces fail the
// match.
const QRegularExpression kGuid(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
// Date text with milliseconds, as in "2024-03-05 14:30:00.000"; the journal's MUTTimeStamp must
// read this way.
const QRegularExpression kDatum(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"));

// One journal row as column -> value (with "typeof(<col>)" for the types).
QVariantMap zeile(RecordsFixture &fx, const QString &bedingung = QStringLiteral("1 = 1"))
{
    // The key and control columns of a journal row; the value columns are appended after them.
    QStringList spalten{QStringLiteral("MandantID"),    QStringLiteral("PLD_ID"),        QStringLiteral("OBJ_ID"),
                        QStringLiteral("PAR_ID"),       QStringLiteral("SUB_ID"),        QStringLiteral("Sortierung"),
                        QStringLiteral("Header"),       QStringLiteral("FlagGeloescht"), QStringLiteral("EDITGUID"),
                        QStringLiteral("EDITistNeu"),   QStringLiteral("EDITstatus"),    QStringLiteral("LPE_ID"),
                        QStringLiteral("MUTTimeStamp"), QStringLiteral("TYPSQL")};
    spalten << wertSpalten();
    // Each column is selected twice, first as its value and then as typeof(column), so for n
    // columns a result row holds its value at i and its SQLite type at i + n.
    QStringList sel = spalten;
    for (const QString &s : spalten)
        sel << QStringLiteral("typeof(%1)").arg(s);
    // The condition is pasted into the statement as it stands; the default "1 = 1" matches every
    // journal row.
    const auto rows = fx.store().rows(QStringLiteral("select ") + sel.join(QLatin1Char(','))
                                      + QStringLiteral(" from QXU_SyncTabelleEDIT where ") + bedingung);
    QVariantMap r;
    // Zero rows or more than one give an empty map, so a following toInt() reads 0 and the compare
    // fails instead of checking an arbitrary row.
    if (rows.size() != 1)
        return r;
    for (int i = 0; i < spalten.size(); ++i) {
        r.insert(spalten[i], rows[0][i]);
        // The type of column i sits spalten.size() places further on.
        r.insert(QStringLiteral("typeof(%1)").arg(spalten[i]), rows[0][i + spalten.size()]);
    }
    return r;
}

// Reads the data-table row of one object and sub-row in list kListe, with bound parameters; an
// empty map means the row is gone, which the delete tests use.
QVariantMap datenZeile(RecordsFixture &fx, int obj, int sub)
{
    QStringList sel = wertSpalten();
    sel << QStringLiteral("Sortierung") << QStringLiteral("Header") << QStringLiteral("PAR_ID");
    const auto rows = fx.store().rows(QStringLiteral("select ") + sel.join(QLatin1Char(','))
                                          + QStringLiteral(" from QXU_SyncTabelle where MandantID = :m and PLD_ID = "
                                                           ":p and OBJ_ID = :o and SUB_ID = :s"),
                                      {{"m", M}, {"p", kListe}, {"o", obj}, {"s", sub}});
    QVariantMap r;
    if (rows.size() == 1)
        for (int i = 0; i < sel.size(); ++i)
            r.insert(sel[i], rows[0][i]);
    return r;
}

// First value of the first row as an int, used for count(*) queries.
int anzahl(RecordsFixture &fx, const QString &sql)
{
    return fx.store().value(sql).toInt();
}

// Holds the file in another connection, the way a sync run does while it writes.
class FremdeSperre {
public:
    // Closes the shared connection when one exists, then opens its own connection to the same file
    // and starts an exclusive transaction, so writes from any other connection meet a busy lock
    // while this object lives.
    explicit FremdeSperre(const QString &pfad) : c(pfad)
    {
        if (auto *mein = TMeineFDConnection::getInstance())
            mein->close();
        c.open();
        c.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    // Rolling back drops anything done under the lock; the lock ends with the object, so the tests
    // scope it in braces around a single click.
    ~FremdeSperre()
    {
        c.rollback();
        c.close();
    }
    platform::sql::Connection c;
};

} // namespace

// Each test gets a new fixture, dialog stub and list form from init(), so no journal row carries
// over from one test to the next.
class tst_journal : public QObject {
    Q_OBJECT

private:
    // Rebuilt for every test; all journal and data reads go through its store.
    std::unique_ptr<RecordsFixture> fx;
    // Records the questions and messages shown and supplies the answer to questions.
    std::unique_ptr<TestDialogs> dlg;
    TSorvantoListe *f = nullptr;
    // The host callbacks in the order they fired, e.g. start, vsb+, speichern, vsb-.
    QStringList rufe;

    // Focus and select-all make the typed text replace the field's old value instead of adding to
    // it.
    void typen(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        // Key by key; letters QTest has no key for are inserted as typed.
        for (const QChar c : text) {
            // ASCII goes through real key clicks; other characters, such as the "ä" in "Geändert",
            // are inserted directly.
            if (c.unicode() < 128)
                QTest::keyClick(e, c.toLatin1());
            else
                e->insert(QString(c));
        }
    }

private slots:
    // German number format: "5.678,30" reads as 5678.3 and 5678.25 is shown as "5678,25".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // The fixture is built and filled before the dialog stub and the list form, which is created
    // from it.
    void init()
    {
        fx = std::make_unique<RecordsFixture>();
        aufbauen(*fx);
        dlg = std::make_unique<TestDialogs>();
        f = fx->neueListe();
        rufe.clear();
        // Each host callback only appends a tag, so the tests can compare which callbacks came and
        // in what order.
        f->QXUReagiereAufEditStart = [this] { rufe << QStringLiteral("start"); };
        f->QXUReagiereAufEditCancel = [this] { rufe << QStringLiteral("cancel"); };
        f->QXUReagiereAufEditSpeichern = [this](QObject *) { rufe << QStringLiteral("speichern"); };
        f->QXUVertScrollBoxStatus = [this](QObject *, bool b) {
            rufe << (b ? QStringLiteral("vsb+") : QStringLiteral("vsb-"));
        };
    }

    // The fixture goes before the dialog stub.
    void cleanup()
    {
        fx.reset();
        dlg.reset();
    }

    // A new record: the eleven columns, values NULL until typed; the text
    // typed into the focused field counts on "Speichern", trimmed; the data
    // table gets nothing; the list shows the notice.
    void neuerDatensatz()
    {
        oeffnen(f);
        QVERIFY(!f->Button_NEU->isHidden());
        f->Button_NEU->click();
        QCOMPARE(f->TabControl1->currentWidget(), f->TabItem_EditVSB);
        // Starting the editor tells the host first, then reports the scroll box as shown.
        QCOMPARE(rufe, (QStringList{"start", "vsb+"}));

        QVariantMap z = zeile(*fx);
        QCOMPARE(z["MandantID"].toInt(), M);
        QCOMPARE(z["PLD_ID"].toInt(), kListe);
        // A new record has no object yet and carries -1.
        QCOMPARE(z["OBJ_ID"].toInt(), -1);
        QCOMPARE(z["EDITistNeu"].toInt(), 1);
        QCOMPARE(z["EDITstatus"].toInt(), 1);
        QCOMPARE(z["TYPSQL"].toInt(), 1);
        QCOMPARE(z["LPE_ID"].toInt(), 42);
        QVERIFY2(kGuid.match(z["EDITGUID"].toString()).hasMatch(), qPrintable(z["EDITGUID"].toString()));
        QCOMPARE(z["typeof(EDITGUID)"].toString(), QStringLiteral("text"));
        QVERIFY(kDatum.match(z["MUTTimeStamp"].toString()).hasMatch());
        // Every value column starts NULL, not as an empty string.
        for (const QString &c : wertSpalten())
            QVERIFY2(z[c].isNull(), qPrintable(c));

        // This field writes Text1, as the check after saving shows.
        auto *titel = qobject_cast<TFrameEdit *>(frame(f, 601));
        QVERIFY(titel);
        // Padded with spaces to show that saving trims the text.
        typen(titel->Edit_Wert, QStringLiteral("  Neue Wartung  "));
        // The field still has focus, so the text is taken up only by the save click.
        QVERIFY(titel->Edit_Wert->hasFocus());
        // Counted before saving, to prove that a new record adds no data row.
        const int vorher = anzahl(*fx, "select count(*) from QXU_SyncTabelle");
        f->Button_EditSpeichern->click();

        z = zeile(*fx);
        QCOMPARE(z["EDITstatus"].toInt(), 2);
        QCOMPARE(z["Text1"].toString(), QStringLiteral("Neue Wartung"));
        QVERIFY(z["Zahl1"].isNull());
        QCOMPARE(anzahl(*fx, "select count(*) from QXU_SyncTabelle"), vorher);
        QCOMPARE(rufe, (QStringList{"start", "vsb+", "speichern", "vsb-"}));
        QVERIFY(!f->VSB);
        QCOMPARE(f->TabControl1->currentWidget(), f->TabItem_QXU);
        // A first entry tagged -1 is the notice; no ordinary record is shown in its place.
        QCOMPARE(f->ModellRechts()->Eintrag(0).Tag, -1); // the notice of pending new records
        QVERIFY(dlg->meldungen.isEmpty());
    }

    // An edit copies the record (NULLs as NULL, dates as date text, the
    // sub-row's SUB_ID); saving writes the journal's values into that sub-row
    // only; the other sub-row, sort text and header stay.
    void aenderung()
    {
        // Opens object 1 on sub-row 1, so the edit must copy and write that sub-row, not sub-row
        // 0.
        oeffnen(f, 1, 1);
        QCOMPARE(f->SubID, 1);
        f->Button_Edit->click();
        QVariantMap z = zeile(*fx);
        // Read after the edit started; starting the edit leaves the data row alone.
        const QVariantMap vorher = datenZeile(*fx, 1, 1);
        QCOMPARE(z["OBJ_ID"].toInt(), 1);
        QCOMPARE(z["SUB_ID"].toInt(), 1);
        QCOMPARE(z["EDITistNeu"].toInt(), 0);
        QCOMPARE(z["TYPSQL"].toInt(), 2);
        QCOMPARE(z["FlagGeloescht"].toInt(), 0);
        QCOMPARE(z["Header"].toString(), QStringLiteral("Kopf"));
        for (const QString &c : wertSpalten())
            QVERIFY2(z[c] == vorher[c] || (z[c].isNull() && vorher[c].isNull()), qPrintable(c));
        QCOMPARE(z["Datum2"].toString(), QStringLiteral("2024-03-05 14:30:00.000"));
        QCOMPARE(z["typeof(Zahl2)"].toString(), QStringLiteral("real"));
        QVERIFY(z["Text8"].isNull());

        auto *betrag = qobject_cast<TFrameEdit *>(frame(f, 604));
        // The stored 5678.25 is shown with the German decimal comma.
        QCOMPARE(betrag->Edit_Wert->text(), QStringLiteral("5678,25"));
        // Typed with a group dot; it is stored as 5678.3, as checked after saving.
        typen(betrag->Edit_Wert, QStringLiteral("5.678,30"));
        auto *datum = qobject_cast<TFrameEditDate *>(frame(f, 605));
        // This field writes Datum1, which is NULL after saving.
        datum->CheckBox_Wert->click(); // cleared: the date becomes NULL
        typen(qobject_cast<TFrameEdit *>(frame(f, 601))->Edit_Wert, QStringLiteral("Geändert"));
        f->Button_EditSpeichern->click();

        const QVariantMap nachher = datenZeile(*fx, 1, 1);
        QCOMPARE(nachher["Zahl2"].toDouble(), 5678.3);
        QVERIFY(nachher["Datum1"].isNull());
        QCOMPARE(nachher["Text1"].toString(), QStringLiteral("Geändert"));
        QCOMPARE(nachher["Memo1"], vorher["Memo1"]);
        QCOMPARE(nachher["Text7"], vorher["Text7"]); // not editable, kept by the copy
        QCOMPARE(nachher["Sortierung"], vorher["Sortierung"]);
        QCOMPARE(nachher["Header"], vorher["Header"]);
        // Sub-row 0 of the same object keeps its text.
        QCOMPARE(datenZeile(*fx, 1, 0)["Text1"].toString(), QStringLiteral("Heizung warten"));
        QCOMPARE(zeile(*fx)["EDITstatus"].toInt(), 2);
        QCOMPARE(zeile(*fx)["Zahl2"].toDouble(), 5678.3);
    }

    // Opening and saving at once keeps the copy; cancel leaves no trace and
    // does not refill the list.
    void speichernOhneEingabeUndAbbrechen()
    {
        // Object 2 holds no values; the check below expects every value column NULL after saving
        // unchanged.
        oeffnen(f, 2);
        f->Button_Edit->click();
        f->Button_EditSpeichern->click();
        QVariantMap z = zeile(*fx);
        QCOMPARE(z["EDITstatus"].toInt(), 2);
        QCOMPARE(z["TYPSQL"].toInt(), 2);
        for (const QString &c : wertSpalten())
            QVERIFY2(z[c].isNull(), qPrintable(c));
        // Emptied so the next zeile() call finds exactly one row.
        fx->store().exec("delete from QXU_SyncTabelleEDIT");

        rufe.clear();
        oeffnen(f, 1);
        const int eintraege = f->ModellRechts()->Count();
        f->Button_Edit->click();
        typen(qobject_cast<TFrameEdit *>(frame(f, 601))->Edit_Wert, QStringLiteral("Weg damit"));
        // Takes the typed value into the journal now, so cancel has to remove a row that holds
        // data.
        qobject_cast<TFrameEdit *>(frame(f, 601))->WertUebernehmen();
        QCOMPARE(zeile(*fx)["Text1"].toString(), QStringLiteral("Weg damit"));
        f->Button_EditAbbrechen->click();
        QCOMPARE(anzahl(*fx, "select count(*) from QXU_SyncTabelleEDIT"), 0);
        QCOMPARE(datenZeile(*fx, 1, 0)["Text1"].toString(), QStringLiteral("Heizung warten"));
        QCOMPARE(rufe, (QStringList{"start", "vsb+", "cancel", "vsb-"}));
        // The entry count is unchanged, the list was not refilled.
        QCOMPARE(f->ModellRechts()->Count(), eintraege);
        QVERIFY(!f->VSB);
    }

    // Delete: No changes nothing; Yes writes a finished copy with TYPSQL 3,
    // removes the record locally, goes back to the list and tells the host.
    void loeschen()
    {
        oeffnen(f, 1);
        f->Button_Delete->click();
        // Exactly one question is asked before anything is written.
        QCOMPARE(dlg->fragen, QStringList{QStringLiteral("Soll dieser Datensatz gelöscht werden?")});
        // Answering No must leave no journal row and keep the record.
        dlg->beantworte(false);
        QCOMPARE(anzahl(*fx, "select count(*) from QXU_SyncTabelleEDIT"), 0);
        QVERIFY(!datenZeile(*fx, 1, 0).isEmpty());

        // Set in advance so the next question is answered Yes at once.
        dlg->antwort = true;
        f->Button_Delete->click();
        const QVariantMap z = zeile(*fx);
        QCOMPARE(z["TYPSQL"].toInt(), 3);
        QCOMPARE(z["EDITstatus"].toInt(), 2);
        QCOMPARE(z["OBJ_ID"].toInt(), 1);
        QCOMPARE(z["Text1"].toString(), QStringLiteral("Heizung warten"));
        // Sub-row 0 is removed from the data table right away, not only journaled.
        QVERIFY(datenZeile(*fx, 1, 0).isEmpty());
        QVERIFY(!datenZeile(*fx, 1, 1).isEmpty()); // the other sub-row stays
        // Delete never tells the host "start", only "speichern".
        QCOMPARE(rufe, QStringList{QStringLiteral("speichern")});
        QVERIFY(f->bListenAnsicht);
        QCOMPARE(f->ListenID, kListe);
    }

    // Another connection holds the file: save and delete fail whole, the
    // record stays as it was, the user is told, nothing is reported as
    // saved; once the file is free the save goes through.
    void gesperrtBeimSpeichernUndLoeschen()
    {
        // A short busy timeout makes the blocked save fail quickly instead of waiting.
        TMeineFDConnection::getInstance()->setBusyTimeoutMs(150);
        oeffnen(f, 1);
        f->Button_Edit->click();
        auto *titel = qobject_cast<TFrameEdit *>(frame(f, 601));
        typen(titel->Edit_Wert, QStringLiteral("Gesperrt"));
        // The value reaches the journal before the lock, so only the save step meets it.
        QVERIFY(titel->WertUebernehmen());
        rufe.clear();
        {
            FremdeSperre sperre(fx->store().dbPath());
            f->Button_EditSpeichern->click();
        }
        // One message, and no host callback: a failed save is not reported as saved.
        QCOMPARE(dlg->meldungen.size(), 1);
        QVERIFY(dlg->meldungen[0].contains(QStringLiteral("nicht gespeichert")));
        QVERIFY(rufe.isEmpty());
        // The editor stays open on its tab so the user can try again.
        QVERIFY(f->VSB);
        QCOMPARE(f->TabControl1->currentWidget(), f->TabItem_EditVSB);
        // The journal row stays open (status 1) and the data row keeps its old text.
        QCOMPARE(zeile(*fx)["EDITstatus"].toInt(), 1);
        QCOMPARE(datenZeile(*fx, 1, 0)["Text1"].toString(), QStringLiteral("Heizung warten"));

        // Once the lock is gone the same journal row saves without retyping.
        f->Button_EditSpeichern->click();
        QCOMPARE(zeile(*fx)["EDITstatus"].toInt(), 2);
        QCOMPARE(datenZeile(*fx, 1, 0)["Text1"].toString(), QStringLiteral("Gesperrt"));
        QCOMPARE(rufe, (QStringList{"speichern", "vsb-"}));

        // Emptied so the delete below can be judged by the row count alone.
        fx->store().exec("delete from QXU_SyncTabelleEDIT");
        oeffnen(f, 2);
        rufe.clear();
        dlg->meldungen.clear();
        dlg->antwort = true;
        {
            FremdeSperre sperre(fx->store().dbPath());
            f->Button_Delete->click();
        }
        QCOMPARE(dlg->meldungen.size(), 1);
        QVERIFY(dlg->meldungen[0].contains(QStringLiteral("nicht gelöscht")));
        QVERIFY(rufe.isEmpty());
        // No row at all after the blocked delete: it is written whole or not at all.
        QCOMPARE(anzahl(*fx, "select count(*) from QXU_SyncTabelleEDIT"), 0);
        QVERIFY(!datenZeile(*fx, 2, 0).isEmpty());
        // The form stays on record 2 instead of going back to the list.
        QCOMPARE(f->ObjektID, 2);
        QVERIFY(!f->bListenAnsicht);
    }

    // A sync run removed the record meanwhile: edit and delete write no row
    // and say so; the host hears cancel, never start.
    void verschwundenerDatensatz()
    {
        oeffnen(f, 2);
        // Removed behind the form's back after it was opened.
        fx->store().exec("delete from QXU_SyncTabelle where PLD_ID = 60 and OBJ_ID = 2");
        f->Button_Edit->click();
        QCOMPARE(anzahl(*fx, "select count(*) from QXU_SyncTabelleEDIT"), 0);
        // The host hears cancel without a start before it.
        QCOMPARE(rufe, QStringList{QStringLiteral("cancel")});
        QVERIFY(!f->VSB);
        QCOMPARE(dlg->meldungen.size(), 1);
        QVERIFY(dlg->meldungen[0].contains(QStringLiteral("nicht mehr vorhanden")));

        oeffnen(f, 1);
        // Only sub-row 0 is removed; the delete of that sub-row must still find it missing.
        fx->store().exec("delete from QXU_SyncTabelle where PLD_ID = 60 and OBJ_ID = 1 and SUB_ID = 0");
        dlg->antwort = true;
        f->Button_Delete->click();
        QCOMPARE(anzahl(*fx, "select count(*) from QXU_SyncTabelleEDIT"), 0);
        QCOMPARE(dlg->meldungen.size(), 2);
        QVERIFY(dlg->meldungen[1].contains(QStringLiteral("nicht mehr vorhanden")));
        // The signature entry also reports the missing record and writes no row.
        QCOMPARE(f->UnterschriftEditEintrag(), TSorvantoListe::TJournalErgebnis::DatensatzFehlt);
        QCOMPARE(anzahl(*fx, "select count(*) from QXU_SyncTabelleEDIT"), 0);
    }

    // Only the 35 value columns can be written; anything else is refused,
    // logged, and changes nothing.
    void nurWertSpalten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("erlaubt");
        QTest::newRow("Text1") << "Text1" << true;
        // Column names are matched without regard to case.
        QTest::newRow("klein") << "memo2" << true;
        QTest::newRow("Datum3") << "Datum3" << true;
        QTest::newRow("Steuerspalte") << "EDITstatus" << false;
        QTest::newRow("Schluessel") << "MandantID" << false;
        QTest::newRow("FlagGeloescht") << "FlagGeloescht" << false;
        QTest::newRow("Text21") << "Text21" << false;
        // Text that would extend a SET clause must be refused as a name.
        QTest::newRow("SQL") << "Text1 = 'x', EDITstatus" << false;
        QTest::newRow("leer") << "" << false;
    }
    void nurWertSpalten()
    {
        QFETCH(QString, name);
        QFETCH(bool, erlaubt);
        oeffnen(f, 1);
        f->Button_Edit->click();
        const QVariantMap vorher = zeile(*fx);
        LogCapture log;
        // Date columns get type 6 (date and time) with a date value, every other column type 1
        // with the text "9".
        const int typ = name.startsWith(QLatin1String("Datum"), Qt::CaseInsensitive) ? 6 : 1;
        const QVariant wert = typ == 6 ? QVariant(QDateTime(QDate(2025, 1, 2), QTime(3, 4)))
                                       : QVariant(QStringLiteral("9"));
        // Called without a frame; the return value says whether the write happened.
        QCOMPARE(f->EditSaveDatenAusFrame(nullptr, name, typ, wert, false), erlaubt);
        const QVariantMap nachher = zeile(*fx);
        if (erlaubt) {
            QVERIFY(nachher != vorher);
        } else {
            QCOMPARE(nachher, vorher);
            QVERIFY(
                log.texts(QStringLiteral("sorvanto.records")).join(' ').contains(QStringLiteral("not a value column")));
        }
        // Whether or not the write is refused, the journal row stays open.
        QCOMPARE(nachher["EDITstatus"].toInt(), 1);
    }

    // How a reported value is stored, by field type.
    void werteNachTyp_data()
    {
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<int>("typ");
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<bool>("istNull");
        QTest::addColumn<QVariant>("erwartet");
        QTest::addColumn<QString>("typeOf");
        const QDateTime dt(QDate(2024, 3, 5), QTime(14, 30, 15));
        // Type 1 strips spaces, tabs and line breaks around the text.
        QTest::newRow("text getrimmt") << "Text1" << 1 << QVariant(" \t Wert \r\n") << true << QVariant("Wert")
                                       << "text";
        QTest::newRow("memo leer") << "Memo1" << 2 << QVariant("") << false << QVariant("") << "text";
        // An empty whole number is stored as 0.0 of SQLite type real, not NULL.
        QTest::newRow("ganzzahl leer") << "Zahl1" << 3 << QVariant("") << false << QVariant(0.0) << "real";
        QTest::newRow("dezimal gruppiert")
            << "Zahl2" << 4 << QVariant("5.678,30") << false << QVariant(5678.3) << "real";
        QTest::newRow("dezimal punkt") << "Zahl2" << 4 << QVariant("1.5") << false << QVariant(1.5) << "real";
        // Type 5 keeps the date and sets the time to midnight.
        QTest::newRow("datum") << "Datum1" << 5 << QVariant(dt) << false << QVariant("2024-03-05 00:00:00.000")
                               << "text";
        // With the null flag set a date column is stored as SQL NULL.
        QTest::newRow("datum leer") << "Datum1" << 5 << QVariant(dt) << true << QVariant() << "null";
        QTest::newRow("datum uhrzeit") << "Datum2" << 6 << QVariant(dt) << false << QVariant("2024-03-05 14:30:15.000")
                                       << "text";
        // Type 12 keeps only the time, placed on the day 1899-12-30.
        QTest::newRow("uhrzeit") << "Datum3" << 12 << QVariant(dt) << false << QVariant("1899-12-30 14:30:15.000")
                                 << "text";
        QTest::newRow("uhrzeit leer") << "Datum3" << 12 << QVariant(dt) << true << QVariant() << "null";
    }
    void werteNachTyp()
    {
        QFETCH(QString, spalte);
        QFETCH(int, typ);
        QFETCH(QVariant, wert);
        QFETCH(bool, istNull);
        QFETCH(QVariant, erwartet);
        QFETCH(QString, typeOf);
        oeffnen(f, 1);
        f->Button_Edit->click();
        QVERIFY(f->EditSaveDatenAusFrame(nullptr, spalte, typ, wert, istNull));
        const QVariantMap z = zeile(*fx);
        QCOMPARE(z["typeof(" + spalte + ")"].toString(), typeOf);
        // An invalid expected value means the column must be NULL.
        if (erwartet.isValid())
            QCOMPARE(z[spalte].toString(), erwartet.toString());
        else
            QVERIFY(z[spalte].isNull());
    }

    // A number that does not read as one is refused and leaves the value
    // written before; an empty one is 0 (above).
    void unlesbareZahlBleibtAlt()
    {
        oeffnen(f, 1);
        f->Button_Edit->click();
        // A readable value first, so the refused writes can be shown not to overwrite it.
        QVERIFY(f->EditSaveDatenAusFrame(nullptr, QStringLiteral("Zahl2"), 4, QVariant("12,5"), false));
        // Each of the three texts must be refused.
        for (const char *unlesbar : {"abc", "12,50,3", "-"})
            QVERIFY(!f->EditSaveDatenAusFrame(nullptr, QStringLiteral("Zahl2"), 4, QVariant(unlesbar), false));
        QCOMPARE(zeile(*fx)["Zahl2"].toDouble(), 12.5);
    }

    // Rows of editors that never finished go; saved rows, other companies'
    // rows and the row of the editor open now stay.
    void offeneZeilenEntfernen()
    {
        // {A} and {B} are open rows (status 1) of company 11 and go; {C} and {D} have other
        // statuses, {E} belongs to company 22, and all three stay.
        fx->store().exec(
            "insert into QXU_SyncTabelleEDIT (MandantID, PLD_ID, OBJ_ID, EDITGUID, EDITistNeu, EDITstatus, "
            "TYPSQL) values (11, 60, 1, '{A}', 0, 1, 2), (11, 60, -1, '{B}', 1, 1, 1), "
            "(11, 60, 2, '{C}', 0, 2, 2), (11, 60, 2, '{D}', 0, 3, 2), (22, 10, 1, '{E}', 0, 1, 2)");
        oeffnen(f, 1);
        f->Button_Edit->click();
        // The editor's own row has a real GUID; LIKE '{_}' matches the one-character test GUIDs
        // and excludes them.
        const QString offen = zeile(*fx, "OBJ_ID = 1 and EDITGUID not like '{_}'")["EDITGUID"].toString();
        QVERIFY(!offen.isEmpty());
        f->EditZeilenOffenEntfernen();
        const auto rest = fx->store().rows("select EDITGUID from QXU_SyncTabelleEDIT order by EDITGUID");
        QStringList guids;
        for (const auto &r : rest)
            guids << r[0].toString();
        // Sorted to match the query's order by EDITGUID.
        QStringList soll{"{C}", "{D}", "{E}", offen};
        soll.sort();
        QCOMPARE(guids, soll);
    }

    // Signature and list-function rows: a finished copy with their kind,
    // the open editor's GUID untouched.
    void unterschriftUndFunktion()
    {
        oeffnen(f, 1);
        // Both entries are written with no editor open.
        QCOMPARE(f->UnterschriftEditEintrag(), TSorvantoListe::TJournalErgebnis::Ok);
        QCOMPARE(f->FunktionEditEintrag(7), TSorvantoListe::TJournalErgebnis::Ok);
        const auto rows =
            fx->store().rows("select TYPSQL, EDITstatus, OBJ_ID, Text1 from QXU_SyncTabelleEDIT order by TYPSQL");
        QCOMPARE(rows.size(), 2);
        // A signature row has TYPSQL 4; list function 7 gives 1007.
        QCOMPARE(rows[0][0].toInt(), 4);
        QCOMPARE(rows[1][0].toInt(), 1007);
        for (const auto &r : rows) {
            // Every such row is finished (status 2), belongs to object 1 and copies its values.
            QCOMPARE(r[1].toInt(), 2);
            QCOMPARE(r[2].toInt(), 1);
            QCOMPARE(r[3].toString(), QStringLiteral("Heizung warten"));
        }
        // No editor GUID was set by writing these rows.
        QVERIFY(f->GUIDedit().isNull());
        // The data row is still there after both entries.
        QVERIFY(datenZeile(*fx, 1, 0)["Text1"].isValid());
    }
};

QTEST_MAIN(tst_journal)
#include "tst_journal.moc"
