// The cloud stand-in as a program, for the demo: serves the server tables of
// one SQLite file on loopback until it is stopped by a signal.

#include "CloudServer.h"

#include "platform/crypto.h"
#include "platform/os.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace {

// A one-page PDF that says which document it stands for; with a JPEG
// picture (bild, of the given size) below the text.
QByteArray demoPdf(const QString &name, const QByteArray &bild = {}, QSize bildGroesse = {})
{
    // Backslashes are escaped first, so the backslashes added for parentheses are not doubled.
    // This keeps the name a valid PDF literal string.
    QString text = name;
    text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'(', QStringLiteral("\\("))
        .replace(u')', QStringLiteral("\\)"));
    // The first line of text sits at 72/720 in 18-point type, and the name follows 32 points
    // lower, at a baseline of 688.
    QByteArray stream = "BT /F1 18 Tf 72 720 Td (Palk Haustechnik GmbH - Beispieldokument) Tj 0 -32 Td ("
                        + text.toLatin1() + ") Tj ET";
    QByteArray ressourcen = "/Font << /F1 5 0 R >>";
    // Entry i becomes object i+1, so the append order must match the references: catalog 1, pages
    // 2, page 3, contents 4, font 5, and image 6 when present.
    QList<QByteArray> objekte{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"};
    if (!bild.isEmpty()) {
        // The picture fills the page below the text, keeping its proportions.
        const double breite = 451.0;
        // The height follows the aspect ratio. For 4000x2800, 451*2800/4000 gives 315.7. qMax
        // guards against a zero width.
        const double hoehe = breite * bildGroesse.height() / qMax(1, bildGroesse.width());
        // The cm matrix stretches the unit image to breite by hoehe, placed at x 72 with its top
        // edge at 650, below the name's baseline at 688. In the example it starts at y 334.3.
        stream += "\nq " + QByteArray::number(breite) + " 0 0 " + QByteArray::number(hoehe, 'f', 1) + " 72 "
                  + QByteArray::number(650.0 - hoehe, 'f', 1) + " cm /Im1 Do Q";
        ressourcen += " /XObject << /Im1 6 0 R >>";
    }
    // /Length is the content stream's own byte count, taken after the optional image operators
    // were appended.
    objekte << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << " + ressourcen
                   + " >> >>"
            << "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream"
            << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    // The JPEG bytes go in unchanged; /DCTDecode tells the reader they are JPEG data.
    if (!bild.isEmpty())
        objekte << "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(bildGroesse.width()) + " /Height "
                       + QByteArray::number(bildGroesse.height())
                       + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length "
                       + QByteArray::number(bild.size()) + " >>\nstream\n" + bild + "\nendstream";
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    // Each object's byte offset is recorded before it is appended, because the cross-reference
    // table needs where each object starts.
    for (int i = 0; i < objekte.size(); ++i) {
        offsets << int(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objekte[i] + "\nendobj\n";
    }
    const int xref = int(pdf.size());
    // Entry 0 is the free head of the table, so /Size is the object count plus one. Five objects
    // give 0 6.
    pdf += "xref\n0 " + QByteArray::number(objekte.size() + 1) + "\n0000000000 65535 f \n";
    for (int o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objekte.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A photo stand-in, or a signature stroke on white.
QByteArray demoJpg(bool unterschrift)
{
    // A signature is 400x150 on white; a photo is 640x480.
    QImage bild(unterschrift ? QSize(400, 150) : QSize(640, 480), QImage::Format_RGB32);
    bild.fill(unterschrift ? Qt::white : QColor(0xEA, 0xEA, 0xD1));
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    if (unterschrift) {
        QPainterPath pfad(QPointF(30, 100));
        pfad.cubicTo(80, 10, 110, 140, 160, 80);
        pfad.cubicTo(200, 30, 230, 120, 280, 70);
        pfad.cubicTo(310, 40, 340, 110, 370, 60);
        p.setPen(QPen(Qt::black, 4));
        p.drawPath(pfad);
    } else {
        p.fillRect(QRect(0, 300, 640, 180), QColor(0x59, 0x63, 0x5B));
        p.setBrush(QColor(0x2F, 0x9F, 0xF2));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRect(220, 120, 200, 260), 16, 16);
        p.setBrush(QColor(0xE9, 0x41, 0x30));
        p.drawEllipse(QPoint(320, 200), 40, 40);
    }
    p.end();
    QByteArray jpg;
    QBuffer puffer(&jpg);
    puffer.open(QIODevice::WriteOnly);
    // Encoded to JPEG at quality 85 straight into memory through the buffer, with no file in
    // between.
    bild.save(&puffer, "JPG", 85);
    return jpg;
}

// The large document: a plan "scanned" with grain, a JPEG of a few
// megabytes in a PDF, so its download takes long enough to be watched.
QByteArray largeDemoPdf(const QString &name)
{
    // The large size, the high quality of 95 and the per-pixel grain together keep the JPEG from
    // shrinking much. That is what makes the PDF big.
    const QSize groesse(4000, 2800);
    QImage bild(groesse, QImage::Format_RGB32);
    bild.fill(QColor(0xF4, 0xF1, 0xE6));
    {
        QPainter p(&bild);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x1E, 0x3A, 0x8A), 6));
        p.drawRect(QRect(60, 60, groesse.width() - 120, groesse.height() - 120));
        // Pipes, a boiler and radiators of a heating plan.
        p.setPen(QPen(QColor(0xC0, 0x39, 0x2B), 14));
        p.drawLine(500, 2270, 3500, 2270);
        p.setPen(QPen(QColor(0x2F, 0x6F, 0xD2), 14));
        p.drawLine(500, 2400, 3500, 2400);
        p.setPen(QPen(QColor(0x20, 0x20, 0x20), 8));
        p.setBrush(QColor(0xDD, 0xDD, 0xDD));
        p.drawRoundedRect(QRect(260, 1460, 430, 1040), 40, 40);
        // Draws five radiators, at x 1060 to 3460 in steps of 600. Each one is joined by a short
        // pipe to the line at 2270 and a longer one to the line at 2400.
        for (int x = 1060; x < 3500; x += 600) {
            p.drawRect(QRect(x, 1660, 400, 500));
            p.drawLine(x + 50, 2160, x + 50, 2270);
            p.drawLine(x + 350, 2160, x + 350, 2400);
        }
    }
    // The grain of a scan: every pixel a little off, always the same.
    quint32 zufall = 4772;
    for (int y = 0; y < groesse.height(); ++y) {
        // Format_RGB32 stores one 32-bit value per pixel, so a scan line can be used as an array
        // of QRgb.
        auto *zeile = reinterpret_cast<QRgb *>(bild.scanLine(y));
        for (int x = 0; x < groesse.width(); ++x) {
            // A linear congruential step with a fixed seed, so every run gives the same image and
            // the same bytes.
            zufall = zufall * 1103515245u + 12345u;
            // Bits 16 and up, mod 41, minus 20 give an offset from -20 to 20, added equally to all
            // three channels and clamped to 0..255.
            const int d = int((zufall >> 16) % 41) - 20;
            const QRgb c = zeile[x];
            zeile[x] = qRgb(qBound(0, qRed(c) + d, 255), qBound(0, qGreen(c) + d, 255), qBound(0, qBlue(c) + d, 255));
        }
    }
    QByteArray jpg;
    QBuffer puffer(&jpg);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "JPG", 95);
    return demoPdf(name, jpg, groesse);
}

