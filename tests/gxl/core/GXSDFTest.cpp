/*
 * Tests the SDF settings format. TGXSDFWriter encodes nodes and typed values as compact records
 * into a stream. TGXSDFReader parses such a stream into a tree that is searched by id and, for
 * nodes, by GUID. The writer tests pin the exact bytes of each record. The reader tests read back
 * a sample settings tree and feed the reader truncated, oversized, deeply nested and hand-built
 * data. Reads follow EnterNode/LeaveNode nesting, and a value read searches only the node
 * currently entered.
 */
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "gxl/core/GXStream.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

// Two fixed GUIDs let node lookups tell apart two top-level nodes that share id 1.
const TGXGuid kGuidA = TGXGuid::FromString("{7AF6D7FF-618B-41D9-882E-419D500DF28B}");
const TGXGuid kGuidB = TGXGuid::FromString("{C0F4C248-34D7-4014-8116-24BEE9AB5C30}");

// Runs Write against a writer over a fresh memory stream and returns every byte it produced; the
// stream lives only for this call, so the writer must not escape Write.
template <class TWrite> TBytes Written(TWrite Write) {
    TGXMemoryStream stream;
    TGXSDFWriter writer(&stream, false);
    Write(writer);
    return stream.Data();
}

// Builds the stream on the heap and passes it with the flag set to true, unlike Written, which
// passes a stack stream with false.
TGXSDFReader ReaderOver(const TBytes& Bytes) {
    return TGXSDFReader(new TGXMemoryStream(Bytes), true);
}

