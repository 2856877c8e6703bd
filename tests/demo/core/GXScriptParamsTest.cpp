// What script commands read from their arguments: file paths and sizes.
#include "demo/core/GXScriptParams.h"

#include "gxl/core/GXProperties.h"

#include <gtest/gtest.h>

namespace {

// The table pairs each path with whether GXPathParam takes it, and every case also checks that an
// accepted path leaves reason empty while a refused one fills it. The third path is built with an
// explicit length of 12 so the zero byte stays inside the std::string instead of ending the
// literal early.
TEST(GXScriptParams, APathWithAControlCharacterIsRefused) {
    struct TCase {
        std::string Path;
        bool Accepted;
    };
    const TCase cases[] = {
        {"/tmp/out.png", true},
        {"Caf\xC3\xA9 1.jpg", true},
        {std::string("/x/nul\0x.png", 12), false}, // would write /x/nul
        {"a\tb.png", false},
        {"a\nb.png", false},
        {"a\x7f.png", false},
        {"", false},
    };
    for (const TCase& c : cases) {
        TGXCustomProperties params;
        params.SetString(0, c.Path);
        std::string path, reason;
        EXPECT_EQ(GXPathParam(params, 0, path, reason), c.Accepted) << c.Path;
        EXPECT_EQ(reason.empty(), c.Accepted) << c.Path;
    }
    // An integer where text is wanted and an index that holds no parameter at all are both
    // refused.
    TGXCustomProperties number;
    number.SetInteger(0, 5);
    std::string path, reason;
    EXPECT_FALSE(GXPathParam(number, 0, path, reason));
    EXPECT_FALSE(GXPathParam(number, 1, path, reason));
}

// A size is read as a double, rounded and clamped into 0 to the limit: 20000 and 2e9 become 1280,
// -5 becomes 0, and 639.5 becomes 640. 3e9 is beyond the largest 32-bit integer (2147483647) while
// 2e9 is not, so it fails the read instead of being clamped.
TEST(GXScriptParams, ASizeIsTakenIntoZeroToTheLimit) {
    struct TCase {
        double Given;
        bool Read;
        std::int32_t Size;
    };
    const TCase cases[] = {
        {800, true, 800}, {20000, true, 1280}, {2e9, true, 1280},
        {-5, true, 0},    {639.5, true, 640},  {3e9, false, 0}, // no 32-bit number
    };
    for (const TCase& c : cases) {
        TGXCustomProperties params;
        params.SetDouble(0, c.Given);
        // -1 can never come out of a successful read, so finding it afterwards shows that a failed
        // read left size untouched.
        std::int32_t size = -1;
        EXPECT_EQ(GXSizeParam(params, 0, 1280, size), c.Read) << c.Given;
        EXPECT_EQ(size, c.Read ? c.Size : -1) << c.Given;
    }
    TGXCustomProperties text;
    text.SetString(0, "wide");
    std::int32_t size = 0;
    // Text is not a size, even where a number is expected.
    EXPECT_FALSE(GXSizeParam(text, 0, 1280, size));
}

} // namespace
