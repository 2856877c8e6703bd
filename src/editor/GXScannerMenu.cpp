#include "editor/GXScannerMenu.h"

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
    if (devices.empty()) {
        QAction* none =
            FMenu.addAction(FScanners->IsListing() ? QStringLiteral("Looking for scanners...")
                                                   : QStringLiteral("No scanner found"));
        none->setEnabled(false);
    }
}
