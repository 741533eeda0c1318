/*
 * Implements AES-256-CBC over OpenSSL for buffers and files, in the layout of the IV followed by
 * the ciphertext. Key texts become 32 key bytes, and a Cipher object wraps one EVP context for a
 * whole run. The buffer functions drive that context in a single update, while the file functions
 * stream 64 KiB chunks from a QFile into a QSaveFile. On failure the public functions return false
 * with a reason in the optional error text and leave their output unchanged.
 */
#include "platform/crypto.h"

#include "platform/privatefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace platform::crypto {

namespace {

// Lets the unique_ptr free the OpenSSL context, so every early return out of a Cipher run releases
// it.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Writes the reason only when the caller asked for one and always returns false, so callers can
// write return fail(...).
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

constexpr qint64 ChunkSize = 64 * 1024;

// One cipher run from a source to a sink, in chunks; the sink takes the
// produced bytes and answers false when it cannot store them.
class Cipher {
public:
    // Key and IV lengths are checked here too, because EVP reads exactly 32 and 16 bytes from the
    // pointers it is given.
    bool init(bool encrypt, const QByteArray &key, const QByteArray &iv, QString *error)
    {
        m_ctx.reset(EVP_CIPHER_CTX_new());
        if (!m_ctx)
            return fail(error, QStringLiteral("AES: kein Kontext"));
        if (key.size() != AesKeyLength || iv.size() != AesBlockLength)
            return fail(error, QStringLiteral("AES: Schlüssel oder IV hat die falsche Länge"));
        const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
        const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
        const int ok = encrypt ? EVP_EncryptInit_ex(m_ctx.get(), EVP_aes_256_cbc(), nullptr, k, v)
                               : EVP_DecryptInit_ex(m_ctx.get(), EVP_aes_256_cbc(), nullptr, k, v);
        if (ok != 1)
            return fail(error, QStringLiteral("AES: Initialisierung fehlgeschlagen"));
        EVP_CIPHER_CTX_set_padding(m_ctx.get(), 1); // PKCS#7
        m_encrypt = encrypt;
        return true;
    }

    // The output is sized len + 16 because a CBC update can emit up to one block more than it was
    // given: 5 bytes held back from the last call plus 20 new ones make 25. Of those 25, one
    // 16-byte block comes out and 9 wait. The buffer is then cut to what OpenSSL reported.
    bool update(const char *data, qint64 len, QByteArray *out, QString *error)
    {
        out->resize(len + AesBlockLength);
        int outLen = 0;
        const auto *in = reinterpret_cast<const unsigned char *>(data);
        auto *o = reinterpret_cast<unsigned char *>(out->data());
        const int ok = m_encrypt ? EVP_EncryptUpdate(m_ctx.get(), o, &outLen, in, int(len))
                                 : EVP_DecryptUpdate(m_ctx.get(), o, &outLen, in, int(len));
        if (ok != 1)
            return fail(error, QStringLiteral("AES: Verarbeitung fehlgeschlagen"));
        out->resize(outLen);
        return true;
    }

    // When encrypting, the final block is the padding: a whole block when the content was a
    // multiple of 16. When decrypting, it holds the last plaintext after the padding was checked
    // and stripped. A failed padding check is what a wrong key almost always produces.
    bool finish(QByteArray *out, QString *error)
    {
        out->resize(AesBlockLength);
        int outLen = 0;
        auto *o = reinterpret_cast<unsigned char *>(out->data());
        const int ok = m_encrypt ? EVP_EncryptFinal_ex(m_ctx.get(), o, &outLen)
                                 : EVP_DecryptFinal_ex(m_ctx.get(), o, &outLen);
        if (ok != 1)
            return fail(error, m_encrypt ? QStringLiteral("AES: Abschluss fehlgeschlagen")
                                         : QStringLiteral("AES: falscher Schlüssel oder beschädigte Daten"));
        out->resize(outLen);
        return true;
    }

private:
    Ctx m_ctx;
    bool m_encrypt = true;
};

bool randomIv(QByteArray *iv, QString *error)
{
    iv->resize(AesBlockLength);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(iv->data()), AesBlockLength) != 1)
        return fail(error, QStringLiteral("AES: keine Zufallszahlen"));
    return true;
}

// Appends rather than assigns, so aesEncryptWithIv can pass in a buffer that already holds the IV.
// Nothing is appended unless init, update and finish all succeed. For example, 20 plaintext bytes
// give 16 from update plus 16 from finish.
bool cryptBuffer(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &in, QByteArray *out,
                 QString *error)
{
    Cipher c;
    QByteArray part, tail;
    if (!c.init(encrypt, key, iv, error) || !c.update(in.constData(), in.size(), &part, error)
        || !c.finish(&tail, error))
        return false;
    *out += part;
    *out += tail;
    return true;
}

// Streams `in` (from its current position to the end) through the cipher into `out`.
bool cryptStream(Cipher &c, QFile &in, QSaveFile &out, QString *error)
{
    QByteArray buf(ChunkSize, Qt::Uninitialized);
    QByteArray produced;
    for (;;) {
        const qint64 n = in.read(buf.data(), ChunkSize);
        if (n < 0)
            return fail(error, QStringLiteral("Datei kann nicht gelesen werden: %1").arg(in.errorString()));
        if (n == 0)
            break;
        if (!c.update(buf.constData(), n, &produced, error))
            return false;
        if (out.write(produced) != produced.size())
            return fail(error, QStringLiteral("Datei kann nicht geschrieben werden: %1").arg(out.errorString()));
    }
    // The held-back bytes come out of finish and are written like any chunk. When encrypting they
    // come with the padding; when decrypting they are the checked last block.
    if (!c.finish(&produced, error))
        return false;
    if (out.write(produced) != produced.size())
        return fail(error, QStringLiteral("Datei kann nicht geschrieben werden: %1").arg(out.errorString()));
    return true;
}

