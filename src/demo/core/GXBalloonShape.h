#pragma once

#include "gxl/core/GXTypes.h"

#include <array>

// The shape of a message balloon: a body with rounded corners round the text and a triangular
// tail whose tip touches the anchor point. The tail sits at one of four corners: 1 top left
// (body below and right of the anchor), 2 top right, 3 bottom left, 4 bottom right; the
// automatic choice makes the balloon extend towards the middle of the screen.
struct TGXBalloonShape {
    static constexpr int kMaxTextWidth = 350;
    static constexpr int kMargin = 16;

    int Corner = 1;
    // In window coordinates.
    TGXRect Body;
    std::array<TGXPoint, 3> Tail{};
    TGXPoint Tip;
    TGXRect TextRect;
    // The window: its top-left corner on the screen and its size.
    TGXPoint Position;
    int Width = 0;
    int Height = 0;
};

// The balloon for text measured as TextWidth × TextHeight, its tip at Anchor on Screen (all in
// screen pixels); Corner 1 to 4, or 0 to choose. Without Shaped (a window system that can't cut
// windows to shape) the window is the body alone, a rectangle whose corner at the tail's side
// touches the anchor; the tail is its tip.
TGXBalloonShape GXBalloonShape(int TextWidth, int TextHeight, const TGXPoint& Anchor,
                               const TGXRect& Screen, int Corner, bool Shaped = true);
