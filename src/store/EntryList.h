#pragma once
// A list the app shows and the data module fills: the login picker's entries
// and the lines of the log. The app hands the data module one of these in
// place of its widget, so the store needs no widgets; it lives as long as
// the widget it stands for, and whoever keeps a pointer to it holds a
// QPointer. How an entry looks (colours, sizes) is the app's.

#include <QList>
#include <QObject>
#include <QString>

struct ListEntry {
    QString text;
    QString detail;
    int tag = 0;
    QString tagText;
};

class EntryList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void clear() = 0;
    virtual void append(const QList<ListEntry> &entries) = 0;
    // A log line at the top, newest first.
    virtual void prependLine(const QString &line) = 0;
};
