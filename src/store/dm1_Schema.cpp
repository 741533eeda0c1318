#include "store/dm1.h"

// Placeholder until the schema ladder lands.
void Tdm::SQLiteDB_Erstellen() {}
