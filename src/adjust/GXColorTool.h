#pragma once

#include "app/GXModule.h"
#include "gxl/core/GXColors.h"

#include <QColorDialog>
#include <QPointer>
#include <functional>

class IGXDemoRegistry;
class IGXToolHost;
class QPainter;
class QRect;

// The program's one current colour: kept, chosen in the colour dialog, painted as a swatch, and
// told to one listener whenever it is set (also to the colour it already was). Scripts can open
// and close the dialog and set the colour.
class TGXColorModule : public TGXModule {
    Q_OBJECT

public:
    static constexpr TBGRPixel kDefaultColor{200, 200, 235};

    TGXColorModule();
    ~TGXColorModule() override;

    // The window the dialog opens over, handed over once after the constructor; the module's
    // script commands are made known to its demonstrations then.
    void SetHost(IGXToolHost& Host);

    virtual void SetColor(const TBGRPixel& Color);
    const TBGRPixel& Color() const { return FColor; }
    // The one listener (replacing the one before).
    void SetOnColorChange(std::function<void()> Listener) { FOnColorChange = std::move(Listener); }
    // A grey rounded frame over Rect filled with Color 2 pixels inside.
    static void PaintSwatch(QPainter& Painter, const QRect& Rect, const TBGRPixel& Color);
    // The colour dialog, modal; true (and the colour set) when the user chose one.
    bool SelectColor();
    void OpenColorDialog() { (void)SelectColor(); }
    // The dialog while it is open.
    QColorDialog* Dialog() const { return FDialog; }

    void Localize() override {}

private:
    // The dialog's commands and the colour's, as tools make theirs known.
    void RegisterScriptNames(IGXDemoRegistry& Names);

    TBGRPixel FColor = kDefaultColor;
    std::function<void()> FOnColorChange;
    QPointer<QColorDialog> FDialog;
    IGXToolHost* FHost = nullptr;
};

// The program's colour module, or null.
extern TGXColorModule* GXColorModule;
