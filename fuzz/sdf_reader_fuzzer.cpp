// Arbitrary bytes as a settings file: parsing and every read must stay in bounds.
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXStream.h"

#include <cstdint>
#include <vector>

namespace {

// Each id from 0 to 3 is read as an integer, a boolean, a string and binary, so one stored value
// is met by every kind of read. The walk then enters child nodes 0 to 2 and walks them in turn.
void Walk(TGXSDFReader& Reader, int Depth) {
    for (std::uint32_t id = 0; id < 4; ++id) {
        std::int32_t number = 0;
        Reader.ReadInteger(id, number);
        bool flag = false;
        Reader.ReadBoolean(id, flag);
        std::string text;
        Reader.ReadString(id, text);
        std::uint8_t bytes[44];
        Reader.ReadBinary(id, bytes, sizeof bytes);
    }
    // Nesting stops at depth 9, which bounds the recursion on deeply nested input.
    if (Depth > 8)
        return;
    for (std::uint32_t id = 0; id < 3; ++id) {
        if (Reader.EnterNode(id)) {
            Walk(Reader, Depth + 1);
            Reader.LeaveNode();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TGXSDFReader reader(new TGXMemoryStream(std::vector<std::uint8_t>(Data, Data + Size)), true);
    Walk(reader, 0);
    TGXGuid guid;
    // A GUID-checked entry at the top level. Its result is not used.
    reader.EnterNode(1, guid);
    return 0;
}
