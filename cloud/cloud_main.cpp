// The cloud stand-in as a program, for the demo: serves the server tables of
// one SQLite file on loopback until it is stopped by a signal.

#include "CloudServer.h"

#include "platform/os.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <pthread.h>
#include <cstdio>

int main(int argc, char **argv)
{
    // Signals are taken by sigwait below; block them before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sorvanto_cloud_server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the cloud host"));
    parser.addHelpOption();
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("TCP port (0: any free port)"),
                                     QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption hostOpt(QStringLiteral("host"), QStringLiteral("address to listen on"),
                                     QStringLiteral("H"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("SQLite file of the server tables"),
                                   QStringLiteral("FILE"));
    const QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("seed the demo company"));
    const QCommandLineOption ftpHostOpt(QStringLiteral("ftp-host"), QStringLiteral("FTP host of the demo company"),
                                        QStringLiteral("H"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption ftpPortOpt(QStringLiteral("ftp-port"), QStringLiteral("FTP port"), QStringLiteral("P"),
                                        QStringLiteral("21"));
    const QCommandLineOption ftpUserOpt(QStringLiteral("ftp-user"), QStringLiteral("FTP user"), QStringLiteral("U"));
    const QCommandLineOption ftpPwOpt(QStringLiteral("ftp-password"), QStringLiteral("FTP password"),
                                      QStringLiteral("W"));
    const QCommandLineOption ftpDirOpt(QStringLiteral("ftp-directory"), QStringLiteral("FTP root folder"),
                                       QStringLiteral("D"), QStringLiteral("Sorvanto"));
    const QCommandLineOption ftpAesOpt(QStringLiteral("ftp-aes-key"),
                                       QStringLiteral("encrypt record files with this 32-character key"),
                                       QStringLiteral("KEY"));
    const QCommandLineOption updateOpt(QStringLiteral("update-version"),
                                       QStringLiteral("version that the update info file offers (default: this "
                                                      "build's, so no update is offered; empty: no info file)"),
                                       QStringLiteral("V"), platform::os::programVersion());
    parser.addOptions({portOpt, hostOpt, dbOpt, demoOpt, ftpHostOpt, ftpPortOpt, ftpUserOpt, ftpPwOpt, ftpDirOpt,
                       ftpAesOpt, updateOpt});
    parser.process(app);

    QTextStream err(stderr);
    if (!parser.isSet(dbOpt)) {
        err << "--db FILE is required\n";
        return 2;
    }
    try {
        cloud::CloudServer server(parser.value(dbOpt));
        if (parser.isSet(demoOpt)) {
            cloud::DemoOptions demo;
            demo.ftpHost = parser.value(ftpHostOpt);
            demo.ftpPort = parser.value(ftpPortOpt).toInt();
            demo.ftpUser = parser.value(ftpUserOpt);
            demo.ftpPassword = parser.value(ftpPwOpt);
            demo.ftpDirectory = parser.value(ftpDirOpt);
            if (parser.isSet(ftpAesOpt)) {
                demo.ftpAes = true;
                demo.ftpAesKey = parser.value(ftpAesOpt);
            }
            server.store().seedDemo(demo);
        }
        server.setUpdateVersion(parser.value(updateOpt));
        if (!server.start(parser.value(portOpt).toInt(), parser.value(hostOpt))) {
            err << "cannot listen on " << parser.value(hostOpt) << ":" << parser.value(portOpt) << "\n";
            return 1;
        }
        QTextStream(stdout) << "cloud stand-in listening on " << server.baseUrl() << Qt::endl;
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    } catch (const std::exception &e) {
        err << "cloud stand-in failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
