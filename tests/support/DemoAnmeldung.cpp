/*
 * Writes the demo company's id into INTERNAL and its three crypto keys into QXU_Grundlagen under
 * that id; the keys are the same numbers as the company keys in the cipher test. It then fills the
 * login fields of dm's session and sets the edit timestamp 6000 seconds in the past.
 */
#include "support/DemoAnmeldung.h"

#include "cloud/CloudStore.h"
#include "store/dm1.h"
#include "support/StoreFixture.h"

#include <utility>

void DemoAnmeldungSetzen(StoreFixture &Store)
{
    constexpr int M = cloud::CloudStore::kDemoMandantID;
    Store.exec("INSERT OR REPLACE INTO INTERNAL (KEYVALUE, INTVALUE) VALUES ('Mandant_ID', :m)", {{"m", M}});
    for (auto [k, v] : {std::pair{"Crypto1", 8061}, std::pair{"Crypto2", 7190}, std::pair{"Crypto3", 6029}})
        Store.exec("INSERT OR REPLACE INTO QXU_Grundlagen (MandantID, KEYVALUE, INTVALUE) VALUES (:m, :k, :v)",
                   {{"m", M}, {"k", QString::fromLatin1(k)}, {"v", v}});
    dm->session.LoginMandantID = M;
    dm->session.LoginFirmaPin = QStringLiteral("4772");
    dm->session.LoginFirmaPW = QStringLiteral("palk");
    dm->session.LoginUserKurz = QStringLiteral("Palk");
    dm->session.LoginUserPW = QStringLiteral("palk");
    dm->session.LoginIstAngemeldet = true;
    // The edit window starts closed.
    dm->FTimeStampEditAbholen = QDateTime::currentDateTime().addSecs(-6000);
}
