#pragma once

#include <cstdint>
#include <string>

// The about box's arithmetic: link captions and the scaling of the label table's positions.
class TGXAboutLayout {
public:
    // The host of a link: the part after the first ":", with leading "/", ":" and "\" skipped,
    // up to the next of those or the end. Empty without a ":" or with nothing after it.
    static std::string HostOfLink(const std::string& Text);
    // A position or size of the label table (in pixels of the logo picture) on a control
    // Numerator wide whose logo is Denominator wide (0: not scaled).
    static std::int32_t Scaled(std::int32_t Value, std::int32_t Numerator,
                               std::int32_t Denominator);
    // The width a label Wanted wide may take from Left on a control ControlWidth wide that keeps
    // Margin clear at its right: Wanted when it fits, else what is left (at least 1).
    static std::int32_t FittedWidth(std::int32_t Wanted, std::int32_t Left,
                                    std::int32_t ControlWidth, std::int32_t Margin);
};
