#pragma once

#include <cstdint>
#include <string>

class TGXCustomProperties;

// A script command's parameter at Position (numbered from 0) as a whole number, when it is a
// number: reals round half to even; false for text, a missing parameter or a value beyond
// ±2·10⁹.
bool GXNumericParam(const TGXCustomProperties& Params, int Position, std::int32_t& Value);
// The parameter at Position as text; empty when it is missing or not text.
std::string GXTextParam(const TGXCustomProperties& Params, int Position);
// A size at Position (a whole number as GXNumericParam reads it), taken into 0..Limit; false
// when it is missing or no such number.
bool GXSizeParam(const TGXCustomProperties& Params, int Position, std::int32_t Limit,
                 std::int32_t& Value);
// The file path at Position; false, with the reason, when it is missing, empty or holds a
// control character (a NUL would cut the path short of the name that was checked).
bool GXPathParam(const TGXCustomProperties& Params, int Position, std::string& Path,
                 std::string& Reason);
