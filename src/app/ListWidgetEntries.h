#pragma once
// The entry list of a QListWidget: items with the picker's data roles, log
// lines sized for word wrap. One per widget, owned by it.

#include "store/EntryList.h"

class QListWidget;

class ListWidgetEntries : public EntryList {
    Q_OBJECT
public:
    // The widget's entry list, made on first use.
    static ListWidgetEntries *of(QListWidget *widget);

    // Item data of the stored-login picker: the item text (Qt::DisplayRole,
    // company name) is in black; the detail is the user short name, drawn in
    // the caption colour; the tag is the company PIN.
    static constexpr int AuswahlDetailRole = Qt::UserRole + 1;      // QString
    static constexpr int AuswahlDetailColorRole = Qt::UserRole + 2; // QColor
    static constexpr int AuswahlTagRole = Qt::UserRole + 3;         // int
    static constexpr int AuswahlTagStringRole = Qt::UserRole + 4;   // QString

    void clear() override;
    void append(const QList<ListEntry> &entries) override;
    void prependLine(const QString &line) override;

private:
    explicit ListWidgetEntries(QListWidget *widget);
    QListWidget *m_widget;
};
