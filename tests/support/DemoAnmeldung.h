#pragma once
// The demo company's sample user logged in on a store, as a finished login
// leaves it: the company id and the three keys stored, the login globals set,
// and the edit window closed. The window (or dm) must exist already.

class StoreFixture;

void DemoAnmeldungSetzen(StoreFixture &Store);
