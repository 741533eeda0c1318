// The answer form of row statements over real HTTP: a client that asks for
// the binary form gets it, uncompressed; any other request, an exec
// statement and every error get JSON as before; both read back the same,
// odd texts and -0.0 as the client sent them.

#include "support/CloudFixture.h"

#include "platform/config.h"
#include "platform/http.h"
#include "platform/remotedb.h"
#include "platform/remotedb_answer.h"
#include "platform/remotedb_binary.h"
#include "platform/remotedb_wire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <httplib.h>

#include <cmath>
#include <mutex>
#include <thread>

using namespace platform;
namespace wire = platform::remotedb::wire;

namespace {

const QString kPage = QStringLiteral(" select *  from  dbo.SF_TARN_GibDatenSynctabelle(:Top, :MandantID, :MutZahl)");

QJsonArray pageParams()
{
    return QJsonArray{wire::encodeParam(QStringLiteral("Top"), 50), wire::encodeParam(QStringLiteral("MandantID"), 5),
                      wire::encodeParam(QStringLiteral("MutZahl"), -1)};
}

// One statement sent by hand, with the Accept header given (none when empty).
http::Response frage(CloudFixture &cloud, const QString &sql, const QJsonArray &params, const QByteArray &accept,
                     const QString &mode = QStringLiteral("rows"))
{
    http::Request req;
    req.method = QStringLiteral("POST");
    req.url = cloud.remoteDbUrlB() + QStringLiteral("query");
    req.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    if (!accept.isEmpty())
        req.headers.append({QByteArrayLiteral("Accept"), accept});
    req.body = QJsonDocument(QJsonObject{{QStringLiteral("user"), QString::fromLatin1(config::kRemoteDbUser)},
                                         {QStringLiteral("password"), QString::fromLatin1(config::kRemoteDbPassword)},
                                         {QStringLiteral("sql"), sql},
                                         {QStringLiteral("mode"), mode},
                                         {QStringLiteral("params"), params}})
                   .toJson(QJsonDocument::Compact);
    return http::send(req);
}

bool istJson(const http::Response &r)
{
    return r.header("Content-Type").startsWith("application/json") && !wire::isBinaryResult(r.body);
}

bool istBinaer(const http::Response &r)
{
    return r.header("Content-Type") == wire::kBinaryMediaType && wire::isBinaryResult(r.body)
           && !r.hasHeader("Content-Encoding");
}

void gleich(const wire::Result &a, const wire::Result &b)
{
    QCOMPARE(a.columns, b.columns);
    QCOMPARE(a.rowsAffected, b.rowsAffected);
    QCOMPARE(a.rows.size(), b.rows.size());
    for (size_t r = 0; r < a.rows.size(); ++r)
        for (size_t c = 0; c < a.rows[r].size(); ++c) {
            QCOMPARE(a.rows[r][c].typeId(), b.rows[r][c].typeId());
            QCOMPARE(a.rows[r][c], b.rows[r][c]);
        }
}

// Exactly the same value: the same type, every UTF-16 unit, the sign of a zero.
bool genauGleich(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    if (a.typeId() == QMetaType::Double)
        return a.toDouble() == b.toDouble() && std::signbit(a.toDouble()) == std::signbit(b.toDouble());
    return a == b;
}

QString zeige(const QVariant &v)
{
    QStringList einheiten;
    for (const QChar c : v.toString())
        einheiten << QString::number(c.unicode(), 16);
    return QStringLiteral("%1 [%2]%3")
        .arg(QString::fromLatin1(v.typeName() ? v.typeName() : "null"), einheiten.join(u' '),
             v.typeId() == QMetaType::Double && std::signbit(v.toDouble()) ? QStringLiteral(" negative") : QString());
}

} // namespace

