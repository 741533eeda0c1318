// Walks the window through its pages on the demo records of the test fixture
// and writes, for each page, a screenshot (<n>_<page>.png) and its widget tree
// (<n>_<page>.txt: class, object name, visibility, geometry and texts of every
// widget, plus the entries of the list form's right list). Two runs of the
// same build write identical files, so a refactor that must change nothing a
// user sees is checked with `cmp` over two such folders (scripts/pages.sh).
//
// With --namen it writes nothing and instead fails when a page shows a
// button, tool button, check box or switch that a screen reader cannot name
// (neither a text nor an accessible name; a tooltip names nothing). CTest
// runs it that way.

#include "records/ListenModell.h"
#include "records/SorvantoListe.h"
#include "store/dm1.h"
#include "support/CloudFixture.h"
#include "support/ListenKlick.h"
#include "support/MainFormFixture.h"
#include "support/ModellZeilen.h"
#include "support/RecordsFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTextStream>
#include <QToolButton>
#include <cstdio>

namespace {

QString widgetText(const QWidget *w)
{
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text() + QStringLiteral(" | ") + e->placeholderText();
    if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return t->toPlainText();
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return t->toPlainText();
    return QString();
}

void writeTree(QTextStream &out, const QWidget *w, int depth)
{
    QString line = QString(depth * 2, QLatin1Char(' ')) + QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        line += QStringLiteral(" #") + w->objectName();
    const QRect g = w->geometry();
    line += QStringLiteral(" [%1,%2 %3x%4]").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
    line += w->isVisible() ? QStringLiteral(" visible") : QStringLiteral(" hidden");
    if (!w->isEnabled())
        line += QStringLiteral(" disabled");
    const QString text = widgetText(w);
    if (!text.isEmpty())
        line += QStringLiteral(" \"") + QString(text).replace(QLatin1Char('\n'), QStringLiteral("\\n"))
                + QLatin1Char('"');
    if (!w->toolTip().isEmpty())
        line += QStringLiteral(" tip=\"") + w->toolTip() + QLatin1Char('"');
    if (!w->accessibleName().isEmpty())
        line += QStringLiteral(" name=\"") + w->accessibleName() + QLatin1Char('"');
    out << line << '\n';
    for (const QObject *c : w->children())
        if (auto *cw = qobject_cast<const QWidget *>(c))
            writeTree(out, cw, depth + 1);
}

void writeEntries(QTextStream &out, const char *side, const TListenModell *m)
{
    if (!m)
        return;
    out << "== " << side << " list\n";
    for (int i = 0; i < m->Count(); ++i) {
        const TListenEintrag &e = m->Eintrag(i);
        out << (e.IstHeader ? QStringLiteral("# ") + e.HeaderText : e.Text1 + QStringLiteral(" | ") + e.Text2) << '\n';
    }
}

// The visible controls under w that a screen reader cannot name.
void unnamedControls(const QWidget *w, const QString &page, QStringList &out)
{
    if (!w->isVisible())
        return;
    if (auto *b = qobject_cast<const QAbstractButton *>(w)) {
        if (b->text().trimmed().isEmpty() && b->accessibleName().trimmed().isEmpty())
            out << QStringLiteral("%1: %2 #%3 tip=\"%4\"")
                       .arg(page, QString::fromLatin1(w->metaObject()->className()), w->objectName(), w->toolTip());
    }
    for (const QObject *c : w->children())
        if (auto *cw = qobject_cast<const QWidget *>(c))
            unnamedControls(cw, page, out);
}

class Pages {
public:
    explicit Pages(const QString &dir) : m_dir(dir) { QDir().mkpath(dir); }
    // Checks names instead of writing files.
    Pages() : m_nurNamen(true) {}

