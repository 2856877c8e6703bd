#include "demo/core/GXScriptParams.h"

#include "gxl/core/GXProperties.h"

#include <cmath>

bool GXNumericParam(const TGXCustomProperties& Params, int Position, std::int32_t& Value) {
    const int index = Params.IndexOf(Position);
    if (index < 0)
        return false;
    const TGXVariant v = Params.GetVariant(index);
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
        Value = *i;
        return true;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        if (!std::isfinite(*d) || std::fabs(*d) > 2e9)
            return false;
        Value = static_cast<std::int32_t>(std::nearbyint(*d));
        return true;
    }
    return false;
}

std::string GXTextParam(const TGXCustomProperties& Params, int Position) {
    const int index = Params.IndexOf(Position);
    if (index < 0)
        return {};
    const TGXVariant v = Params.GetVariant(index);
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    return {};
}
