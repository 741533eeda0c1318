#pragma once
// Every log line written while the object lives, from any thread, with its
// category. Lines still reach the handler that was installed before (the
// test's own output), so a failing test shows them.

#include <QList>
#include <QString>
#include <QStringList>

class LogCapture {
public:
    struct Line {
        QString category;
        QtMsgType type;
        QString text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Line> lines() const;
    // The texts of the lines of one category ("sorvanto.store").
    QStringList texts(const QString &category) const;
    // Every line as "category: text", one per line, to search for what must
    // never be written.
    QString all() const;
};
