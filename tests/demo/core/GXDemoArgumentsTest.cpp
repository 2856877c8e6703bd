// The argument grammar of script lines, and how a line splits into command and arguments.
#include "demo/core/GXDemoArguments.h"

#include <gtest/gtest.h>
#include <locale>
#include <variant>
#include <vector>

namespace {

using TValues = std::vector<TGXVariant>;

TValues Parse(std::string_view Text) {
    TGXDemoScriptParams params;
    GXParseDemoArguments(params, Text);
    TValues values;
    for (int i = 0; i < params.Count(); ++i)
        values.push_back(params.GetVariant(params.IndexOf(i)));
    return values;
}

TEST(GXDemoArguments, TheGrammarAsTheScriptsUseIt) {
    using S = std::string;
    struct TCase {
        const char* Text;
        TValues Expected;
    };
    const TCase cases[] = {
        {"100, 200", {100, 200}},
        {"10 20", {10}}, // commas only separate
        {"'a, b' , \"c's\"", {S("a, b"), S("c's")}},
        {"\"Line one\\nLine two\"", {S("Line one\nLine two")}},
        {"'unclosed, 5", {S("unclosed, 5")}},
        {"0.5, -3, +7, 1E3", {0.5, -3, 7, 1000.0}},
        {"2e3", {2}},      // a lower-case e ends the number; the rest is ignored
        {".5", {S(".5")}}, // a leading "." is no number
        {"1-2, +, 1.2.3", {S("1-2"), S("+"), S("1.2.3")}},
        {"true, false, True", {-1, 0, S("True")}},
        {"truex", {-1}},
        {"Image, 10, 20", {S("Image"), 10, 20}},
        {"99999999999", {99999999999.0}}, // beyond 32 bits: a real
        {"  ", {}},
        {"a,,b", {S("a"), S(""), S("b")}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Parse(c.Text), c.Expected) << c.Text;
}

TEST(GXDemoArguments, TheDecimalPointIsAPointInEveryLocale) {
    try {
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
        // Without that locale the default one still shows the grammar.
    }
    EXPECT_EQ(Parse("0.25"), TValues{0.25});
    std::locale::global(std::locale::classic());
}

TEST(GXDemoArguments, AMillionCommasAreCutShort) {
    const std::string many(1'000'000, ',');
    TGXDemoScriptParams params;
    GXParseDemoArguments(params, many);
    EXPECT_EQ(params.Count(), TGXDemoScriptParams::kMaxArguments);
}

TEST(GXDemoArguments, ALineIsACommandWordAndItsArguments) {
    struct TCase {
        const char* Line;
        const char* Command;
        const char* Arguments;
        bool HasArguments;
    };
    const TCase cases[] = {
        {"mousemove 100, 200", "MOUSEMOVE", "100, 200", true},
        {"  \tPause", "PAUSE", "", false},
        {"Pause(2)", "PAUSE", "(2)", true},
        {"Message\t 'x'", "MESSAGE", "'x'", true},
        {"// comment", "//", "comment", true},
        {"Größe 5", "GRößE", "5", true}, // only ASCII letters change case
    };
    for (const TCase& c : cases) {
        const TGXScriptLine line = GXSplitScriptLine(c.Line);
        EXPECT_EQ(line.Command, c.Command) << c.Line;
        EXPECT_EQ(line.Arguments, c.Arguments) << c.Line;
        EXPECT_EQ(line.HasArguments, c.HasArguments) << c.Line;
    }
    for (const char* comment : {"", "#x", "*x", "//x", ";x"})
        EXPECT_TRUE(GXIsScriptComment(comment)) << comment;
    EXPECT_FALSE(GXIsScriptComment("PAUSE"));
}

} // namespace
