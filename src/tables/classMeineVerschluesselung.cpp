#include "tables/classMeineVerschluesselung.h"

#include "platform/text.h"

#include <QVarLengthArray>

#include <array>
#include <cstdint>

namespace {

// The built-in standard key triple.
constexpr int StandartKey1 = 61823;      // multiplier
constexpr int StandartKey2 = 47039;      // increment
constexpr int StandartMasterKey = 90461; // start value

// Value of each ASCII character as a hex digit (upper or lower case); -1
// for every other character.
constexpr auto kHexWert = [] {
    std::array<signed char, 128> t{};
    for (auto &v : t)
        v = -1;
    for (int c = '0'; c <= '9'; ++c)
        t[static_cast<size_t>(c)] = static_cast<signed char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        t[static_cast<size_t>(c)] = static_cast<signed char>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        t[static_cast<size_t>(c)] = static_cast<signed char>(c - 'a' + 10);
    return t;
}();

} // namespace

TVerschluesseln::TVerschluesseln(int iKey1, int iKey2, int iMasterKey, bool /*WithCompression*/)
    : FKey1(iKey1), FKey2(iKey2), FMasterKey(iMasterKey)
{}

TVerschluesseln TVerschluesseln::CreateWithStandart()
{
    return TVerschluesseln(StandartKey1, StandartKey2, StandartMasterKey, false);
}

QByteArray TVerschluesseln::ScrambleBytes(const QByteArray &plain) const
{
    // Only the low 16 bits of each key take part; uint16_t arithmetic wraps
    // modulo 65536 once cast back.
    std::uint16_t k = static_cast<std::uint16_t>(FMasterKey);
    const std::uint16_t k1 = static_cast<std::uint16_t>(FKey1);
    const std::uint16_t k2 = static_cast<std::uint16_t>(FKey2);
    QByteArray out(plain.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const std::uint8_t c = static_cast<std::uint8_t>(plain[i]) ^ static_cast<std::uint8_t>(k >> 8);
        out[i] = static_cast<char>(c);
        k = static_cast<std::uint16_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(k + c)) * k1 + k2));
    }
    return out;
}

QString TVerschluesseln::Verschluesseln(const QString &S) const
{
    return QString::fromLatin1(ScrambleBytes(S.toUtf8()).toHex().toUpper());
}

QString TVerschluesseln::Entschluesseln(const QString &S) const
{
    // Hex reading and the key stream in one pass over the text (a first sync
    // unscrambles some hundred megabytes).
    const qsizetype n = S.size() / 2; // a final unpaired character is ignored
    const char16_t *hex = reinterpret_cast<const char16_t *>(S.utf16());
    QVarLengthArray<char, 512> bytes(n);
    std::uint16_t k = static_cast<std::uint16_t>(FMasterKey);
    const std::uint16_t k1 = static_cast<std::uint16_t>(FKey1);
    const std::uint16_t k2 = static_cast<std::uint16_t>(FKey2);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t a = hex[2 * i];
        const char16_t b = hex[2 * i + 1];
        const int hi = a < 128 ? kHexWert[a] : -1;
        const int lo = b < 128 ? kHexWert[b] : -1;
        if ((hi | lo) < 0)
            return QString();
        const std::uint8_t c = static_cast<std::uint8_t>(hi * 16 + lo);
        bytes[i] = static_cast<char>(c ^ static_cast<std::uint8_t>(k >> 8));
        k = static_cast<std::uint16_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(k + c)) * k1 + k2));
    }
    // Invalid UTF-8 (foreign keys, damaged text) decodes to U+FFFD; a text
    // that began with U+FEFF keeps it.
    return platform::text::fromUtf8KeepingBom(bytes.constData(), n);
}
