/*
 * Runs a throttled FTP server as a python3 child process. start writes a pyftpdlib script, creates
 * the served root and passes root, rate and limit name as arguments. The script prints its port as
 * its first line. toeten sends SIGKILL straight to the pid.
 */
#include "support/DrosselFtp.h"

#include <QDir>
#include <QFile>

#include <signal.h>

DrosselFtp::~DrosselFtp()
{
    m_p.kill();
    m_p.waitForFinished(5000);
}

bool DrosselFtp::start(int bytesProSekunde, Richtung gedrosselt)
{
    QFile skript(m_dir.filePath(QStringLiteral("drossel.py")));
    if (!skript.open(QIODevice::WriteOnly))
        return false;
    // setattr with argv[3] sets write_limit or read_limit on the ThrottledDTPHandler class itself,
    // so every data connection the server opens is limited.
    skript.write("import sys\n"
                 "from pyftpdlib.authorizers import DummyAuthorizer\n"
                 "from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler\n"
                 "from pyftpdlib.servers import FTPServer\n"
                 "a = DummyAuthorizer()\n"
                 "a.add_user('tester', 'geheim', sys.argv[1], perm='elradfmwMT')\n"
                 "d = ThrottledDTPHandler\n"
                 "setattr(d, sys.argv[3], int(sys.argv[2]))\n"
                 "h = FTPHandler\n"
                 "h.authorizer = a\n"
                 "h.dtp_handler = d\n"
                 "s = FTPServer(('127.0.0.1', 0), h)\n"
                 "print(s.socket.getsockname()[1], flush=True)\n"
                 "s.serve_forever()\n");
    skript.close();
    QDir().mkpath(root());
    m_p.setProgram(QStringLiteral("/usr/bin/python3"));
    // The server's sending limit slows downloads, its receiving limit uploads.
    const QString grenze = gedrosselt == Download ? QStringLiteral("write_limit") : QStringLiteral("read_limit");
    m_p.setArguments({skript.fileName(), root(), QString::number(bytesProSekunde), grenze});
    m_p.start();
    if (!m_p.waitForStarted(10000))
        return false;
    while (!m_p.canReadLine())
        if (!m_p.waitForReadyRead(10000))
            return false;
    // Output that is not a number parses as 0, which makes start return false.
    m_port = m_p.readLine().trimmed().toInt();
    return m_port > 0;
}

void DrosselFtp::toeten()
{
    if (m_p.processId() > 0)
        ::kill(static_cast<pid_t>(m_p.processId()), SIGKILL);
}
