#pragma once

#include "app/GXForms.h"
#include "gxl/core/GXBitmap.h"
#include "output/scan/GXScanner.h"

#include <QDialog>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// The attached scanners as last listed. Listing runs on a worker thread, as the network
// backends take seconds to answer; the list and Listed belong to the thread of the object.
class TGXScannerList : public QObject {
    Q_OBJECT

public:
    explicit TGXScannerList(QObject* Parent = nullptr);
    // Waits for a listing in progress.
    ~TGXScannerList() override;

    // Starts listing again unless a listing runs already; Listed follows.
    void Refresh(bool LocalOnly = false);
    bool IsListing() const { return FListing; }
    // The devices of the last listing that succeeded; empty before the first.
    const std::vector<TGXScannerDevice>& Devices() const { return FDevices; }
    // The outcome of the last finished listing.
    const TGXScanResult& LastResult() const { return FLastResult; }

signals:
    // A listing has finished, well or not.
    void Listed();

private:
    void FinishListing(std::vector<TGXScannerDevice> Devices, TGXScanResult Result,
                       std::shared_ptr<TGXScanSession> Session);

    std::vector<TGXScannerDevice> FDevices;
    TGXScanResult FLastResult;
    // Keeps the library started between listings, so that its backends load once.
    std::shared_ptr<TGXScanSession> FSession;
    bool FListing = false;
    std::thread FThread;
};

// Scans one picture from an open scanner: its mode and resolution, a progress bar while the
// scan runs on a worker thread, and Cancel stopping a running scan without closing. A scan
// that succeeds accepts the dialog; a failure is shown and the dialog stays open. Create it
// through GXCreateOwned.
class TGXScanDialog : public TGXFormT<QDialog> {
    Q_OBJECT

public:
    // Scanner is open, outlives the dialog and is left alone by others while the dialog lives.
    TGXScanDialog(QWidget* Parent, TGXScanner& Scanner);
    // Stops a running scan and waits for it.
    ~TGXScanDialog() override;

    void Localize() override;

    // Starts a scan with the chosen mode and resolution; nothing while one runs.
    void StartScan();
    // Asks a running scan to stop; the dialog stays open.
    void CancelScan();
    bool IsScanning() const { return FScanning; }
    // Hands the scanned picture over (what Picture held comes back here).
    void TakePicture(TGXPixelBuffer& Picture) { Picture.Swap(FPicture); }
    // The last failure; empty after a success or a cancelled scan.
    const QString& ErrorText() const { return FErrorText; }

signals:
    // A scan has ended, whatever its outcome, and the controls are usable again.
    void ScanFinished();

public slots:
    // Stops a running scan first and closes once it has.
    void reject() override;

private:
    void FillModes();
    void FillResolutions();
    void ModeChange();
    void CancelButtonClick();
    void SetScanning(bool Value);
    // Posted from the worker; runs on the dialog's thread.
    void ShowProgress(int Permille);
    void FinishScan(const TGXScanResult& Result);
    void ShowError(const QString& Text);

    TGXScanner& FScanner;
    QLabel* FDeviceLabel = nullptr;
    QLabel* FModeLabel = nullptr;
    QComboBox* FModeComboBox = nullptr;
    QLabel* FResolutionLabel = nullptr;
    QComboBox* FResolutionComboBox = nullptr;
    QProgressBar* FProgressBar = nullptr;
    QLabel* FErrorLabel = nullptr;
    QPushButton* FScanButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QString FErrorText;
    bool FScanning = false;
    bool FCloseWhenDone = false;
    // Written by the worker only while it runs; read here after it has been joined.
    TGXPixelBuffer FPicture;
    std::atomic<bool> FCancel = false;
    std::atomic<int> FPostedProgress = -1;
    std::thread FThread;
};

// Opens DeviceName and runs the scan dialog over it; the picture comes back in Picture
// (fmtBGR24). False when the user cancelled (Error empty) or the device failed to open
// (Error says why); failures during a scan were shown in the dialog already.
bool GXScanPicture(QWidget* Parent, const std::string& DeviceName, TGXPixelBuffer& Picture,
                   QString& Error);
