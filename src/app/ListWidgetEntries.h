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

    void clear() override;
    void append(const QList<ListEntry> &entries) override;
    void prependLine(const QString &line) override;

private:
    explicit ListWidgetEntries(QListWidget *widget);
    QListWidget *m_widget;
};
