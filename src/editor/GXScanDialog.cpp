/*
 * Lists the available scanners and scans one picture through a modal dialog. TGXScannerList lists
 * in two steps: Refresh starts a worker that lists this computer's scanners, and its result is
 * posted to TakeLocalStep on the object's thread. TakeLocalStep joins the worker, keeps the
 * session and devices, and starts an external search program; TakeNetworkStep merges that
 * program's output lines, and EndListing closes the listing when the program ends, fails to start,
 * or the timer runs out. TGXScanDialog hands mode and resolution to the scanner and runs Scan on a
 * worker that posts progress and, last, FinishScan. GXScanPicture opens the device and runs the
 * dialog over it.
 */
#include "editor/GXScanDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The progress bar counts in tenths of a percent.
constexpr int kProgressSteps = 1000;

} // namespace

TGXScannerList::TGXScannerList(QObject* Parent)
    : QObject(Parent),
      FSearchProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/lumivex-scanners")),
      FWait(new QTimer(this)) {
    // One shot bounds one network search; EndListing stops it when the search ends earlier.
    FWait->setSingleShot(true);
    connect(FWait, &QTimer::timeout, this, &TGXScannerList::EndListing);
}

TGXScannerList::~TGXScannerList() {
    // Its result is posted to this object and dropped with it.
    if (FThread.joinable())
        FThread.join();
    // Disconnected first, so the finished signal caused by kill cannot reach TakeNetworkStep while
    // this object is being destroyed.
    if (FSearch) {
        FSearch->disconnect(this);
        FSearch->kill();
        FSearch->waitForFinished(1000);
    }
}

void TGXScannerList::Refresh() {
    // FListing is set before the worker starts and cleared only by StartNetworkSearch or
    // EndListing, so overlapping calls start no second worker.
    if (FListing)
        return;
    if (FThread.joinable())
        FThread.join(); // the last listing has handed its result over already
    FListing = true;
    // The session is copied when the worker starts, so the worker never reads FSession while this
    // thread may replace it.
    FThread = std::thread([this, Session = FSession] {
        // The first listing starts the library here too: loading the backends takes a while.
        auto session = Session ? Session : std::make_shared<TGXScanSession>();
        // This computer's scanners only: they answer at once, and the library is never held up
        // by a network host that does not.
        std::vector<TGXScannerDevice> devices;
        TGXScanResult result = GXListScanners(devices, true);
        QMetaObject::invokeMethod(
            this,
            [this, devices = std::move(devices), result = std::move(result), session] {
                TakeLocalStep(devices, result, session);
            },
            Qt::QueuedConnection);
    });
}

void TGXScannerList::TakeLocalStep(std::vector<TGXScannerDevice> Devices, TGXScanResult Result,
                                   std::shared_ptr<TGXScanSession> Session) {
    // The worker has posted its result as its last act, so this join returns at once and leaves
    // FThread free for the next Refresh.
    if (FThread.joinable())
        FThread.join();
    // A session that did not start is not kept, so the next listing tries a new one.
    if (Session && Session->Started())
        FSession = std::move(Session);
    // On failure the previous device list stays; only LastResult tells of the failure.
    if (Result)
        FDevices = std::move(Devices);
    FLastResult = std::move(Result);
    // Started before Listed is emitted, so handlers already see IsListing false when there is no
    // search program.
    StartNetworkSearch();
    emit Listed();
}

void TGXScannerList::StartNetworkSearch() {
    // Without a usable program the listing ends after the local step, and TakeLocalStep's Listed
    // is its only one.
    if (FSearchProgram.isEmpty() || !QFileInfo(FSearchProgram).isExecutable()) {
        FListing = false;
        return;
    }
    FSearch = new QProcess(this);
    FSearch->setProgram(FSearchProgram);
    FSearch->setStandardErrorFile(QProcess::nullDevice());
    connect(FSearch, &QProcess::finished, this, &TGXScannerList::TakeNetworkStep);
    // Only a failed start ends the listing here; after other errors the finished signal or the
    // timer ends it.
    connect(FSearch, &QProcess::errorOccurred, this, [this](QProcess::ProcessError Error) {
        if (Error == QProcess::FailedToStart)
            EndListing();
    });
    FSearch->start(QIODevice::ReadOnly);
    // FNetworkWait defaults to kNetworkWaitMs (20000 ms); on timeout EndListing kills the program.
    FWait->start(FNetworkWait);
}

