/*
 * Keeps the program's single current colour in a module that the global GXColorModule points to
 * while it lives. Every change, whether from the dialog or the script command Color, goes through
 * SetColor, which always calls the listener. SelectColor holds the open dialog so the script
 * command CloseColorDialog can reject it. While a script is being recorded, it writes the lines
 * that replay the choice. SetHost must come before any script command runs, because the commands
 * reach the host through FHost.
 */
#include "adjust/GXColorTool.h"

#include "app/GXDemoInterfaces.h"
#include "demo/core/GXScriptParams.h"
#include "editor/GXToolHost.h"

#include <QColorDialog>
#include <QPainter>
#include <algorithm>

TGXColorModule* GXColorModule = nullptr;

TGXColorModule::TGXColorModule() {
    GXColorModule = this;
}

TGXColorModule::~TGXColorModule() {
    // Cleared only if it still points here, so a later module that took over the pointer keeps it.
    if (GXColorModule == this)
        GXColorModule = nullptr;
}

void TGXColorModule::SetColor(const TBGRPixel& Color) {
    FColor = Color;
    if (FOnColorChange)
        FOnColorChange();
}

void TGXColorModule::PaintSwatch(QPainter& Painter, const QRect& Rect, const TBGRPixel& Color) {
    Painter.save();
    Painter.setPen(QColor(160, 160, 160));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRoundedRect(Rect.adjusted(0, 0, -1, -1), 2, 2);
    Painter.fillRect(Rect.adjusted(2, 2, -2, -2), QColor(Color.R, Color.G, Color.B));
    Painter.restore();
}

bool TGXColorModule::SelectColor() {
    QColorDialog dialog(QColor(FColor.R, FColor.G, FColor.B),
                        FHost ? FHost->DialogParent() : nullptr);
    // Held only while exec runs, so CloseColorDialog has something to reject; the QPointer also
    // drops it if the dialog is destroyed.
    FDialog = &dialog;
    const bool chosen = dialog.exec() == QDialog::Accepted;
    FDialog = nullptr;
    if (!chosen)
        return false;
    const QColor colour = dialog.selectedColor();
    // TBGRPixel takes blue, green and red in that order, so the QColor's channels go in reversed.
    SetColor(
        {std::uint8_t(colour.blue()), std::uint8_t(colour.green()), std::uint8_t(colour.red())});
    IGXDemoRegistry* names = FHost ? FHost->Demonstrations() : nullptr;
    // Replay opens the dialog, waits or shows a message, and closes it with reject. It then sets
    // the colour directly with the Color command in R, G, B order.
    if (IGXScriptRecorder* recorder = names ? names->ActiveRecorder() : nullptr) {
        recorder->InsertLine(QStringLiteral("OpenColorDialog"));
        recorder->InsertLine(recorder->RecordMessages() ? QStringLiteral("Message \"Select Color\"")
                                                        : QStringLiteral("Pause 3"));
        recorder->InsertLine(QStringLiteral("CloseColorDialog"));
        recorder->InsertLine(
            QStringLiteral("Color %1, %2, %3").arg(FColor.R).arg(FColor.G).arg(FColor.B));
    }
    return true;
}

void TGXColorModule::SetHost(IGXToolHost& Host) {
    FHost = &Host;
    if (IGXDemoRegistry* names = Host.Demonstrations())
        RegisterScriptNames(*names);
}

void TGXColorModule::RegisterScriptNames(IGXDemoRegistry& Names) {
    // After this tick: the dialog's own loop must not hold up the script.
    Names.RegisterCommand(QStringLiteral("OpenColorDialog"),
                          [this] { FHost->CallLater(this, [this] { OpenColorDialog(); }); });
    Names.RegisterCommand(QStringLiteral("CloseColorDialog"), [this] {
        if (FDialog)
            FDialog->reject();
    });
    Names.RegisterScriptCommand(QStringLiteral("Color"), [this](const TGXCustomProperties& Params) {
        // Parameters come as red, green and blue, each clamped to 0..255: 300, -5, 40 gives R 255,
        // G 0, B 40. If any of the three can't be read, the colour stays as it was.
        std::int32_t r = 0, g = 0, b = 0;
        if (GXNumericParam(Params, 0, r) && GXNumericParam(Params, 1, g) &&
            GXNumericParam(Params, 2, b))
            SetColor({std::uint8_t(std::clamp(b, 0, 255)), std::uint8_t(std::clamp(g, 0, 255)),
                      std::uint8_t(std::clamp(r, 0, 255))});
        return true;
    });
}
