#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A value for a placeholder: %s takes text, %d a whole number.
using TGXFormatArg = std::variant<std::string, std::int64_t>;

// Substitutes Args into Pattern, which may hold %s, %d and %% (a percent sign). Any other
// directive, or placeholders that don't match Args one for one in count and kind, give no
// result: a translated text can never read arguments that aren't there.
std::optional<std::string> GXFormatText(std::string_view Pattern,
                                        const std::vector<TGXFormatArg>& Args);

// A menu text as a title, label or tool tip shows it: the "&" that marks the access key goes,
// a doubled "&&" stands for one "&".
std::string GXStripMnemonic(std::string_view MenuText);
