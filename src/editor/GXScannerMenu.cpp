#include "editor/GXScannerMenu.h"

#include "app/GXApplication.h"
#include "editor/GXScanDialog.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

TGXScannerMenu::TGXScannerMenu(QMenu& Submenu, TChooseHandler OnChoose)
    : QObject(&Submenu), FMenu(Submenu), FOnChoose(std::move(OnChoose)),
      FScanners(std::make_unique<TGXScannerList>()) {
    connect(&FMenu, &QMenu::aboutToShow, this, [this] {
        // Devices come and go: list again in the background, the menu follows when it is done.
        if (!FScanners->IsListing())
            FScanners->Refresh();
        Rebuild();
    });
    connect(FScanners.get(), &TGXScannerList::Listed, this, [this] {
        if (FMenu.isVisible())
            Rebuild();
    });
}

TGXScannerMenu::~TGXScannerMenu() = default;

void TGXScannerMenu::Rebuild() {
    // A finished listing only shows what it found: listing again from here would keep the
    // menu searching for as long as it stays open.
    FMenu.clear();
    const std::vector<TGXScannerDevice> devices = FScanners->Devices();
    const auto captionOf = [](const TGXScannerDevice& Device) {
        const QString caption =
            QString::fromStdString(Device.Vendor + " " + Device.Model).trimmed();
        return caption.isEmpty() ? QString::fromStdString(Device.Name) : caption;
    };
    for (const TGXScannerDevice& device : devices) {
        QString caption = captionOf(device);
        // Two devices of one model are told apart by their names.
        if (std::count_if(devices.begin(), devices.end(),
                          [&](const TGXScannerDevice& D) { return captionOf(D) == caption; }) > 1)
            caption += QStringLiteral(" (%1)").arg(QString::fromStdString(device.Name));
        // The device goes by its name: the list may change between opening and clicking.
        const std::string name = device.Name;
        FMenu.addAction(caption.replace('&', QLatin1String("&&")), this,
                        [this, name] { FOnChoose(name); });
    }
    // While the network is searched, the scanners found so far can be chosen already.
    if (FScanners->IsListing() || devices.empty()) {
        QAction* note =
            FMenu.addAction(FScanners->IsListing()
                                ? (devices.empty() ? LocalText(1040, "Looking for scanners…")
                                                   : LocalText(1041, "Looking for more scanners…"))
                                : LocalText(1042, "No scanner found"));
        note->setEnabled(false);
    }
}
