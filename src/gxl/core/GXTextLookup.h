#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A user-visible text by number, as the program's localizer gives it. The shared units take one
// of these for their few labels instead of reaching up into the application.
using TGXTextLookup = std::function<std::string(std::int32_t Id, std::string_view Default)>;

// No translation: the default text itself.
inline std::string GXDefaultText(std::int32_t, std::string_view Default) {
    return std::string(Default);
}
