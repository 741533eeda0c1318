// The case fold read from its table gives what folding the whole text with
// Qt's mappings gives, for every character and for mixed texts, and the
// connection's foldcase() agrees with it.

#include "platform/sql.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using platform::sql::unicodeFold;

class TestFaltung : public QObject {
    Q_OBJECT

private slots:
    void jedesZeichen()
    {
        for (int c = 0; c < 0x110000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const char32_t cp = static_cast<char32_t>(c);
            const QString s = QString::fromUcs4(&cp, 1);
            if (unicodeFold(s) != s.toUpper().toLower())
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(c, 4, 16, QLatin1Char('0'))));
        }
    }

    void gemischteTexte()
    {
        // Letters with several-letter folds, combining marks, Greek sigma and
        // pairs outside the basic plane, in any order.
        const QList<char32_t> vorrat{U'a', U'Z', U'ß', U'ẞ', U'İ', U'ı', U'Σ', U'ς', U'ŉ', U'ǰ', U'ﬀ', U'\u0301',
                                     U'Ü', U'😀', U'𐐀', U'𐐨', U' ', U'%', U'_', U'K', U'Å', U'ͅ',  U'ΐ'};
        QRandomGenerator zufall(20);
        for (int i = 0; i < 20000; ++i) {
            QString s;
            const int n = zufall.bounded(12);
            for (int k = 0; k < n; ++k) {
                const char32_t c = vorrat.at(zufall.bounded(vorrat.size()));
                s += QString::fromUcs4(&c, 1);
            }
            QCOMPARE(unicodeFold(s), s.toUpper().toLower());
        }
        // A lone surrogate is kept as it is (Qt's mapping of a whole text
        // turns it into U+FFFD once a letter before it changed).
        const QString einsam = QStringLiteral("A") + QChar(char16_t(0xD83D)) + QStringLiteral("B")
                               + QChar(char16_t(0xDE00));
        QCOMPARE(unicodeFold(einsam),
                 QStringLiteral("a") + QChar(char16_t(0xD83D)) + QStringLiteral("b") + QChar(char16_t(0xDE00)));
    }

    void verbindungFaltetGleich()
    {
        QTemporaryDir dir;
        platform::sql::Connection c(dir.filePath(QStringLiteral("f.sqlite")));
        platform::sql::Query q(&c);
        const QStringList texte{QStringLiteral("Straße"), QStringLiteral("ÄÖÜ äöü"), QStringLiteral("ΣΑΣ"),
                                QStringLiteral("plain ASCII"), QStringLiteral("𐐀x")};
        for (const QString &t : texte) {
            q.setSql(QStringLiteral("select foldcase(:t)"));
            q.setParam(QStringLiteral("t"), t);
            q.open();
            QCOMPARE(q.fields(0).asString(), unicodeFold(t));
        }
    }
};

QTEST_MAIN(TestFaltung)
#include "tst_faltung.moc"
