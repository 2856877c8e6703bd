#pragma once

#include "app/GXForms.h"
#include "gxl/core/GXPixels.h"
#include "scan/GXScanner.h"

#include <QDialog>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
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
    // Waits for a local listing in progress; a network search still running is ended.
    ~TGXScannerList() override;

    // Lists again unless a listing runs already: the scanners on this computer first, at once,
    // then those the network search adds. Listed follows each step.
    void Refresh();
    // True until the network search has answered or has been waited for long enough.
    bool IsListing() const { return FListing; }
    // The devices found so far; the last listing's until a new one has its first step.
    const std::vector<TGXScannerDevice>& Devices() const { return FDevices; }
    // The outcome of the last step that finished.
    const TGXScanResult& LastResult() const { return FLastResult; }

    // The program that searches the network (lumivex-scanners beside this program by default;
    // none: no network search) and how long it may take.
    void SetSearchProgram(const QString& Program) { FSearchProgram = Program; }
    void SetNetworkWait(int Milliseconds) { FNetworkWait = Milliseconds; }
    static constexpr int kNetworkWaitMs = 20000;

signals:
    // A step of a listing has finished, well or not, or the wait for the network ended.
    void Listed();

private:
    void TakeLocalStep(std::vector<TGXScannerDevice> Devices, TGXScanResult Result,
                       std::shared_ptr<TGXScanSession> Session);
    void StartNetworkSearch();
    void TakeNetworkStep();
    void EndListing();

    std::vector<TGXScannerDevice> FDevices;
    TGXScanResult FLastResult;
    // Keeps the library started between listings, so that its backends load once.
    std::shared_ptr<TGXScanSession> FSession;
    bool FListing = false;
    std::thread FThread;
    QString FSearchProgram;
    int FNetworkWait = kNetworkWaitMs;
    QProcess* FSearch = nullptr;
    QTimer* FWait = nullptr;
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
