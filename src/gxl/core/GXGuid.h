#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A GUID in its usual in-memory byte order: Data1 (4 bytes) and Data2, Data3 (2 bytes each)
// little-endian, then the 8 bytes of Data4 as written.
struct TGXGuid {
    std::array<std::uint8_t, 16> Bytes{};

    // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional).
    static std::optional<TGXGuid> Parse(std::string_view Text);
    // Like Parse, for literals known to be well formed; an ill-formed one gives the null GUID.
    static TGXGuid FromString(std::string_view Text) { return Parse(Text).value_or(TGXGuid{}); }

    std::string ToString() const;

    friend bool operator==(const TGXGuid&, const TGXGuid&) = default;
};