void TGXScannerList::TakeNetworkStep() {
    // Guards against a call after EndListing has released the process.
    if (!FSearch)
        return;
    // A crash or nonzero exit adds nothing; the local devices stay.
    if (FSearch->exitStatus() == QProcess::NormalExit && FSearch->exitCode() == 0) {
        // Added to this computer's, each device once.
        const QStringList lines =
            QString::fromUtf8(FSearch->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            TGXScannerDevice device;
            if (!GXParseScannerDeviceLine(line.toStdString(), device))
                continue;
            // On a duplicate Name the entry already listed wins, so a local device is not replaced
            // by its network entry.
            if (std::none_of(FDevices.begin(), FDevices.end(),
                             [&](const TGXScannerDevice& D) { return D.Name == device.Name; }))
                FDevices.push_back(std::move(device));
        }
    }
    EndListing();
}

// Reached from the timer, a failed start or TakeNetworkStep, possibly more than once per search.
void TGXScannerList::EndListing() {
    FWait->stop();
    if (FSearch) {
        // Waited long enough: a host that never answers must not keep the search alive.
        FSearch->disconnect(this);
        FSearch->kill();
        // Deleted later, as this may run inside one of the process's own signals.
        FSearch->deleteLater();
        FSearch = nullptr;
    }
    // Listed is emitted only once per listing, however often EndListing runs.
    if (!FListing)
        return;
    FListing = false;
    emit Listed();
}

