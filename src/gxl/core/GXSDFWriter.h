#pragma once

// SDF: "structured data file", the binary settings tree (see GXSDFReader.h).

#include "gxl/core/GXGuid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TGXStream;

// Record kinds of the settings tree.
enum class TGXSDFKind : std::uint8_t { EndOfNode = 0, Value = 1, Node = 3 };

// Data type codes of settings values and property items.
namespace GXSDFType {
constexpr std::uint32_t Int8 = 1;
constexpr std::uint32_t UInt8 = 2;
constexpr std::uint32_t Int16 = 3;
constexpr std::uint32_t UInt16 = 4;
constexpr std::uint32_t Int32 = 5;
constexpr std::uint32_t String = 12;
constexpr std::uint32_t Guid = 13;
constexpr std::uint32_t Binary = 14;
} // namespace GXSDFType

// Streams settings records out: each module writes one node with its values.
class TGXSDFWriter {
public:
    // The writer uses Stream; when it owns it, it frees it too.
    TGXSDFWriter(TGXStream* Stream, bool OwnsStream);
    ~TGXSDFWriter();
    TGXSDFWriter(const TGXSDFWriter&) = delete;
    TGXSDFWriter& operator=(const TGXSDFWriter&) = delete;

    TGXStream* Stream() const { return FStream; }

    bool WriteHeader(std::uint32_t Id, TGXSDFKind Kind, std::uint32_t DataType,
                     std::uint32_t Length);
    void BeginNode(std::uint32_t Id, const TGXGuid& Guid);
    void BeginNode(std::uint32_t Id, std::int32_t Value);
    void EndNode();
    void WriteBoolean(std::uint32_t Id, bool Value);
    void WriteInteger(std::uint32_t Id, std::int32_t Value);
    void WriteString(std::uint32_t Id, std::u16string_view Value);
    // UTF-8 text, stored as UTF-16 like every string.
    void WriteString(std::uint32_t Id, std::string_view Utf8Value);
    void WriteBinary(std::uint32_t Id, const void* Buffer, std::uint32_t Count);

private:
    void WriteRecord(std::uint32_t Id, TGXSDFKind Kind, std::uint32_t DataType, const void* Payload,
                     std::uint32_t Length);

    TGXStream* FStream;
    bool FOwnsStream;
};

// Smallest size code (0, 1, 2 or 3 for 0, 1, 2 or 4 bytes) that holds Value.
int GXSDFSizeCode(std::uint32_t Value);
