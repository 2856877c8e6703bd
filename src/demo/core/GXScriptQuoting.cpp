/*
 * Wraps text in quotation marks that the script reader reads back unchanged, or returns nothing
 * when no choice of mark can do that.
 */
#include "demo/core/GXScriptQuoting.h"

std::optional<std::string> GXQuoteScriptString(std::string_view Text) {
    // The two characters backslash and "n" would read back as a line feed.
    if (Text.find("\\n") != std::string_view::npos)
        return std::nullopt;
    const bool hasDouble = Text.find('"') != std::string_view::npos;
    const bool hasSingle = Text.find('\'') != std::string_view::npos;
    if (hasDouble && hasSingle)
        return std::nullopt;
    // For example, say "hi" becomes 'say "hi"', and text without marks gets double ones.
    const char mark = hasDouble ? '\'' : '"';
    std::string quoted;
    quoted.reserve(Text.size() + 2);
    quoted += mark;
    quoted += Text;
    quoted += mark;
    return quoted;
}
