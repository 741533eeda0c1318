#pragma once
// What the run's progress bar shows, as a share of the work the run counts:
// the rows of the download (the "P / G" of the run's progress text), then
// the files of the upload (the files done and the bytes of the one under
// way). Every report moves the bar, so a long first run shows it is alive.

#include <QString>
#include <QtGlobal>

#include <optional>

class RunProgress {
public:
    // The bar's range: fine enough that each counted step can move it.
    static constexpr int kSkala = 1000;

    // The share of rows done from a progress text "  P / G", or nothing
    // when the text carries no counts.
    static std::optional<double> rowShare(const QString &Text);

    // Upload reports: the files still waiting (first the whole number,
    // then one less after each file), a file's start with its size, the
    // bytes sent of it, and its end.
    void filesWaiting(int Anzahl);
    void fileStarted(qint64 Groesse);
    void fileBytes(qint64 Bytes);
    void fileEnded();
    void reset();

    // Whether files of this run are still to come.
    bool uploadGoesOn() const { return m_waiting > 0; }
    // The share of the upload done, 0 to 1.
    double uploadShare() const;
    // A share as the bar's value.
    static int barValue(double Anteil);

private:
    int m_total = 0;
    int m_waiting = 0;
    qint64 m_size = 0;
    qint64 m_bytes = 0;
};
