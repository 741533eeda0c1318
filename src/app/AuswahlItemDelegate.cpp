/*
 * Paints each picker row by hand, with its own background, a divider and one or two text lines,
 * and gives every row the same fixed height.
 */
#include "app/AuswahlItemDelegate.h"

#include "app/ListWidgetEntries.h"

#include <QPainter>

void TAuswahlItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // save and restore keep the pen and font changes below from reaching whatever the view paints
    // next.
    painter->save();
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(r, selected ? QColor(0xDD, 0xEE, 0xFB) : QColor(Qt::white));
    painter->setPen(QColor(0xE4, 0xE4, 0xD6));
    painter->drawLine(r.bottomLeft() + QPoint(14, 0), r.bottomRight());

    // With the 50-pixel row height the text area is 40 pixels high. The upper line gets 22 pixels
    // (5 to 26) and the lower line the rest (26 to 44), so the two share one pixel row.
    const QRect inner = r.adjusted(16, 5, -16, -5);
    QFont f = option.font;
    f.setPixelSize(16);
    painter->setFont(f);
    const QVariant fg = index.data(Qt::ForegroundRole);
    painter->setPen(fg.canConvert<QBrush>() ? fg.value<QBrush>().color() : QColor(Qt::black));
    const QString text = index.data(Qt::DisplayRole).toString();
    const QString detail = index.data(ListWidgetEntries::AuswahlDetailRole).toString();
    if (detail.isEmpty()) {
        painter->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text);
    } else {
        const QRect oben(inner.left(), inner.top(), inner.width(), inner.height() / 2 + 2);
        const QRect unten(inner.left(), oben.bottom(), inner.width(), inner.bottom() - oben.bottom());
        painter->drawText(oben, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, oben.width()));
        f.setPixelSize(13);
        painter->setFont(f);
        const QVariant dc = index.data(ListWidgetEntries::AuswahlDetailColorRole);
        painter->setPen(dc.canConvert<QColor>() ? dc.value<QColor>() : QColor(0x59, 0x63, 0x5B));
        painter->drawText(unten, Qt::AlignLeft | Qt::AlignVCenter, detail);
    }
    painter->restore();
}

QSize TAuswahlItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The index is ignored: every row is ItemHoehe high and as wide as the view offers.
    return {option.rect.width(), ItemHoehe};
}
