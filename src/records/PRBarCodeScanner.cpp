#include "records/PRBarCodeScanner.h"

#include "platform/logging.h"

TPRBarCodeScanner::TPRBarCodeScanner(QObject *AOwner) : QObject(AOwner) {}

TPRBarCodeScanner::~TPRBarCodeScanner() = default;

void TPRBarCodeScanner::Scan()
{
    // No scanner facility on this platform: no result, no event.
    Q_UNUSED(FMessageSubscriptionID);
    qCDebug(lcRecords) << "barcode scan asked for; this platform has no scanner";
}
