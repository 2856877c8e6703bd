#pragma once

#include <cstdint>

class TDamageMask;
struct TDamageRegion;

// How a damaged area is repaired, by its inscribed radius: thin areas (scratches, hairs, specks,
// small spots) are continued from their edges; medium ones get the search's candidates blended;
// large ones (objects) the best candidate.
enum class TRepairRoute : std::uint8_t { Thin, Medium, Large };

struct TRouteThresholds {
    // Chosen by measurement on photographs (bench/README.md): up to a radius of 8.5 pixels (a
    // 16-pixel spot) the edge continuation beats the pasted candidates; up to 128 (objects of
    // a few hundred pixels) the blended candidates with their detail restored beat the best one
    // alone by 1-2.5 dB; beyond, the best one alone keeps a million-pixel area's time bounded.
    double ThinRadius = 8.5;
    double LargeRadius = 128.0;
};

TRepairRoute RouteFor(double InscribedRadius, const TRouteThresholds& Thresholds = {});
const char* RouteName(TRepairRoute Route);

// The largest exact Euclidean distance from a pixel of the area to the nearest undamaged pixel
// of the mask; infinity when the mask has no undamaged pixel, a negative value when the memory
// could not be had.
double InscribedRadius(const TDamageMask& Damage, const TDamageRegion& Region);
