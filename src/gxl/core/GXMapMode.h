#pragma once

#include "gxl/core/GXTypes.h"

#include <cstdint>

// The mapping between image pixels and view pixels. The window origin is the image point shown
// at the viewport origin; zoom is ViewportExt / WindowExt per axis.
struct TGXMapMode {
    std::int32_t WindowOrgX = 0;
    std::int32_t WindowOrgY = 0;
    std::int32_t WindowExtX = 1;
    std::int32_t WindowExtY = 1;
    std::int32_t ViewportOrgX = 0;
    std::int32_t ViewportOrgY = 0;
    std::int32_t ViewportExtX = 1;
    std::int32_t ViewportExtY = 1;

    // Rounded down; a zero extent maps every point to the origin of the other side.
    TGXPoint ViewToImage(const TGXPoint& P) const;
    TGXPoint ImageToView(const TGXPoint& P) const;
    // Maps the top-left and bottom-right corners with ImageToView.
    TGXRect ImageToViewRect(const TGXRect& R) const;

    friend bool operator==(const TGXMapMode&, const TGXMapMode&) = default;
};

// Views count in device pixels, Qt in logical ones (device = logical × Ratio). The device pixel
// under a logical position is the one whose square holds Position × Ratio; the tiny slack keeps
// a position Qt derived from a whole device pixel by division on that pixel.
std::int32_t GXDevicePixel(double Position, double Ratio);
// The device rectangle that covers the logical rectangle R (outward), and the logical one that
// covers the device rectangle R (outward).
TGXRect GXLogicalToDeviceRect(const TGXRect& R, double Ratio);
TGXRect GXDeviceToLogicalRect(const TGXRect& R, double Ratio);

// The same mapping, used for printing.
struct TGXHiMetric : TGXMapMode {};

// What the placement rule asks of the viewport origin, per axis: the shift (DX, DY) that brings
// it into range, and how far the content exceeds the client area once the scroll bars it needs
// are counted (negative when it is smaller).
struct TGXScrollCorrection {
    std::int32_t DX = 0;
    std::int32_t DY = 0;
    std::int32_t HExcess = 0;
    std::int32_t VExcess = 0;

    friend bool operator==(const TGXScrollCorrection&, const TGXScrollCorrection&) = default;
};

// Content in view coordinates, the control's outer size, the scroll bars' thickness and the
// current viewport origin. Content smaller than the client area is centred; larger content
// keeps the origin in [-Excess, 0].
TGXScrollCorrection CalcScrollCorrection(const TGXRect& Content, std::int32_t Width,
                                         std::int32_t Height, std::int32_t VBarWidth,
                                         std::int32_t HBarHeight, std::int32_t OriginX,
                                         std::int32_t OriginY);

// Limits a scroll request of one axis so that Origin + Delta stays in [-Excess, 0]; nothing
// scrolls when the content fits.
std::int32_t ClampScrollDelta(std::int32_t Delta, std::int32_t Origin, std::int32_t Excess);

enum class TGXScrollRequest { LineBack, LineForward, PageBack, PageForward, Track, Other };

// The move of a scroll bar's position for one request, kept within [0, MaxPosition]: a line is
// LineStep, a page three quarters of Page, tracking goes to TrackPosition.
std::int32_t ScrollBarDelta(TGXScrollRequest Request, std::int32_t Position,
                            std::int32_t TrackPosition, std::int32_t MaxPosition, std::int32_t Page,
                            std::int32_t LineStep);
