#include "gxl/core/GXRegionMarks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Pixel centres exactly on the rim count as inside, whatever the rounding.
constexpr double kSlack = 1e-7;

// The pixel centres X0..X1 of a row between Left and Right (one beyond the row at most, for the
// rectangle reached); false when there are none.
bool CentresBetween(double Left, double Right, std::int32_t Width, std::int32_t& X0,
                    std::int32_t& X1) {
    X0 = static_cast<std::int32_t>(std::max(std::ceil(Left - kSlack), -1.0));
    X1 = static_cast<std::int32_t>(std::min(std::floor(Right + kSlack), double(Width)));
    return X0 <= X1;
}

// The rectangle the spans filled by one paint reach.
struct TReach {
    std::int32_t Left = std::numeric_limits<std::int32_t>::max(), Right = -1;
    std::int32_t Top = std::numeric_limits<std::int32_t>::max(), Bottom = -1;
    void Add(std::int32_t Y, std::int32_t X0, std::int32_t X1) {
        Left = std::min(Left, X0);
        Right = std::max(Right, X1);
        Top = std::min(Top, Y);
        Bottom = Y;
    }
    bool IsEmpty() const { return Right < Left; }
    TGXRect Rect() const { return {Left, Top, Right + 1, Bottom + 1}; }
};

struct TSpan {
    double Left = std::numeric_limits<double>::infinity();
    double Right = -std::numeric_limits<double>::infinity();
    bool IsEmpty() const { return Left > Right; }
    void Unite(const TSpan& Other) {
        if (Other.IsEmpty())
            return;
        Left = std::min(Left, Other.Left);
        Right = std::max(Right, Other.Right);
    }
    void Meet(double A, double B) {
        Left = std::max(Left, A);
        Right = std::min(Right, B);
    }
};

// The part of row Y inside the disc of Radius around (Cx, Cy).
TSpan DiscSpan(double Cx, double Cy, double Radius, double Y) {
    const double dy = Y - Cy;
    const double rest = Radius * Radius - dy * dy;
    if (rest < -kSlack)
        return {};
    const double half = std::sqrt(std::max(rest, 0.0));
    return {Cx - half, Cx + half};
}

// The x where Lower <= Slope * x + Offset <= Upper on a row, met with Span.
void MeetLinear(TSpan& Span, double Slope, double Offset, double Lower, double Upper) {
    if (std::abs(Slope) < 1e-12) {
        if (Offset < Lower - kSlack || Offset > Upper + kSlack)
            Span = {};
        return;
    }
    double a = (Lower - Offset) / Slope, b = (Upper - Offset) / Slope;
    if (a > b)
        std::swap(a, b);
    Span.Meet(a, b);
}

// UnionRect, but an empty A adds nothing.
TGXRect Unite(const TGXRect& A, const TGXRect& B) {
    return A.IsEmpty() ? B : UnionRect(A, B);
}

} // namespace

bool TGXRegionMarks::SetSize(std::int32_t Width, std::int32_t Height) {
    if (Width < 0 || Height < 0)
        return false;
    try {
        std::vector<std::uint8_t> data(std::size_t(Width) * std::size_t(Height), 0);
        FData.swap(data);
    } catch (const std::bad_alloc&) {
        return false;
    }
    FWidth = Width;
    FHeight = Height;
    FMarked = {};
    return true;
}

void TGXRegionMarks::Clear() {
    std::fill(FData.begin(), FData.end(), std::uint8_t{0});
    FMarked = {};
}

bool TGXRegionMarks::IsEmpty() const {
    for (std::int32_t y = FMarked.Top; y < FMarked.Bottom; ++y) {
        const std::uint8_t* row = Row(y);
        if (std::any_of(row + FMarked.Left, row + FMarked.Right,
                        [](std::uint8_t v) { return v != 0; }))
            return false;
    }
    return true;
}

std::int64_t TGXRegionMarks::Count() const {
    std::int64_t count = 0;
    for (std::int32_t y = FMarked.Top; y < FMarked.Bottom; ++y) {
        const std::uint8_t* row = Row(y);
        count += std::count_if(row + FMarked.Left, row + FMarked.Right,
                               [](std::uint8_t v) { return v != 0; });
    }
    return count;
}

void TGXRegionMarks::SetAt(std::int32_t X, std::int32_t Y, bool Mark) {
    FData[std::size_t(Y) * std::size_t(FWidth) + std::size_t(X)] = Mark ? 1 : 0;
    if (Mark)
        (void)Touched({X, Y, X + 1, Y + 1}, true);
}

