/*
 * Shows a list of TListenEintrag entries as a flat Qt model and paints them with TListenDelegate.
 * Entries come from Add(), either one by one with insert signals, or inside a
 * BeginUpdate/EndUpdate bracket where the whole change is one model reset. Headers and plain
 * entries get different roles, flags, heights and painting. The delegate reads the entry straight
 * from the model and draws at the positions and heights already stored on it.
 */
#include "records/ListenModell.h"

#include <QPainter>
#include <QPainterPath>

int TListenModell::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the root has rows.
    return parent.isValid() ? 0 : Count();
}

QVariant TListenModell::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= Count())
        return {};
    const TListenEintrag &e = Eintrag(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return e.IstHeader ? e.HeaderText : e.Text1;
    case Qt::AccessibleDescriptionRole: {
        // Blank parts are skipped, so a Bezeichnung "Name" with a Text2 of "  " gives just "Name".
        QStringList teile;
        if (!e.Bezeichnung.trimmed().isEmpty())
            teile << e.Bezeichnung;
        if (!e.Text2.trimmed().isEmpty())
            teile << e.Text2;
        return teile.join(QStringLiteral(", "));
    }
    case Qt::ToolTipRole:
        return {};
    case Qt::SizeHintRole:
        // A width of -1 leaves the width to the view. Headers always take the delegate's fixed
        // height.
        return QSize(-1, e.IstHeader ? TListenDelegate::HeaderHoehe : e.Hoehe);
    case Text1Rolle:
        return e.Text1;
    case BezeichnungRolle:
        return e.Bezeichnung;
    case Text2Rolle:
        return e.Text2;
    case TextDatenTypRolle:
        return e.TextDatenTyp;
    case TagRolle:
        return e.Tag;
    case TagStringRolle:
        return e.TagString;
    case IstHeaderRolle:
        return e.IstHeader;
    case AccessoryRolle:
        return e.AccessoryVisible;
    default:
        return {};
    }
}

