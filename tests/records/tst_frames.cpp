// The six editor frames on real widgets: type filters, start values, the
// report on leave and on Enter, a value changed back, NULL through the
// check boxes, the selection-list request and the commit of the focused
// frame. German number rules unless a case says otherwise.

#include "records/FrameEditCombo1.h"
#include "records/FrameEditDate1.h"
#include "records/FrameEditDateTime1.h"
#include "records/FrameEditMemo1.h"
#include "records/FrameEditText1.h"
#include "records/FrameEditTime1.h"
#include "support/LogCapture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Drives the six editor frames on real, shown widgets with QTest key, mouse and focus events, and
// checks what each frame reports through its save callback. Melder supplies that callback and
// records every report in order; its `annehmen` flag is the callback's answer. Fenster parents the
// frames, shows the window and moves the focus to a spare line edit so a frame sees its input end.
// Most tests follow the same order: set the start value, then the field name, type and callback,
// then show the window and act. Every test starts under German number rules through `init`.
const QLocale deutsch(QLocale::German, QLocale::Germany);
const QLocale englisch(QLocale::English, QLocale::UnitedStates);

// One report exactly as the frame passed it to the callback: the sending frame, the field name,
// the field type, the value and whether the value counts as NULL.
struct Meldung {
    QObject *sender;
    QString feld;
    int typ;
    QVariant wert;
    bool istNull;
};

// Collects the reports of the frames; answers them with `annehmen`.
struct Melder {
    // Every report in the order it arrived; tests clear it to count only the reports of the next
    // step.
    QList<Meldung> liste;
    // What the callback returns to the frame; false makes the frame treat the report as refused.
    bool annehmen = true;

    // The returned lambda captures `this`, so the Melder must outlive every frame holding it; each
    // test declares the Melder before the Fenster, so the frames are destroyed first.
    TEditSaveDatenAusFrame callback()
    {
        return [this](QObject *s, const QString &f, int t, const QVariant &w, bool n) {
            liste.append({s, f, t, w, n});
            return annehmen;
        };
    }
    // The reported values as strings, in report order, so a whole sequence of reports can be
    // compared with one QStringList.
    QStringList texte() const
    {
        QStringList r;
        for (const Meldung &m : liste)
            r << m.wert.toString();
        return r;
    }
};

// A window holding the frames under test and one edit elsewhere that takes
// the focus when a frame is left.
struct Fenster {
    // Declared first because the layout and the spare edit below are built with `&w` as parent and
    // are deleted with it.
    QWidget w;
    // Member initialisers run in declaration order, so `w` already exists when this layout is
    // installed on it.
    QVBoxLayout *lay = new QVBoxLayout(&w);
    // The focus target for `verlassen`; it is the first widget in the layout, above every frame.
    QLineEdit *anderes = new QLineEdit(&w);

    Fenster() { lay->addWidget(anderes); }

    // Creates a frame of type F as a child of the window and appends it to the layout; the window
    // owns it unless a test deletes it first.
    template <class F>
    F *neu()
    {
        auto *f = new F(&w);
        lay->addWidget(f);
        return f;
    }
    // Returns whether the window became active; focus-in and focus-out events, which the reports
    // on leaving depend on, need an active window, so tests wrap this in QVERIFY.
    bool zeigen()
    {
        w.resize(420, 600);
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w);
    }
    // Moving the focus to the spare edit gives the frame that held it a focus-out; if the spare
    // edit already has the focus, nothing happens.
    void verlassen() { anderes->setFocus(Qt::TabFocusReason); }
};

// A picture of the widget for a person to look at, only when asked for.
void bild(QWidget *w, const QString &name)
{
    // Without the variable set the function does nothing, so normal runs write no files.
    const QString ordner = qEnvironmentVariable("SORVANTO_SCREENSHOTS");
    if (!ordner.isEmpty())
        w->grab().save(ordner + QLatin1Char('/') + name);
}

// Replaces the whole content of an edit the way a user would: focus it, select everything with
// Ctrl+A, then either type the new text over the selection or, for an empty text, delete the
// selection with Backspace.
void neuerText(QWidget *edit, const QString &text)
{
    // The focus comes first so the key events reach the edit and the frame sees a focus-in before
    // the typing.
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// Today at midnight, the value date frames are expected to report when they show the current date.
QDateTime heute()
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

// Time fields default to zero, so dt(2024, 3, 5) is that day at 00:00:00.
QDateTime dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

} // namespace

