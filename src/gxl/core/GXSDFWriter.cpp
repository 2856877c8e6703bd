/*
 * Serializes the settings tree as a flat run of records. Each record starts with one header byte
 * that packs the record kind and three size codes. The Id, data type and length follow, each in as
 * few little-endian bytes as it needs, and then the payload. Every value writer goes through
 * WriteRecord, which writes the payload only after its header was written. Nesting comes from
 * pairing each BeginNode with an EndNode, whose record is a header alone.
 */
#include "gxl/core/GXSDFWriter.h"

#include "gxl/core/GXStream.h"
#include "gxl/core/GXUnicode.h"

#include <vector>

namespace {

// Bytes taken by a field for each size code; code 3 stands for a full four-byte field.
constexpr int kFieldBytes[4] = {0, 1, 2, 4};

// Writes the low Bytes bytes of Value, least significant first; with Bytes 0 nothing is written,
// so a zero field takes no space.
void AppendLittleEndian(std::vector<std::uint8_t>& Out, std::uint32_t Value, int Bytes) {
    for (int i = 0; i < Bytes; ++i)
        Out.push_back(static_cast<std::uint8_t>(Value >> (8 * i)));
}

} // namespace

int GXSDFSizeCode(std::uint32_t Value) {
    if (Value == 0)
        return 0;
    if (Value <= 0xFF)
        return 1;
    if (Value <= 0xFFFF)
        return 2;
    return 3;
}

TGXSDFWriter::TGXSDFWriter(TGXStream* Stream, bool OwnsStream)
    : FStream(Stream), FOwnsStream(OwnsStream) {}

TGXSDFWriter::~TGXSDFWriter() {
    if (FOwnsStream)
        delete FStream;
}

// Header byte bits 7-6 hold the kind, 5-4 the Id code, 3-2 the type code and 1-0 the length code.
// For example, Id 5 as a Value of type Int32 with length 4 gives codes 1, 1, 1, so the byte is
// 0x55, followed by 05 05 04: four bytes in all.
bool TGXSDFWriter::WriteHeader(std::uint32_t Id, TGXSDFKind Kind, std::uint32_t DataType,
                               std::uint32_t Length) {
    // Without a stream, false tells WriteRecord to skip the payload as well.
    if (!FStream)
        return false;
    const int idCode = GXSDFSizeCode(Id);
    const int typeCode = GXSDFSizeCode(DataType);
    const int lengthCode = GXSDFSizeCode(Length);
    std::vector<std::uint8_t> header;
    // One header byte plus at most four bytes for each of the three fields.
    header.reserve(13);
    header.push_back(static_cast<std::uint8_t>((static_cast<int>(Kind) << 6) | (idCode << 4) |
                                               (typeCode << 2) | lengthCode));
    AppendLittleEndian(header, Id, kFieldBytes[idCode]);
    AppendLittleEndian(header, DataType, kFieldBytes[typeCode]);
    AppendLittleEndian(header, Length, kFieldBytes[lengthCode]);
    return FStream->Write(header.data(), header.size());
}

void TGXSDFWriter::WriteRecord(std::uint32_t Id, TGXSDFKind Kind, std::uint32_t DataType,
                               const void* Payload, std::uint32_t Length) {
    // A failed header means no payload follows it; a zero-length record is its header alone.
    if (WriteHeader(Id, Kind, DataType, Length) && Length > 0)
        FStream->Write(Payload, Length);
}

void TGXSDFWriter::BeginNode(std::uint32_t Id, const TGXGuid& Guid) {
    WriteRecord(Id, TGXSDFKind::Node, GXSDFType::Guid, Guid.Bytes.data(), 16);
}

void TGXSDFWriter::BeginNode(std::uint32_t Id, std::int32_t Value) {
    std::vector<std::uint8_t> bytes;
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(Value), 4);
    // Unlike header fields, the node's integer identity always takes four bytes, in two's
    // complement.
    WriteRecord(Id, TGXSDFKind::Node, GXSDFType::Int32, bytes.data(), 4);
}

void TGXSDFWriter::EndNode() {
    // Kind 0 with every field zero encodes as the single byte 0x00.
    WriteHeader(0, TGXSDFKind::EndOfNode, 0, 0);
}

void TGXSDFWriter::WriteBoolean(std::uint32_t Id, bool Value) {
    const std::uint8_t byte = Value ? 1 : 0;
    WriteRecord(Id, TGXSDFKind::Value, GXSDFType::Int8, &byte, 1);
}

void TGXSDFWriter::WriteInteger(std::uint32_t Id, std::int32_t Value) {
    std::vector<std::uint8_t> bytes;
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(Value), 4);
    WriteRecord(Id, TGXSDFKind::Value, GXSDFType::Int32, bytes.data(), 4);
}

void TGXSDFWriter::WriteString(std::uint32_t Id, std::u16string_view Value) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(Value.size() * 2);
    // Two bytes per UTF-16 unit with no terminator, so the length is twice the unit count.
    for (const char16_t unit : Value)
        AppendLittleEndian(bytes, unit, 2);
    WriteRecord(Id, TGXSDFKind::Value, GXSDFType::String, bytes.data(),
                static_cast<std::uint32_t>(bytes.size()));
}

void TGXSDFWriter::WriteString(std::uint32_t Id, std::string_view Utf8Value) {
    WriteString(Id, GXUtf8ToUtf16(Utf8Value));
}

void TGXSDFWriter::WriteBinary(std::uint32_t Id, const void* Buffer, std::uint32_t Count) {
    WriteRecord(Id, TGXSDFKind::Value, GXSDFType::Binary, Buffer, Count);
}
