#include "app/RunProgress.h"

#include <QRegularExpression>

#include <cmath>

std::optional<double> RunProgress::rowShare(const QString &Text)
{
    static const QRegularExpression zahlen(QStringLiteral("^\\s*(\\d+)\\s*/\\s*(\\d+)\\s*$"));
    const QRegularExpressionMatch m = zahlen.match(Text);
    if (!m.hasMatch())
        return std::nullopt;
    bool okP = false, okG = false;
    const qint64 p = m.captured(1).toLongLong(&okP);
    const qint64 g = m.captured(2).toLongLong(&okG);
    if (!okP || !okG || g <= 0)
        return std::nullopt;
    return qBound(0.0, double(p) / double(g), 1.0);
}

void RunProgress::filesWaiting(int Anzahl)
{
    Anzahl = qMax(0, Anzahl);
    // A number above the last one is a new set of files (the next pass).
    if (Anzahl > m_waiting || m_total == 0)
        m_total = Anzahl;
    m_waiting = Anzahl;
    m_size = 0;
    m_bytes = 0;
}

void RunProgress::fileStarted(qint64 Groesse)
{
    m_size = qMax<qint64>(0, Groesse);
    m_bytes = 0;
}

void RunProgress::fileBytes(qint64 Bytes)
{
    m_bytes = qBound<qint64>(0, Bytes, m_size);
}

void RunProgress::fileEnded()
{
    // The file counts as done until the next count takes it off the waiting ones.
    m_bytes = m_size;
}

void RunProgress::reset()
{
    *this = RunProgress();
}

double RunProgress::uploadShare() const
{
    const double datei = m_size > 0 ? double(m_bytes) / double(m_size) : 0.0;
    if (m_total <= 0)
        return datei;
    return qBound(0.0, (double(m_total - m_waiting) + datei) / double(m_total), 1.0);
}

int RunProgress::barValue(double Anteil)
{
    return int(std::lround(qBound(0.0, Anteil, 1.0) * kSkala));
}