class TestFrames : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so a row that switches to English rules
    // does not leak into the next one.
    void init() { QLocale::setDefault(deutsch); }
    // Puts the process back on the C locale after the last test.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void typFilter_data()
    {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<int>("typ");
        QTest::addColumn<QString>("eingabe");
        // Each row names the locale, the field type, the raw text and the expected filtered text;
        // "de" and "en" choose between the two locales at the top.
        QTest::addColumn<QString>("ergebnis"); // "ABGELEHNT": the text is refused

        QTest::newRow("ganzzahl nur ziffern") << "de" << 3 << "12a3"
                                              << "123";
        QTest::newRow("ganzzahl leer bleibt leer") << "de" << 3 << ""
                                                   << "";
        QTest::newRow("ganzzahl minus bleibt") << "de" << 3 << "-5"
                                               << "-5";
        // Leading blanks and a letter are dropped, yet the minus stays because it is the first
        // character left: "  -1a2" becomes "-12".
        QTest::newRow("ganzzahl minus nach blanks") << "de" << 3 << "  -1a2"
                                                    << "-12";
        QTest::newRow("ganzzahl minus allein") << "de" << 3 << "-"
                                               << "";
        QTest::newRow("ganzzahl minus in der mitte") << "de" << 3 << "5-3"
                                                     << "53";
        // In a whole-number field grouping and decimal separators are dropped like any other
        // non-digit: "1.234,5" becomes "12345".
        QTest::newRow("ganzzahl trenner fallen weg") << "de" << 3 << "1.234,5"
                                                     << "12345";
        QTest::newRow("dezimal leer ist 0") << "de" << 4 << ""
                                            << "0";
        QTest::newRow("dezimal blanks sind 0") << "de" << 4 << "   "
                                               << "0";
        // Leading zeros and trailing decimal zeros go: "007,50" becomes "7,5".
        QTest::newRow("dezimal fuehrende nullen") << "de" << 4 << "007,50"
                                                  << "7,5";
        QTest::newRow("dezimal punkt als komma") << "de" << 4 << "1.5"
                                                 << "1,5";
        QTest::newRow("dezimal gruppiert") << "de" << 4 << "5.678,30"
                                           << "5678,3";
        // A point followed by three digits is read as a group separator, so "1.500" is fifteen
        // hundred, while "1.5" in the row above is one and a half.
        QTest::newRow("dezimal gruppe aus tausend") << "de" << 4 << "1.500"
                                                    << "1500";
        QTest::newRow("dezimal gutschrift") << "de" << 4 << "-250,75"
                                            << "-250,75";
        QTest::newRow("dezimal minus gruppiert") << "de" << 4 << "-1.234,5"
                                                 << "-1234,5";
        QTest::newRow("dezimal minuszeichen") << "de" << 4 << "\u22122,5"
                                              << "-2,5";
        QTest::newRow("dezimal minus null") << "de" << 4 << "-0"
                                            << "0";
        // Two decimal commas cannot be read as one number, so the text is refused and the output
        // stays unchanged.
        QTest::newRow("dezimal unlesbar") << "de" << 4 << "12,50,3"
                                          << "ABGELEHNT";
        QTest::newRow("dezimal unlesbar kurz") << "de" << 4 << "1,2,3"
                                               << "ABGELEHNT";
        QTest::newRow("dezimal nur buchstaben") << "de" << 4 << "abc"
                                                << "ABGELEHNT";
        QTest::newRow("dezimal minus allein") << "de" << 4 << "-"
                                              << "ABGELEHNT";
        // Blanks inside the digits and trailing letters are removed before the number is read: "12
        // 345,6 EUR" becomes "12345,6".
        QTest::newRow("dezimal buchstaben und blanks") << "de" << 4 << "12 345,6 EUR"
                                                       << "12345,6";
        // A 21-digit value is expected back in full, digit for digit, not in exponent form.
        QTest::newRow("dezimal gross ohne exponent") << "de" << 4 << "100000000000000000000"
                                                     << "100000000000000000000";
        // For these types the filter passes the text through unchanged, blanks, minus, comma and
        // point included.
        QTest::newRow("text unveraendert") << "de" << 1 << " a-b,1.2 "
                                           << " a-b,1.2 ";
        QTest::newRow("telefon unveraendert") << "de" << 8 << "+49 (0)30-1"
                                              << "+49 (0)30-1";
        // Where the point is the decimal separator the comma is the one swapped.
        QTest::newRow("punkt-sprache komma als punkt") << "en" << 4 << "007,50"
                                                       << "7.5";
        QTest::newRow("punkt-sprache gruppiert") << "en" << 4 << "5,678.30"
                                                 << "5678.3";
        QTest::newRow("punkt-sprache punkt") << "en" << 4 << "1.25"
                                             << "1.25";
        QTest::newRow("punkt-sprache gutschrift") << "en" << 4 << "-250.75"
                                                  << "-250.75";
        QTest::newRow("punkt-sprache unlesbar") << "en" << 4 << "1.2.3"
                                                << "ABGELEHNT";
    }

    // Runs once per data row, switching the default locale for that row before calling the filter.
    void typFilter()
    {
        QFETCH(QString, sprache);
        QFETCH(int, typ);
        QFETCH(QString, eingabe);
        QFETCH(QString, ergebnis);
        QLocale::setDefault(sprache == QLatin1String("en") ? englisch : deutsch);
        // Preset to a marker so a refused text can be shown to leave the output untouched.
        QString raus = QStringLiteral("unberuehrt");
        const bool gilt = TFrameEdit::TypFilter(eingabe, typ, raus);
        // For refused rows both the false result and the unchanged marker are checked; for all
        // others the result must be true and the output must equal the expected text.
        if (ergebnis == QLatin1String("ABGELEHNT")) {
            QVERIFY(!gilt);
            QCOMPARE(raus, QStringLiteral("unberuehrt"));
        } else {
            QVERIFY(gilt);
            QCOMPARE(raus, ergebnis);
        }
    }

    void zahlenImGebietsschema()
    {
        // The start text of a number field: no group separator, no exponent.
        QCOMPARE(TFrameEdit::ZahlText(5678.25), QStringLiteral("5678,25"));
        // A whole number prints without a decimal part.
        QCOMPARE(TFrameEdit::ZahlText(12.0), QStringLiteral("12"));
        QCOMPARE(TFrameEdit::ZahlText(0.1), QStringLiteral("0,1"));
        double w = 0;
        // Reading accepts surrounding blanks and German grouping: " 5.678,30 " reads as 5678.3.
        QVERIFY(TFrameEdit::ZahlLesen(QStringLiteral(" 5.678,30 "), w));
        QCOMPARE(w, 5678.3);
        // Under German rules this text is expected not to read, and an empty string fails as well.
        QVERIFY(!TFrameEdit::ZahlLesen(QStringLiteral("5678.30"), w));
        QVERIFY(!TFrameEdit::ZahlLesen(QString(), w));
        // What the start text shows reads back as the same number.
        QVERIFY(TFrameEdit::ZahlLesen(TFrameEdit::ZahlText(1234567.89), w));
        QCOMPARE(w, 1234567.89);

        // The same checks under English rules, where the point is the decimal separator and the
        // comma groups.
        QLocale::setDefault(englisch);
        QCOMPARE(TFrameEdit::ZahlText(5678.25), QStringLiteral("5678.25"));
        QVERIFY(TFrameEdit::ZahlLesen(QStringLiteral("5,678.30"), w));
        QCOMPARE(w, 5678.3);
    }

    // A single-line frame: typed text, how the input ends, what is reported and shown.
    void textRahmen_data()
    {
        QTest::addColumn<int>("typ");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<bool>("mitEnter");
        QTest::addColumn<QStringList>("meldungen");
        QTest::addColumn<QString>("angezeigt");

        // Rows give the type, the start text, the text typed over it, whether input ends with
        // Enter or by leaving, the expected reports in order and the text shown afterwards.
        QTest::newRow("ganzzahl gefiltert") << 3 << "7"
                                            << "12a3" << false << QStringList{"123"} << "123";
        QTest::newRow("ganzzahl geleert") << 3 << "7"
                                          << "" << false << QStringList{""} << "";
        QTest::newRow("dezimal geleert ist 0") << 4 << "2,5"
                                               << "" << false << QStringList{"0"} << "0";
        QTest::newRow("dezimal mit enter") << 4 << "2,5"
                                           << "007,50" << true << QStringList{"7,5"} << "7,5";
        // "2,50" filters to "2,5", which equals the start, so leaving reports nothing.
        QTest::newRow("dezimal gefiltert wie start") << 4 << "2,5"
                                                     << "2,50" << false << QStringList{} << "2,5";
        QTest::newRow("text") << 1 << "Alt"
                              << "Neu" << false << QStringList{"Neu"} << "Neu";
        QTest::newRow("text mit enter") << 9 << ""
                                        << "a@b.de" << true << QStringList{"a@b.de"} << "a@b.de";
        QTest::newRow("text wie start") << 1 << "Alt"
                                        << "Alt" << false << QStringList{} << "Alt";
        // The comparison with the start value is case-sensitive: "alt" differs from "Alt" and is
        // reported.
        QTest::newRow("gross und klein zaehlt") << 1 << "Alt"
                                                << "alt" << false << QStringList{"alt"} << "alt";
    }

    void textRahmen()
    {
        QFETCH(int, typ);
        QFETCH(QString, start);
        QFETCH(QString, getippt);
        QFETCH(bool, mitEnter);
        QFETCH(QStringList, meldungen);
        QFETCH(QString, angezeigt);

        Melder m;
        Fenster fx;
        auto *f = fx.neu<TFrameEdit>();
        // The start value goes in before the field name and callback, so setting it cannot report
        // anything.
        f->StartwertSetzen(start);
        f->setFeldName(QStringLiteral("Text3"));
        f->setFeldTyp(typ);
        f->setEditSaveDatenAusFrame(m.callback());
        QVERIFY(fx.zeigen());
        // The start text is shown unchanged before the window takes any input.
        QCOMPARE(f->Edit_Wert->text(), start);
        QVERIFY(m.liste.isEmpty());

        neuerText(f->Edit_Wert, getippt);
        QVERIFY(m.liste.isEmpty()); // typing alone reports nothing
        if (mitEnter)
            QTest::keyClick(f->Edit_Wert, Qt::Key_Return);
        else
            fx.verlassen();
        // After Enter the focus is still in the edit, so this leave checks that leaving after
        // Enter does not report the same value a second time; after the other branch the focus is
        // already on the spare edit and this call changes nothing.
        fx.verlassen();
        QCOMPARE(m.texte(), meldungen);
        QCOMPARE(f->Edit_Wert->text(), angezeigt);
        // Every report must carry the frame itself as sender, the field name and type set above,
        // the value as a QString and no NULL flag.
        for (const Meldung &r : m.liste) {
            QCOMPARE(r.sender, f);
            QCOMPARE(r.feld, QStringLiteral("Text3"));
            QCOMPARE(r.typ, typ);
            QCOMPARE(r.wert.typeId(), QMetaType::QString);
            QVERIFY(!r.istNull);
        }
    }

    void textRahmenVergleichtMitLetzterMeldung()
    {
        Melder m;
        Fenster fx;
        auto *edit = fx.neu<TFrameEdit>();
        auto *memo = fx.neu<TFrameMemo>();
        edit->StartwertSetzen(QStringLiteral("A"));
        memo->StartwertSetzen(QStringLiteral("Zeile"));
        // The static_casts give the braced list one element type so both frames can be set up
        // through their common base in one loop.
        for (TFrameEditBasis *f : {static_cast<TFrameEditBasis *>(edit), static_cast<TFrameEditBasis *>(memo)}) {
            f->setFeldName(f == edit ? QStringLiteral("Text1") : QStringLiteral("Memo1"));
            f->setFeldTyp(f == edit ? 1 : 2);
            f->setEditSaveDatenAusFrame(m.callback());
        }
        QVERIFY(fx.zeigen());

        // Changed and changed back before leaving: nothing to report.
        neuerText(edit->Edit_Wert, QStringLiteral("B"));
        // Typing "A" again restores the start value before the frame is left, so the single leave
        // has nothing to report.
        neuerText(edit->Edit_Wert, QStringLiteral("A"));
        fx.verlassen();
        QVERIFY(m.liste.isEmpty());

        // Changed twice, left each time: two reports; back to the start: reported too.
        for (const QString &t : {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}) {
            neuerText(edit->Edit_Wert, t);
            fx.verlassen();
        }
        QCOMPARE(m.texte(), (QStringList{"B", "C", "A"}));

        m.liste.clear();
        neuerText(memo->EditMemo, QStringLiteral("Neu"));
        fx.verlassen();
        // The memo follows the same rule: "Zeile" is the start text, yet it is reported because
        // "Neu" was the last value reported.
        neuerText(memo->EditMemo, QStringLiteral("Zeile"));
        fx.verlassen();
        QCOMPARE(m.texte(), (QStringList{"Neu", "Zeile"}));
    }

    void memoMeldetBeimVerlassen()
    {
        Melder m;
        Fenster fx;
        auto *f = fx.neu<TFrameMemo>();
        f->StartwertSetzen(QStringLiteral("Erste"));
        f->setFeldName(QStringLiteral("Memo2"));
        f->setFeldTyp(11);
        f->setEditSaveDatenAusFrame(m.callback());
        QVERIFY(fx.zeigen());
        QCOMPARE(f->EditMemo->toPlainText(), QStringLiteral("Erste"));

        // Enter starts a new line and reports nothing; Tab leaves the memo.
        f->EditMemo->setFocus(Qt::TabFocusReason);
        f->EditMemo->moveCursor(QTextCursor::End);
        QTest::keyClick(f->EditMemo, Qt::Key_Return);
        QTest::keyClicks(f->EditMemo, QStringLiteral("Zweite"));
        QVERIFY(m.liste.isEmpty());
        // Tab is expected to move the focus out of the memo rather than insert a tab character,
        // and leaving is what triggers the report.
        QTest::keyClick(f->EditMemo, Qt::Key_Tab);
        QVERIFY(!f->EditMemo->hasFocus());
        QCOMPARE(m.texte(), QStringList{"Erste\nZweite"});
        // The report carries the type given to the frame, here 11.
        QCOMPARE(m.liste.first().typ, 11);
    }

    void comboMeldetUndFragtNachDerListe()
    {
        Melder m;
        Fenster fx;
        auto *f = fx.neu<TFrameEditCombo>();
        // Each entry records one request for the selection list: the sender, the list key and the
        // caption.
        QList<std::tuple<QObject *, int, QString>> anfragen;
        // The caption set here is what later arrives as the third element of each list request.
        f->BezeichnungSetzen(QStringLiteral("Farbe"), Qt::black);
        f->StartwertSetzen(QStringLiteral("Rot"));
        f->setDropDownKEY(17);
        f->setEditZeigeAuswahlListe([&](QObject *s, int key, const QString &caption) {
            anfragen.append({s, key, caption});
        });
        f->setFeldName(QStringLiteral("Text2"));
        f->setFeldTyp(1);
        f->setEditSaveDatenAusFrame(m.callback());
        QVERIFY(fx.zeigen());
        // The list button must carry a tooltip and an accessible name, since it shows no text of
        // its own.
        QVERIFY(!f->Button1->toolTip().isEmpty());
        QVERIFY(!f->Button1->accessibleName().isEmpty());

        // Typing is committed with Enter.
        neuerText(f->Edit_ComboEdit, QStringLiteral("Blau"));
        QVERIFY(m.liste.isEmpty());
        QTest::keyClick(f->Edit_ComboEdit, Qt::Key_Return);
        QCOMPARE(m.texte(), QStringList{"Blau"});

        // The list writes its choice into the edit: reported at once; the
        // value already reported is not reported again.
        f->Edit_ComboEdit->setText(QStringLiteral("Grün"));
        f->Edit_ComboEdit->setText(QStringLiteral("Grün"));
        QCOMPARE(m.texte(), (QStringList{"Blau", "Grün"}));

        // Text typed but not committed is reported before the list opens.
        neuerText(f->Edit_ComboEdit, QStringLiteral("Gelb"));
        // The button first commits the typed "Gelb" and only then requests the list; the request
        // names the edit as sender, the key set with setDropDownKEY and the caption.
        QTest::mouseClick(f->Button1, Qt::LeftButton);
        QCOMPARE(m.texte(), (QStringList{"Blau", "Grün", "Gelb"}));
        QCOMPARE(anfragen.size(), 1);
        QCOMPARE(std::get<0>(anfragen[0]), f->Edit_ComboEdit);
        QCOMPARE(std::get<1>(anfragen[0]), 17);
        QCOMPARE(std::get<2>(anfragen[0]), QStringLiteral("Farbe"));

        // With typing allowed a click on the frame itself does nothing.
        QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(anfragen.size(), 1);
        // Without it, a click on the frame or on the edit opens the list, the button still does.
        f->Edit_ComboEdit->setEnabled(false);
        QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseClick(f->Edit_ComboEdit, Qt::LeftButton);
        QTest::mouseClick(f->Button1, Qt::LeftButton);
        // Trace: one earlier request plus three clicks on the frame, the edit and the button while
        // the edit is disabled gives four.
        QCOMPARE(anfragen.size(), 4);

        // Choosing the start value after a report reports it too.
        f->Edit_ComboEdit->setText(QStringLiteral("Rot"));
        QCOMPARE(m.texte().last(), QStringLiteral("Rot"));
    }

    // Filling the controls before FeldName is set reports nothing, in every frame.
    void stillBisFeldNameGesetzt()
    {
        Melder m;
        Fenster fx;
        auto *edit = fx.neu<TFrameEdit>();
        auto *memo = fx.neu<TFrameMemo>();
        auto *combo = fx.neu<TFrameEditCombo>();
        auto *datum = fx.neu<TFrameEditDate>();
        auto *datumZeit = fx.neu<TFrameEditDateTime>();
        auto *zeit = fx.neu<TFrameEditTime>();
        // All six frames share one Melder, so a single empty list shows that none of them
        // reported.
        const QList<TFrameEditBasis *> alle{edit, memo, combo, datum, datumZeit, zeit};
        for (TFrameEditBasis *f : alle)
            f->setEditSaveDatenAusFrame(m.callback());
        QVERIFY(fx.zeigen());

        // Start values and control changes come after the callback but with no field name set,
        // which is the case under test.
        edit->StartwertSetzen(QStringLiteral("x"));
        memo->StartwertSetzen(QStringLiteral("y"));
        combo->StartwertSetzen(QStringLiteral("z"));
        datum->StartwertSetzen(QStringLiteral("2024-03-05 00:00:00.000"));
        // An empty QVariant gives the date-and-time frame no start value.
        datumZeit->StartwertSetzen(QVariant());
        zeit->StartwertSetzen(QStringLiteral("1899-12-30 08:15:00.000"));
        datum->CheckBox_Wert->setChecked(false);
        datumZeit->Edit_DateTimeEdit1->setDate(QDate(2020, 1, 1));
        zeit->Edit_TimeEdit1->setTime(QTime(9, 0));
        combo->Edit_ComboEdit->setText(QStringLiteral("zz"));
        // Committing each frame must still succeed and stay silent while no field name is set.
        for (TFrameEditBasis *f : alle)
            QVERIFY(f->WertUebernehmen());
        QVERIFY(m.liste.isEmpty());
    }

    void datumRahmen()
    {
        Melder m;
        Fenster fx;
        int ignorieren = 0;
        auto *f = fx.neu<TFrameEditDate>();
        // The stored value carries 14:30, but a date frame keeps only the day, so the start is 5
        // March at midnight.
        f->StartwertSetzen(QStringLiteral("2024-03-05 14:30:00.000"));
        // A date starts without its time of day, the box ticked.
        QCOMPARE(f->FeldWertStart(), dt(2024, 3, 5));
        QVERIFY(!f->FeldWertStartIstNULL());
        QVERIFY(f->CheckBox_Wert->isChecked());
        // The date shows in German dd.MM.yyyy form because `init` set the German locale.
        QCOMPARE(f->Edit_DateEdit1->text(), QStringLiteral("05.03.2024"));
        f->setFeldName(QStringLiteral("Datum1"));
        f->setFeldTyp(5);
        f->setEditSaveDatenAusFrame(m.callback());
        // The QVERIFY inside the lambda checks that the ignore request arrives while nothing has
        // been reported yet; the counter proves it came exactly once.
        f->setEditFrameSendIgnoreAppEvent([&] {
            QVERIFY(m.liste.isEmpty());
            ++ignorieren;
        });
        QVERIFY(fx.zeigen());
        QVERIFY(!f->CheckBox_Wert->toolTip().isEmpty());
        QVERIFY(!f->CheckBox_Wert->accessibleName().isEmpty());

        // Opening the calendar asks to ignore the app events before anything
        // is reported; picking a day reports it, closing changes nothing more.
        QTest::mouseClick(f->Edit_DateEdit1, Qt::LeftButton, {},
                          QPoint(f->Edit_DateEdit1->width() - 6, f->Edit_DateEdit1->height() / 2));
        QCalendarWidget *kalender = f->Edit_DateEdit1->calendarWidget();
        // The popup opens asynchronously, so QTRY_VERIFY polls until it is visible.
        QTRY_VERIFY(kalender->isVisible());
        QCOMPARE(ignorieren, 1);
        kalender->setSelectedDate(QDate(2024, 3, 9));
        // Return on the calendar's item view confirms the selected day, which writes 9 March into
        // the edit and closes the popup.
        QTest::keyClick(kalender->findChild<QAbstractItemView *>(), Qt::Key_Return);
        QTRY_VERIFY(!kalender->isVisible());
        QCOMPARE(m.liste.size(), 1);
        QCOMPARE(m.liste[0].wert, QVariant(dt(2024, 3, 9)));
        // Date frames report a QDateTime, not a string.
        QCOMPARE(m.liste[0].wert.typeId(), QMetaType::QDateTime);
        QVERIFY(!m.liste[0].istNull);

        // Typed day: reported once, when the input ends.
        m.liste.clear();
        f->Edit_DateEdit1->setFocus();
        // With the day section selected, typing "12" replaces the day 9, giving 12 March 2024; the
        // report waits for Return.
        f->Edit_DateEdit1->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(f->Edit_DateEdit1, QStringLiteral("12"));
        QVERIFY(m.liste.isEmpty());
        QTest::keyClick(f->Edit_DateEdit1, Qt::Key_Return);
        QCOMPARE(m.liste.size(), 1);
        QCOMPARE(m.liste[0].wert, QVariant(dt(2024, 3, 12)));

        // Box cleared: the shown date with NULL; ticked again: the shown date is
        // saved, even though it equals the start value... and back to the start.
        m.liste.clear();
        // Trace of the three reports: setting 5 March after 12 March was reported gives the first,
        // not NULL; clearing the box gives the same date with NULL; ticking it again gives the
        // date once more, not NULL.
        f->Edit_DateEdit1->setDate(QDate(2024, 3, 5));
        f->CheckBox_Wert->click();
        f->CheckBox_Wert->click();
        QCOMPARE(m.liste.size(), 3);
        QCOMPARE(m.liste[0].wert, QVariant(dt(2024, 3, 5)));
        QVERIFY(!m.liste[0].istNull);
        QCOMPARE(m.liste[1].wert, QVariant(dt(2024, 3, 5)));
        QVERIFY(m.liste[1].istNull);
        QCOMPARE(m.liste[2].wert, QVariant(dt(2024, 3, 5)));
        QVERIFY(!m.liste[2].istNull);
    }

    void datumRahmenOhneWert()
    {
        Melder m;
        Fenster fx;
        auto *f = fx.neu<TFrameEditDate>();
        // An empty start value makes the frame NULL, with day 0, 30 December 1899, as its stored
        // start.
        f->StartwertSetzen(QVariant());
        QVERIFY(f->FeldWertStartIstNULL());
        QCOMPARE(f->FeldWertStart(), TFrameEditBasis::TagNull());
        QCOMPARE(f->FeldWertStart(), dt(1899, 12, 30));
        QVERIFY(!f->CheckBox_Wert->isChecked());
        // With no value the control still has to show a date, and it shows today.
        QCOMPARE(f->Edit_DateEdit1->date(), QDate::currentDate());
        f->setFeldName(QStringLiteral("Datum2"));
        f->setFeldTyp(5);
        f->setEditSaveDatenAusFrame(m.callback());

        // The first commit reports today as NULL (today differs from day 0).
        QVERIFY(f->WertUebernehmen());
        QCOMPARE(m.liste.size(), 1);
        QCOMPARE(m.liste[0].wert, QVariant(heute()));
        QVERIFY(m.liste[0].istNull);
        // The second commit finds today with NULL already reported and adds nothing.
        QVERIFY(f->WertUebernehmen());
        QCOMPARE(m.liste.size(), 1);

        // Ticking the box stores the date shown.
        f->CheckBox_Wert->setChecked(true);
        QCOMPARE(m.liste.size(), 2);
        QCOMPARE(m.liste[1].wert, QVariant(heute()));
        QVERIFY(!m.liste[1].istNull);

        // A stored text that is no date starts empty, and says so in the log.
        LogCapture log;
        auto *kaputt = fx.neu<TFrameEditDate>();
        kaputt->StartwertSetzen(QStringLiteral("kein Datum"));
        QVERIFY(kaputt->FeldWertStartIstNULL());
        QVERIFY(!kaputt->CheckBox_Wert->isChecked());
        QCOMPARE(log.texts(QStringLiteral("sorvanto.records")).size(), 1);
    }

    // A whole date typed over the selected text is that date, whether the
    // field held one or was empty; the report comes once, when it is taken.
    void ganzesDatumUeberschreiben_data()
    {
        // Rows give the stored start value, the text typed over the whole selected date and the
        // date expected afterwards.
        QTest::addColumn<QVariant>("gespeichert");
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QDateTime>("erwartet");
        QTest::newRow("über ein Datum") << QVariant(QStringLiteral("2024-03-05 00:00:00.000")) << "24.12.2026"
                                        << dt(2026, 12, 24);
        QTest::newRow("über ein leeres") << QVariant() << "24.12.2026" << dt(2026, 12, 24);
        // A single-digit day and month are accepted when typed in full: "1.2.2025" is 1 February
        // 2025.
        QTest::newRow("Tag und Monat einstellig")
            << QVariant(QStringLiteral("2024-03-25 00:00:00.000")) << "1.2.2025" << dt(2025, 2, 1);
        QTest::newRow("gleicher Monat, anderer Tag")
            << QVariant(QStringLiteral("2026-12-05 00:00:00.000")) << "31.12.2026" << dt(2026, 12, 31);
    }
    void ganzesDatumUeberschreiben()
    {
        QFETCH(QVariant, gespeichert);
        QFETCH(QString, getippt);
        QFETCH(QDateTime, erwartet);
        Melder m;
        Fenster fx;
        auto *f = fx.neu<TFrameEditDate>();
        f->StartwertSetzen(gespeichert);
        f->setFeldName(QStringLiteral("Datum1"));
        f->setFeldTyp(5);
        f->setEditSaveDatenAusFrame(m.callback());
        QVERIFY(fx.zeigen());

        // Ctrl+A in `neuerText` selects the whole date text, so the typed date replaces all of it,
        // whatever the field held before.
        neuerText(f->Edit_DateEdit1, getippt);
        QTest::keyClick(f->Edit_DateEdit1, Qt::Key_Return);
        // Saves a picture of the window only when the screenshot variable is set; it checks
        // nothing.
        bild(&fx.w, QStringLiteral("datum_getippt.png"));
        fx.verlassen();
        QCOMPARE(f->Edit_DateEdit1->date(), erwartet.date());
        // Typing a whole date into an empty field ticks the box, so the last report is not NULL.
        QVERIFY(f->CheckBox_Wert->isChecked());
        QVERIFY(!m.liste.isEmpty());
        QCOMPARE(m.liste.last().wert, QVariant(erwartet));
        QVERIFY(!m.liste.last().istNull);
    }

    void datumZeitRahmen()
    {
        Melder m;
        Fenster fx;
        int ignorieren = 0;
        auto *f = fx.neu<TFrameEditDateTime>();
        f->StartwertSetzen(QStringLiteral("2024-03-05 14:30:00.000"));
        // Unlike the date frame, the date-and-time frame keeps the time of day from the stored
        // value.
        QCOMPARE(f->FeldWertStart(), dt(2024, 3, 5, 14, 30));
        // The time part is enabled because the start value is not NULL.
        QVERIFY(f->Edit_DateTimeEdit1Zeit->isEnabled());
        QCOMPARE(f->Edit_DateTimeEdit1->text(), QStringLiteral("05.03.2024"));
        QCOMPARE(f->Edit_DateTimeEdit1Zeit->text(), QStringLiteral("14:30"));
        f->setFeldName(QStringLiteral("Datum3"));
        f->setFeldTyp(6);
        f->setEditSaveDatenAusFrame(m.callback());
        f->setEditFrameSendIgnoreAppEvent([&] { ++ignorieren; });
        QVERIFY(fx.zeigen());

        // Entering the control asks to ignore the app events.
        f->Edit_DateTimeEdit1Zeit->setFocus(Qt::TabFocusReason);
        QCOMPARE(ignorieren, 1);
        QVERIFY(m.liste.isEmpty());
        // The hour section is selected so "09" replaces the hour 14, giving 09:30 on the same day
        // once the frame is left.
        f->Edit_DateTimeEdit1Zeit->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(f->Edit_DateTimeEdit1Zeit, QStringLiteral("09"));
        fx.verlassen();
        QCOMPARE(m.liste.size(), 1);
        QCOMPARE(m.liste[0].wert, QVariant(dt(2024, 3, 5, 9, 30)));
        QVERIFY(!m.liste[0].istNull);

        // Clearing the box disables the time part and reports NULL; ticking enables it again.
        f->CheckBox_Wert->click();
        QVERIFY(!f->Edit_DateTimeEdit1Zeit->isEnabled());
        QVERIFY(f->Edit_DateTimeEdit1->isEnabled());
        QCOMPARE(m.liste.size(), 2);
        QVERIFY(m.liste[1].istNull);
        QCOMPARE(m.liste[1].wert, QVariant(dt(2024, 3, 5, 9, 30)));
        f->CheckBox_Wert->click();
        QVERIFY(f->Edit_DateTimeEdit1Zeit->isEnabled());
        QCOMPARE(m.liste.size(), 3);
        QVERIFY(!m.liste[2].istNull);

        // An empty start: unticked, time part disabled, today at midnight.
        auto *leer = fx.neu<TFrameEditDateTime>();
        leer->StartwertSetzen(QVariant());
        QVERIFY(!leer->CheckBox_Wert->isChecked());
        QVERIFY(!leer->Edit_DateTimeEdit1Zeit->isEnabled());
        QCOMPARE(leer->Wert(), heute());
        QCOMPARE(leer->FeldWertStart(), TFrameEditBasis::TagNull());
    }

    void zeitRahmen()
    {
        Melder m;
        Fenster fx;
        auto *f = fx.neu<TFrameEditTime>();
        // A stored time of day lies on day 0 and keeps that date; seconds the
        // control does not show are kept.
        f->StartwertSetzen(QStringLiteral("1899-12-30 14:30:15.250"));
        QCOMPARE(f->FeldWertStart(), QDateTime(QDate(1899, 12, 30), QTime(14, 30, 15, 250)));
        // The control shows only hours and minutes, yet the frame keeps the seconds and
        // milliseconds it does not show.
        QCOMPARE(f->Edit_TimeEdit1->text(), QStringLiteral("14:30"));
        f->setFeldName(QStringLiteral("Datum1"));
        f->setFeldTyp(12);
        f->setEditSaveDatenAusFrame(m.callback());
        QVERIFY(fx.zeigen());
        // Committing the untouched start value reports nothing.
        QVERIFY(f->WertUebernehmen());
        QVERIFY(m.liste.isEmpty());

        f->Edit_TimeEdit1->setFocus(Qt::TabFocusReason);
        // Typing "45" into the minute section changes 14:30:15.250 into 14:45:15.250; the date and
        // the hidden seconds are kept.
        f->Edit_TimeEdit1->setSelectedSection(QDateTimeEdit::MinuteSection);
        QTest::keyClicks(f->Edit_TimeEdit1, QStringLiteral("45"));
        QTest::keyClick(f->Edit_TimeEdit1, Qt::Key_Return);
        QCOMPARE(m.liste.size(), 1);
        QCOMPARE(m.liste[0].wert, QVariant(QDateTime(QDate(1899, 12, 30), QTime(14, 45, 15, 250))));
        QCOMPARE(m.liste[0].typ, 12);

        // Clearing the box reports NULL for the time frame as well.
        f->CheckBox_Wert->click();
        QCOMPARE(m.liste.size(), 2);
        QVERIFY(m.liste[1].istNull);

        // An empty start shows midnight and reports on today's date.
        auto *leer = fx.neu<TFrameEditTime>();
        leer->StartwertSetzen(QVariant());
        QVERIFY(leer->FeldWertStartIstNULL());
        QCOMPARE(leer->FeldWertStart(), TFrameEditBasis::TagNull());
        QVERIFY(!leer->CheckBox_Wert->isChecked());
        leer->setFeldName(QStringLiteral("Datum2"));
        leer->setFeldTyp(12);
        leer->setEditSaveDatenAusFrame(m.callback());
        // This frame is never shown and its box is unticked, so setting the time reports at once,
        // on today's date, with NULL.
        leer->Edit_TimeEdit1->setTime(QTime(7, 5));
        QCOMPARE(m.liste.size(), 3);
        QCOMPARE(m.liste[2].wert, QVariant(QDateTime(QDate::currentDate(), QTime(7, 5))));
        QVERIFY(m.liste[2].istNull);
    }

    // "Speichern" and the selection list commit the frame that holds the focus.
    void fokussierterRahmenWirdUebernommen()
    {
        Melder m;
        Fenster fx;
        auto *zahl = fx.neu<TFrameEdit>();
        auto *datum = fx.neu<TFrameEditDate>();
        zahl->StartwertSetzen(QStringLiteral("1"));
        datum->StartwertSetzen(QStringLiteral("2024-01-31"));
        zahl->setFeldName(QStringLiteral("Zahl1"));
        zahl->setFeldTyp(4);
        datum->setFeldName(QStringLiteral("Datum1"));
        datum->setFeldTyp(5);
        for (TFrameEditBasis *f : {static_cast<TFrameEditBasis *>(zahl), static_cast<TFrameEditBasis *>(datum)})
            f->setEditSaveDatenAusFrame(m.callback());
        // Both frames share one callback, so the report order shows which frame was committed.
        QVERIFY(fx.zeigen());

        // Nothing focused inside: nothing to do.
        fx.verlassen();
        QVERIFY(TFrameEditBasis::FokussiertenWertUebernehmen(&fx.w));
        QVERIFY(m.liste.isEmpty());

        // "1.5" is filtered to "1,5" under German rules; committing reports it, rewrites the edit
        // and leaves the focus where it was.
        neuerText(zahl->Edit_Wert, QStringLiteral("1.5"));
        QVERIFY(TFrameEditBasis::FokussiertenWertUebernehmen(&fx.w));
        QCOMPARE(m.texte(), QStringList{"1,5"});
        QCOMPARE(zahl->Edit_Wert->text(), QStringLiteral("1,5"));
        QVERIFY(zahl->Edit_Wert->hasFocus());

        // A date still being typed is taken as it stands.
        datum->Edit_DateEdit1->setFocus(Qt::TabFocusReason);
        // Typing "15" over the day section turns 31 January 2024 into 15 January; typing alone
        // adds no report.
        datum->Edit_DateEdit1->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(datum->Edit_DateEdit1, QStringLiteral("15"));
        QCOMPARE(m.liste.size(), 1);
        // The commit takes the date as it stands in the edit, reported with the date frame as
        // sender.
        QVERIFY(TFrameEditBasis::FokussiertenWertUebernehmen(&fx.w));
        QCOMPARE(m.liste.size(), 2);
        QCOMPARE(m.liste[1].wert, QVariant(dt(2024, 1, 15)));
        QCOMPARE(m.liste[1].sender, datum);
    }

    // A report the host refuses is offered again, and the commit says so.
    void abgelehnteMeldungWirdWiederholt()
    {
        Melder m;
        Fenster fx;
        // Every report in this part is refused, so the frame cannot treat any value as reported.
        m.annehmen = false;
        auto *f = fx.neu<TFrameEdit>();
        f->StartwertSetzen(QStringLiteral("A"));
        f->setFeldName(QStringLiteral("Text1"));
        f->setFeldTyp(1);
        f->setEditSaveDatenAusFrame(m.callback());
        QVERIFY(fx.zeigen());

        neuerText(f->Edit_Wert, QStringLiteral("B"));
        // The focused commit offers "B", the host refuses it, and the commit returns false.
        QVERIFY(!TFrameEditBasis::FokussiertenWertUebernehmen(&fx.w));
        // Leaving offers "B" again, since no value has been accepted; that is the second report.
        fx.verlassen();
        m.annehmen = true;
        // Now accepted: the first commit makes the third report and returns true; the second finds
        // "B" accepted and reports nothing, leaving exactly three.
        QVERIFY(f->WertUebernehmen());
        QVERIFY(f->WertUebernehmen());
        QCOMPARE(m.texte(), (QStringList{"B", "B", "B"}));

        // Without a callback a frame reports nothing and fails nothing.
        auto *ohne = fx.neu<TFrameMemo>();
        ohne->setFeldName(QStringLiteral("Memo1"));
        ohne->EditMemo->setPlainText(QStringLiteral("x"));
        QVERIFY(ohne->WertUebernehmen());
    }

    // A decimal text that reads as no number is not taken: the field goes
    // back to its last value, a hint says why, nothing is reported, and the
    // commit before a save fails so that the hint is seen.
    void dezimalUnlesbarWirdAbgelehnt()
    {
        Melder m;
        Fenster fx;
        auto *f = fx.neu<TFrameEdit>();
        // The label text and colour go through BezeichnungSetzen before the start value.
        f->BezeichnungSetzen(QStringLiteral("Betrag"), QColor(0x00, 0x00, 0x8B));
        f->StartwertSetzen(QStringLiteral("2,5"));
        f->setFeldName(QStringLiteral("Zahl2"));
        f->setFeldTyp(4);
        f->setEditSaveDatenAusFrame(m.callback());
        QVERIFY(fx.zeigen());
        // The height before any hint is shown, compared later to see the frame grow and shrink
        // back.
        const int hoehe = f->height();
        QVERIFY(f->Label_Hinweis->isHidden());

        // Refused against the start value.
        neuerText(f->Edit_Wert, QStringLiteral("12,50,3"));
        fx.verlassen();
        QVERIFY(m.liste.isEmpty());
        QCOMPARE(f->Edit_Wert->text(), QStringLiteral("2,5"));
        QVERIFY(!f->Label_Hinweis->isHidden());
        QCOMPARE(f->Label_Hinweis->text(), TFrameEdit::HinweisKeineZahl);
        // The frame is expected to grow so that the hint gets room below the field.
        QVERIFY(f->height() > hoehe); // the hint has room below the field
        bild(f, QStringLiteral("zahl-abgelehnt.png"));

        // Typing again takes the hint away; a credit is kept with its sign.
        neuerText(f->Edit_Wert, QStringLiteral("-250,75"));
        QVERIFY(f->Label_Hinweis->isHidden());
        fx.verlassen();
        QCOMPARE(m.texte(), QStringList{"-250,75"});
        QCOMPARE(f->height(), hoehe);

        // Refused again: back to the value last reported, not the start.
        neuerText(f->Edit_Wert, QStringLiteral("abc"));
        // A focused commit with unreadable text fails and restores "-250,75", the value last
        // reported, not the start "2,5".
        QVERIFY(!TFrameEditBasis::FokussiertenWertUebernehmen(&fx.w));
        QCOMPARE(f->Edit_Wert->text(), QStringLiteral("-250,75"));
        QVERIFY(!f->Label_Hinweis->isHidden());
        // Leaving after the refusal adds no report, because the field now holds the value already
        // reported.
        fx.verlassen();
        QCOMPARE(m.texte(), QStringList{"-250,75"});
        // The value shown now commits without a word.
        f->Edit_Wert->setFocus(Qt::TabFocusReason);
        // The restored value equals the last report, so the commit succeeds without a new one.
        QVERIFY(TFrameEditBasis::FokussiertenWertUebernehmen(&fx.w));
        QCOMPARE(m.liste.size(), 1);
    }

    // A memo stored with CR LF is compared in the memo's own form: left
    // untouched it reports nothing; edited it keeps CR LF; changed back it
    // reports the stored text itself.
    void memoMitCrLf()
    {
        Melder m;
        Fenster fx;
        // Lines are separated by CR LF and the last line holds a no-break space (U+00A0) between
        // "Dritte" and "Ende".
        const QString gespeichert = QStringLiteral("Erste\r\nZweite\r\nDritte\u00A0Ende");
        auto *f = fx.neu<TFrameMemo>();
        f->StartwertSetzen(gespeichert);
        f->setFeldName(QStringLiteral("Memo1"));
        f->setFeldTyp(2);
        f->setEditSaveDatenAusFrame(m.callback());
        QVERIFY(fx.zeigen());

        // Focusing and leaving without an edit, then committing, must report nothing: the
        // untouched memo compares equal to the stored text.
        f->EditMemo->setFocus(Qt::TabFocusReason);
        fx.verlassen();
        QVERIFY(f->WertUebernehmen());
        QVERIFY(m.liste.isEmpty());

        f->EditMemo->setFocus(Qt::TabFocusReason);
        f->EditMemo->moveCursor(QTextCursor::End);
        QTest::keyClicks(f->EditMemo, QStringLiteral("!"));
        fx.verlassen();
        // After the edit the report keeps CR LF between lines, while the no-break space comes back
        // as an ordinary space.
        QCOMPARE(m.texte(), QStringList{"Erste\r\nZweite\r\nDritte Ende!"});

        f->EditMemo->setFocus(Qt::TabFocusReason);
        f->EditMemo->moveCursor(QTextCursor::End);
        // Backspace removes the "!" again; the memo now matches the stored text, and the report
        // carries the stored text itself, no-break space included.
        QTest::keyClick(f->EditMemo, Qt::Key_Backspace);
        fx.verlassen();
        QCOMPARE(m.liste.size(), 2);
        QCOMPARE(m.liste[1].wert.toString(), gespeichert);
    }

    // Closing the editor deletes frames that may hold the focus and typed text.
    void abbauMeldetNichts()
    {
        Melder m;
        Fenster fx;
        // The text frame keeps its empty start value and no type; only the typed text below
        // differs from it.
        auto *text = fx.neu<TFrameEdit>();
        auto *datum = fx.neu<TFrameEditDate>();
        text->setFeldName(QStringLiteral("Text1"));
        datum->setFeldName(QStringLiteral("Datum1"));
        datum->StartwertSetzen(QStringLiteral("2024-01-31"));
        for (TFrameEditBasis *f : {static_cast<TFrameEditBasis *>(text), static_cast<TFrameEditBasis *>(datum)})
            f->setEditSaveDatenAusFrame(m.callback());
        QVERIFY(fx.zeigen());
        neuerText(text->Edit_Wert, QStringLiteral("getippt"));
        // Deleting a frame that holds the focus and unreported text must not report.
        delete text;
        datum->Edit_DateEdit1->setFocus(Qt::TabFocusReason);
        datum->Edit_DateEdit1->setSelectedSection(QDateTimeEdit::DaySection);
        // Typing a new day leaves the date frame with an unreported change, then it too is deleted
        // while focused.
        QTest::keyClicks(datum->Edit_DateEdit1, QStringLiteral("15"));
        delete datum;
        QVERIFY(m.liste.isEmpty());
    }

    void tastaturTypJeFeldTyp()
    {
        // Created without a parent or window; setting the type alone is expected to set the input
        // hints.
        TFrameEdit f;
        f.setFeldTyp(3);
        QCOMPARE(f.Edit_Wert->inputMethodHints(), Qt::ImhDigitsOnly);
        f.setFeldTyp(9);
        QCOMPARE(f.Edit_Wert->inputMethodHints(), Qt::ImhEmailCharactersOnly);
        // Type 1 does not reset the hints, so the e-mail hint set for type 9 is still in place.
        f.setFeldTyp(1); // other types leave it as it was
        QCOMPARE(f.Edit_Wert->inputMethodHints(), Qt::ImhEmailCharactersOnly);
    }

    // The six frames stacked as the editor shows them, at their design heights.
    void sechsRahmenUntereinander()
    {
        // The scroll area owns the content widget after setWidget, and the layout reparents each
        // frame into it.
        QScrollArea bereich;
        auto *inhalt = new QWidget;
        auto *lay = new QVBoxLayout(inhalt);
        // Zero margins and spacing make each frame's top edge the sum of the heights above it.
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        auto *edit = new TFrameEdit;
        auto *memo = new TFrameMemo;
        auto *combo = new TFrameEditCombo;
        auto *datum = new TFrameEditDate;
        auto *datumZeit = new TFrameEditDateTime;
        auto *zeit = new TFrameEditTime;
        const QColor blau(0x00, 0x00, 0x8B);
        edit->BezeichnungSetzen(QStringLiteral("Betrag"), blau);
        edit->StartwertSetzen(TFrameEdit::ZahlText(5678.25));
        memo->BezeichnungSetzen(QStringLiteral("Bemerkung"), blau);
        memo->StartwertSetzen(QStringLiteral("Erste Zeile\nzweite Zeile einer längeren Bemerkung, die umbricht, "
                                             "weil sie breiter ist als das Feld"));
        combo->BezeichnungSetzen(QStringLiteral("Farbe"), blau);
        combo->StartwertSetzen(QStringLiteral("Rot"));
        combo->Edit_ComboEdit->setEnabled(false);
        datum->BezeichnungSetzen(QStringLiteral("Lieferdatum"), blau);
        datum->StartwertSetzen(QStringLiteral("2024-03-05"));
        datumZeit->BezeichnungSetzen(QStringLiteral("Termin"), blau);
        datumZeit->StartwertSetzen(QVariant());
        zeit->BezeichnungSetzen(QStringLiteral("Beginn"), blau);
        zeit->StartwertSetzen(QStringLiteral("1899-12-30 07:45:00.000"));
        // The expected design height of each frame, in layout order; they sum to 538 pixels, which
        // fits the 560-pixel area, and the stretch below takes the rest.
        const QList<QPair<QWidget *, int>> hoehen{{edit, 64},  {memo, 192},     {combo, 65},
                                                  {datum, 73}, {datumZeit, 73}, {zeit, 71}};
        // Only the widget is used in this loop; the heights are checked after showing.
        for (const auto &[w, h] : hoehen)
            lay->addWidget(w);
        lay->addStretch();
        bereich.setWidget(inhalt);
        bereich.setWidgetResizable(true);
        bereich.resize(400, 560);
        bereich.show();
        // Sizes and positions are only settled once the area is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&bereich));

        // Trace: y runs 0, 64, 256, 321, 394, 467, so the time frame sits at 467 and ends at 538.
        int y = 0;
        for (const auto &[w, h] : hoehen) {
            QCOMPARE(w->height(), h);
            QCOMPARE(w->y(), y);
            QCOMPARE(w->width(), inhalt->width());
            y += h;
        }
        // The list button ends at least 20 pixels inside the frame's right edge and starts right
        // of the edit.
        QVERIFY(combo->Button1->geometry().right() <= combo->width() - 20);
        QVERIFY(combo->Button1->geometry().left() > combo->Edit_ComboEdit->geometry().right());

        // The pictures are taken only when this variable is set; the second one shows the frames
        // after their boxes and the combo edit are switched.
        const QString ordner = qEnvironmentVariable("SORVANTO_SHOT_DIR");
        if (!ordner.isEmpty()) {
            QVERIFY(bereich.grab().save(ordner + QStringLiteral("/frames-stapel.png")));
            datum->CheckBox_Wert->setChecked(false);
            datumZeit->CheckBox_Wert->setChecked(true);
            combo->Edit_ComboEdit->setEnabled(true);
            QVERIFY(bereich.grab().save(ordner + QStringLiteral("/frames-stapel-umgeschaltet.png")));
        }
    }
};

// QTEST_MAIN creates the application object that the widgets need and runs every private slot as a
// test.
QTEST_MAIN(TestFrames)
#include "tst_frames.moc"
