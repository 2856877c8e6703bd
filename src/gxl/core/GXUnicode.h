#pragma once

#include <string>
#include <string_view>

// Conversions between UTF-8 and UTF-16. Ill-formed input becomes U+FFFD, never an error.
std::u16string GXUtf8ToUtf16(std::string_view Text);
std::string GXUtf16ToUtf8(std::u16string_view Text);
// Whether Text is well-formed UTF-8 (no overlong forms, surrogates or code points beyond U+10FFFF).
bool GXIsUtf8(std::string_view Text);
