// AES-256-CBC file format: IV + ciphertext, readable by the openssl tool.
#include "platform/crypto.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform::crypto;

namespace {

const QString KeyText = QStringLiteral("0123456789abcdefghijklmnopqrstuv"); // 32 chars

QByteArray randomBytes(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Decrypts IV + ciphertext with the command-line tool.
QByteArray opensslDecrypt(const QTemporaryDir &dir, const QByteArray &encrypted, const QByteArray &key)
{
    const QString body = dir.filePath(QStringLiteral("body.bin"));
    const QString plain = dir.filePath(QStringLiteral("openssl-out.bin"));
    if (!writeFile(body, encrypted.mid(AesBlockLength)))
        return "<write failed>";
    QProcess p;
    p.start(QStringLiteral("openssl"), {QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-256-cbc"),
                                        QStringLiteral("-K"), QString::fromLatin1(key.toHex()), QStringLiteral("-iv"),
                                        QString::fromLatin1(encrypted.left(AesBlockLength).toHex()),
                                        QStringLiteral("-in"), body, QStringLiteral("-out"), plain});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "<openssl failed: " + p.readAllStandardError() + ">";
    return readFile(plain);
}

} // namespace

class TstCrypto : public QObject {
    Q_OBJECT
private slots:
    void roundTripAndOpenssl_data();
    void roundTripAndOpenssl();
    void keyText_data();
    void keyText();
    void latin1KeyCharacterIsOneByte();
    void wrongKeyFails();
    void truncatedInputFailsAndKeepsTarget_data();
    void truncatedInputFailsAndKeepsTarget();
    void fileErrors();
};

void TstCrypto::roundTripAndOpenssl_data()
{
    QTest::addColumn<int>("size");
    for (int n : {0, 1, 15, 16, 17, 32, 65536, 65536 * 3 + 5})
        QTest::addRow("%d bytes", n) << n;
}

void TstCrypto::roundTripAndOpenssl()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray plain = randomBytes(size);
    const QString src = dir.filePath(QStringLiteral("foto.jpg"));
    const QString enc = dir.filePath(QStringLiteral("foto.jpg_temp"));
    const QString dec = dir.filePath(QStringLiteral("foto_back.jpg"));
    QVERIFY(writeFile(src, plain));

    QString error;
    QVERIFY2(aesEncryptFile(src, enc, KeyText, &error), qPrintable(error));
    const QByteArray encrypted = readFile(enc);
    // IV + whole blocks; a multiple of 16 gets a full padding block.
    QCOMPARE(encrypted.size(), AesBlockLength + (size / 16 + 1) * 16);

    QByteArray key;
    QVERIFY(aesKeyFromText(KeyText, &key));
    QCOMPARE(key, KeyText.toLatin1());
    QCOMPARE(opensslDecrypt(dir, encrypted, key), plain);

    QVERIFY2(aesDecryptFile(enc, dec, KeyText, &error), qPrintable(error));
    QCOMPARE(readFile(dec), plain);

    // Buffers: the same format both ways.
    QByteArray bufEnc, bufDec;
    QVERIFY(aesEncrypt(plain, KeyText, &bufEnc, &error));
    QCOMPARE(bufEnc.size(), encrypted.size());
    QVERIFY2(aesDecrypt(bufEnc, KeyText, &bufDec, &error), qPrintable(error));
    QCOMPARE(bufDec, plain);
    QVERIFY(aesDecrypt(encrypted, KeyText, &bufDec, &error));
    QCOMPARE(bufDec, plain);
}

void TstCrypto::keyText_data()
{
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("32 ascii") << KeyText << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("31 chars") << KeyText.left(31) << false;
    QTest::newRow("33 chars") << KeyText + u'x' << false;
    QTest::newRow("32 chars with euro sign") << KeyText.left(31) + QStringLiteral("€") << false;
    QTest::newRow("32 chars, 16 of them umlauts") << QString(16, u'ä') + KeyText.left(16) << true;
}

