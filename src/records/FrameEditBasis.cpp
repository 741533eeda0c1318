#include "records/FrameEditBasis.h"

#include "platform/field.h"
#include "platform/logging.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QVBoxLayout>

TFrameEditBasis::TFrameEditBasis(int Hoehe, int RandRechts, int AbstandEingabe, QWidget *parent)
    : QFrame(parent), Bezeichnung(new QLabel(this)), FInhalt(new QVBoxLayout(this))
{
    // Frames stack in the editor's scroll box at their design height and
    // take the box's width.
    setFixedHeight(Hoehe);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A host's style may give line edits a larger padding and minimum height
    // than the frame's design height leaves room for: the frame's own rules
    // win over inherited ones, so the input is never cut off.
    setStyleSheet(QStringLiteral("QLineEdit { padding: 1px 6px; min-height: 0px; border-radius: 4px; }"
                                 "QLineEdit:focus { padding: 0px 5px; }"));
    FInhalt->setContentsMargins(16, 8, RandRechts, 4);
    FInhalt->setSpacing(AbstandEingabe);

    Bezeichnung->setObjectName(QStringLiteral("Bezeichnung"));
    Bezeichnung->setFixedHeight(24);
    Bezeichnung->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont f = Bezeichnung->font();
    f.setPixelSize(11);
    Bezeichnung->setFont(f);
    BezeichnungSetzen(QString(), QColor(0x00, 0x00, 0x8B));
    FInhalt->addWidget(Bezeichnung);
}

TFrameEditBasis::~TFrameEditBasis()
{
    // A control that loses the focus while it is being deleted reports
    // nothing: the editor commits before it closes, and the subclass this
    // frame's handlers belong to is already gone.
    FFeldName.clear();
    for (QObject *kind : findChildren<QObject *>())
        kind->disconnect(this);
}

void TFrameEditBasis::BezeichnungSetzen(const QString &Text, const QColor &Farbe)
{
    Bezeichnung->setText(Text);
    QPalette p = Bezeichnung->palette();
    p.setColor(QPalette::WindowText, Farbe);
    Bezeichnung->setPalette(p);
}

void TFrameEditBasis::StartSetzen(const QVariant &Wert, bool IstNULL)
{
    FStartWert = Wert;
    FStartIstNULL = IstNULL;
    FGemeldet = false;
    FGemeldetWert.clear();
    FGemeldetIstNULL = false;
}

bool TFrameEditBasis::Melden(const QVariant &Wert, bool WertIstNULL)
{
    if (FFeldName.isEmpty())
        return true;
    const QVariant &basis = FGemeldet ? FGemeldetWert : FStartWert;
    const bool basisIstNULL = FGemeldet ? FGemeldetIstNULL : FStartIstNULL;
    if (Wert == basis && WertIstNULL == basisIstNULL)
        return true;
    if (!FEditSaveDatenAusFrame)
        return true;
    if (!FEditSaveDatenAusFrame(this, FFeldName, FFeldTyp, Wert, WertIstNULL))
        return false;
    FGemeldet = true;
    FGemeldetWert = Wert;
    FGemeldetIstNULL = WertIstNULL;
    return true;
}

bool TFrameEditBasis::FokussiertenWertUebernehmen(QWidget *Bereich)
{
    QWidget *fokus = QApplication::focusWidget();
    if (!Bereich || !fokus || !Bereich->isAncestorOf(fokus))
        return true;
    for (QWidget *w = fokus; w && w != Bereich; w = w->parentWidget()) {
        if (auto *frame = qobject_cast<TFrameEditBasis *>(w))
            return frame->WertUebernehmen();
    }
    return true;
}

QDateTime TFrameEditBasis::TagNull()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QCheckBox *TFrameEditBasis::NullCheckBoxErzeugen()
{
    auto *box = new QCheckBox(this);
    box->setObjectName(QStringLiteral("CheckBox_Wert"));
    box->setToolTip(QStringLiteral("Mit Haken wird der Wert gespeichert, ohne Haken bleibt das Feld leer"));
    box->setAccessibleName(QStringLiteral("Wert eintragen"));
    return box;
}

void TFrameEditBasis::LeerAnzeigen(QWidget *Eingabe, bool Leer)
{
    // Colours of the application's palette, so a window's own theme holds.
    const QPalette app = QApplication::palette(Eingabe);
    const QColor farbe = Leer ? app.color(QPalette::Disabled, QPalette::Text)
                              : app.color(QPalette::Active, QPalette::Text);
    // Through a style sheet of the control's own: the frame's sheet styles
    // the line edit inside a date or time edit, and a palette set on the
    // control no longer reaches that line edit once it is styled.
    Eingabe->setStyleSheet(QStringLiteral("QAbstractSpinBox, QLineEdit { color: %1; }").arg(farbe.name()));
}

QDateTime TFrameEditBasis::GespeichertAlsDatum(const QVariant &Gespeichert) const
{
    const platform::Field feld(FeldName(), Gespeichert);
    if (feld.isNull())
        return {};
    const QDateTime dt = feld.asDateTime();
    if (!dt.isValid())
        qCWarning(lcRecords) << "editor frame" << objectName() << "start value is no date, shown as empty";
    return dt;
}

QString TFrameEditBasis::DatumsFormat()
{
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    if (!f.contains(QLatin1String("yyyy")))
        f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}

QString TFrameEditBasis::UhrzeitFormat()
{
    return QLocale().timeFormat(QLocale::ShortFormat);
}
