#pragma once
// An HTTPS host on loopback whose certificate nobody trusts: a self-signed
// certificate for 127.0.0.1, made by the openssl program when the host
// starts, served by cpp-httplib in a thread of its own. Every GET and POST
// is answered 200 "OK", so a client that trusts the certificate (through
// SORVANTO_CA_FILE = certFile()) gets an answer and one that does not gets
// none. The destructor stops the server.

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <thread>

namespace httplib {
class SSLServer;
}

class TlsHost {
public:
    TlsHost();
    ~TlsHost();
    TlsHost(const TlsHost &) = delete;
    TlsHost &operator=(const TlsHost &) = delete;

    // False, with the reason in fehler(), when the certificate or the server could not be made.
    bool ok() const { return m_port > 0; }
    QString fehler() const { return m_fehler; }
    // "https://127.0.0.1:<port>"
    QString baseUrl() const;
    // The certificate in PEM: its own CA.
    QString certFile() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    QString m_fehler;
};
