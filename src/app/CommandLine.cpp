/*
 * Answers --help, -h and --version before any window exists, by writing to standard output and
 * returning exit code 0. Any other first argument yields nothing, and arguments after the first
 * are never looked at.
 */
#include "app/CommandLine.h"

#include "platform/os.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

const char *const kHilfe = R"(Aufruf: sorvanto [sorvanto://...]

Öffnet TARN, den Client für die Listen und Datensätze der Firma.
Ein Link "sorvanto://..." ist der Aufruf einer anderen App: er öffnet den
Datensatz, den er nennt (und meldet vorher an, wenn er eine Anmeldung trägt).

  -h, --help     diese Hilfe zeigen und beenden
      --version  die Version zeigen und beenden

Umgebungsvariablen: SORVANTO_CLOUD, SORVANTO_FTP_HOST, SORVANTO_FTP_USER,
SORVANTO_UPDATE, SORVANTO_CA_FILE, SORVANTO_DEVICE (siehe README.md).
)";

void ausgeben(const QByteArray &text)
{
    // Writing by the array's size and flushing at once gets the whole text out before the caller
    // ends the program.
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fflush(stdout);
}

} // namespace

std::optional<int> CommandLine::answer(int argc, const char *const *argv)
{
    // A missing or null first argument leaves the window to open.
    if (argc < 2 || !argv[1])
        return std::nullopt;
    const char *a = argv[1];
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
        ausgeben(QByteArray(kHilfe));
        return 0;
    }
    if (std::strcmp(a, "--version") == 0) {
        ausgeben(QStringLiteral("sorvanto %1\n").arg(platform::os::programVersion()).toUtf8());
        return 0;
    }
    return std::nullopt;
}
