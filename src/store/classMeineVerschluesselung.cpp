#include "store/classMeineVerschluesselung.h"

#include <cstdint>

namespace {

// The built-in standard key triple.
constexpr int StandartKey1 = 61823;      // multiplier
constexpr int StandartKey2 = 47039;      // increment
constexpr int StandartMasterKey = 90461; // start value

// Value of one hex digit, upper or lower case (ASCII only); -1 otherwise.
int hexValue(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

} // namespace

TVerschluesseln::TVerschluesseln(int iKey1, int iKey2, int iMasterKey, bool /*WithCompression*/)
    : FKey1(iKey1), FKey2(iKey2), FMasterKey(iMasterKey)
{
}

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

QByteArray TVerschluesseln::UnscrambleBytes(const QByteArray &scrambled) const
{
    std::uint16_t k = static_cast<std::uint16_t>(FMasterKey);
    const std::uint16_t k1 = static_cast<std::uint16_t>(FKey1);
    const std::uint16_t k2 = static_cast<std::uint16_t>(FKey2);
    QByteArray out(scrambled.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        const std::uint8_t c = static_cast<std::uint8_t>(scrambled[i]);
        out[i] = static_cast<char>(c ^ static_cast<std::uint8_t>(k >> 8));
        // The state is fed with the scrambled byte in both directions.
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
    const qsizetype n = S.size() / 2; // a final unpaired character is ignored
    QByteArray bytes(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) {
        const int hi = hexValue(S[2 * i]);
        const int lo = hexValue(S[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return QString();
        bytes[i] = static_cast<char>(hi * 16 + lo);
    }
    // Invalid UTF-8 (foreign keys, damaged text) decodes to U+FFFD.
    return QString::fromUtf8(UnscrambleBytes(bytes));
}
