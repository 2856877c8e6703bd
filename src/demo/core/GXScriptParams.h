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