// Joins record pieces in order, e.g. a 4-byte header and the 16 GUID bytes into one 20-byte
// expected record.
TBytes Concat(std::initializer_list<TBytes> Parts) {
    TBytes all;
    for (const TBytes& part : Parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(GXGuid, ParsesIntoMemoryOrderAndBack) {
    // The first three groups come out byte-reversed (7AF6D7FF is stored FF D7 F6 7A) and the last
    // two in text order.
    const TBytes expected = {0xFF, 0xD7, 0xF6, 0x7A, 0x8B, 0x61, 0xD9, 0x41,
                             0x88, 0x2E, 0x41, 0x9D, 0x50, 0x0D, 0xF2, 0x8B};
    EXPECT_EQ(TBytes(kGuidA.Bytes.begin(), kGuidA.Bytes.end()), expected);
    EXPECT_EQ(kGuidA.ToString(), "{7AF6D7FF-618B-41D9-882E-419D500DF28B}");
    // One hex digit short, then a non-hex character: both must fail to parse.
    EXPECT_FALSE(TGXGuid::Parse("{7AF6D7FF-618B-41D9-882E-419D500DF28}"));
    EXPECT_FALSE(TGXGuid::Parse("{7AF6D7FF-618B-41D9-882E-419D500DF2XB}"));
}

TEST(GXSDFWriter, WritesTheDocumentedRecords) {
    const TBytes guid(kGuidA.Bytes.begin(), kGuidA.Bytes.end());
    // Node header byte 0xD5, then id 1, type 13 and length 16, then the 16 GUID bytes; the value
    // headers below start 0x55, differing only in the top bits.
    EXPECT_EQ(Written([](auto& w) { w.BeginNode(1, kGuidA); }),
              Concat({{0xD5, 0x01, 0x0D, 0x10}, guid}));
    // An integer is written with type 5 and a 4-byte payload, least significant byte first.
    EXPECT_EQ(Written([](auto& w) { w.WriteInteger(1, 0x01020304); }),
              (TBytes{0x55, 0x01, 0x05, 0x04, 0x04, 0x03, 0x02, 0x01}));
    const TBytes blob(44, 0xAB);
    EXPECT_EQ(Written([&](auto& w) { w.WriteBinary(2, blob.data(), 44); }),
              Concat({{0x55, 0x02, 0x0E, 0x2C}, blob}));
    EXPECT_EQ(Written([](auto& w) { w.WriteString(3, std::u16string_view()); }),
              (TBytes{0x54, 0x03, 0x0C}));
    // Ending a node writes a single zero byte.
    EXPECT_EQ(Written([](auto& w) { w.EndNode(); }), (TBytes{0x00}));
    EXPECT_EQ(Written([](auto& w) { w.WriteBoolean(7, true); }),
              (TBytes{0x55, 0x07, 0x01, 0x01, 0x01}));
    // Strings are stored as UTF-16 code units, little-endian: 'A' and U+0416 give the 4-byte
    // payload 41 00 16 04.
    EXPECT_EQ(Written([](auto& w) { w.WriteString(1, std::u16string_view(u"A\u0416")); }),
              (TBytes{0x55, 0x01, 0x0C, 0x04, 0x41, 0x00, 0x16, 0x04}));
    EXPECT_EQ(Written([](auto& w) { w.BeginNode(1, std::int32_t{5}); }),
              (TBytes{0xD5, 0x01, 0x05, 0x04, 0x05, 0x00, 0x00, 0x00}));
}

// Bits 4-5 of the header byte are a size code for the id: 0 means no id bytes, 1 one byte, 2 two
// bytes and 3 four bytes, so 255 still fits code 1, 256 needs code 2 and 65536 code 3.
TEST(GXSDFWriter, FieldSizesFollowTheValue) {
    struct TCase {
        std::uint32_t Value;
        int Code;
        std::size_t IdBytes;
    };
    for (const TCase& c : {TCase{0, 0, 0}, TCase{255, 1, 1}, TCase{256, 2, 2}, TCase{65535, 2, 2},
                           TCase{65536, 3, 4}, TCase{0xFFFFFFFF, 3, 4}}) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(GXSDFSizeCode(c.Value), c.Code);
        const TBytes record =
            Written([&](auto& w) { w.WriteHeader(c.Value, TGXSDFKind::Value, 5, 4); });
        // One header byte, the id bytes, then one byte each for type 5 and length 4.
        ASSERT_EQ(record.size(), 1 + c.IdBytes + 2);
        EXPECT_EQ((record[0] >> 4) & 3, c.Code);
    }
}

// With a null stream WriteHeader reports failure and the typed writers return without writing.
TEST(GXSDFWriter, WithoutStreamWritesNothing) {
    TGXSDFWriter writer(nullptr, false);
    EXPECT_FALSE(writer.WriteHeader(1, TGXSDFKind::Value, 5, 4));
    writer.WriteInteger(1, 3); // must not crash
}

// Node A holds an integer, a binary, a string and a child node whose own value 2 sits beside
// string values 1 and 2; then node B follows at the top level with one string.
TBytes SampleSettings() {
    return Written([](TGXSDFWriter& w) {
        w.BeginNode(1, kGuidA);
        w.WriteInteger(1, -7);
        w.WriteBinary(2, "abcd", 4);
        w.WriteString(3, std::string_view("Grüße"));
        w.BeginNode(1, std::int32_t{2}); // a value and a child node with the same id
        w.WriteString(1, std::string_view("/pictures/a.jpg"));
        w.WriteString(2, std::string_view("/pictures/b.jpg"));
        w.EndNode();
        w.EndNode();
        w.BeginNode(1, kGuidB);
        w.WriteString(2, std::string_view("other node"));
        w.EndNode();
    });
}

TEST(GXSDFReader, ReadsBackWhatWasWritten) {
    TGXSDFReader reader = ReaderOver(SampleSettings());
    ASSERT_TRUE(reader.EnterNode(1, kGuidA));
    std::int32_t number = 0;
    EXPECT_TRUE(reader.ReadInteger(1, number));
    EXPECT_EQ(number, -7);
    char bytes[4] = {};
    EXPECT_TRUE(reader.ReadBinary(2, bytes, 4));
    EXPECT_EQ(std::string(bytes, 4), "abcd");
    // A binary read succeeds only when the buffer length equals the stored length, which is 4
    // here.
    EXPECT_FALSE(reader.ReadBinary(2, bytes, 3)) << "length must match exactly";
    std::string text;
    EXPECT_TRUE(reader.ReadString(3, text));
    EXPECT_EQ(text, "Grüße");

    // Without a GUID the first child with id 1 is entered, and its own integer value is read under
    // id 0.
    ASSERT_TRUE(reader.EnterNode(1));
    std::int32_t count = 0;
    EXPECT_TRUE(reader.ReadInteger(0, count)) << "id 0 is the node's own value";
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(reader.ReadString(2, text));
    EXPECT_EQ(text, "/pictures/b.jpg");
    reader.LeaveNode();
    // Two leaves return to the top level, where Current is null.
    reader.LeaveNode();
    EXPECT_EQ(reader.Current(), nullptr);
    reader.LeaveNode(); // at the top level: nothing
    EXPECT_EQ(reader.Current(), nullptr);
}

TEST(GXSDFReader, FindsNodesByIdAndGuidNotPosition) {
    TGXSDFReader reader = ReaderOver(SampleSettings());
    ASSERT_TRUE(reader.EnterNode(1, kGuidB));
    std::string text;
    EXPECT_TRUE(reader.ReadString(2, text));
    EXPECT_EQ(text, "other node");
    EXPECT_FALSE(reader.ReadString(3, text)) << "only the current node's values are searched";
    reader.LeaveNode();

    // Both the id and the GUID must match.
    EXPECT_FALSE(reader.EnterNode(2, kGuidA));
    EXPECT_FALSE(reader.EnterNode(1, TGXGuid{}));
    ASSERT_TRUE(reader.EnterNode(1));
    // At the top level id 1 without a GUID picks node A, the first written; inside it id 1 is the
    // child node.
    EXPECT_TRUE(reader.EnterNode(1)) << "the first node with id 1 is the first module's";
}

TEST(GXSDFReader, EmptyStreamFindsNothing) {
    // An empty stream and a reader with no stream at all both give no nodes and no values.
    TGXSDFReader reader = ReaderOver({});
    EXPECT_FALSE(reader.EnterNode(1, kGuidA));
    EXPECT_FALSE(reader.EnterNode(1));
    EXPECT_EQ(reader.FindValue(0), nullptr);
    TGXSDFReader none(nullptr, false);
    EXPECT_FALSE(none.EnterNode(1));
}

TEST(GXSDFReader, IntegerTypesAndLengths) {
    struct TCase {
        std::uint32_t Type;
        TBytes Payload;
        std::int32_t Expected; // 99: left unchanged
    };
    // Type 5 is four bytes signed, 1 one byte signed, 2 one byte unsigned, 3 two bytes signed, 4
    // two bytes unsigned, so 0xFE reads as -2 or 254. A length that does not fit the type, or a
    // string or binary type, leaves the value at 99, yet ReadInteger still returns true because a
    // value with id 4 exists.
    const TCase cases[] = {
        {5, {0xFE, 0xFF, 0xFF, 0xFF}, -2},
        {1, {0xFE}, -2},
        {2, {0xFE}, 254},
        {3, {0xFE, 0xFF}, -2},
        {4, {0xFE, 0xFF}, 65534},
        {5, {1, 0}, 99},
        {3, {1, 0, 0, 0}, 99},
        {12, {0x41, 0}, 99},
        {14, {1, 0, 0, 0}, 99},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.Type << " length " << c.Payload.size());
        const TBytes bytes = Written([&](TGXSDFWriter& w) {
            // A header and a raw payload written separately let each case pair any type code with
            // any length.
            w.WriteHeader(4, TGXSDFKind::Value, c.Type,
                          static_cast<std::uint32_t>(c.Payload.size()));
            w.Stream()->Write(c.Payload.data(), c.Payload.size());
        });
        TGXSDFReader reader = ReaderOver(bytes);
        std::int32_t value = 99;
        EXPECT_TRUE(reader.ReadInteger(4, value)) << "the value exists";
        EXPECT_EQ(value, c.Expected);
    }
}

