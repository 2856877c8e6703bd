/*
 * Computes a balloon's window geometry from the measured text, the anchor and the screen. When no
 * corner is given, it picks one. It then lays out the body, tail, tip and text in window
 * coordinates and places the window so that the tip lands on the anchor.
 */
#include "demo/core/GXBalloonShape.h"

TGXBalloonShape GXBalloonShape(int TextWidth, int TextHeight, const TGXPoint& Anchor,
                               const TGXRect& Screen, int Corner, bool Shaped) {
    constexpr int m = TGXBalloonShape::kMargin;
    TGXBalloonShape shape;
    const int w = TextWidth + m, h = TextHeight + m;
    if (Corner < 1 || Corner > 4) {
        // Towards the middle of the screen (strictly past the middle counts as the far half).
        Corner = Anchor.X - Screen.Left > Screen.Width() / 2 ? 4 : 3;
        if (Anchor.Y - Screen.Top <= Screen.Height() / 2)
            Corner -= 2;
    }
    shape.Corner = Corner;
    shape.Body = {0, 0, w, h};
    if (!Shaped) {
        // Unshaped, the tip is the body's own corner pixel on the tail's side.
        shape.Tip = {Corner % 2 == 0 ? w - 1 : 0, Corner <= 2 ? 0 : h - 1};
        shape.Tail = {{shape.Tip, shape.Tip, shape.Tip}};
        shape.TextRect = TGXRect::FromSize(m / 2, m / 2, TextWidth, TextHeight);
        shape.Position = {Anchor.X - shape.Tip.X, Anchor.Y - shape.Tip.Y};
        shape.Width = w;
        shape.Height = h;
        return shape;
    }
    TGXPoint textOffset{m * 3 / 4, 8};
    switch (Corner) {
    case 1:
        // Top tails rise m pixels above the body, and their tip is the middle point; the text
        // drops to 24 to leave room.
        shape.Tail = {{{m, 0}, {m, -m}, {2 * m, 0}}};
        textOffset.Y = 24;
        break;
    case 2:
        shape.Tail = {{{w - m, 0}, {w - m, -m}, {w - 2 * m, 0}}};
        textOffset.Y = 24;
        break;
    case 3:
        // Bottom tails use fixed offsets and reach 16 pixels below the body's last row; their tip
        // is the third point.
        shape.Tail = {{{15, h - 1}, {31, h - 1}, {15, h + 15}}};
        break;
    default:
        shape.Tail = {{{w - 17, h - 1}, {w - 33, h - 1}, {w - 17, h + 15}}};
        break;
    }
    // Index 1 is the raised point for corners 1 and 2, and index 2 is the lowest point for 3 and
    // 4.
    shape.Tip = shape.Tail[Corner <= 2 ? 1 : 2];
    shape.TextRect = TGXRect::FromSize(textOffset.X, textOffset.Y, TextWidth, TextHeight);
    // A tail above the body: everything moves down so that the window starts at the tip.
    if (shape.Tip.Y < 0) {
        const int dy = -shape.Tip.Y;
        shape.Body = {shape.Body.Left, shape.Body.Top + dy, shape.Body.Right,
                      shape.Body.Bottom + dy};
        for (TGXPoint& p : shape.Tail)
            p.Y += dy;
        shape.Tip.Y = 0;
    }
    shape.Position = {Anchor.X - shape.Tip.X, Anchor.Y - shape.Tip.Y};
    shape.Width = w;
    // The extra m holds the tail: above the body after the shift, or below it, where h + 15 is the
    // window's last row.
    shape.Height = h + m;
    return shape;
}