class TstAntwortform : public QObject {
    Q_OBJECT
private slots:
    void ausgehandelt()
    {
        CloudFixture cloud;
        QVERIFY(cloud.started());
        cloud::MandantInfo m;
        m.id = 5;
        m.pin = 555;
        m.crypto1 = 11;
        m.crypto2 = 22;
        m.crypto3 = 33;
        cloud.store().addMandant(m);
        cloud.store().bulkInsertDataRows(5, 10, 40);

        // Not asked: JSON, gzip-compressed as before.
        const http::Response json = frage(cloud, kPage, pageParams(), {});
        QCOMPARE(json.status, 200);
        QVERIFY(istJson(json));
        QCOMPARE(json.header("Content-Encoding"), QByteArray("gzip"));
        wire::Result soll;
        QVERIFY(wire::readResult(json.body, soll));
        QCOMPARE(soll.rows.size(), size_t(40));

        // Asked: binary, not compressed, the same rows.
        const QByteArray accept = QByteArray(wire::kBinaryMediaType) + ", application/json";
        const http::Response bin = frage(cloud, kPage, pageParams(), accept);
        QCOMPARE(bin.status, 200);
        QVERIFY(istBinaer(bin));
        wire::Result ist;
        QVERIFY(wire::readBinaryResult(bin.body, ist));
        gleich(ist, soll);

        // Refused with q=0, or not named: JSON.
        QVERIFY(
            istJson(frage(cloud, kPage, pageParams(), QByteArray(wire::kBinaryMediaType) + ";q=0, application/json")));
        QVERIFY(istJson(frage(cloud, kPage, pageParams(), "application/json")));
        // A stand-in switched to a host without the binary form answers JSON.
        cloud.server().setBinaryAnswers(false);
        QVERIFY(istJson(frage(cloud, kPage, pageParams(), accept)));
        cloud.server().setBinaryAnswers(true);

        // A row statement the general path runs (a date parameter) answers binary too.
        const QJsonArray mitDatum{wire::encodeParam(QStringLiteral("d"), QDateTime(QDate(2020, 1, 1), QTime(0, 0)))};
        const QString sqlDatum = QStringLiteral(
            "select MUTZahl, :d as Seit, 1.5 as F from QXU_SyncTabelle where MandantID = 5 order by MUTZahl");
        const http::Response datumBin = frage(cloud, sqlDatum, mitDatum, accept);
        QVERIFY(istBinaer(datumBin));
        wire::Result a, b;
        QVERIFY(wire::readResult(datumBin.body, a));
        QVERIFY(wire::readResult(frage(cloud, sqlDatum, mitDatum, {}).body, b));
        gleich(a, b);
        QCOMPARE(a.rows.size(), size_t(40));

        // The client layer asks for the binary form and reads it as it read JSON.
        remotedb::Database db;
        CloudFixture::connectClient(db, cloud.remoteDbUrlB());
        const qint64 vorher = cloud.server().answerBytesSent();
        remotedb::Query q(&db);
        q.setSql(kPage);
        q.setParam(QStringLiteral("Top"), 50);
        q.setParam(QStringLiteral("MandantID"), 5);
        q.setParam(QStringLiteral("MutZahl"), -1);
        q.open();
        QCOMPARE(cloud.server().answerBytesSent() - vorher, qint64(bin.body.size()));
        QCOMPARE(q.recordCount(), 40);
        QCOMPARE(q.fieldNames(), soll.columns);
        for (int r = 0; !q.eof(); q.next(), ++r)
            for (int c = 0; c < q.fieldCount(); ++c)
                QCOMPARE(q.fields(c).value(), soll.rows[static_cast<size_t>(r)][static_cast<size_t>(c)]);

        // Errors and exec statements: JSON whatever was asked.
        const http::Response fehler = frage(cloud, QStringLiteral("select * from Nirgends"), {}, accept);
        QCOMPARE(fehler.status, 500);
        QVERIFY(istJson(fehler));
        QVERIFY(QJsonDocument::fromJson(fehler.body)
                    .object()
                    .value(QStringLiteral("error"))
                    .toString()
                    .contains(QStringLiteral("Nirgends")));
        const http::Response exec =
            frage(cloud, QStringLiteral("update QXU_SyncTabelle set Text1 = Text1 where MandantID = 5"), {}, accept,
                  QStringLiteral("exec"));
        QCOMPARE(exec.status, 200);
        QVERIFY(istJson(exec));
        // ... which the client layer takes as before.
        q.setSql(QStringLiteral("select * from Nirgends"));
        QVERIFY_THROWS_EXCEPTION(remotedb::RemoteError, q.open());
        q.setSql(QStringLiteral("update QXU_SyncTabelle set Text2 = Text2 where MandantID = 5"));
        q.execSql();
        QCOMPARE(q.rowsAffected(), 40);
    }

