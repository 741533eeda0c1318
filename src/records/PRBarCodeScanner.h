#pragma once
// A camera barcode scanner as a component: a caller asks it to scan and is
// told the result, a cancellation, or that the scanner application is
// missing. This platform has no scanner: Scan returns at once and none of
// the events is ever raised.

#include <QObject>
#include <QString>

#include <functional>

using TPRBarCodeScannerResult = std::function<void(QObject *Sender, const QString &AResult)>;
using TPRBarCodeScannerZXingNotInstalledResult = std::function<void(QObject *Sender, bool notInstalled)>;
using TPRBarCodeScannerCanceled = std::function<void(QObject *Sender)>;

class TPRBarCodeScanner : public QObject {
    Q_OBJECT
public:
    // The owner frees the component.
    explicit TPRBarCodeScanner(QObject *AOwner = nullptr);
    ~TPRBarCodeScanner() override;

    void Scan();

    const TPRBarCodeScannerResult &OnScanResult() const { return FOnScanResult; }
    void SetOnScanResult(TPRBarCodeScannerResult v) { FOnScanResult = std::move(v); }
    const TPRBarCodeScannerZXingNotInstalledResult &OnZXingNotInstalled() const { return FOnZXingNotInstalled; }
    void SetOnZXingNotInstalled(TPRBarCodeScannerZXingNotInstalledResult v) { FOnZXingNotInstalled = std::move(v); }
    const TPRBarCodeScannerCanceled &OnScanCanceled() const { return FOnScanCanceled; }
    void SetOnScanCanceled(TPRBarCodeScannerCanceled v) { FOnScanCanceled = std::move(v); }

private:
    TPRBarCodeScannerCanceled FOnScanCanceled;
    int FMessageSubscriptionID = 0; // platform messages of a scanner app; none here
    TPRBarCodeScannerZXingNotInstalledResult FOnZXingNotInstalled;
    TPRBarCodeScannerResult FOnScanResult;
};
