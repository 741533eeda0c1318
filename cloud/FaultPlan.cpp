/*
 * Holds the switches that make the server misbehave, which tests set and request handlers read,
 * possibly at the same time from different threads. Most switches share one mutex, while the
 * delay, counters and format flags are atomics. The statement hold has its own mutex and condition
 * variable, so a handler parked there does not block the other switches. A statement fault that
 * fires is used up by takeStatementFault, and reset restores the defaults after letting held
 * statements go.
 */
#include "FaultPlan.h"

#include <chrono>
#include <thread>

namespace cloud {

void FaultPlan::setBasePathDown(const QString &version, bool down)
{
    std::lock_guard g(m_lock);
    // Any other name is ignored, so both flags stay as they were.
    if (version.compare(QLatin1String("Version3a"), Qt::CaseInsensitive) == 0)
        m_down3a = down;
    else if (version.compare(QLatin1String("Version3b"), Qt::CaseInsensitive) == 0)
        m_down3b = down;
}

bool FaultPlan::pathDown(const std::string &version) const
{
    std::lock_guard g(m_lock);
    // Unlike the setter, this match is exact, so any other string, "version3a" included, reads the
    // 3b flag.
    return version == "Version3a" ? m_down3a : m_down3b;
}

void FaultPlan::setPingAnswer(const QByteArray &body)
{
    std::lock_guard g(m_lock);
    m_pingAnswer = body;
}

QByteArray FaultPlan::pingAnswer() const
{
    std::lock_guard g(m_lock);
    return m_pingAnswer;
}

void FaultPlan::setVersionEndpointFails(bool fails)
{
    std::lock_guard g(m_lock);
    m_versionFails = fails;
}

bool FaultPlan::versionEndpointFails() const
{
    std::lock_guard g(m_lock);
    return m_versionFails;
}

void FaultPlan::failStatementNumber(int number)
{
    std::lock_guard g(m_lock);
    m_failAt = number;
}

void FaultPlan::dropNextResponseAfterCommit(DropMode mode)
{
    std::lock_guard g(m_lock);
    m_drop = true;
    m_dropMode = mode;
}

FaultPlan::StatementFault FaultPlan::takeStatementFault(int number)
{
    StatementFault fault;
    std::lock_guard g(m_lock);
    // A planned failure wins over a pending drop, and that drop then waits for the next statement.
    // The m_failAt > 0 test keeps 0 meaning off.
    if (m_failAt > 0 && number == m_failAt) {
        fault.fail = true;
        m_failAt = 0;
    } else if (m_drop) {
        fault.drop = true;
        fault.dropMode = m_dropMode;
        m_drop = false;
    }
    return fault;
}

void FaultPlan::setResponseDelayMs(int ms)
{
    m_delayMs = ms;
}

void FaultPlan::delay(const std::atomic<bool> &stopping)
{
    const int ms = m_delayMs.load();
    if (ms <= 0)
        return;
    // Counted when the wait begins, even if a stop cuts it short.
    ++m_delayedCount;
    // In slices, so stopping the server is not held up.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Checks stopping every 10 ms, so a 250 ms delay is about 25 slices and a stop ends it within
    // one slice.
    while (!stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void FaultPlan::holdStatementsContaining(const QString &text)
{
    std::lock_guard g(m_holdLock);
    m_holdText = text;
}

void FaultPlan::holdIfMatching(const QString &sql, const std::atomic<bool> &stopping)
{
    // A unique_lock is needed because wait_for releases and retakes it.
    std::unique_lock g(m_holdLock);
    // The loop ends once releaseHeld empties the hold text, which also covers spurious wakeups.
    if (!m_holdText.isEmpty() && sql.contains(m_holdText, Qt::CaseInsensitive)) {
        ++m_heldCount;
        // In slices, so stopping the server is not held up.
        while (!stopping && !m_holdText.isEmpty())
            m_holdCv.wait_for(g, std::chrono::milliseconds(20));
    }
}

void FaultPlan::releaseHeld()
{
    {
        // The text is cleared under the lock before notifying, so every woken waiter sees it empty
        // and leaves.
        std::lock_guard g(m_holdLock);
        m_holdText.clear();
    }
    m_holdCv.notify_all();
}

void FaultPlan::reset()
{
    // Called before taking m_lock, since it uses m_holdLock. Both counters are left unchanged.
    releaseHeld();
    std::lock_guard g(m_lock);
    m_down3a = m_down3b = false;
    m_pingAnswer = "OK";
    m_versionFails = false;
    m_failAt = 0;
    m_drop = false;
    m_delayMs = 0;
    m_compression = true;
    m_binaryAnswers = true;
}

} // namespace cloud