TEST(GXSDFReader, BooleanOfAnotherTypeKeepsTheCallersValue) {
    const TBytes bytes = Written([](TGXSDFWriter& w) {
        w.WriteString(1, std::string_view("yes"));
        w.WriteBoolean(2, false);
    });
    TGXSDFReader reader = ReaderOver(bytes);
    for (bool initial : {false, true}) {
        bool value = initial;
        // A string under id 1 counts as found but leaves the flag as it was, whether it started
        // false or true.
        EXPECT_TRUE(reader.ReadBoolean(1, value));
        EXPECT_EQ(value, initial);
    }
    bool value = true;
    EXPECT_TRUE(reader.ReadBoolean(2, value));
    EXPECT_FALSE(value);
    EXPECT_FALSE(reader.ReadBoolean(3, value));
}

TEST(GXSDFReader, StringOfAnotherTypeIsLeftAlone) {
    const TBytes bytes = Written([](TGXSDFWriter& w) { w.WriteInteger(1, 5); });
    TGXSDFReader reader = ReaderOver(bytes);
    std::string text = "kept";
    // An integer value under the id makes ReadString return true without touching the text.
    EXPECT_TRUE(reader.ReadString(1, text));
    EXPECT_EQ(text, "kept");
}

// Every prefix of a valid file parses without harm and keeps the nodes completed before it.
TEST(GXSDFReader, TruncatedDataKeepsWhatCameBefore) {
    const TBytes full = SampleSettings();
    for (std::size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE(length);
        TGXSDFReader reader = ReaderOver(TBytes(full.begin(), full.begin() + length));
        // Node A's header is 4 bytes plus the 16-byte GUID, and its integer record adds 8 more. So
        // prefixes of 20 and 28 bytes are where the node, then its first value, become visible.
        const bool firstHeaderComplete = length >= 4 + 16;
        EXPECT_EQ(reader.EnterNode(1, kGuidA), firstHeaderComplete);
        if (firstHeaderComplete) {
            reader.LeaveNode();
            std::int32_t value = 0;
            ASSERT_TRUE(reader.EnterNode(1, kGuidA));
            const bool valueComplete = length >= 4 + 16 + 8;
            EXPECT_EQ(reader.ReadInteger(1, value), valueComplete);
            reader.LeaveNode();
        }
        // After a truncated parse the reader is back at the top level.
        EXPECT_EQ(reader.Current(), nullptr);
    }
}

