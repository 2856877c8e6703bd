/*
 * Checks how GXQuoteScriptString wraps text for a script. It uses double quotes unless the text
 * holds one, and then it uses single quotes. It returns no value when the text holds both marks,
 * or a backslash before an n, since either would read back as different text. Other backslashes
 * pass through unchanged, even a trailing one.
 */
#include "demo/core/GXScriptQuoting.h"

#include <gtest/gtest.h>

namespace {

TEST(GXScriptQuoting, PicksTheMarkTheTextLacksOrRefusesWhatCantReadBack) {
    struct TCase {
        const char* Text;
        const char* Quoted; // null: can't be written
    };
    const TCase cases[] = {
        {"photo.jpg", "\"photo.jpg\""},
        {"", "\"\""},
        {"say \"cheese\".png", "'say \"cheese\".png'"},
        {"it's.png", "\"it's.png\""},
        {R"(back\slash.png)", R"("back\slash.png")"},
        {R"(ends with\)", R"("ends with\")"},
        {R"(both "and' marks)", nullptr},
        {R"(new\name.png)", nullptr}, // a backslash and an n read back as a line feed
    };
    // A null Quoted in the table means no value is expected, so has_value is checked before the
    // text is compared.
    for (const TCase& c : cases) {
        const auto quoted = GXQuoteScriptString(c.Text);
        if (c.Quoted) {
            ASSERT_TRUE(quoted.has_value()) << c.Text;
            EXPECT_EQ(*quoted, c.Quoted);
        } else {
            EXPECT_FALSE(quoted.has_value()) << c.Text;
        }
    }
}

} // namespace
