#pragma once
// AES-256-CBC with PKCS#7 padding over OpenSSL, in the record files' format:
// 16 random bytes of initialisation vector, then the ciphertext of the whole
// content (a content of 16·k bytes gets a full block of padding).
//
// The key is a key text of exactly 32 characters, each taken as one byte
// (its code, U+0000..U+00FF). Any other key text is refused: nothing is
// padded, cut or hashed, so what one side writes the other side can read.
//
// File operations write the target through a temporary file in the target's
// folder and rename it into place only when everything succeeded; on failure
// the target is left as it was. All functions are reentrant.

#include <QByteArray>
#include <QString>

namespace platform::crypto {

inline constexpr int AesKeyLength = 32;
inline constexpr int AesBlockLength = 16; // also the IV length

// The 32 key bytes of a key text; false (with a reason) when the text is not
// exactly 32 characters or holds a character above U+00FF.
bool aesKeyFromText(const QString &keyText, QByteArray *key, QString *error = nullptr);

// Buffers. encrypt: out = IV + ciphertext (fresh random IV).
bool aesEncrypt(const QByteArray &plain, const QString &keyText, QByteArray *out, QString *error = nullptr);
// decrypt: fails on a wrong key (bad padding, almost always), a truncated
// input (shorter than IV + one block, or not whole blocks) or a bad key text.
bool aesDecrypt(const QByteArray &encrypted, const QString &keyText, QByteArray *out, QString *error = nullptr);

// With a given 16-byte IV instead of a random one (known-answer checks).
bool aesEncryptWithIv(const QByteArray &plain, const QByteArray &key32, const QByteArray &iv16, QByteArray *out,
                      QString *error = nullptr);

// Files, streamed (any size). sourcePath and targetPath must differ. The
// target is the user's alone (0600): it holds a company's file.
bool aesEncryptFile(const QString &sourcePath, const QString &targetPath, const QString &keyText,
                    QString *error = nullptr);
bool aesDecryptFile(const QString &sourcePath, const QString &targetPath, const QString &keyText,
                    QString *error = nullptr);

} // namespace platform::crypto
