// The result cursor, the parameter list and the value kinds both query
// classes share.

#include "platform/rowset.h"
#include "platform/valuekind.h"

#include <QDate>
#include <QDateTime>
#include <QUuid>
#include <QtTest>

using platform::ParamList;
using platform::RowSet;
using platform::ValueKind;

// Lets ValueKind be a test column type, so that addColumn<ValueKind> and QFETCH can carry it.
Q_DECLARE_METATYPE(platform::ValueKind)

class TestRowSet : public QObject {
    Q_OBJECT

private slots:
    void cursorOverRows();
    void paramNamesIgnoreCaseAndPrefix();
    void valueKinds_data();
    void valueKinds();
};

void TestRowSet::cursorOverRows()
{
    RowSet r;
    QVERIFY(r.eof());
    // After setResult the cursor stands on the first row, so cell(1) reads "a" without a call to
    // next.
    r.setResult({QStringLiteral("Id"), QStringLiteral("Name")}, {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}});
    QVERIFY(r.active());
    QCOMPARE(r.recordCount(), 2);
    // Field names match ignoring case, so "NAME" finds "Name" at index 1, and an unknown name
    // gives -1.
    QCOMPARE(r.fieldIndex(QStringLiteral("NAME")), 1);
    QCOMPARE(r.fieldIndex(QStringLiteral("missing")), -1);
    // With two fields only indices 0 and 1 are valid.
    QVERIFY(!r.validIndex(2));
    QCOMPARE(r.field(1).name(), QStringLiteral("Name"));
    QCOMPARE(r.cell(1).toString(), QStringLiteral("a"));
    r.next();
    QCOMPARE(r.cell(0).toInt(), 2);
    r.next();
    QVERIFY(r.eof());
    QVERIFY(r.cell(0).isNull()); // past the end: null, not a stale row
    r.next();                    // stays at the end
    // first() rewinds from the end back to row 0.
    r.first();
    QCOMPARE(r.cell(0).toInt(), 1);
    r.clear();
    QVERIFY(r.eof());
    QVERIFY(!r.active());
    QCOMPARE(r.fieldCount(), 0);
}

void TestRowSet::paramNamesIgnoreCaseAndPrefix()
{
    // Each of the three characters counts as a prefix and is stripped, and the rest is matched
    // ignoring case.
    ParamList local{QStringLiteral(":@$")};
    local.set(QStringLiteral(":Kunde"), 1);
    local.set(QStringLiteral("@KUNDE"), 2); // same parameter
    local.set(QStringLiteral("$ort"), QStringLiteral("X"));
    // ":Kunde" and "@KUNDE" both become "kunde", so there are two entries, and the later value 2
    // replaced 1.
    QCOMPARE(local.size(), 2);
    QCOMPARE(local.value(QStringLiteral("kunde")).toInt(), 2);
    QCOMPARE(local.value(QStringLiteral(":ORT")).toString(), QStringLiteral("X"));
    QVERIFY(local.value(QStringLiteral("fehlt")).isNull());
    // An unknown name is appended as a new slot, after kunde (0) and ort (1), so it gets index 2.
    const int s = local.slot(QStringLiteral(":neu"));
    QCOMPARE(s, 2);
    QCOMPARE(local.slot(QStringLiteral("NEU")), s);
    // Whether slot s holds the given name, compared ignoring case and without its prefix.
    QVERIFY(local.nameAt(s, QStringLiteral("Neu")));
    // Three slots exist, 0 to 2, so 3 is out of range.
    QVERIFY(!local.validSlot(3));
    local.setAt(s, 7);
    QCOMPARE(local.value(QStringLiteral("neu")).toInt(), 7);

    // The remote list strips only the colon and keeps the name as first set,
    // since that name goes over the wire.
    ParamList remote;
    remote.set(QStringLiteral(":Kunde"), 1);
    remote.set(QStringLiteral("kunde"), 2);
    // Only ':' is stripped here, so "@x" stays a separate name, and looking up "x" finds nothing.
    remote.set(QStringLiteral("@x"), 3);
    QCOMPARE(remote.size(), 2);
    // The entry keeps the spelling of its first set while taking the later value.
    QCOMPARE(remote.items()[0].first, QStringLiteral("Kunde"));
    QCOMPARE(remote.items()[0].second.toInt(), 2);
    QCOMPARE(remote.items()[1].first, QStringLiteral("@x"));
    QVERIFY(remote.value(QStringLiteral("x")).isNull());
}

void TestRowSet::valueKinds_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<ValueKind>("kind");
    QTest::newRow("invalid") << QVariant() << ValueKind::Null;
    // A typed but null variant counts as Null, just like an invalid one.
    QTest::newRow("null int") << QVariant(QMetaType::fromType<int>()) << ValueKind::Null;
    QTest::newRow("bool") << QVariant(true) << ValueKind::Bool;
    QTest::newRow("int") << QVariant(-3) << ValueKind::Integer;
    // 2^63 does not fit a signed 64-bit value, yet it is still Integer.
    QTest::newRow("ulonglong") << QVariant(quint64(1) << 63) << ValueKind::Integer;
    QTest::newRow("short") << QVariant::fromValue<short>(4) << ValueKind::Integer;
    QTest::newRow("double") << QVariant(1.5) << ValueKind::Real;
    QTest::newRow("float") << QVariant(1.5f) << ValueKind::Real;
    QTest::newRow("bytes") << QVariant(QByteArray("\0x", 2)) << ValueKind::Bytes;
    QTest::newRow("datetime") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(1, 2))) << ValueKind::DateTime;
    QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << ValueKind::Date;
    QTest::newRow("uuid") << QVariant(QUuid::createUuid()) << ValueKind::Uuid;
    // char and uchar are expected as Character, not Integer.
    QTest::newRow("char") << QVariant::fromValue<char>('A') << ValueKind::Character;
    QTest::newRow("uchar") << QVariant::fromValue<uchar>(200) << ValueKind::Character;
    // Text, even digits or a null QString, falls to Other.
    QTest::newRow("string") << QVariant(QStringLiteral("12")) << ValueKind::Other;
    QTest::newRow("empty string") << QVariant(QString()) << ValueKind::Other;
}

// Runs once for each row of valueKinds_data.
void TestRowSet::valueKinds()
{
    QFETCH(QVariant, value);
    QFETCH(ValueKind, kind);
    QCOMPARE(platform::valueKind(value), kind);
}

// Builds main around a core application without a GUI.
QTEST_GUILESS_MAIN(TestRowSet)
#include "tst_rowset.moc"
