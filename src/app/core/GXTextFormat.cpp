/*
 * Fills argument values into a translated pattern, refusing any mismatch between placeholders and
 * arguments, and strips access-key marks from menu texts.
 */
#include "app/core/GXTextFormat.h"

std::optional<std::string> GXFormatText(std::string_view Pattern,
                                        const std::vector<TGXFormatArg>& Args) {
    std::string out;
    out.reserve(Pattern.size() + 32);
    std::size_t next = 0;
    for (std::size_t i = 0; i < Pattern.size(); ++i) {
        if (Pattern[i] != '%') {
            out += Pattern[i];
            continue;
        }
        // A lone '%' at the very end of Pattern is no directive, so the whole text fails.
        if (++i >= Pattern.size())
            return std::nullopt;
        const char directive = Pattern[i];
        if (directive == '%') {
            out += '%';
            continue;
        }
        if (next >= Args.size())
            return std::nullopt;
        // Arguments are used in order: "%d of %s" with {3, "pics"} gives "3 of pics", while a
        // string in first place gives nullopt.
        const TGXFormatArg& arg = Args[next++];
        if (directive == 's' && std::holds_alternative<std::string>(arg))
            out += std::get<std::string>(arg);
        else if (directive == 'd' && std::holds_alternative<std::int64_t>(arg))
            out += std::to_string(std::get<std::int64_t>(arg));
        else
            return std::nullopt;
    }
    // Unused arguments fail too, so "%s" with two Args gives nullopt.
    if (next != Args.size())
        return std::nullopt;
    return out;
}

std::string GXStripMnemonic(std::string_view MenuText) {
    std::string plain;
    plain.reserve(MenuText.size());
    for (std::size_t i = 0; i < MenuText.size(); ++i) {
        // A single '&' is dropped and a doubled one becomes one, so "&File" gives "File" and
        // "A&&B" gives "A&B". A trailing '&' is dropped as well.
        if (MenuText[i] != '&') {
            plain += MenuText[i];
        } else if (i + 1 < MenuText.size() && MenuText[i + 1] == '&') {
            plain += '&';
            ++i;
        }
    }
    return plain;
}
