#pragma once

#include "gxl/core/GXPixels.h"

#include <cstdint>
#include <vector>

class TDamageMask;
struct TDamageRegion;

// A place the search found for a box of the picture: the top-left of the source, and which of
// the eight symmetries of the square maps the box onto it (numbered as TBorderArea8 does).
struct TPasteSource {
    TGXPoint Position;
    int Orientation = 0;
};

struct TPasteOptions {
    std::int32_t Band = 6; // the good pixels around the area that weigh the sources
    int MaxSources = 16;   // blended; 1: the first usable source alone
    // Fine detail: the colours less their Gaussian blur of this width. The fill's, against the
    // band's, is kept within MinDetail..MaxDetail where the sources allow.
    double DetailSigma = 1.5;
    double MinDetail = 0.8;
    double MaxDetail = 1.3;
    // The largest share of the fill coherence transport may take (0: none); it takes only what
    // the fill's detail can spare.
    double MaxTransport = 0.5;
};

// Where the pixel (X, Y) comes from when the box Box is filled from Source.
TGXPoint PasteSourceOf(const TPasteSource& Source, const TGXRect& Box, std::int32_t X,
                       std::int32_t Y);

// Fills an area of Picture from places elsewhere in it, in the gradient domain. Each source (a
// place found for the box Box, best first) is mapped over the area, its frame and a band of good
// pixels around them; a source whose pixels for the area or its frame fall outside the picture
// or on damage is passed over. The usable sources are weighted by how well they continue the
// band (exp(-(E - Emin) / Emin), E the band's mean squared difference once a plane per channel
// is taken out) and their mean S pasted as S + H(I - S): H is the membrane the difference
// between the picture I and S spans over the area from its frame, so the fill meets its frame
// exactly and keeps the sources' texture. Where averaging the sources washes out the fine detail
// the best source's detail is used; coherence transport is mixed in as far as the detail
// allows. Only the area's pixels change. False, with the picture as it was, when no source is
// usable or the memory could not be had.
[[nodiscard]] bool PasteSources(TGXPixels& Picture, const TDamageMask& Damage,
                                const TDamageRegion& Region, const TGXRect& Box,
                                const std::vector<TPasteSource>& Sources,
                                const TPasteOptions& Options = {});