    // Shots every visible top-level window; the window first.
    void shoot(const QString &name, TSorvantoListe *liste = nullptr)
    {
        QApplication::processEvents();
        if (m_nurNamen) {
            QStringList ohne;
            for (QWidget *top : QApplication::topLevelWidgets())
                unnamedControls(top, name, ohne);
            ++m_n;
            for (const QString &o : std::as_const(ohne))
                std::fprintf(stderr, "no accessible name: %s\n", qPrintable(o));
            if (!ohne.isEmpty())
                m_failed = true;
            return;
        }
        const QString base = m_dir + QStringLiteral("/%1_%2").arg(++m_n, 2, 10, QLatin1Char('0')).arg(name);
        QFile f(base + QStringLiteral(".txt"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
            m_failed = true;
            return;
        }
        QTextStream out(&f);
        int window = 0;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            out << "== window " << window << '\n';
            writeTree(out, top, 0);
            top->grab().save(window == 0 ? base + QStringLiteral(".png")
                                         : base + QStringLiteral("_w%1.png").arg(window));
            ++window;
        }
        if (liste) {
            writeEntries(out, "left", liste->ModellLinks());
            writeEntries(out, "right", liste->ModellRechts());
        }
        std::printf("%s\n", qPrintable(base));
    }

    void fail(const char *what)
    {
        std::fprintf(stderr, "step failed: %s\n", what);
        m_failed = true;
    }
    bool failed() const { return m_failed; }

private:
    QString m_dir;
    bool m_nurNamen = false;
    int m_n = 0;
    bool m_failed = false;
};

void tap(QWidget *w)
{
    if (w)
        QTest::mouseClick(w, Qt::LeftButton);
    QApplication::processEvents();
}

void withoutLogin(Pages &p)
{
    MainFormFixture fx;
    TMainForm *w = fx.zeige();
    w->resize(1000, 800);
    p.shoot(QStringLiteral("start"));
    tap(w->Image_SettingsButton);
    p.shoot(QStringLiteral("einstellungen_ohne_login"));
    fx.schliesse();
}

// Anna's login of "Firma Nord", stored as the last one made on this computer.
void annaGespeichert(MainFormFixture &fx)
{
    fx.speichereLogin(5150, QStringLiteral("geheim"), QStringLiteral("Anna"), QStringLiteral("pw1"),
                      QStringLiteral("Firma Nord"), QStringLiteral("Anna Berg"), RecordsFixture::M1);
    fx.spiegeleUser(RecordsFixture::M1, QStringLiteral("Anna"), QStringLiteral("pw1"), 3, false);
    fx.merkeLetztenLogin(RecordsFixture::M1, QStringLiteral("Anna"));
}

void withRecords(Pages &p, bool split)
{
    MainFormFixture fx;
    RecordsFixture daten(fx.store());
    daten.demo();
    annaGespeichert(fx);
    fx.tdm().InternalSchreibeBool(Schluessel::AnzeigeSplitten, split);
    TMainForm *w = fx.zeige();
    w->resize(1000, 800);
    // The login starts a run against a port where nothing listens, and its
    // reports would redraw the list in the middle of the walk: it is stopped
    // with the timer that would start the next.
    w->ThreadMeinTimerTerminieren();
    w->ThreadDatenAusCloudTerminieren();
    if (!QTest::qWaitFor([&] { return fx.tdm().FThreadDatenAusCloud == nullptr; }, 20000))
        p.fail("run did not end");
    const QString s = split ? QStringLiteral("split_") : QString();
    TSorvantoListe *f = w->Listenform();
    if (!f) {
        p.fail("no list form");
        return;
    }
    p.shoot(s + QStringLiteral("listen"), f);
    if (!klicke(f, QStringLiteral("Kunden")))
        p.fail("Kunden");
    p.shoot(s + QStringLiteral("kunden"), f);

    // Side by side, the records are the left list and the detail the right.
    if (!(split ? klickeLinks(f, QStringLiteral("Müller GmbH")) : klicke(f, QStringLiteral("Müller GmbH"))))
        p.fail("Müller GmbH");
    p.shoot(s + QStringLiteral("kunde_detail"), f);

    if (!klicke(f, QStringLiteral("Ansprechpartner")))
        p.fail("Ansprechpartner");
    p.shoot(s + QStringLiteral("ansprechpartner"), f);
    tap(f->Button_NEU);
    p.shoot(s + QStringLiteral("ansprechpartner_neu"), f);
    tap(f->Button_EditAbbrechen);
    tap(f->Button_Retour);
    p.shoot(s + QStringLiteral("zurueck_zum_kunden"), f);

    tap(f->Button_Edit);
    p.shoot(s + QStringLiteral("kunde_bearbeiten"), f);
    tap(f->Button_EditAbbrechen);
    p.shoot(s + QStringLiteral("nach_abbruch"), f);

    // The search last: afterwards the view shows the list's copy, which
    // the fixture's tap does not read.
    tap(f->Button_Retour);
    tap(f->Button_showSearch);
    f->Edit_AuswahlSearch->setFocus();
    QTest::keyClicks(f->Edit_AuswahlSearch, QStringLiteral("gmbh"));
    if (!QTest::qWaitFor([&] { return modell::zeile(f->ModellRechts(), QStringLiteral("Adler KG")) < 0; }, 3000))
        p.fail("search");
    p.shoot(s + QStringLiteral("kunden_suche"), f);
    tap(f->btnEdit_AuswahlClear);
    p.shoot(s + QStringLiteral("kunden_suche_geleert"), f);

    tap(w->Image_SettingsButton);
    p.shoot(s + QStringLiteral("einstellungen"));
    fx.schliesse();
}

// The demo company of the stand-in after a login and its first run: the
// editor with every kind of field.
void withDemoCompany(Pages &p)
{
    CloudFixture cloud;
    if (!cloud.started()) {
        p.fail("stand-in");
        return;
    }
    cloud::DemoOptions demo;
    demo.fullCompany = true;
    cloud.store().seedDemo(demo);
    MainFormFixture fx(&cloud);
    TMainForm *w = fx.zeige();
    w->resize(1000, 800);
    w->Edit_FirmaPin->setText(QStringLiteral("4772"));
    w->Edit_FirmaKennwort->setText(QStringLiteral("palk"));
    w->Edit_userKurz->setText(QStringLiteral("Palk"));
    w->Edit_userKennwort->setText(QStringLiteral("palk"));
    w->Edit_Crypto1->setText(QStringLiteral("8061"));
    w->Edit_Crypto2->setText(QStringLiteral("7190"));
    w->Edit_Crypto3->setText(QStringLiteral("6029"));
    tap(w->btn_Einloggen);
    if (!QTest::qWaitFor([&] { return !w->LoginLaeuft(); }, 20000))
        p.fail("login");
    if (!QTest::qWaitFor([&] { return fx.tdm().FThreadDatenAusCloud == nullptr; }, 30000))
        p.fail("first run");
    w->ThreadMeinTimerTerminieren();
    TSorvantoListe *f = w->Listenform();
    if (!f) {
        p.fail("no list form after the demo login");
        return;
    }
    p.shoot(QStringLiteral("demo_listen"), f);
    if (!klicke(f, QStringLiteral("Kunden")))
        p.fail("demo Kunden");
    p.shoot(QStringLiteral("demo_kunden"), f);
    if (f->ModellRechts()->Count() > 0) {
        const QModelIndex first = f->ModellRechts()->index(0);
        QTest::mouseClick(f->ListView_Rechts->viewport(), Qt::LeftButton, {},
                          f->ListView_Rechts->visualRect(first).center());
    }
    p.shoot(QStringLiteral("demo_kunde_detail"), f);
    tap(f->Button_Edit);
    p.shoot(QStringLiteral("demo_kunde_bearbeiten"), f);
    tap(f->Button_EditAbbrechen);
    fx.schliesse();
}

// The side pages after a login: news and privacy. Last, so that the pages
// before them keep their numbers.
void withSidePages(Pages &p)
{
    MainFormFixture fx;
    RecordsFixture daten(fx.store());
    daten.demo();
    annaGespeichert(fx);
    TMainForm *w = fx.zeige();
    w->resize(1000, 800);
    w->ThreadMeinTimerTerminieren();
    w->ThreadDatenAusCloudTerminieren();
    if (!QTest::qWaitFor([&] { return fx.tdm().FThreadDatenAusCloud == nullptr; }, 20000))
        p.fail("run did not end");
    w->Button_NewsClick(w->Button_News);
    p.shoot(QStringLiteral("news"));
    w->Button_News_OKClick(w->Button_News);
    tap(w->Image_SettingsButton);
    tap(w->Button1);
    p.shoot(QStringLiteral("datenschutz"));
    fx.schliesse();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s <output folder> | --namen\n", argv[0]);
        return 2;
    }
    Pages p = args.at(1) == QLatin1String("--namen") ? Pages() : Pages(args.at(1));
    withoutLogin(p);
    withRecords(p, false);
    withRecords(p, true);
    withDemoCompany(p);
    withSidePages(p);
    return p.failed() ? 1 : 0;
}