void TGXRegionMarks::FillSpan(std::int32_t Y, std::int32_t X0, std::int32_t X1, bool Mark) {
    X0 = std::max(X0, 0);
    X1 = std::min(X1, FWidth - 1);
    if (Y < 0 || Y >= FHeight || X0 > X1)
        return;
    std::memset(FData.data() + std::size_t(Y) * std::size_t(FWidth) + std::size_t(X0), Mark ? 1 : 0,
                std::size_t(X1 - X0 + 1));
}

TGXRect TGXRegionMarks::Touched(TGXRect Area, bool Mark) {
    TGXRect inside;
    if (!IntersectRect(inside, Area, GetBounds()))
        return {};
    if (Mark)
        FMarked = FMarked.IsEmpty() ? inside : UnionRect(FMarked, inside);
    return inside;
}

TGXRect TGXRegionMarks::PaintSegment(const TGXPoint& From, const TGXPoint& To,
                                     std::int32_t Diameter, bool Mark) {
    if (Diameter < 1 || FData.empty())
        return {};
    const double radius = Diameter / 2.0;
    const auto reach = static_cast<std::int32_t>(std::ceil(radius));
    const double ax = From.X, ay = From.Y, bx = To.X, by = To.Y;
    const double dx = bx - ax, dy = by - ay, lengthSq = dx * dx + dy * dy;
    const double length = std::sqrt(lengthSq);
    const std::int32_t top = std::max(std::min(From.Y, To.Y) - reach, 0);
    const std::int32_t bottom = std::min(std::max(From.Y, To.Y) + reach, FHeight - 1);
    TReach filled;
    for (std::int32_t y = top; y <= bottom; ++y) {
        // The stroke is a disc swept along the segment: on a row, the end discs and the band
        // between them, which together are convex, so their union is one span.
        TSpan span = DiscSpan(ax, ay, radius, y);
        span.Unite(DiscSpan(bx, by, radius, y));
        if (lengthSq > 0) {
            TSpan band{-std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::infinity()};
            // Along the segment: 0 <= (P - A) . d <= |d|^2.
            MeetLinear(band, dx, (y - ay) * dy - ax * dx, 0, lengthSq);
            // Across it: |d x (P - A)| <= r |d|.
            MeetLinear(band, -dy, dx * (y - ay) + dy * ax, -radius * length, radius * length);
            span.Unite(band);
        }
        std::int32_t x0 = 0, x1 = 0;
        if (span.IsEmpty() || !CentresBetween(span.Left, span.Right, FWidth, x0, x1))
            continue;
        FillSpan(y, x0, x1, Mark);
        filled.Add(y, x0, x1);
    }
    return filled.IsEmpty() ? TGXRect{} : Touched(filled.Rect(), Mark);
}

TGXRect TGXRegionMarks::FillOutline(const std::vector<TGXPoint>& Points, bool Mark) {
    if (Points.empty() || FData.empty())
        return {};
    TGXRect area;
    // The outline itself, one pixel wide: a loop too thin to have an inside still marks.
    for (std::size_t i = 0; i < Points.size(); ++i)
        area = Unite(area, PaintSegment(Points[i], Points[(i + 1) % Points.size()], 1, Mark));
    std::int32_t top = Points[0].Y, bottom = Points[0].Y;
    for (const TGXPoint& p : Points) {
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, FHeight - 1);
    struct TCrossing {
        double X;
        int Winding;
    };
    std::vector<TCrossing> crossings;
    TReach filled;
    for (std::int32_t y = top; y <= bottom; ++y) {
        crossings.clear();
        for (std::size_t i = 0; i < Points.size(); ++i) {
            const TGXPoint& a = Points[i];
            const TGXPoint& b = Points[(i + 1) % Points.size()];
            // Half-open in y: a vertex shared by two edges is crossed once.
            if ((a.Y <= y) == (b.Y <= y))
                continue;
            const double t = double(y - a.Y) / double(b.Y - a.Y);
            crossings.push_back({a.X + t * (b.X - a.X), b.Y > a.Y ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const TCrossing& A, const TCrossing& B) { return A.X < B.X; });
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].Winding;
            if (winding == 0)
                continue;
            std::int32_t x0 = 0, x1 = 0;
            if (!CentresBetween(crossings[i].X, crossings[i + 1].X, FWidth, x0, x1))
                continue;
            FillSpan(y, x0, x1, Mark);
            filled.Add(y, x0, x1);
        }
    }
    if (!filled.IsEmpty())
        area = Unite(area, Touched(filled.Rect(), Mark));
    return area;
}
