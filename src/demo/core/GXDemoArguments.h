#pragma once

#include "gxl/core/GXProperties.h"

#include <string>
#include <string_view>

// The arguments of one script line, by position from 0: whole numbers, reals and text. Truth
// values are whole numbers: true is -1, false 0.
class TGXDemoScriptParams : public TGXProperties {
public:
    // More arguments are an error: no command takes more than a few, and a line of megabytes of
    // commas must not take long.
    static constexpr int kMaxArguments = 256;
};

// Parses the argument text of a script line into Params (cleared first), "." being the decimal
// separator whatever the locale:
//   "text" or 'text'   text to the next mark of the same kind (no escape; backslash-n is a line
//                      feed); an unclosed mark takes the rest of the line
//   +, - or a digit    the longest run of + - . 0-9 E e: a real when it holds ".", "E" or "e",
//                      else a whole number (a run that is no number, like "1-2", is text; a
//                      whole number beyond 32 bits is a real)
//   false, true        0 and -1 (lower case)
//   anything else      a bare word, to the next blank, tab, line end, NUL or ","
// Arguments are separated by commas. False, with the reason in Error, when something other than
// a comma follows an argument ("10 20", "'a' b") or there are more than kMaxArguments; Params
// then holds the arguments before it.
bool GXParseDemoArguments(TGXDemoScriptParams& Params, std::string_view Text, std::string& Error);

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
