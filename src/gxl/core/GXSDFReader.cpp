/*
 * Reads a tree-structured binary file of nodes and typed values by first indexing it and later
 * seeking back for each value's bytes. Parse walks every record once, skips each record's data
 * with Seek, and stores only its id, type, length and position, linking nodes to their parents.
 * EnterNode and LeaveNode move FCurrent through that tree, and the Find and Read methods look only
 * among the current node's items. Each ReadData seeks to its element's stored position, so reads
 * may come in any order, but they share the stream's position.
 */
#include "gxl/core/GXSDFReader.h"

#include "gxl/core/GXSDFWriter.h"
#include "gxl/core/GXStream.h"
#include "gxl/core/GXUnicode.h"

#include <cstring>

namespace {

// A 2-bit size code selects how many bytes a field takes; code 0 takes none and leaves the field
// 0.
constexpr int kFieldBytes[4] = {0, 1, 2, 4};

bool ReadField(TGXStream& Stream, int SizeCode, std::uint32_t& Value) {
    std::uint8_t bytes[4] = {};
    const int count = kFieldBytes[SizeCode];
    if (!Stream.ReadExact(bytes, count))
        return false;
    Value = 0;
    // Little-endian: the first byte read is the lowest.
    for (int i = 0; i < count; ++i)
        Value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return true;
}

} // namespace

TGXSDFReader::TGXSDFReader(TGXStream* Stream, bool OwnsStream)
    : FStream(Stream), FOwnsStream(OwnsStream) {
    if (FStream)
        Parse();
}

TGXSDFReader::~TGXSDFReader() {
    if (FOwnsStream)
        delete FStream;
}

void TGXSDFReader::Parse() {
    FCurrent = nullptr;
    std::size_t records = 0;
    std::size_t depth = 0;
    // kMaxRecords and kMaxDepth bound the work and the nesting for a damaged or endless stream.
    while (records++ < kMaxRecords) {
        std::uint8_t header = 0;
        if (!FStream->ReadExact(&header, 1))
            break;
        std::uint32_t id = 0;
        std::uint32_t type = 0;
        std::uint32_t length = 0;
        if (!ReadField(*FStream, (header >> 4) & 3, id) ||
            !ReadField(*FStream, (header >> 2) & 3, type) ||
            !ReadField(*FStream, header & 3, length))
            break;

        // The header's top two bits give the kind and each following pair gives one field size:
        // 0x59 is kind 1 with a 1-byte id, a 2-byte type and a 1-byte length.
        const int kind = header >> 6;
        if (kind == 0) {
            // A close record at the top level ends the parse, since there is no node to leave.
            if (!FCurrent)
                break;
            FCurrent = FCurrent->Parent;
            --depth;
            continue;
        }

        const std::int64_t position = FStream->Position();
        // The data is skipped now and read on demand later from the saved position; a node's own
        // data comes before its children.
        if (!FStream->Seek(position + static_cast<std::int64_t>(length)))
            break;

        if (kind == 1) {
            auto value = std::make_unique<TGXSDFElement>();
            value->Id = id, value->DataType = type, value->Length = length;
            value->Position = position;
            CurrentItems().Values.push_back(std::move(value));
        } else {
            if (depth >= kMaxDepth)
                break;
            auto node = std::make_unique<TGXSDFNode>();
            node->Id = id, node->DataType = type, node->Length = length;
            node->Position = position;
            node->Parent = FCurrent;
            TGXSDFNode* raw = node.get();
            CurrentItems().Nodes.push_back(std::move(node));
            FCurrent = raw;
            ++depth;
        }
    }
    // A file that ends inside a node still serves every module from the top level.
    FCurrent = nullptr;
}

bool TGXSDFReader::EnterNode(std::uint32_t Id, const TGXGuid& Guid) {
    for (const auto& node : CurrentItems().Nodes) {
        // Only nodes whose own data is a 16-byte GUID are considered; among several with the same
        // id, the first whose GUID matches is entered.
        if (node->Id != Id || node->DataType != GXSDFType::Guid || node->Length != 16)
            continue;
        TGXGuid stored;
        if (ReadData(node.get(), stored.Bytes.data(), 16) && stored == Guid) {
            FCurrent = node.get();
            return true;
        }
    }
    return false;
}