void TstCrypto::keyText()
{
    QFETCH(QString, keyText);
    QFETCH(bool, accepted);
    QByteArray out;
    QString error;
    QCOMPARE(aesEncrypt("data", keyText, &out, &error), accepted);
    QCOMPARE(error.isEmpty(), accepted);

    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("a")), dst = dir.filePath(QStringLiteral("b"));
    QVERIFY(writeFile(src, "data"));
    QCOMPARE(aesEncryptFile(src, dst, keyText), accepted);
    QCOMPARE(QFile::exists(dst), accepted); // a refused key leaves no file behind
}

void TstCrypto::latin1KeyCharacterIsOneByte()
{
    const QString keyText = QString(32, u'ä');
    QByteArray key;
    QVERIFY(aesKeyFromText(keyText, &key));
    QCOMPARE(key, QByteArray(32, char(0xE4)));
    QTemporaryDir dir;
    QByteArray enc;
    QVERIFY(aesEncrypt("Umlaut-Schlüssel", keyText, &enc));
    QCOMPARE(opensslDecrypt(dir, enc, key), QByteArray("Umlaut-Schlüssel"));
}

void TstCrypto::wrongKeyFails()
{
    // Fixed IV and text: the wrong key's last block is deterministic and
    // does not end in valid padding.
    QByteArray key, wrong, enc, out;
    QVERIFY(aesKeyFromText(KeyText, &key));
    const QString wrongText = QStringLiteral("vutsrqponmlkjihgfedcba9876543210");
    QVERIFY(aesEncryptWithIv("geheime Daten 0123456789", key, QByteArray(16, '\x07'), &enc));
    QString error;
    QVERIFY(!aesDecrypt(enc, wrongText, &out, &error));
    QVERIFY(!error.isEmpty());

    // Files with a random IV: either refused or certainly not the plain text.
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("p")), e = dir.filePath(QStringLiteral("e")),
                  d = dir.filePath(QStringLiteral("d"));
    const QByteArray plain = randomBytes(1000);
    QVERIFY(writeFile(src, plain));
    QVERIFY(aesEncryptFile(src, e, KeyText));
    if (aesDecryptFile(e, d, wrongText))
        QVERIFY(readFile(d) != plain);
    else
        QVERIFY(!QFile::exists(d));
}

void TstCrypto::truncatedInputFailsAndKeepsTarget_data()
{
    QTest::addColumn<int>("keep"); // bytes of the encrypted file kept; negative: cut from the end
    QTest::newRow("empty file") << 0;
    QTest::newRow("part of the IV") << 15;
    QTest::newRow("IV only") << 16;
    QTest::newRow("IV and part of a block") << 16 + 15;
    QTest::newRow("one byte missing") << -1;
    QTest::newRow("last block missing") << -16;
}

void TstCrypto::truncatedInputFailsAndKeepsTarget()
{
    QFETCH(int, keep);
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("p")), e = dir.filePath(QStringLiteral("e")),
                  d = dir.filePath(QStringLiteral("d"));
    // 'x' = 0x78 is never a padding byte, so a file cut at a block border
    // ends in invalid padding.
    const QByteArray plain(100, 'x');
    QVERIFY(writeFile(src, plain));
    QVERIFY(aesEncryptFile(src, e, KeyText));
    QByteArray enc = readFile(e);
    enc = keep >= 0 ? enc.left(keep) : enc.left(enc.size() + keep);
    QVERIFY(writeFile(e, enc));
    QVERIFY(writeFile(d, "alter Inhalt"));

    QString error;
    QVERIFY(!aesDecryptFile(e, d, KeyText, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readFile(d), QByteArray("alter Inhalt"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // no temporary left
    QByteArray out;
    QVERIFY(!aesDecrypt(enc, KeyText, &out));
}

void TstCrypto::fileErrors()
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("p"));
    QVERIFY(writeFile(src, "abc"));
    QString error;
    QVERIFY(
        !aesEncryptFile(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("x")), KeyText, &error));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x"))));
    QVERIFY(!aesEncryptFile(src, src, KeyText, &error)); // would destroy its own source
    QCOMPARE(readFile(src), QByteArray("abc"));
    QVERIFY(!aesEncryptFile(src, dir.filePath(QStringLiteral("no/such/folder/x")), KeyText, &error));
}

QTEST_GUILESS_MAIN(TstCrypto)
#include "tst_crypto.moc"
