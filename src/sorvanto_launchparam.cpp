// Prints the launch parameter that starts the client the way a sibling app
// does: "sorvanto://" followed by the plain text scrambled with the standard
// keys. For the demo and for tests; the client itself never needs it.
//
//   sorvanto_launchparam 'KELD|13|2815'     the plain text as the argument
//   sorvanto_launchparam < datei            the plain text on standard input
//                                           (a password in it then stays out
//                                           of the process list)
//
// The parameter is read back as the client reads it before it is printed: a
// text the client would refuse (no caller code, too long) is refused here
// with a message, and nothing is printed.

#include "app/LaunchParameter.h"
#include "store/dm1.h"

#include <QString>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

namespace {

int usage()
{
    std::fputs(
        "usage: sorvanto_launchparam [PLAIN-TEXT]   (without an argument the text is read from standard input)\n"
        "  PLAIN-TEXT: a caller code (KELD or NAVELO) and parts separated by '|', each a key character and\n"
        "  its value, e.g. 'KELD|13|2815' or 'NAVELO|1<pin>|2<password>|3<user>|4<user password>|L<list>|O<id>'\n",
        stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    std::string eingabe;
    if (argc == 2) {
        eingabe = argv[1];
        if (eingabe == "-h" || eingabe == "--help")
            return usage();
    } else if (argc == 1) {
        eingabe.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        // The line end that echo or a file gives the text is not part of it.
        if (!eingabe.empty() && eingabe.back() == '\n')
            eingabe.pop_back();
        if (!eingabe.empty() && eingabe.back() == '\r')
            eingabe.pop_back();
    } else {
        return usage();
    }

    const QString klartext = QString::fromUtf8(eingabe.data(), qsizetype(eingabe.size()));
    const QString parameter = QStringLiteral("sorvanto://") + Tdm::CryptoVerschluessleStandart(klartext);

    const LaunchParameter::Reading gelesen = LaunchParameter::read(parameter);
    if (gelesen.Ergebnis == LaunchParameter::Outcome::TooLong) {
        std::fprintf(stderr, "refused: the parameter would have %lld characters, the client reads at most %d\n",
                     static_cast<long long>(parameter.size()), LaunchParameter::MaxLength);
        return 1;
    }
    if (gelesen.Ergebnis != LaunchParameter::Outcome::Accepted || gelesen.Teile.join(QLatin1Char('|')) != klartext) {
        std::fputs("refused: the text does not begin with a caller code (KELD or NAVELO)\n", stderr);
        return 1;
    }
    std::printf("%s\n", parameter.toUtf8().constData());
    return 0;
}