// Puts a demo company's registered documents where the FTP server serves
// them: <root>/<FTP folder>/<PIN>/<cloud name>, encrypted when the company
// asks for it.
bool storeDemoFiles(cloud::CloudStore &store, int mandantID, int pin, const QString &root,
                    const cloud::DemoOptions &demo, QTextStream &err)
{
    QDir ordner(root);
    // With folder "X" and PIN 1234 this gives "X/1234"; an empty folder gives just "1234".
    const QString sub = (demo.ftpDirectory.isEmpty() ? QString() : demo.ftpDirectory + u'/') + QString::number(pin);
    // mkpath creates any missing parents, and cd then makes every later filePath relative to the
    // PIN folder.
    if (!ordner.mkpath(sub) || !ordner.cd(sub)) {
        err << "cannot create " << root << "/" << sub << "\n";
        return false;
    }
    for (const auto &[cloudName, typ] : store.demoRegisterFiles(mandantID)) {
        // Names that are empty, contain a slash or start with a dot are skipped, so every file
        // lands directly in the PIN folder and none is hidden.
        if (cloudName.isEmpty() || cloudName.contains(u'/') || cloudName.startsWith(u'.'))
            continue;
        QByteArray inhalt;
        // The large document is matched by its name suffix before the type is looked at, whatever
        // type it is registered with.
        if (cloudName.endsWith(QLatin1String(cloud::CloudStore::kDemoGrossesDokument)))
            inhalt = largeDemoPdf(cloudName);
        else if (typ.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
            inhalt = demoPdf(cloudName);
        else if (typ.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0)
            inhalt = demoJpg(cloudName.startsWith(QLatin1String("sign_")));
        else
            inhalt = "Raum;Heizkörper;Ventil\r\nKüche;1;DN 15\r\nBad;2;DN 15\r\nFlur;1;DN 20\r\n";
        const QString ziel = ordner.filePath(cloudName);
        // With encryption, the plain bytes go to a side file first, and the encrypted result takes
        // the real name.
        const QString klar = demo.ftpAes ? ziel + QStringLiteral(".klar") : ziel;
        QSaveFile f(klar);
        // QSaveFile only replaces the target on commit, and a short write counts as a failure, so
        // no half-written file is left under the name.
        if (!f.open(QIODevice::WriteOnly) || f.write(inhalt) != inhalt.size() || !f.commit()) {
            err << "cannot write " << klar << "\n";
            return false;
        }
        if (demo.ftpAes) {
            QString fehler;
            const bool ok = platform::crypto::aesEncryptFile(klar, ziel, demo.ftpAesKey, &fehler);
            // The plain side file is removed whether or not encryption worked.
            QFile::remove(klar);
            if (!ok) {
                err << "cannot encrypt " << ziel << ": " << fehler << "\n";
                return false;
            }
        }
    }
    // Reached only if every file was written; the first failure returns early and leaves the files
    // already stored.
    return true;
}

// The program's command-line options.
struct Options {
    // Value name and default; the default "0" applies when the option is absent.
    const QCommandLineOption port{QStringLiteral("port"), QStringLiteral("TCP port (0: any free port)"),
                                  QStringLiteral("N"), QStringLiteral("0")};
    const QCommandLineOption host{QStringLiteral("host"), QStringLiteral("address to listen on"), QStringLiteral("H"),
                                  QStringLiteral("127.0.0.1")};
    const QCommandLineOption db{QStringLiteral("db"), QStringLiteral("SQLite file of the server tables"),
                                QStringLiteral("FILE")};
    const QCommandLineOption demo{QStringLiteral("demo"), QStringLiteral("seed the demo companies")};
    const QCommandLineOption ftpHost{QStringLiteral("ftp-host"), QStringLiteral("FTP host of the demo company"),
                                     QStringLiteral("H"), QStringLiteral("127.0.0.1")};
    const QCommandLineOption ftpPort{QStringLiteral("ftp-port"), QStringLiteral("FTP port"), QStringLiteral("P"),
                                     QStringLiteral("21")};
    const QCommandLineOption ftpUser{QStringLiteral("ftp-user"), QStringLiteral("FTP user"), QStringLiteral("U")};
    const QCommandLineOption ftpPw{QStringLiteral("ftp-password"), QStringLiteral("FTP password"), QStringLiteral("W")};
    const QCommandLineOption ftpDir{QStringLiteral("ftp-directory"), QStringLiteral("FTP root folder"),
                                    QStringLiteral("D"), QStringLiteral("Sorvanto")};
    const QCommandLineOption ftpAes{QStringLiteral("ftp-aes-key"),
                                    QStringLiteral("encrypt record files with this 32-character key"),
                                    QStringLiteral("KEY")};
    const QCommandLineOption ftpRoot{QStringLiteral("ftp-root"),
                                     QStringLiteral("with --demo: put the demo companies' documents into this "
                                                    "folder, the root the FTP server serves"),
                                     QStringLiteral("DIR")};
    // The default comes from the running program, so the offered version equals the build's own.
    const QCommandLineOption update{QStringLiteral("update-version"),
                                    QStringLiteral("version that the update info file offers (default: this "
                                                   "build's, so no update is offered; empty: no info file)"),
                                    QStringLiteral("V"), platform::os::programVersion()};

    void addTo(QCommandLineParser &parser) const
    {
        parser.addOptions({port, host, db, demo, ftpHost, ftpPort, ftpUser, ftpPw, ftpDir, ftpAes, ftpRoot, update});
    }
};

// Seeds the demo companies and, with --ftp-root, puts their files there;
// false when a file cannot be written.
bool seedDemoIfAsked(cloud::CloudServer &server, const QCommandLineParser &parser, const Options &o, QTextStream &err)
{
    cloud::DemoOptions demo;
    demo.ftpHost = parser.value(o.ftpHost);
    // toInt gives 0 for a value that is not a number.
    demo.ftpPort = parser.value(o.ftpPort).toInt();
    demo.ftpUser = parser.value(o.ftpUser);
    demo.ftpPassword = parser.value(o.ftpPw);
    demo.ftpDirectory = parser.value(o.ftpDir);
    // Encryption is on only when the key option is given, and the key is passed exactly as typed.
    if (parser.isSet(o.ftpAes)) {
        demo.ftpAes = true;
        demo.ftpAesKey = parser.value(o.ftpAes);
    }
    demo.fullCompany = true;
    server.store().seedDemo(demo);
    // Files are written only with --ftp-root, company by company, stopping at the first one that
    // fails.
    if (parser.isSet(o.ftpRoot))
        for (const auto &[mandant, pin] : server.store().demoCompanies())
            if (!storeDemoFiles(server.store(), mandant, pin, parser.value(o.ftpRoot), demo, err))
                return false;
    return true;
}

// Serves until one of the stop signals arrives; the program's exit code.
int serveUntilSignal(const QCommandLineParser &parser, const Options &o, const sigset_t &stopSignals, QTextStream &err)
{
    try {
        // Built inside the try, so an exception from construction, seeding or start is reported
        // and gives exit code 1.
        cloud::CloudServer server(parser.value(o.db));
        if (parser.isSet(o.demo) && !seedDemoIfAsked(server, parser, o, err))
            return 1;
        server.setUpdateVersion(parser.value(o.update));
        if (!server.start(parser.value(o.port).toInt(), parser.value(o.host))) {
            err << "cannot listen on " << parser.value(o.host) << ":" << parser.value(o.port) << "\n";
            return 1;
        }
        // Qt::endl flushes, so whoever reads stdout sees the line at once.
        QTextStream(stdout) << "cloud stand-in listening on " << server.baseUrl() << Qt::endl;
        int sig = 0;
        // Blocks the main thread until SIGINT, SIGTERM or SIGHUP arrives. This works only because
        // main blocked them before any thread existed.
        sigwait(&stopSignals, &sig);
        // Stops the server explicitly before it is destroyed at the end of the block.
        server.stop();
    } catch (const std::exception &e) {
        err << "cloud stand-in failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Signals are taken by sigwait while the server runs; block them before
    // any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // New threads inherit this mask, so it must come before QCoreApplication and the server start
    // threads. A thread left unblocked could receive a signal and end the program without stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sorvanto_cloud_server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the cloud host"));
    parser.addHelpOption();
    const Options optionen;
    optionen.addTo(parser);
    // Exits by itself on --help or on unknown options.
    parser.process(app);

    QTextStream err(stderr);
    if (!parser.isSet(optionen.db)) {
        err << "--db FILE is required\n";
        // Exit code 2 marks a usage error, apart from the 1 of a failed run.
        return 2;
    }
    return serveUntilSignal(parser, optionen, stopSignals, err);
}
