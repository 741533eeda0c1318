#pragma once
// Misbehaving hosts on loopback for tests of time-outs and aborts, each in
// its own thread:
//   Stumm      accepts connections, reads what comes and never answers;
//   Tropfend   answers every HTTP request with 200 and a body of
//              koerperBytes, sent in pieces of stueckBytes every stueckMs
//              (a slow line);
//   Stockend   sends the head and the first piece, then goes silent.
// The destructor closes every connection and stops the thread.

#include <QString>

#include <atomic>
#include <thread>

class StummerHost {
public:
    enum class Art { Stumm, Tropfend, Stockend };
    explicit StummerHost(Art art = Art::Stumm, int koerperBytes = 0, int stueckBytes = 0, int stueckMs = 0);
    ~StummerHost();
    StummerHost(const StummerHost &) = delete;
    StummerHost &operator=(const StummerHost &) = delete;

    bool ok() const { return m_port > 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    // Connections accepted so far.
    int verbindungen() const { return m_verbindungen.load(); }

private:
    void laufe();

    Art m_art;
    int m_koerperBytes, m_stueckBytes, m_stueckMs;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_verbindungen{0};
    std::thread m_thread;
};
