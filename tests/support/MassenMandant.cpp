#include "support/MassenMandant.h"

#include "cloud/CloudServer.h"
#include "support/StoreFixture.h"

#include <utility>

void MassenMandantInCloud(cloud::CloudServer &Wolke, int Mandant, int Zeilen)
{
    cloud::MandantInfo mi;
    mi.id = Mandant;
    // The pin is 5000 plus the id, so tenant 3 gets pin 5003.
    mi.pin = 5000 + Mandant;
    mi.kennwort = "x";
    mi.firma = "Massen";
    mi.crypto1 = 11;
    mi.crypto2 = 22;
    mi.crypto3 = 33;
    Wolke.store().addMandant(mi);
    // Zeilen rows go into list 1 of the tenant.
    Wolke.store().bulkInsertDataRows(Mandant, 1, Zeilen, 1);
}

void MassenMandantInStore(StoreFixture &Store, int Mandant)
{
    Store.exec("INSERT OR REPLACE INTO INTERNAL (KEYVALUE, INTVALUE) VALUES ('Mandant_ID', :m)", {{"m", Mandant}});
    Store.exec("INSERT OR REPLACE INTO INTERNAL (KEYVALUE, TXTVALUE) VALUES ('DeviceGuid', "
               "'{6F9619FF-8B86-D011-B42D-00C04FC964FF}')");
    // The keys 11, 22 and 33 must match the cloud tenant's crypto1 to crypto3 above, one INSERT OR
    // REPLACE each.
    for (auto [k, v] : {std::pair{"Crypto1", 11}, std::pair{"Crypto2", 22}, std::pair{"Crypto3", 33}})
        Store.exec("INSERT OR REPLACE INTO QXU_Grundlagen (MandantID, KEYVALUE, INTVALUE) VALUES (:m, :k, :v)",
                   {{"m", Mandant}, {"k", QString::fromLatin1(k)}, {"v", v}});
}
