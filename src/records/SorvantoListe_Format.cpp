// How entries look: the layout rule, text measuring, colour letters and the
// display text of a value by field type.

#include "records/SorvantoListe.h"

#include "platform/logging.h"
#include "platform/ui/TextHeight.h"
#include "records/ListenModell.h"
#include "tables/ListIdsFieldTypes.h"

#include <QFontMetrics>
#include <QListView>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace fieldtype = tables::fieldtype;

namespace {
// The locale's short date with a four-digit year ("05.03.2024").
QString shortDateFormat()
{
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    if (!f.contains(QLatin1String("yyyy")))
        f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}

// The locale's long clock format without the time zone ("14:30:00").
QString clockFormat()
{
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    f.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    return f.trimmed();
}

QDateTime dateTimeOf(const QVariant &v)
{
    return platform::Field(QString(), v).asDateTime();
}
} // namespace

// layout rule

int TSorvantoListe::TextHoeheBerechnen(const QFont &Font, const QString &Text, double Breite) const
{
    // Most entries are one short line: that height needs no text layout. A
    // list fill measures a few hundred texts.
    const QFontMetrics fm(Font);
    if (!Text.isEmpty() && !Text.contains(QLatin1Char('\n')) && fm.horizontalAdvance(Text) < static_cast<int>(Breite))
        return fm.height();
    return platform::ui::GetTextHeight(Font, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Breite, Text);
}

void TSorvantoListe::ListView_RechtsUpdateObjects(QListView *Sender, TListenEintrag &AItem)
{
    const int w = TextBreite(Sender);
    const bool detail = !bListenAnsicht && Sender->objectName().toUpper() != QLatin1String("LISTVIEW_LINKS");
    if (AItem.IstHeader) {
        AItem.FarbeHeader = FColorHintergrund ? FColorHintergrund : AItem.FarbeHeader;
        AItem.Hoehe = TListenDelegate::HeaderHoehe;
        return;
    }
    const int art = AItem.TextDatenTyp.toInt();
    if (AItem.TextDatenTyp == QLatin1String("-2000")) {
        AItem.BildVisible = true;
        AItem.Hoehe = 100;
        AItem.AccessoryVisible = false;
        return;
    }
    if (AItem.TextDatenTyp == QLatin1String("-3000")) {
        AItem.AccessoryVisible = true;
        AItem.Text1X = 60;
        AItem.Text1Breite = qMax(10, w - 60);
        AItem.Text1Y = 10;
        AItem.Text1Hoehe = TextHoeheBerechnen(TListenDelegate::FontText1(), AItem.Text1, AItem.Text1Breite);
        AItem.BildVisible = true;
        AItem.Hoehe = AItem.Text1Hoehe + 40;
        AItem.Text2Hoehe = 0;
        return;
    }
    if (FColorBeschriftung)
        AItem.FarbeBezeichnung = FColorBeschriftung;
    AItem.Text1X = 10;
    AItem.Text1Breite = w;
    if (AItem.TextDatenTyp == QLatin1String("-1000")) {
        AItem.Text1Y = 20;
        AItem.Text1Hoehe = TextHoeheBerechnen(TListenDelegate::FontText1(), AItem.Text1, w);
        AItem.AccessoryVisible = true;
        AItem.Hoehe = AItem.Text1Hoehe + 40;
        AItem.Text2Hoehe = 0;
        return;
    }
    // Lists, records, field values and the pending notice.
    if (detail && !AItem.TextDatenTyp.isEmpty())
        AItem.AccessoryVisible = art >= 7 && art <= 10;
    AItem.Text1Y = 20;
    AItem.Text1Hoehe = AItem.Text1.isEmpty() ? 0 : TextHoeheBerechnen(TListenDelegate::FontText1(), AItem.Text1, w);
    AItem.Text2Y = AItem.Text1Y + AItem.Text1Hoehe;
    AItem.Text2Hoehe = 0;
    if (!AItem.Text2.trimmed().isEmpty())
        AItem.Text2Hoehe = TextHoeheBerechnen(TListenDelegate::FontText2(), AItem.Text2, w);
    AItem.Hoehe = AItem.BezeichnungHoehe + AItem.Text1Hoehe + AItem.Text2Hoehe + 20;
}

