// Arbitrary bytes as a language file, and its texts as format patterns.
#include "app/core/GXLanguageFile.h"
#include "app/core/GXTextFormat.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
    const TGXLanguageFile file = TGXLanguageFile::FromBytes(bytes);
    file.ReadInteger("Language", "LangId", 0);
    for (const auto& [key, value] : file.SectionLines("Strings")) {
        GXFormatText(value, {std::string(key)});
        GXFormatText(value, {std::int64_t{42}, std::string(value)});
    }
    return 0;
}
