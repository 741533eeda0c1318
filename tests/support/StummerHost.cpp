/*
 * Runs a small TCP server on a loopback port chosen by the system, serving from a background
 * thread until the destructor raises the stop flag. The constructor binds and listens, then starts
 * laufe(). laufe() polls the listening socket and every accepted connection in rounds of up to 20
 * ms and collects request bytes. Depending on the kind, it stays silent or sends an HTTP head and
 * then body pieces on a timer. The connection count is an atomic that the test thread reads.
 */
#include "support/StummerHost.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

// State for one accepted connection: the bytes read so far, whether the head is out, the body
// bytes sent and the earliest time for the next piece.
struct Verbindung {
    int fd = -1;
    QByteArray gelesen;
    bool kopfGesendet = false;
    qint64 gesendet = 0;
    std::chrono::steady_clock::time_point naechstesStueck;
};

bool sendeAlles(int fd, const QByteArray &b)
{
    qint64 off = 0;
    while (off < b.size()) {
        // Loops over partial sends; MSG_NOSIGNAL turns a closed peer into an error instead of a
        // SIGPIPE.
        const ssize_t n = ::send(fd, b.constData() + off, size_t(b.size() - off), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        off += n;
    }
    return true;
}

} // namespace

StummerHost::StummerHost(Art art, int koerperBytes, int stueckBytes, int stueckMs)
    : m_art(art), m_koerperBytes(koerperBytes), m_stueckBytes(stueckBytes), m_stueckMs(stueckMs)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    // On any failure m_port stays 0, so ok() is false and no thread is started.
    if (m_listenFd < 0)
        return;
    int ja = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
    // Port 0 in addr lets the system pick a free port, which getsockname then reads back into
    // addr.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_listenFd, 64) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return;
    }
    m_port = ntohs(addr.sin_port);
    // The thread starts last, once the socket and m_port are set.
    m_thread = std::thread([this] { laufe(); });
}

StummerHost::~StummerHost()
{
    // The loop sees the flag within one 20 ms poll. The listening socket is closed only after the
    // join, so the thread never polls a closed descriptor.
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

QString StummerHost::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void StummerHost::laufe()
{
    std::vector<Verbindung> offen;
    while (!m_stop.load()) {
        std::vector<pollfd> pfds;
        // pfds[0] is the listener and pfds[i + 1] belongs to offen[i]. A connection accepted in
        // this round has no entry yet, hence the size check below.
        pfds.push_back({m_listenFd, POLLIN, 0});
        for (const Verbindung &v : offen)
            pfds.push_back({v.fd, POLLIN, 0});
        ::poll(pfds.data(), pfds.size(), 20);
        if (pfds[0].revents & POLLIN) {
            const int fd = ::accept(m_listenFd, nullptr, nullptr);
            if (fd >= 0) {
                offen.push_back({fd, {}, false, 0, std::chrono::steady_clock::now()});
                ++m_verbindungen;
            }
        }
        const auto jetzt = std::chrono::steady_clock::now();
        for (size_t i = 0; i < offen.size(); ++i) {
            Verbindung &v = offen[i];
            if (i + 1 < pfds.size() && (pfds[i + 1].revents & (POLLIN | POLLHUP))) {
                char buf[4096];
                const ssize_t n = ::recv(v.fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0)
                    v.gelesen.append(buf, n);
            }
            // Stumm only ever reads; the other kinds wait for the blank line that ends the request
            // head.
            if (m_art == Art::Stumm || v.gelesen.indexOf("\r\n\r\n") < 0)
                continue;
            if (!v.kopfGesendet) {
                const QByteArray kopf = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                        + QByteArray::number(m_koerperBytes) + "\r\n\r\n";
                sendeAlles(v.fd, kopf);
                v.kopfGesendet = true;
            }
            // naechstesStueck is set at accept time, so the first piece goes out in the same round
            // as the head.
            if (v.gesendet >= m_koerperBytes || jetzt < v.naechstesStueck)
                continue;
            if (m_art == Art::Stockend && v.gesendet > 0)
                continue;
            // With koerperBytes 10000, stueckBytes 4096 and stueckMs 100, the pieces are 4096,
            // 4096 and 1808 bytes, about 100 ms apart.
            const int n = int(qMin<qint64>(m_stueckBytes, m_koerperBytes - v.gesendet));
            sendeAlles(v.fd, QByteArray(n, 'x'));
            v.gesendet += n;
            v.naechstesStueck = jetzt + std::chrono::milliseconds(m_stueckMs);
        }
    }
    // Connections stay open until the thread ends, whatever the peer did.
    for (const Verbindung &v : offen)
        ::close(v.fd);
}