TGXScanDialog::TGXScanDialog(QWidget* Parent, TGXScanner& Scanner)
    : TGXFormT<QDialog>(Parent), FScanner(Scanner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    FDeviceLabel = new QLabel(this);
    FDeviceLabel->setObjectName(QStringLiteral("DeviceLabel"));
    FModeLabel = new QLabel(this);
    FModeLabel->setObjectName(QStringLiteral("ModeLabel"));
    FModeComboBox = new QComboBox(this);
    FModeComboBox->setObjectName(QStringLiteral("ModeComboBox"));
    FModeLabel->setBuddy(FModeComboBox);
    FResolutionLabel = new QLabel(this);
    FResolutionLabel->setObjectName(QStringLiteral("ResolutionLabel"));
    FResolutionComboBox = new QComboBox(this);
    FResolutionComboBox->setObjectName(QStringLiteral("ResolutionComboBox"));
    FResolutionLabel->setBuddy(FResolutionComboBox);
    FProgressBar = new QProgressBar(this);
    FProgressBar->setObjectName(QStringLiteral("ScanProgressBar"));
    FProgressBar->setRange(0, kProgressSteps);
    FProgressBar->setValue(0);
    FProgressBar->setTextVisible(false);
    FProgressBar->setMinimumWidth(280);
    FErrorLabel = new QLabel(this);
    FErrorLabel->setObjectName(QStringLiteral("ErrorLabel"));
    FErrorLabel->setWordWrap(true);
    FErrorLabel->hide();

    FScanButton = new QPushButton(this);
    FScanButton->setObjectName(QStringLiteral("ScanButton"));
    FScanButton->setDefault(true);
    FCancelButton = new QPushButton(this);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* settings = new QGridLayout;
    settings->addWidget(FModeLabel, 0, 0);
    settings->addWidget(FModeComboBox, 0, 1);
    settings->addWidget(FResolutionLabel, 1, 0);
    settings->addWidget(FResolutionComboBox, 1, 1);
    settings->setColumnStretch(1, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(FScanButton);
    buttonRow->addWidget(FCancelButton);
    auto* formLayout = new QVBoxLayout(this);
    formLayout->addWidget(FDeviceLabel);
    formLayout->addLayout(settings);
    formLayout->addWidget(FProgressBar);
    formLayout->addWidget(FErrorLabel);
    formLayout->addLayout(buttonRow);
    // The dialog takes its content's size, so it grows when the error label appears.
    formLayout->setSizeConstraint(QLayout::SetFixedSize);

    // Filled before the mode signal is connected, so construction sets nothing on the scanner.
    FillModes();
    FillResolutions();

    connect(FModeComboBox, &QComboBox::currentIndexChanged, this, &TGXScanDialog::ModeChange);
    connect(FScanButton, &QPushButton::clicked, this, &TGXScanDialog::StartScan);
    connect(FCancelButton, &QPushButton::clicked, this, &TGXScanDialog::CancelButtonClick);
}

TGXScanDialog::~TGXScanDialog() {
    // What the worker posts after this is dropped with the object.
    FCancel = true;
    if (FThread.joinable())
        FThread.join();
}

void TGXScanDialog::Localize() {
    setWindowTitle(LocalText(1043, "Scan"));
    FDeviceLabel->setText(LocalText(1044, "Scanner") + QStringLiteral(": ") +
                          QString::fromStdString(FScanner.DeviceName()));
    FModeLabel->setText(LocalText(2010, "Mode") + QLatin1Char(':'));
    FResolutionLabel->setText(LocalText(1045, "Resolution") + QLatin1Char(':'));
    FScanButton->setText(LocalText(1043, "Scan"));
    FCancelButton->setText(LocalText(2, "Cancel"));
}

void TGXScanDialog::FillModes() {
    // Refilling must not call ModeChange, which would set the mode on the scanner again.
    const QSignalBlocker blocker(FModeComboBox);
    FModeComboBox->clear();
    for (const std::string& mode : FScanner.Modes())
        FModeComboBox->addItem(QString::fromStdString(mode));
    FModeComboBox->setCurrentText(QString::fromStdString(FScanner.Mode()));
    FModeComboBox->setEnabled(!FScanning && FModeComboBox->count() > 0);
}

void TGXScanDialog::FillResolutions() {
    // The choice so far stays when the new list has it; else the nearest offer.
    const QVariant chosen = FResolutionComboBox->currentData();
    // The combo's value if any, else the scanner's own setting.
    const int wanted = chosen.isValid() ? chosen.toInt() : FScanner.Resolution();
    std::vector<int> offers = FScanner.Resolutions();
    // The device's own setting is offered too, even between the common values.
    if (const int current = FScanner.Resolution();
        current > 0 && !offers.empty() &&
        !std::binary_search(offers.begin(), offers.end(), current))
        offers.insert(std::lower_bound(offers.begin(), offers.end(), current), current);

    const QSignalBlocker blocker(FResolutionComboBox);
    FResolutionComboBox->clear();
    int best = -1;
    for (std::size_t i = 0; i < offers.size(); ++i) {
        FResolutionComboBox->addItem(QStringLiteral("%1 dpi").arg(offers[i]), offers[i]);
        // Strict < keeps the first of two equal distances: with offers {150, 300, 600} and a
        // wanted 400, the distances are 250, 100 and 200, so 300 is chosen. With no offers best
        // stays -1 and nothing is selected.
        if (best < 0 || std::abs(offers[i] - wanted) < std::abs(offers[best] - wanted))
            best = static_cast<int>(i);
    }
    FResolutionComboBox->setCurrentIndex(best);
    FResolutionComboBox->setEnabled(!FScanning && FResolutionComboBox->count() > 0);
}

void TGXScanDialog::ModeChange() {
    // -1 when the mode list is empty.
    if (FModeComboBox->currentIndex() < 0)
        return;
    // Set at once: the resolutions on offer may depend on the mode.
    if (TGXScanResult result = FScanner.SetMode(FModeComboBox->currentText().toStdString());
        !result)
        ShowError(QString::fromStdString(result.Message));
    FillResolutions();
}

void TGXScanDialog::StartScan() {
    if (FScanning)
        return;
    FErrorText.clear();
    FErrorLabel->hide();
    // With no mode chosen, the scanner keeps its own mode.
    if (FModeComboBox->currentIndex() >= 0) {
        const std::string mode = FModeComboBox->currentText().toStdString();
        if (TGXScanResult result = FScanner.SetMode(mode); !result) {
            ShowError(QString::fromStdString(result.Message));
            return;
        }
    }
    // No data when the resolution list is empty; the scanner keeps its resolution.
    if (const QVariant dpi = FResolutionComboBox->currentData(); dpi.isValid()) {
        if (TGXScanResult result = FScanner.SetResolution(dpi.toInt()); !result) {
            ShowError(QString::fromStdString(result.Message));
            return;
        }
    }

    FCancel = false;
    FCloseWhenDone = false;
    // Matches the bar at 0, so a first report of 0 posts nothing.
    FPostedProgress = 0;
    FProgressBar->setValue(0);
    SetScanning(true);
    FThread = std::thread([this] {
        auto progress = [this](double Fraction) {
            // For example, a Fraction of 0.4567 gives lround(456.7) = 457.
            const int permille = static_cast<int>(std::lround(Fraction * kProgressSteps));
            // One posted event per visible step, not one per read.
            if (FPostedProgress.exchange(permille) != permille)
                QMetaObject::invokeMethod(
                    this, [this, permille] { ShowProgress(permille); }, Qt::QueuedConnection);
        };
        // FCancel is read by Scan while this thread may set it; FPicture is only read after the
        // join in FinishScan.
        const TGXScanResult result = FScanner.Scan(FPicture, progress, FCancel);
        QMetaObject::invokeMethod(
            this, [this, result] { FinishScan(result); }, Qt::QueuedConnection);
    });
}

void TGXScanDialog::CancelScan() {
    if (FScanning)
        FCancel = true;
}

void TGXScanDialog::CancelButtonClick() {
    // During a scan the button only cancels; the dialog stays open.
    if (FScanning)
        CancelScan();
    else
        reject();
}

void TGXScanDialog::reject() {
    if (FScanning) {
        // A close request (Escape, the window's close button) during a scan is remembered;
        // FinishScan closes the dialog once the worker has ended.
        FCloseWhenDone = true;
        CancelScan();
        return;
    }
    TGXFormT<QDialog>::reject();
}

void TGXScanDialog::SetScanning(bool Value) {
    FScanning = Value;
    FModeComboBox->setEnabled(!Value && FModeComboBox->count() > 0);
    FResolutionComboBox->setEnabled(!Value && FResolutionComboBox->count() > 0);
    FScanButton->setEnabled(!Value);
}

void TGXScanDialog::ShowProgress(int Permille) {
    if (FScanning)
        FProgressBar->setValue(std::clamp(Permille, 0, kProgressSteps));
}

void TGXScanDialog::FinishScan(const TGXScanResult& Result) {
    // This was posted as the worker's last step, so the join does not block for long.
    if (FThread.joinable())
        FThread.join();
    SetScanning(false);
    // A close request wins over the outcome: even a finished picture leads to reject, and
    // GXScanPicture returns false.
    if (FCloseWhenDone) {
        emit ScanFinished();
        TGXFormT<QDialog>::reject();
        return;
    }
    if (Result) {
        FProgressBar->setValue(kProgressSteps);
        emit ScanFinished();
        // Accepted is what makes GXScanPicture take the picture.
        accept();
        return;
    }
    FProgressBar->setValue(0);
    // A cancelled scan shows nothing, and ErrorText stays empty as StartScan cleared it.
    if (Result.Status != TGXScanStatus::Cancelled)
        ShowError(QString::fromStdString(Result.Message));
    emit ScanFinished();
}

void TGXScanDialog::ShowError(const QString& Text) {
    FErrorText = Text;
    // With an application object the error goes to a message box; otherwise it goes to the inline
    // label.
    if (GXApplication) {
        GXApplication->MessageBox(Text, GXMessageBox::OK | GXMessageBox::IconError);
        return;
    }
    FErrorLabel->setText(Text);
    FErrorLabel->show();
}

bool GXScanPicture(QWidget* Parent, const std::string& DeviceName, TGXPixelBuffer& Picture,
                   QString& Error) {
    Error.clear();
    TGXScanner scanner;
    if (TGXScanResult result = scanner.Open(DeviceName); !result) {
        Error = QString::fromStdString(result.Message);
        return false;
    }
    // Gone before the scanner it uses.
    std::unique_ptr<TGXScanDialog> dialog(GXCreateOwned<TGXScanDialog>(Parent, scanner));
    // Any close other than accept returns false with Error left empty.
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // Swapped, not copied: whatever Picture held ends up in the dialog, which is destroyed on
    // return.
    dialog->TakePicture(Picture);
    return true;
}
