#pragma once
// A tenant with many data rows in the cloud stand-in, and the same tenant
// as a device's local store knows it after login (tenant id, device id and
// the three keys 11, 22, 33), for runs that download a large table.

class StoreFixture;

namespace cloud {
class CloudServer;
}

// Adds tenant Mandant (pin 5000 + Mandant, password "x") with Zeilen rows in list 1.
void MassenMandantInCloud(cloud::CloudServer &Wolke, int Mandant, int Zeilen);
// Writes the tenant's login state into a started store.
void MassenMandantInStore(StoreFixture &Store, int Mandant);
