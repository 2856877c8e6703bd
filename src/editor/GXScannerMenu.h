#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QMenu;
class TGXScannerList;

// The File > Import submenu: the scanners found, listed afresh in the background each time it
// opens (the menu follows when the listing arrives); choosing one hands its device name on.
class TGXScannerMenu : public QObject {
    Q_OBJECT

public:
    using TChooseHandler = std::function<void(const std::string& DeviceName)>;

    TGXScannerMenu(QMenu& Submenu, TChooseHandler OnChoose);
    ~TGXScannerMenu() override;

    TGXScannerList& Scanners() { return *FScanners; }

private:
    void Rebuild();

    QMenu& FMenu;
    TChooseHandler FOnChoose;
    std::unique_ptr<TGXScannerList> FScanners;
};
