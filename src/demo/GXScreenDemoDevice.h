#pragma once

#include "demo/core/GXDemoActions.h"

#include <QElapsedTimer>
#include <QObject>
#include <memory>

class TGXBalloon;

// The real pointer, buttons and balloon of the X Window System, in native pixels of the X
// screen: pointer moves and button events go through the X server's test extension, as if the
// user made them. A press is only made over one of the program's own windows, so that a script
// never clicks into another program.
class TGXScreenDemoDevice : public QObject, public IGXDemoDevice {
    Q_OBJECT

public:
    TGXScreenDemoDevice();
    ~TGXScreenDemoDevice() override;

    // Whether an X server takes the button events; else why not, for the user.
    static bool Available(QString* Reason = nullptr);

    std::uint32_t TickCount() override;
    TGXPoint PointerPosition() override;
    void MovePointer(const TGXPoint& Point) override;
    TGXRect ScreenBounds() override;
    bool SendButton(TButton Button, bool Down, std::string& Error) override;
    bool ButtonsSwapped() override;
    void ShowBalloon(const TGXPoint& Anchor, int Corner, const std::string& Text) override;
    void HideBalloon() override;
    void SetPointerHidden(bool Hidden) override;
    void SetHintsEnabled(bool Enabled) override;

    TGXBalloon* Balloon() const { return FBalloon.get(); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Whether the pointer is over one of the program's windows (and no other program's window
    // lies above it there).
    bool PointerOverOwnWindow() const;

    QElapsedTimer FClock;
    std::unique_ptr<TGXBalloon> FBalloon;
    int FHiddenLevels = 0;
    bool FHintsEnabled = true;
};
