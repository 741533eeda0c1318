/*
 * Captures log lines in process-wide state shared by all instances; only one capture may be active
 * at a time, as the constructor asserts.
 */
#include "support/LogCapture.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_mutex;
QList<LogCapture::Line> g_lines;
bool g_active = false;
QtMessageHandler g_previous = nullptr;

void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&g_mutex);
        // The category falls back to "default" when the context has none.
        if (g_active)
            g_lines.append({QString::fromUtf8(context.category ? context.category : "default"), type, text});
        previous = g_previous;
    }
    // The previous handler is called after the lock is released, so forwarding never holds the
    // mutex.
    if (previous)
        previous(type, context, text);
}

} // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&g_mutex);
    Q_ASSERT(!g_active);
    g_lines.clear();
    g_active = true;
    g_previous = qInstallMessageHandler(handler);
}

LogCapture::~LogCapture()
{
    // The previous handler is restored before the lines are cleared, so no new line arrives for a
    // closed capture.
    qInstallMessageHandler(g_previous);
    QMutexLocker lock(&g_mutex);
    g_active = false;
    g_previous = nullptr;
    g_lines.clear();
}

QList<LogCapture::Line> LogCapture::lines() const
{
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

QStringList LogCapture::texts(const QString &category) const
{
    QStringList r;
    for (const Line &l : lines())
        if (l.category == category)
            r << l.text;
    return r;
}

QString LogCapture::all() const
{
    QString r;
    for (const Line &l : lines())
        r += l.category + QStringLiteral(": ") + l.text + u'\n';
    return r;
}
