#include "store/classMeineVerschluesselung.h"
// Placeholder bodies; the cipher itself lands with its own change.
TVerschluesseln::TVerschluesseln(int iKey1, int iKey2, int iMasterKey, bool)
    : FKey1(iKey1), FKey2(iKey2), FMasterKey(iMasterKey) {}
TVerschluesseln TVerschluesseln::CreateWithStandart() { return TVerschluesseln(0, 0, 0); }
QString TVerschluesseln::Verschluesseln(const QString &S) const { return S; }
QString TVerschluesseln::Entschluesseln(const QString &S) const { return S; }
