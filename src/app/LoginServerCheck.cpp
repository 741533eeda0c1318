/*
 * Runs the server login check on a thread made for each start() call. The thread builds its own
 * remote database client and fills a result shared with the finish handler. The thread's finished
 * signal reaches the owner's thread through a queued connection, where the handler reads that
 * result. m_thread holds the latest thread: running(), interrupt() and stop() act on it, and it is
 * cleared when that thread's finish handler runs. Each thread deletes itself after finishing.
 */
#include "app/LoginServerCheck.h"

#include "platform/config.h"
#include "platform/logging.h"
#include "platform/remotedb.h"
#include "platform/tsan.h"
#include "store/dm1.h"

#include <QDeadlineTimer>
#include <QThread>

#include <memory>

LoginServerCheck::LoginServerCheck(QObject *parent) : QObject(parent) {}

void LoginServerCheck::start(const TLoginDaten &daten, Done done)
{
    // Shared so that the result outlives whichever of the worker and the finish handler ends last;
    // the worker writes it, and the handler reads it only after finished.
    auto ergebnis = std::make_shared<Tdm::TServerLoginErgebnis>();
    QThread *t = QThread::create([daten, ergebnis] {
        platform::remotedb::Database db;
        db.setUserName(QString::fromLatin1(platform::config::kRemoteDbUser));
        db.setPassword(QString::fromLatin1(platform::config::kRemoteDbPassword));
        *ergebnis = Tdm::CheckUserdatenServer(db, daten);
        db.disconnect();
        TSAN_RELEASE(ergebnis.get()); // read once the thread has finished
    });
    t->setObjectName(QStringLiteral("LoginPruefung"));
    m_thread = t;
    // The answer is handled on the owner's thread; an owner that is gone
    // receives nothing (the connection goes with this object).
    connect(
        t, &QThread::finished, this,
        [this, t, ergebnis, done = std::move(done)] {
            TSAN_ACQUIRE(ergebnis.get());
            const bool abgebrochen = t->isInterruptionRequested();
            // A later start() may have replaced m_thread, so only the handler of the thread still
            // recorded clears it.
            if (m_thread == t)
                m_thread = nullptr;
            done(*ergebnis, abgebrochen);
        },
        Qt::QueuedConnection);
    connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start();
}

bool LoginServerCheck::running() const
{
    return m_thread && !m_thread->isFinished();
}

void LoginServerCheck::interrupt()
{
    if (m_thread)
        m_thread->requestInterruption();
}

void LoginServerCheck::stop(int ms)
{
    if (!m_thread)
        return;
    QThread *t = m_thread;
    t->requestInterruption();
    if (!t->wait(QDeadlineTimer(ms)))
        qCWarning(lcLogin) << "the login check did not end in" << ms << "ms";
}