bool TGXSDFReader::EnterNode(std::uint32_t Id) {
    for (const auto& node : CurrentItems().Nodes) {
        if (node->Id == Id) {
            FCurrent = node.get();
            return true;
        }
    }
    return false;
}

void TGXSDFReader::LeaveNode() {
    if (FCurrent)
        FCurrent = FCurrent->Parent;
}

const TGXSDFElement* TGXSDFReader::FindValue(std::uint32_t Id) const {
    if (Id == 0)
        return FCurrent;
    for (const auto& value : CurrentItems().Values)
        if (value->Id == Id)
            return value.get();
    return nullptr;
}

bool TGXSDFReader::ReadInteger(std::uint32_t Id, std::int32_t& Value) const {
    const TGXSDFElement* element = FindValue(Id);
    if (!element)
        return false;
    std::uint8_t bytes[4] = {};
    const auto type = element->DataType;
    const auto length = element->Length;
    // Signed types are sign-extended and unsigned ones zero-extended; an element of any other type
    // or length still returns true and leaves Value unchanged.
    if (type == GXSDFType::Int32 && length == 4 && ReadData(element, bytes, 4)) {
        Value = static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                          static_cast<std::uint32_t>(bytes[3]) << 24);
    } else if (type == GXSDFType::Int8 && length == 1 && ReadData(element, bytes, 1)) {
        Value = static_cast<std::int8_t>(bytes[0]);
    } else if (type == GXSDFType::UInt8 && length == 1 && ReadData(element, bytes, 1)) {
        Value = bytes[0];
    } else if (type == GXSDFType::Int16 && length == 2 && ReadData(element, bytes, 2)) {
        Value = static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
    } else if (type == GXSDFType::UInt16 && length == 2 && ReadData(element, bytes, 2)) {
        Value = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    }
    return true;
}

bool TGXSDFReader::ReadBoolean(std::uint32_t Id, bool& Value) const {
    // Start from the caller's value so that a value of another type leaves it as it was.
    std::int32_t number = Value ? 1 : 0;
    if (!ReadInteger(Id, number))
        return false;
    Value = number != 0;
    return true;
}

bool TGXSDFReader::ReadString(std::uint32_t Id, std::u16string& Value) const {
    const TGXSDFElement* element = FindValue(Id);
    if (!element)
        return false;
    if (element->DataType == GXSDFType::String) {
        // An odd byte count loses its last byte; the text is read as little-endian UTF-16 code
        // units.
        std::vector<std::uint8_t> bytes(element->Length / 2 * 2);
        if (ReadData(element, bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
            std::u16string text(bytes.size() / 2, u'\0');
            for (std::size_t i = 0; i < text.size(); ++i)
                text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
            Value = std::move(text);
        }
    }
    return true;
}

bool TGXSDFReader::ReadString(std::uint32_t Id, std::string& Utf8Value) const {
    // The caller's text is converted first, so an element that is not a string gives back the same
    // text.
    std::u16string text = GXUtf8ToUtf16(Utf8Value);
    if (!ReadString(Id, text))
        return false;
    Utf8Value = GXUtf16ToUtf8(text);
    return true;
}

bool TGXSDFReader::ReadBinary(std::uint32_t Id, void* Buffer, std::uint32_t Count) const {
    const TGXSDFElement* element = FindValue(Id);
    // The stored length must equal Count exactly, not merely cover it.
    return element && element->Length == Count && ReadData(element, Buffer, Count);
}

bool TGXSDFReader::ReadData(const TGXSDFElement* Element, void* Buffer, std::uint32_t Count) const {
    // A Count shorter than the element reads only its first bytes.
    if (!FStream || !Element || Count > Element->Length)
        return false;
    if (Count == 0)
        return true;
    return FStream->Seek(Element->Position) && FStream->ReadExact(Buffer, Count);
}