bool openPair(const QString &sourcePath, const QString &targetPath, QFile &in, QSaveFile &out, QString *error)
{
    if (QFileInfo(sourcePath).absoluteFilePath() == QFileInfo(targetPath).absoluteFilePath())
        return fail(error, QStringLiteral("Quelle und Ziel sind dieselbe Datei"));
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("%1 kann nicht geöffnet werden: %2").arg(sourcePath, in.errorString()));
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("%1 kann nicht angelegt werden: %2").arg(targetPath, out.errorString()));
    // A company's file, or its scrambled form: the user's alone.
    if (!privatefiles::keepToOwner(out))
        return fail(error, QStringLiteral("%1 kann nicht geschützt werden: %2").arg(targetPath, out.errorString()));
    return true;
}

bool commit(QSaveFile &out, QString *error)
{
    if (!out.commit())
        return fail(error,
                    QStringLiteral("%1 kann nicht gespeichert werden: %2").arg(out.fileName(), out.errorString()));
    return true;
}

} // namespace

// Each character becomes the byte of its code, so "é" (U+00E9) gives 0xE9 and "€" is refused. The
// length counts UTF-16 units, so a character outside the BMP counts twice and then fails the
// U+00FF test.
bool aesKeyFromText(const QString &keyText, QByteArray *key, QString *error)
{
    if (keyText.size() != AesKeyLength)
        return fail(
            error,
            QStringLiteral("Der AES-Schlüssel muss genau 32 Zeichen lang sein (%1 Zeichen)").arg(keyText.size()));
    QByteArray k(AesKeyLength, Qt::Uninitialized);
    for (int i = 0; i < AesKeyLength; ++i) {
        const char16_t c = keyText[i].unicode();
        if (c > 0xFF)
            return fail(error, QStringLiteral("Der AES-Schlüssel enthält ein Zeichen über U+00FF"));
        k[i] = static_cast<char>(c);
    }
    *key = k;
    return true;
}

bool aesEncryptWithIv(const QByteArray &plain, const QByteArray &key32, const QByteArray &iv16, QByteArray *out,
                      QString *error)
{
    // result starts as the IV, so the ciphertext lands directly behind it in one buffer.
    QByteArray result = iv16;
    if (!cryptBuffer(true, key32, iv16, plain, &result, error))
        return false;
    *out = result;
    return true;
}

bool aesEncrypt(const QByteArray &plain, const QString &keyText, QByteArray *out, QString *error)
{
    QByteArray key, iv;
    if (!aesKeyFromText(keyText, &key, error) || !randomIv(&iv, error))
        return false;
    return aesEncryptWithIv(plain, key, iv, out, error);
}

bool aesDecrypt(const QByteArray &encrypted, const QString &keyText, QByteArray *out, QString *error)
{
    QByteArray key;
    if (!aesKeyFromText(keyText, &key, error))
        return false;
    // The input must hold the IV plus at least one whole block, and its body must be whole blocks.
    // 48 bytes give a 32-byte body and pass; 47 give 31 and are refused; 16 give 0 and are
    // refused.
    const qsizetype body = encrypted.size() - AesBlockLength;
    if (body < AesBlockLength || body % AesBlockLength != 0)
        return fail(error, QStringLiteral("Verschlüsselte Daten sind unvollständig"));
    QByteArray result;
    if (!cryptBuffer(false, key, encrypted.left(AesBlockLength), encrypted.mid(AesBlockLength), &result, error))
        return false;
    *out = result;
    return true;
}

bool aesEncryptFile(const QString &sourcePath, const QString &targetPath, const QString &keyText, QString *error)
{
    QByteArray key, iv;
    if (!aesKeyFromText(keyText, &key, error) || !randomIv(&iv, error))
        return false;
    QFile in(sourcePath);
    QSaveFile out(targetPath);
    if (!openPair(sourcePath, targetPath, in, out, error))
        return false;
    Cipher c;
    if (!c.init(true, key, iv, error))
        return false;
    // The IV goes ahead of the ciphertext, so decryption reads it back from the first 16 bytes.
    if (out.write(iv) != iv.size())
        return fail(error, QStringLiteral("Datei kann nicht geschrieben werden: %1").arg(out.errorString()));
    // On any failure out is never committed, and QSaveFile drops its temporary file when
    // destroyed.
    return cryptStream(c, in, out, error) && commit(out, error);
}

bool aesDecryptFile(const QString &sourcePath, const QString &targetPath, const QString &keyText, QString *error)
{
    QByteArray key;
    if (!aesKeyFromText(keyText, &key, error))
        return false;
    QFile in(sourcePath);
    QSaveFile out(targetPath);
    if (!openPair(sourcePath, targetPath, in, out, error))
        return false;
    // Checked before anything is read, by the same rule as aesDecrypt: a 40-byte file has a
    // 24-byte body and is refused.
    const qint64 body = in.size() - AesBlockLength;
    if (body < AesBlockLength || body % AesBlockLength != 0)
        return fail(error, QStringLiteral("Verschlüsselte Datei ist unvollständig: %1").arg(sourcePath));
    // Reading the IV leaves the file at the first ciphertext byte, which is where cryptStream
    // starts.
    const QByteArray iv = in.read(AesBlockLength);
    if (iv.size() != AesBlockLength)
        return fail(error, QStringLiteral("Datei kann nicht gelesen werden: %1").arg(in.errorString()));
    Cipher c;
    if (!c.init(false, key, iv, error))
        return false;
    return cryptStream(c, in, out, error) && commit(out, error);
}

} // namespace platform::crypto
