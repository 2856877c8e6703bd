#pragma once

#include "gxl/core/GXPixels.h"

#include <cstdint>
#include <vector>

// One stamp of the scratch eraser: the pixels under the brush, told apart by their local
// contrast into background and scratch; the scratch is repainted from a smooth quadratic colour
// surface fitted to the background (or marked, to show what would be repainted).
class TScratchStamp {
public:
    enum TState : std::uint8_t { Outside = 0, Background = 1, Scratch = 2 };

    struct TCell {
        std::uint8_t B = 0, G = 0, R = 0;
        TState State = Outside;
    };

    // The cells of Rect that Mask (placed) covers, coloured from Source, all taken as scratch.
    // False without memory.
    [[nodiscard]] bool Build(const TGXPixelMask& Mask, const TGXRect& Rect,
                             const TGXPixels& Source);
    int BrushCells() const { return FBrushCells; }

    // The local contrast of a cell: the mean colour distance to its brush neighbours (above,
    // below, right, left) times 4; 0 without any.
    double Contrast(int I, int J) const;
    // The contrasts of the brush cells, ascending.
    std::vector<double> SortedContrasts() const;
    // The background noise a right-button stroke measures here: the 90 % contrast, rounded.
    std::int32_t MeasureNoise() const;
    // Cells whose contrast is at most Threshold (held between the 33 % and the 80 % contrast)
    // become background.
    void Classify(std::int32_t Threshold);
    // Repaints the scratch from the background's colour surface (its mean colour when no
    // surface can be fitted); with OnlyShow marks it instead (each channel flipped to 0 or 255).
    void Repair(bool OnlyShow);
    // Writes every brush cell into Image.
    void WriteTo(TGXPixels& Image) const;

    const TCell& Cell(int I, int J) const { return FCells[std::size_t(J) * FWidth + I]; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

    // The index of share S among N sorted values.
    static int ShareIndex(int N, double S);

private:
    TCell& At(int I, int J) { return FCells[std::size_t(J) * FWidth + I]; }

    TGXRect FRect;
    int FWidth = 0, FHeight = 0;
    std::vector<TCell> FCells;
    int FBrushCells = 0;
};