QRgb TSorvantoListe::FarbeAusCode(const QString &Code) const
{
    if (Code == QLatin1String("R"))
        return 0xFFE94130;
    if (Code == QLatin1String("G"))
        return 0xFF08B26F;
    if (Code == QLatin1String("B"))
        return 0xFF2F9FF2;
    if (Code == QLatin1String("V"))
        return 0xFF947793;
    return QXUStyleBookVorhanden ? 0xFF49534B : 0xFF000000;
}

// value formatting

namespace {
// One value on its way to the display, with the kind of column that holds it.
struct DisplayValue {
    const QVariant &value;
    const platform::Field &field;
    bool isNull;
    bool numberColumn;
    bool dateColumn;

    // The value as its column holds it: a date column's date (with its
    // time when it has one), a number column's number without group
    // separators, anything else as text.
    QString asText() const
    {
        if (isNull)
            return {};
        if (dateColumn) {
            const QDateTime dt = dateTimeOf(value);
            if (dt.isValid())
                return dt.time() == QTime(0, 0)
                           ? QLocale().toString(dt.date(), shortDateFormat())
                           : QLocale().toString(dt, shortDateFormat() + QLatin1Char(' ') + clockFormat());
        }
        if (numberColumn) {
            const double d = field.asFloat();
            return QLocale().toString(d, 'g', 15).remove(QLocale().groupSeparator());
        }
        return field.asString();
    }
};

// A date, date-and-time or time field: in a date column the part its type
// names (empty when the column holds no valid date), elsewhere as text.
QString dateFieldText(int FeldTyp, const DisplayValue &w)
{
    if (!w.dateColumn)
        return w.asText();
    const QDateTime dt = dateTimeOf(w.value);
    if (!dt.isValid())
        return {};
    switch (FeldTyp) {
    case fieldtype::Date:
        return QLocale().toString(dt.date(), shortDateFormat());
    case fieldtype::DateTime:
        return w.asText();
    case fieldtype::Time:
        return QLocale().toString(dt.time(), clockFormat());
    default:
        return {};
    }
}
} // namespace

void TSorvantoListe::FeldWertFormatieren(const QVariant &Value, int FeldTyp, int PFD_Key, const QString &FeldName,
                                         QString &Ergebnis)
{
    Ergebnis.clear();
    const bool istNull = !Value.isValid() || Value.isNull();
    const platform::Field feld(FeldName, Value);
    const bool zahlSpalte = FeldName.startsWith(QLatin1String("Zahl"), Qt::CaseInsensitive);
    const bool datumSpalte = FeldName.startsWith(QLatin1String("Datum"), Qt::CaseInsensitive);
    const DisplayValue wert{Value, feld, istNull, zahlSpalte, datumSpalte};
    try {
        switch (FeldTyp) {
        case fieldtype::Text:
        case fieldtype::Memo:
        case fieldtype::Address:
        case fieldtype::Phone:
        case fieldtype::Email:
        case fieldtype::Web:
        case fieldtype::LongText:
            Ergebnis = wert.asText();
            break;
        case fieldtype::Integer:
            if (zahlSpalte) {
                if (!istNull)
                    Ergebnis = QLocale().toString(static_cast<qlonglong>(std::llround(feld.asFloat())));
                Ergebnis.remove(QLocale().groupSeparator());
            } else {
                Ergebnis = wert.asText();
            }
            break;
        case fieldtype::Decimal:
            if (zahlSpalte) {
                if (!istNull) {
                    const int stellen =
                        qMax(0, DezimalStellenLesen(FFuellListe >= 0 ? FFuellListe : ListenID, PFD_Key));
                    Ergebnis = QLocale().toString(feld.asFloat(), 'f', stellen);
                }
            } else {
                Ergebnis = wert.asText();
            }
            break;
        case fieldtype::Date:
        case fieldtype::DateTime:
        case fieldtype::Time:
            Ergebnis = dateFieldText(FeldTyp, wert);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        // A value that cannot be shown stays empty; the rest of the detail is shown.
        qCWarning(lcRecords) << "value of" << FeldName << "not shown:" << e.what();
        Ergebnis.clear();
    }
}
