// The stand-in leaves a line in its category for an error it survives: a new
// server file row whose register row cannot be written stays unregistered,
// and the next pass tries again.

#include "support/LogCapture.h"

#include "cloud/CloudStore.h"

#include <QTemporaryDir>
#include <QtTest>

class TestCloudLogging : public QObject {
    Q_OBJECT

private slots:
    void registerFehlerSchreibtZeile()
    {
        QTemporaryDir dir;
        cloud::CloudStore store(dir.filePath(QStringLiteral("cloud.sqlite")));
        store.exec(QStringLiteral("CREATE TRIGGER kaputt BEFORE INSERT ON QXU_SyncTabelle "
                                  "BEGIN SELECT RAISE(ABORT, 'register row refused'); END"));
        const auto registriert = [&store] {
            return store.select(QStringLiteral("SELECT DAT_Registriert FROM QXU_Dateien"))
                .value(0)
                .value(QStringLiteral("DAT_Registriert"))
                .toInt();
        };

        LogCapture log;
        // Every statement of the stand-in passes over the new file rows.
        store.exec(QStringLiteral("INSERT INTO QXU_Dateien (MandantID, DAT_FileName) VALUES (2, 'a.jpg')"));
        const QString zeilen = log.texts(QStringLiteral("sorvanto.cloud")).join(u'\n');
        QVERIFY2(zeilen.contains(QStringLiteral("register row refused")), qPrintable(log.all()));
        QCOMPARE(registriert(), 0);

        store.exec(QStringLiteral("DROP TRIGGER kaputt"));
        QCOMPARE(registriert(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCloudLogging)
#include "tst_logging.moc"
