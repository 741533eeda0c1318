#pragma once
// Shorthand over StoreFixture for store tests: the modules are started at
// once, and a few one-line helpers read single values.

#include "support/StoreFixture.h"

struct StoreTestEnv {
    StoreFixture fixture;
    Tdm *dmod = nullptr;

    StoreTestEnv()
    {
        fixture.start();
        dmod = &fixture.tdm();
    }
    ~StoreTestEnv()
    {
        if (dmod)
            dmod->FThreadDatenAusCloud = nullptr;
    }

    void exec(const QString &sql) { fixture.exec(sql); }
    QVariant scalar(const QString &sql) { return fixture.value(sql); }
    int count(const QString &sql) { return scalar(sql).toInt(); }
};
