#pragma once

// SDF: "structured data file", the binary settings tree: nodes identified by a number and a GUID
// holding typed values. The reader walks a file written by TGXSDFWriter.

#include "gxl/core/GXGuid.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TGXStream;
struct TGXSDFNode;

// One parsed record: where its payload lies in the stream.
struct TGXSDFElement {
    std::uint32_t Id = 0;
    std::uint32_t DataType = 0;
    std::uint32_t Length = 0;
    std::int64_t Position = 0;

    virtual ~TGXSDFElement() = default;
};

// The values and child nodes of one level, each in file order.
struct TGXSDFItems {
    std::vector<std::unique_ptr<TGXSDFElement>> Values;
    std::vector<std::unique_ptr<TGXSDFNode>> Nodes;
};

struct TGXSDFNode : TGXSDFElement {
    TGXSDFNode* Parent = nullptr;
    TGXSDFItems Items;
};

// Parses a settings stream once into a tree and reads payloads on demand.
// Damaged data ends the parse; everything read before it is kept.
class TGXSDFReader {
public:
    // Bounds that keep a hostile file from exhausting memory or the stack.
    static constexpr std::size_t kMaxRecords = 1 << 18;
    static constexpr std::size_t kMaxDepth = 64;

    TGXSDFReader(TGXStream* Stream, bool OwnsStream);
    ~TGXSDFReader();
    TGXSDFReader(const TGXSDFReader&) = delete;
    TGXSDFReader& operator=(const TGXSDFReader&) = delete;

    bool EnterNode(std::uint32_t Id, const TGXGuid& Guid);
    bool EnterNode(std::uint32_t Id);
    void LeaveNode();
    const TGXSDFNode* Current() const { return FCurrent; }

    // Id 0 is the current node itself (null at the top level).
    const TGXSDFElement* FindValue(std::uint32_t Id) const;

    // True whenever the value exists; Value changes only for the integer types of matching
    // length, so callers pass an initialised variable.
    bool ReadInteger(std::uint32_t Id, std::int32_t& Value) const;
    // True whenever the value exists; Value changes only when it holds an integer.
    bool ReadBoolean(std::uint32_t Id, bool& Value) const;
    // True whenever the value exists; Value changes only when it is a string.
    bool ReadString(std::uint32_t Id, std::u16string& Value) const;
    bool ReadString(std::uint32_t Id, std::string& Utf8Value) const;
    // True only when the value has exactly Count bytes and they were read.
    bool ReadBinary(std::uint32_t Id, void* Buffer, std::uint32_t Count) const;
    // Reads the first Count bytes of the element's payload.
    bool ReadData(const TGXSDFElement* Element, void* Buffer, std::uint32_t Count) const;

private:
    void Parse();
    TGXSDFItems& CurrentItems() { return FCurrent ? FCurrent->Items : FTopLevel; }
    const TGXSDFItems& CurrentItems() const { return FCurrent ? FCurrent->Items : FTopLevel; }

    TGXStream* FStream;
    bool FOwnsStream;
    TGXSDFItems FTopLevel;
    TGXSDFNode* FCurrent = nullptr;
};
