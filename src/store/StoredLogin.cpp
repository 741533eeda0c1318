/*
 * Looks up one stored login of this device by company id and user short name and copies its five
 * text columns into a StoredLogin.
 */
#include "store/StoredLogin.h"

#include "store/DM_Sqlite1.h"

StoredLogin StoredLogin::read(int MandantID, const QString &UserKurz)
{
    auto q = TMeineFDQuery::getInstance();
    // With "limit 1", only one row is read even when several rows match the company and short
    // name.
    q->setSql(QStringLiteral(
        " select * from MandantenLogIn  where MandantID = :MandantID   AND UserKurz = :UserKurz  limit 1"));
    q->setParam(QStringLiteral("MandantID"), MandantID);
    q->setParam(QStringLiteral("UserKurz"), UserKurz);
    q->open();
    StoredLogin s;
    // No row leaves found false and every text empty.
    if (q->eof())
        return s;
    s.found = true;
    s.FirmaPin = q->fieldByName(QStringLiteral("FirmaPin")).asString();
    s.FirmaPW = q->fieldByName(QStringLiteral("FirmaPW")).asString();
    s.FirmaName = q->fieldByName(QStringLiteral("FirmaName")).asString();
    s.UserName = q->fieldByName(QStringLiteral("UserName")).asString();
    s.UserPW = q->fieldByName(QStringLiteral("UserPW")).asString();
    return s;
}
