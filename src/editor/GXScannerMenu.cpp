#include "editor/GXScannerMenu.h"

#include "app/GXApplication.h"
#include "output/GXScanDialog.h"

#include <QAction>
#include <QMenu>

TGXScannerMenu::TGXScannerMenu(QMenu& Submenu, TChooseHandler OnChoose)
    : QObject(&Submenu), FMenu(Submenu), FOnChoose(std::move(OnChoose)),
      FScanners(std::make_unique<TGXScannerList>()) {
    connect(&FMenu, &QMenu::aboutToShow, this, &TGXScannerMenu::Rebuild);
    connect(FScanners.get(), &TGXScannerList::Listed, this, [this] {
        if (FMenu.isVisible())
            Rebuild();
    });
}

TGXScannerMenu::~TGXScannerMenu() = default;

void TGXScannerMenu::Rebuild() {
    FMenu.clear();
    // Devices come and go: list again in the background, the menu follows when it is done.
    if (!FScanners->IsListing())
        FScanners->Refresh();
    const std::vector<TGXScannerDevice> devices = FScanners->Devices();
    for (const TGXScannerDevice& device : devices) {
        QString caption = QString::fromStdString(device.Vendor + " " + device.Model).trimmed();
        if (caption.isEmpty())
            caption = QString::fromStdString(device.Name);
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
