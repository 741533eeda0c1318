// The navigation stack on its own: counting, identity, removal and the
// split view's back step.

#include "records/uHelperClasses.h"

#include <QTest>

class TestListenPosition : public QObject {
    Q_OBJECT

    static void push(TListenPosCollection &c, int pld, int obj, int sub, int par, bool la, bool pd = false)
    {
        c.Add(TListenPosition::CreateMitWerten(pld, obj, sub, par, la, pd));
        c.StufeINC();
    }

private slots:
    void leererStapel()
    {
        TListenPosCollection c;
        c.StufeDEC();
        QCOMPARE(c.Stufe(), 0);
        c.LetzteStufeLoeschen();
        QCOMPARE(c.Count(), 0);
        QVERIFY(!c.IstLetzteStufeIdent(0, 0, 0, true));
        QVERIFY(!c.LetzteStufeEditierenErlaubt());
        QVERIFY(!c.LetzteStufeRetourBeiSplittview());
    }

    void createMitWerten()
    {
        auto p = TListenPosition::CreateMitWerten(5, 7, 3, 2, true, true);
        QCOMPARE(p->PLD_ID, 5);
        QCOMPARE(p->OBJ_ID, 7);
        QCOMPARE(p->SUB_ID, 3);
        QCOMPARE(p->PAR_ID, 2);
        QVERIFY(p->bListenansicht);
        QVERIFY(p->bIstParentDefEintrag);
        QVERIFY(p->bEditierenErlaubt && p->bParentEditierenErlaubt && p->leftbParentEditierenErlaubt);
        QVERIFY(!p->bUnterschriftVorhanden && !p->leftbListenansicht);
        QVERIFY(p->sListenName.isEmpty() && p->sFeldnameChildID.isEmpty());
    }

    void identitaetUndLoeschen()
    {
        TListenPosCollection c;
        push(c, 5, 7, 9, 0, true);
        QVERIFY(c.IstLetzteStufeIdent(5, 7, 0, true)); // SUB_ID is not compared
        QVERIFY(!c.IstLetzteStufeIdent(5, 7, 0, false));
        QVERIFY(!c.IstLetzteStufeIdent(5, 8, 0, true));
        push(c, 6, 0, 0, 7, true);
        QCOMPARE(c.Stufe(), 2);
        c.LetzteStufeLoeschen();
        QCOMPARE(c.Stufe(), 1);
        QCOMPARE(c.Letzte()->PLD_ID, 5);
        c.Letzte()->bParentEditierenErlaubt = false;
        QVERIFY(!c.LetzteStufeEditierenErlaubt());
        c.clear();
        QCOMPARE(c.Stufe(), 0);
        QCOMPARE(c.Count(), 0);
    }

    void splitviewZurueck()
    {
        TListenPosCollection c;
        // Details on the right beside a list on the left: the level goes.
        push(c, 5, 7, 0, 0, false);
        c.Letzte()->leftbListenansicht = true;
        QVERIFY(c.LetzteStufeRetourBeiSplittview());
        QCOMPARE(c.Count(), 0);

        // A child record's details beside the parent's details: back to the child list.
        push(c, 6, 3, 1, 12, false);
        c.Letzte()->leftOBJ_ID = 12;
        c.Letzte()->leftSUB_ID = 0;
        QVERIFY(!c.LetzteStufeRetourBeiSplittview());
        QCOMPARE(c.Count(), 1);
        QVERIFY(c.Letzte()->bListenansicht);
        QCOMPARE(c.Letzte()->OBJ_ID, 0);
        QCOMPARE(c.Letzte()->PAR_ID, 12);
        QCOMPARE(c.Letzte()->SUB_ID, 0);
        QVERIFY(c.LetzteStufeRetourBeiSplittview());
        QCOMPARE(c.Count(), 0);

        // Reached through a parent definition: the child list keyed by its value again.
        push(c, 6, 3, 0, 0, false, true);
        c.Letzte()->ChildWertID = 17;
        QVERIFY(!c.LetzteStufeRetourBeiSplittview());
        QCOMPARE(c.Letzte()->OBJ_ID, 17);
    }
};

QTEST_GUILESS_MAIN(TestListenPosition)
#include "tst_listenposition.moc"
