/*
 * Reads a script command's parameters by position as whole numbers, sizes, text or file paths.
 * GXSizeParam is built on the numeric reader and GXPathParam on the text reader.
 */
#include "demo/core/GXScriptParams.h"

#include "gxl/core/GXProperties.h"

#include <algorithm>
#include <cmath>

bool GXNumericParam(const TGXCustomProperties& Params, int Position, std::int32_t& Value) {
    const int index = Params.IndexOf(Position);
    // A negative index means Params holds no parameter at Position.
    if (index < 0)
        return false;
    const TGXVariant v = Params.GetVariant(index);
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
        Value = *i;
        return true;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        // NaN, infinities and values beyond 2·10⁹ are refused, which keeps the rounded result
        // inside int32 (whose range ends near 2.147·10⁹). Under the default rounding mode 2.5
        // becomes 2 and 3.5 becomes 4.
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

bool GXSizeParam(const TGXCustomProperties& Params, int Position, std::int32_t Limit,
                 std::int32_t& Value) {
    std::int32_t size = 0;
    if (!GXNumericParam(Params, Position, size))
        return false;
    // max(Limit, 0) keeps the bounds in the order std::clamp needs: with Limit 200, 300 becomes
    // 200 and -5 becomes 0, and a negative Limit gives 0.
    Value = std::clamp(size, 0, std::max(Limit, 0));
    return true;
}

bool GXPathParam(const TGXCustomProperties& Params, int Position, std::string& Path,
                 std::string& Reason) {
    // A parameter that is a number reads as empty text and so is reported as missing.
    Path = GXTextParam(Params, Position);
    if (Path.empty()) {
        Reason = "the name of the file is missing";
        return false;
    }
    if (std::any_of(Path.begin(), Path.end(),
                    [](char C) { return static_cast<unsigned char>(C) < ' ' || C == '\x7f'; })) {
        Reason = "the name of the file holds a control character";
        return false;
    }
    return true;
}
