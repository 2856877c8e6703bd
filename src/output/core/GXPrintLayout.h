#pragma once

#include <cstdint>
#include <optional>

// Where a picture goes on a printed page: its position inside the printable area and its size,
// kept consistent with each other. Lengths are millimetres from the printable area's top left
// corner; the scale is per cent of the picture's size at its stored resolution. The size always
// keeps the picture's proportions.
class TGXPrintLayout {
public:
    // The units of the dialog's lists. Per cent applies to sizes only (of the picture's size at
    // its stored resolution).
    enum class TUnit : std::uint8_t { Millimetres, Centimetres, Inches, Percent };
    enum class TOrientation : std::uint8_t { Portrait, Landscape };

    // A picture of Width × Height pixels at XDpi × YDpi (0 or less counts as 72), on a
    // printable area of AreaWidth × AreaHeight millimetres; it starts at 100 %, centred.
    TGXPrintLayout(std::int32_t Width, std::int32_t Height, double XDpi, double YDpi,
                   double AreaWidth, double AreaHeight);

    // A new printable area (another printer or paper): centring and fitting apply again.
    void SetArea(double AreaWidth, double AreaHeight);

    // The page a print starts on: the orientation the user chose, when there is one, else the
    // picture's own at its stored resolution (landscape when wider than high); a square picture
    // keeps Current.
    TOrientation StartOrientation(std::optional<TOrientation> Chosen, TOrientation Current) const;
    // The printable area a print starts on: centred, and fitted when the picture at 100 % would
    // not fit it (a picture that fits keeps its natural size rather than being enlarged).
    void Start(double AreaWidth, double AreaHeight);
    // Whether the picture at 100 % is larger than the printable area in either direction.
    bool LargerThanArea() const;

    double Left() const { return FLeft; }
    double Top() const { return FTop; }
    double Width() const { return FNaturalWidth * FScale / 100; }
    double Height() const { return FNaturalHeight * FScale / 100; }
    double Scale() const { return FScale; }
    bool Centered() const { return FCentered; }
    bool FitToMedia() const { return FFit; }
    double AreaWidth() const { return FAreaWidth; }
    double AreaHeight() const { return FAreaHeight; }
    // False when the paper's margins leave nothing to print on.
    bool HasArea() const { return FAreaWidth > 0 && FAreaHeight > 0; }

    // Setters ignore what they can't use: a position while centred, a size while fitted, a
    // size or scale of 0 or less, values that are not finite.
    void SetLeft(double Millimetres);
    void SetTop(double Millimetres);
    void SetScale(double Percent);
    void SetWidth(double Millimetres);
    void SetHeight(double Millimetres);
    void SetCentered(bool Value);
    // The largest size that fits the area with the proportions kept.
    void SetFitToMedia(bool Value);

    // A length of this layout (Percent: a size, Horizontal telling which) in Unit and back.
    double ToUnit(double Millimetres, TUnit Unit, bool Horizontal) const;
    double FromUnit(double Value, TUnit Unit, bool Horizontal) const;

    // Where the picture lands in device pixels of a printer at DeviceDpi whose printable area
    // starts at (0, 0): left, top, width, height, rounded.
    struct TDeviceRect {
        std::int64_t Left, Top, Width, Height;
    };
    TDeviceRect DeviceRect(double XDeviceDpi, double YDeviceDpi) const;

    static constexpr double kMillimetresPerInch = 25.4;
    static constexpr double kMinScale = 1;     // per cent
    static constexpr double kMaxScale = 10000; // per cent

private:
    void Arrange();

    double FNaturalWidth; // millimetres at 100 %
    double FNaturalHeight;
    double FAreaWidth;
    double FAreaHeight;
    double FLeft = 0;
    double FTop = 0;
    double FScale = 100;
    bool FCentered = true;
    bool FFit = false;
};
