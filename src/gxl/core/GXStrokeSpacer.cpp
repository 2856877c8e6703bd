#include "gxl/core/GXStrokeSpacer.h"

#include <algorithm>
#include <cmath>

std::int32_t GXStampSpacing(std::int32_t BrushSize) {
    return std::max(BrushSize / 4, 1);
}

void TGXStrokeSpacer::Start(const TGXPoint& Point) {
    FPointer = FLastStamp = Point;
    FTravelled = 0;
}

void TGXStrokeSpacer::MoveTo(const TGXPoint& Point, std::int32_t Spacing,
                             std::vector<TGXPoint>& Stamps) {
    Stamps.clear();
    const double dx = double(Point.X) - FPointer.X, dy = double(Point.Y) - FPointer.Y;
    const double length = std::hypot(dx, dy);
    if (length == 0)
        return;
    const TGXPoint from = FPointer;
    FPointer = Point;
    if (Spacing < 1) {
        if (!(Point == FLastStamp))
            Stamps.push_back(Point);
        FLastStamp = Point;
        FTravelled = 0;
        return;
    }
    // The distance along this way of the next stamp, and of the last one laid.
    double at = Spacing - FTravelled, last = -FTravelled;
    // A stamp that falls on the pointer by the sum is not lost to rounding.
    for (; at <= length + 1e-9; at += Spacing) {
        const double t = at / length;
        const TGXPoint stamp{static_cast<std::int32_t>(std::lround(from.X + dx * t)),
                             static_cast<std::int32_t>(std::lround(from.Y + dy * t))};
        last = at;
        // A diagonal step of one pixel may round onto the pixel before.
        if (stamp == FLastStamp)
            continue;
        Stamps.push_back(stamp);
        FLastStamp = stamp;
    }
    FTravelled = length - last;
}

bool TGXStrokeSpacer::Finish(TGXPoint& Stamp) {
    if (FPointer == FLastStamp)
        return false;
    Stamp = FLastStamp = FPointer;
    FTravelled = 0;
    return true;
}
