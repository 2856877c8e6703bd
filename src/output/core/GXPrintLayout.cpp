/*
 * Keeps a picture's placement on a printable area consistent. The natural size in millimetres is
 * fixed at construction, and one scale sizes both directions. After every change of area, scale or
 * mode, Arrange derives the scale again when fitting and the position when centring, so setters
 * change only what the current mode leaves free. DeviceRect turns the result into printer pixels.
 */
#include "output/core/GXPrintLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDefaultDpi = 72;

// Maps non-finite and non-positive values to 0, so callers compare a single result against 0.
double Positive(double Value) {
    return std::isfinite(Value) && Value > 0 ? Value : 0;
}

} // namespace

// At least one pixel and a positive resolution keep both natural sizes above 0, which the
// divisions in Arrange, SetWidth, SetHeight and ToUnit rely on. For example, 720 pixels at 72 dpi
// give 720 × 25.4 / 72 = 254 mm.
TGXPrintLayout::TGXPrintLayout(std::int32_t Width, std::int32_t Height, double XDpi, double YDpi,
                               double AreaWidth, double AreaHeight)
    : FNaturalWidth(std::max(Width, 1) * kMillimetresPerInch /
                    (std::isfinite(XDpi) && XDpi > 0 ? XDpi : kDefaultDpi)),
      FNaturalHeight(std::max(Height, 1) * kMillimetresPerInch /
                     (std::isfinite(YDpi) && YDpi > 0 ? YDpi : kDefaultDpi)),
      FAreaWidth(Positive(AreaWidth)), FAreaHeight(Positive(AreaHeight)) {
    Arrange();
}

void TGXPrintLayout::SetArea(double AreaWidth, double AreaHeight) {
    FAreaWidth = Positive(AreaWidth);
    FAreaHeight = Positive(AreaHeight);
    Arrange();
}

TGXPrintLayout::TOrientation TGXPrintLayout::StartOrientation(std::optional<TOrientation> Chosen,
                                                              TOrientation Current) const {
    if (Chosen)
        return *Chosen;
    if (FNaturalWidth > FNaturalHeight)
        return TOrientation::Landscape;
    if (FNaturalWidth < FNaturalHeight)
        return TOrientation::Portrait;
    return Current;
}

bool TGXPrintLayout::LargerThanArea() const {
    return HasArea() && (FNaturalWidth > FAreaWidth || FNaturalHeight > FAreaHeight);
}

void TGXPrintLayout::Start(double AreaWidth, double AreaHeight) {
    FAreaWidth = Positive(AreaWidth);
    FAreaHeight = Positive(AreaHeight);
    FScale = 100;
    FCentered = true;
    // Set after the area so that the test sees the new one.
    FFit = LargerThanArea();
    Arrange();
}

void TGXPrintLayout::Arrange() {
    // Without an area, the fitted scale stays as it was. For example, 254 × 190.5 mm on a 200 ×
    // 270 mm area gives min(0.787, 1.417) × 100 ≈ 78.7 %.
    if (FFit && FAreaWidth > 0 && FAreaHeight > 0)
        FScale =
            std::clamp(100 * std::min(FAreaWidth / FNaturalWidth, FAreaHeight / FNaturalHeight),
                       kMinScale, kMaxScale);
    if (FCentered) {
        // Negative when the picture is larger than the area, so that it overhangs both sides
        // equally.
        FLeft = (FAreaWidth - Width()) / 2;
        FTop = (FAreaHeight - Height()) / 2;
    }
}

void TGXPrintLayout::SetLeft(double Millimetres) {
    if (!FCentered && std::isfinite(Millimetres))
        FLeft = Millimetres;
}

void TGXPrintLayout::SetTop(double Millimetres) {
    if (!FCentered && std::isfinite(Millimetres))
        FTop = Millimetres;
}

void TGXPrintLayout::SetScale(double Percent) {
    if (FFit || Positive(Percent) == 0)
        return;
    FScale = std::clamp(Percent, kMinScale, kMaxScale);
    Arrange();
}

void TGXPrintLayout::SetWidth(double Millimetres) {
    // One scale sizes both directions, so setting a width also sets the height. For example, 127
    // mm of a 254 mm picture is 50 %, which still passes through SetScale's checks.
    if (Positive(Millimetres) > 0)
        SetScale(100 * Millimetres / FNaturalWidth);
}

void TGXPrintLayout::SetHeight(double Millimetres) {
    if (Positive(Millimetres) > 0)
        SetScale(100 * Millimetres / FNaturalHeight);
}

void TGXPrintLayout::SetCentered(bool Value) {
    FCentered = Value;
    // Turning centring off keeps the last centred position as the starting point for SetLeft and
    // SetTop.
    Arrange();
}

void TGXPrintLayout::SetFitToMedia(bool Value) {
    FFit = Value;
    Arrange();
}

double TGXPrintLayout::ToUnit(double Millimetres, TUnit Unit, bool Horizontal) const {
    switch (Unit) {
    case TUnit::Millimetres:
        return Millimetres;
    case TUnit::Centimetres:
        return Millimetres / 10;
    case TUnit::Inches:
        return Millimetres / kMillimetresPerInch;
    case TUnit::Percent:
        return 100 * Millimetres / (Horizontal ? FNaturalWidth : FNaturalHeight);
    }
    // Reached only for a value outside the enumerators, which is passed back unchanged.
    return Millimetres;
}

double TGXPrintLayout::FromUnit(double Value, TUnit Unit, bool Horizontal) const {
    switch (Unit) {
    case TUnit::Millimetres:
        return Value;
    case TUnit::Centimetres:
        return Value * 10;
    case TUnit::Inches:
        return Value * kMillimetresPerInch;
    case TUnit::Percent:
        return Value * (Horizontal ? FNaturalWidth : FNaturalHeight) / 100;
    }
    return Value;
}

TGXPrintLayout::TDeviceRect TGXPrintLayout::DeviceRect(double XDeviceDpi, double YDeviceDpi) const {
    const auto pixels = [](double Millimetres, double Dpi) {
        // Rounds to the nearest pixel, so 254 mm at 300 dpi is 3000 pixels; a negative position
        // stays negative.
        return static_cast<std::int64_t>(std::llround(Millimetres * Dpi / kMillimetresPerInch));
    };
    return {pixels(FLeft, XDeviceDpi), pixels(FTop, YDeviceDpi), pixels(Width(), XDeviceDpi),
            pixels(Height(), YDeviceDpi)};
}
