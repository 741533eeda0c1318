#pragma once
// Draws an entry of the stored-login picker: the item text on the first
// line, the detail (in its own colour) below, a divider line at the bottom.

#include <QStyledItemDelegate>

class TAuswahlItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int ItemHoehe = 50;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