// Header 0x57 carries a one-byte id, a one-byte type and a four-byte length of 0xFFFFFFFF. The
// data ends long before that, so the parse stops there and the node written after it is never
// reached.
TEST(GXSDFReader, HugeLengthsEndTheParseWithoutAllocating) {
    // A value claiming 4 GiB of payload, then a node that must not be found.
    TBytes bytes = {0x57, 0x01, 0x0E, 0xFF, 0xFF, 0xFF, 0xFF};
    const TBytes node = Written([](TGXSDFWriter& w) {
        w.BeginNode(1, kGuidA);
        w.EndNode();
    });
    bytes.insert(bytes.end(), node.begin(), node.end());
    TGXSDFReader reader = ReaderOver(bytes);
    EXPECT_EQ(reader.FindValue(1), nullptr);
    EXPECT_FALSE(reader.EnterNode(1, kGuidA));
}

TEST(GXSDFReader, DeepNestingIsBounded) {
    // Each 0xC0 byte is a node header with no id, type or length bytes, so each opens a node
    // inside the last. Entering id 0 again and again descends until the reader's depth limit.
    const TBytes deep(1 << 20, 0xC0); // a million empty node headers
    TGXSDFReader reader = ReaderOver(deep);
    std::size_t depth = 0;
    while (reader.EnterNode(0))
        ++depth;
    EXPECT_EQ(depth, TGXSDFReader::kMaxDepth);
}

TEST(GXSDFReader, EndOfNodeAtTopLevelStopsTheParse) {
    const TBytes node = Written([](TGXSDFWriter& w) {
        w.BeginNode(1, kGuidA);
        w.EndNode();
    });
    // A lone end-of-node byte at the top level ends the parse, so the valid node after it is never
    // seen.
    const TBytes bytes = Concat({{0x00}, node});
    TGXSDFReader reader = ReaderOver(bytes);
    EXPECT_FALSE(reader.EnterNode(1, kGuidA));
}

TEST(GXSDFReader, ValueWrittenAsInt16ByAnotherWriterReadsSignExtended) {
    // Type 3 with payload 00 80 is 0x8000, which sign-extends to -32768.
    const TBytes bytes = {0x55, 0x01, 0x03, 0x02, 0x00, 0x80};
    TGXSDFReader reader = ReaderOver(bytes);
    std::int32_t value = 0;
    EXPECT_TRUE(reader.ReadInteger(1, value));
    EXPECT_EQ(value, -32768);
}

} // namespace