    // Odd values sent as parameters by the client, stored by the host as
    // they came, and read back by the client in both answer forms: as they
    // were, or a lone surrogate (which UTF-8 cannot hold) as U+FFFD.
    void seltsameWerteHinUndZurueck()
    {
        CloudFixture cloud;
        QVERIFY(cloud.started());
        cloud.store().exec(QStringLiteral("CREATE TABLE Seltsam (n integer, v)"));
        const QChar bom(0xFEFF), fffd(0xFFFD);
        const QList<std::pair<QVariant, QVariant>> werte{
            {QString(bom), QString(bom)},
            {bom + QStringLiteral(" Ab"), bom + QStringLiteral(" Ab")},
            {QStringLiteral("A") + bom + QStringLiteral("b"), QStringLiteral("A") + bom + QStringLiteral("b")},
            {QStringLiteral("Ab") + QChar(0xD800), QStringLiteral("Ab") + fffd},
            {QChar(0xDC00) + QStringLiteral("Ab"), fffd + QStringLiteral("Ab")},
            {QStringLiteral("A") + QChar(0xD800) + QStringLiteral("b"),
             QStringLiteral("A") + fffd + QStringLiteral("b")},
            {QStringLiteral("Kunde Müller"), QStringLiteral("Kunde Müller")},
            {-0.0, -0.0},
            {0.0, 0.0}};

        remotedb::Database db;
        CloudFixture::connectClient(db, cloud.remoteDbUrlB());
        remotedb::Query q(&db);
        q.setSql(QStringLiteral("insert into Seltsam values (:n, :v)"));
        for (int i = 0; i < werte.size(); ++i) {
            q.setParam(QStringLiteral("n"), i);
            q.setParam(QStringLiteral("v"), werte[i].first);
            q.execSql();
        }
        // Stored as sent: the host's file asked directly.
        const cloud::StatementResult gespeichert =
            cloud.store().execute(QStringLiteral("select v from Seltsam order by n"), {}, true);
        QCOMPARE(gespeichert.rows.size(), size_t(werte.size()));
        for (int i = 0; i < werte.size(); ++i)
            QVERIFY2(genauGleich(gespeichert.rows[size_t(i)][0], werte[i].first),
                     qPrintable(QStringLiteral("stored %1: %2").arg(i).arg(zeige(gespeichert.rows[size_t(i)][0]))));

        // Texts and numbers apart: in a column of both kinds a whole number
        // reads as an integer, which has no sign.
        for (const bool binaer : {false, true}) {
            cloud.server().setBinaryAnswers(binaer);
            int i = 0;
            for (const char *art : {"text", "real"}) {
                q.setSql(
                    QStringLiteral("select v from Seltsam where typeof(v) = '%1' order by n").arg(QLatin1String(art)));
                q.open();
                for (; !q.eof(); q.next(), ++i)
                    QVERIFY2(genauGleich(q.fields(0).value(), werte[i].second),
                             qPrintable(QStringLiteral("%1, value %2: %3 instead of %4")
                                            .arg(binaer ? QStringLiteral("binary") : QStringLiteral("JSON"))
                                            .arg(i)
                                            .arg(zeige(q.fields(0).value()), zeige(werte[i].second))));
            }
            QCOMPARE(i, werte.size());
        }
    }

    // A host that knows only JSON answers a row statement with JSON
    // whatever the client asked for; the client reads it as before.
    void hostOhneBinaerform()
    {
        httplib::Server host;
        std::mutex lock;
        std::string accept;
        host.Post(R"(/db/(connect|query))", [&](const httplib::Request &req, httplib::Response &res) {
            if (req.matches[1] == "connect") {
                res.set_content(R"({"ok":true,"protocol":1})", "application/json");
                return;
            }
            {
                std::lock_guard g(lock);
                accept = req.get_header_value("Accept");
            }
            res.set_content(
                R"({"columns":["a","f"],"types":["text","float"],"rows":[["C0FFEE",2],[null,2.5]],"rowsAffected":0})",
                "application/json");
        });
        const int port = host.bind_to_any_port("127.0.0.1");
        QVERIFY(port > 0);
        std::thread lauf([&] { host.listen_after_bind(); });
        remotedb::Database db;
        db.setUserName(QStringLiteral("u"));
        db.setPassword(QStringLiteral("p"));
        db.setServerUri(QStringLiteral("http://127.0.0.1:%1/db/").arg(port));
        bool ok = true;
        try {
            db.connect();
            remotedb::Query q(&db);
            q.setSql(QStringLiteral("select a, f from T"));
            q.open();
            ok = q.recordCount() == 2 && q.fields(0).value() == QVariant(QStringLiteral("C0FFEE"))
                 && q.fields(1).value().typeId() == QMetaType::Double && q.fields(1).value().toDouble() == 2.0;
        } catch (const remotedb::RemoteError &e) {
            qWarning() << e.what();
            ok = false;
        }
        host.stop();
        lauf.join();
        QVERIFY(ok);
        std::lock_guard g(lock);
        QVERIFY(QByteArray::fromStdString(accept).contains(wire::kBinaryMediaType));
    }
};

QTEST_GUILESS_MAIN(TstAntwortform)
#include "tst_antwortform.moc"