Qt::ItemFlags TListenModell::flags(const QModelIndex &index) const
{
    // Qt asks about rows of the old list while the model is being rebuilt
    // (focus moving during a fill): a row past the end is simply empty.
    if (!index.isValid() || index.row() < 0 || index.row() >= Count())
        return Qt::NoItemFlags;
    // Headers are neither chosen nor selected, but screen readers still read them.
    if (Eintrag(index.row()).IstHeader)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TListenModell::BeginUpdate()
{
    // The updates nest. Only the outermost BeginUpdate starts the reset, so two Begins then two
    // Ends give one begin/end pair.
    if (FUpdate++ == 0)
        beginResetModel();
}

void TListenModell::EndUpdate()
{
    // An EndUpdate without a matching Begin is ignored, so the counter never goes below zero.
    if (FUpdate == 0)
        return;
    if (--FUpdate == 0)
        endResetModel();
}

void TListenModell::EndAllUpdates()
{
    // This closes every open bracket at once with the one endResetModel that the outermost begin
    // needs.
    if (FUpdate > 0) {
        FUpdate = 0;
        endResetModel();
    }
}

void TListenModell::Clear()
{
    // Inside a bracket, the reset already started covers the clear.
    if (FUpdate > 0) {
        FEintraege.clear();
        return;
    }
    beginResetModel();
    FEintraege.clear();
    endResetModel();
}

TListenEintrag &TListenModell::Add()
{
    if (FUpdate > 0) {
        FEintraege.emplace_back();
        return FEintraege.back();
    }
    // Inserting at Count() appends one row, so first and last are both the new index.
    beginInsertRows({}, Count(), Count());
    FEintraege.emplace_back();
    endInsertRows();
    return FEintraege.back();
}

void TListenModell::GeometrieGeaendert()
{
    // Inside a bracket, the closing reset lays the rows out anyway.
    if (FUpdate > 0 || FEintraege.empty())
        return;
    // The pair makes views ask the rows' sizes again after the entries' heights changed, without a
    // reset.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

// TListenDelegate

namespace {
QFont pixelFont(int px, bool fett = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(fett);
    return f;
}
} // namespace

QFont TListenDelegate::FontText1()
{
    return pixelFont(16);
}
QFont TListenDelegate::FontBezeichnung()
{
    return pixelFont(11);
}
QFont TListenDelegate::FontText2()
{
    return pixelFont(13);
}
QFont TListenDelegate::FontHeader()
{
    return pixelFont(13, true);
}

QSize TListenDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize s = index.data(Qt::SizeHintRole).toSize();
    // The width follows the view, or 200 while the option has none yet.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 200, s.height());
}

void TListenDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Another model, or a row past the end, draws nothing.
    const auto *modell = qobject_cast<const TListenModell *>(index.model());
    if (!modell || index.row() < 0 || index.row() >= modell->Count())
        return;
    const TListenEintrag &e = modell->Eintrag(index.row());
    const QRect r = option.rect;
    painter->save();
    painter->setClipRect(r);

    if (e.IstHeader) {
        // Headers carry the theme's background colour as text: a light text
        // gets a dark band, a dark text a light one.
        const bool hellerText = qGray(e.FarbeHeader) > 128;
        // For example, a white header text (gray 255) gets the dark band.
        painter->fillRect(r, hellerText ? QColor(0x5D, 0x66, 0x60) : QColor(0xE6, 0xE6, 0xE6));
        painter->setFont(FontHeader());
        painter->setPen(QColor::fromRgba(e.FarbeHeader));
        painter->drawText(r.adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(e.HeaderText, Qt::ElideRight, r.width() - 20));
        // Restoring before the early return keeps save() and restore() paired.
        painter->restore();
        return;
    }

    if (option.state & QStyle::State_Selected)
        painter->fillRect(r, QColor(0x2F, 0x9F, 0xF2, 40));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(r, QColor(0, 0, 0, 8));

    const int x0 = r.left();
    const int y0 = r.top();

    if (e.BildVisible && !e.Bild.isNull()) {
        // Images of this data type span the row, minus 60 px at the right and 5 px at top and
        // bottom.
        if (e.TextDatenTyp == QLatin1String("-2000")) {
            // The signature fills the entry, keeping its proportions.
            const QRect ziel(x0 + 10, y0 + 5, r.width() - 60, r.height() - 10);
            // The image keeps its proportions and is drawn from the top-left, so any spare room is
            // left at the right or bottom.
            const QImage s = e.Bild.scaled(ziel.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter->drawImage(ziel.topLeft(), s);
        } else {
            // Other images fit a 45×45 box centred in height. A row 80 px high puts its top at y0
            // + 17.
            const int h = 45;
            const QRect ziel(x0 + 5, y0 + (r.height() - h) / 2, 45, h);
            painter->drawImage(ziel, e.Bild.scaled(ziel.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }

    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    if (!e.Bezeichnung.isEmpty()) {
        painter->setFont(FontBezeichnung());
        painter->setPen(QColor::fromRgba(e.FarbeBezeichnung));
        painter->drawText(QRect(x0 + 10, y0 + 4, e.Text1Breite, e.BezeichnungHoehe), flags, e.Bezeichnung);
    }
    if (!e.Text1.isEmpty()) {
        painter->setFont(FontText1());
        painter->setPen(QColor::fromRgba(e.FarbeText1));
        painter->drawText(QRect(x0 + e.Text1X, y0 + e.Text1Y, e.Text1Breite, e.Text1Hoehe), flags, e.Text1);
    }
    // Text2 is drawn only when the layout gave it height and it is not blank.
    if (e.Text2Hoehe > 0 && !e.Text2.trimmed().isEmpty()) {
        painter->setFont(FontText2());
        painter->setPen(QColor::fromRgba(e.FarbeText2));
        painter->drawText(QRect(x0 + 10, y0 + e.Text2Y, e.Text1Breite, e.Text2Hoehe), flags, e.Text2);
    }
    if (e.AccessoryVisible) {
        // A chevron: the entry leads further.
        painter->setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(0x9A, 0x9A, 0x9A));
        pen.setWidthF(2.0);
        painter->setPen(pen);
        // The chevron's tip is 13 px from the right edge and its arms reach 7 px up and down.
        const int cx = r.right() - 16;
        const int cy = r.center().y();
        QPainterPath p;
        p.moveTo(cx - 4, cy - 7);
        p.lineTo(cx + 3, cy);
        p.lineTo(cx - 4, cy + 7);
        painter->drawPath(p);
    }
    // The separator starts 10 px in, under the text column.
    painter->setPen(QColor(0xDD, 0xDD, 0xDD));
    painter->drawLine(r.left() + 10, r.bottom(), r.right(), r.bottom());
    painter->restore();
}
