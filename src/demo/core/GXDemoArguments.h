#pragma once

#include "gxl/core/GXProperties.h"

#include <string>
#include <string_view>

// The arguments of one script line, by position from 0: whole numbers, reals and text. Truth
// values are whole numbers: true is -1, false 0.
class TGXDemoScriptParams : public TGXProperties {
public:
    // Arguments beyond this many are dropped: no command takes more than a few, and a line of
    // megabytes of commas must not take long.
    static constexpr int kMaxArguments = 256;
};

// Parses the argument text of a script line into Params (cleared first), "." being the decimal
// separator whatever the locale:
//   "text" or 'text'   text to the next mark of the same kind (no escape; backslash-n is a line
//                      feed); an unclosed mark takes the rest of the line
//   +, - or a digit    the longest run of + - . 0-9 E: a real when it holds "." or "E", else a
//                      whole number (a run that is no number, like "1-2", is text; a whole number
//                      beyond 32 bits is a real)
//   false, true        0 and -1 (lower case, as a prefix)
//   anything else      a bare word, to the next blank, tab, line end or ","
// Arguments are separated by commas only: "10 20" is one argument, and text after it is ignored.
void GXParseDemoArguments(TGXDemoScriptParams& Params, std::string_view Text);

// A script line split into its command word (upper case) and the text of its arguments. The
// word ends at a blank, tab, NUL or "("; a "(" stays with the arguments.
struct TGXScriptLine {
    std::string Command;
    std::string Arguments;
    bool HasArguments = false;
};
TGXScriptLine GXSplitScriptLine(std::string_view Line);
// Whether a command word marks a comment (it starts with #, *, / or ;) or is empty.
bool GXIsScriptComment(std::string_view Command);
