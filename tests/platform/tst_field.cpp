// A result value read as an integer, whatever number arrives: beyond the
// integer's range it is clamped to the nearest end, NaN and texts that are
// no number are 0, fractions are cut towards 0. Straight from values and
// through a real SQLite file, where the server's numbers end up.

#include "platform/field.h"
#include "platform/sql.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using platform::Field;

namespace {
constexpr qint64 kGrossMax = std::numeric_limits<qint64>::max();
constexpr qint64 kGrossMin = std::numeric_limits<qint64>::min();
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();
} // namespace

class TestField : public QObject {
    Q_OBJECT

private slots:
    void ganzzahl_data()
    {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<qint64>("gross");
        QTest::addColumn<int>("klein");

        QTest::newRow("double 1e300") << QVariant(1e300) << kGrossMax << kMax;
        QTest::newRow("double -1e300") << QVariant(-1e300) << kGrossMin << kMin;
        QTest::newRow("double nan") << QVariant(std::nan("")) << qint64(0) << 0;
        QTest::newRow("double unendlich") << QVariant(std::numeric_limits<double>::infinity()) << kGrossMax << kMax;
        QTest::newRow("double 2^63") << QVariant(9223372036854775808.0) << kGrossMax << kMax;
        QTest::newRow("double knapp unter 2^63")
            << QVariant(9223372036854774784.0) << qint64(9223372036854774784LL) << kMax;
        QTest::newRow("double -2^63") << QVariant(-9223372036854775808.0) << kGrossMin << kMin;
        QTest::newRow("double 3e9") << QVariant(3e9) << qint64(3000000000LL) << kMax;
        QTest::newRow("double -3e9") << QVariant(-3e9) << qint64(-3000000000LL) << kMin;
        QTest::newRow("double bruch") << QVariant(-7.9) << qint64(-7) << -7;
        QTest::newRow("float gross") << QVariant(3e38f) << kGrossMax << kMax;
        QTest::newRow("text 1e30") << QVariant(QStringLiteral("1e30")) << kGrossMax << kMax;
        QTest::newRow("text -1e30") << QVariant(QStringLiteral(" -1e30 ")) << kGrossMin << kMin;
        QTest::newRow("text nan") << QVariant(QStringLiteral("nan")) << qint64(0) << 0;
        QTest::newRow("text inf") << QVariant(QStringLiteral("inf")) << kGrossMax << kMax;
        QTest::newRow("text zwanzig ziffern") << QVariant(QStringLiteral("99999999999999999999")) << kGrossMax << kMax;
        QTest::newRow("text 12.7") << QVariant(QStringLiteral("12.7")) << qint64(12) << 12;
        QTest::newRow("text kein wert") << QVariant(QStringLiteral("abc")) << qint64(0) << 0;
        QTest::newRow("longlong gross") << QVariant(qint64(1) << 40) << (qint64(1) << 40) << kMax;
        QTest::newRow("ulonglong groesstes") << QVariant(std::numeric_limits<qulonglong>::max()) << kGrossMax << kMax;
        QTest::newRow("int") << QVariant(-42) << qint64(-42) << -42;
        QTest::newRow("null") << QVariant() << qint64(0) << 0;
    }

    void ganzzahl()
    {
        QFETCH(QVariant, wert);
        QFETCH(qint64, gross);
        QFETCH(int, klein);
        const Field f(QStringLiteral("Zahl1"), wert);
        QCOMPARE(f.asLargeInt(), gross);
        QCOMPARE(f.asInteger(), klein);
        QCOMPARE(f.asBoolean(), gross != 0);
    }

    void datumAusUebergrosserZahl()
    {
        // A day number no date can hold gives no date.
        QVERIFY(!Field(QStringLiteral("Datum1"), QVariant(1e300)).asDateTime().isValid());
        QVERIFY(!Field(QStringLiteral("Datum1"), QVariant(std::nan(""))).asDateTime().isValid());
        QCOMPARE(Field(QStringLiteral("Datum1"), QVariant(2440587.5)).asDateTime().toUTC(),
                 QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
    }

    // What the server delivers is stored in the file and read back from it.
    void ausDerDatei()
    {
        QTemporaryDir dir;
        platform::sql::Connection con(dir.filePath(QStringLiteral("f.sqlite")));
        con.exec(QStringLiteral("CREATE TABLE t (n integer, z real, t text)"));
        con.exec(QStringLiteral("INSERT INTO t VALUES (9223372036854775807, 1e300, '1e30'), "
                                "(-9223372036854775808, -1e300, 'nan'), (5, 1e30, '-4.5')"));
        platform::sql::Query q(&con);
        q.setSql(QStringLiteral("SELECT n, z, t FROM t ORDER BY rowid"));
        q.open();
        QList<QList<int>> gelesen;
        for (; !q.eof(); q.next())
            gelesen << QList<int>{q.fields(0).asInteger(), q.fields(1).asInteger(), q.fields(2).asInteger()};
        QCOMPARE(gelesen, (QList<QList<int>>{{kMax, kMax, kMax}, {kMin, kMin, 0}, {5, kMax, -4}}));
    }
};

QTEST_MAIN(TestField)
#include "tst_field.moc"
