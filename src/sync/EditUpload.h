#pragma once

// The three phases of a run's edit upload: finished journal rows into the
// local change table, pending changes to the server, and the changes the
// server has applied removed here and acknowledged. Changes go up strictly in
// saving order. Every step is safe to repeat: a change whose server insert
// failed (or whose answer got lost) stays pending together with every change
// saved after it, and the server is asked before each insert whether it
// holds the change already.

#include "store/ChangeTable.h"
#include "store/EditJournal.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

class TDatenAusCloudThread;
class TVerschluesseln;

namespace platform::sql {
class Query;
}

class TEditUpload {
public:
    // Throws when this device has no valid GUID: it could not be told apart
    // on the server.
    explicit TEditUpload(TDatenAusCloudThread &run);

    // Throws when the company's numbers cannot be read (the run ends);
    // other errors are logged and leave the rows for a later run.
    void JournalUebernehmen();
    void AenderungenSenden();
    void VerarbeiteteQuittieren();

private:
    struct TOffen {
        QString guidRoh;
        QString guid;
        std::vector<std::pair<QString, QVariant>> werte;
    };

    bool JournalZeileUebernehmen(platform::sql::Query &edit, const TVerschluesseln &cipher);
    void JournalZeileSchreiben(platform::sql::Query &edit, const TVerschluesseln &cipher);
    std::vector<TOffen> OffeneAenderungen();
    TOffen OffeneAenderung(platform::sql::Query &a);
    bool AenderungSenden(const TOffen &o);
    int AufDemServer(const QString &guid);
    void LokalGesendet(const TOffen &o);
    QStringList VerarbeiteteLesen(bool &ok);
    void VerarbeiteteEntfernen(const QString &G);

    TDatenAusCloudThread &FRun;
    QString FDevice;
    EditJournal FJournal;     // on the run's queries
    ChangeTable FAenderungen; // on the run's queries
};
