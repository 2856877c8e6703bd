// The argument grammar of script lines, and how a line splits into command and arguments.
#include "demo/core/GXDemoArguments.h"

#include <gtest/gtest.h>
#include <locale>
#include <variant>
#include <vector>

namespace {

using TValues = std::vector<TGXVariant>;

// Runs the parser and flattens its parameters into a vector in order, copying out the success flag
// and error text only when the caller gives somewhere to put them; IndexOf turns position i into
// the key that GetVariant takes.
TValues Parse(std::string_view Text, bool* Ok = nullptr, std::string* Error = nullptr) {
    TGXDemoScriptParams params;
    std::string error;
    const bool ok = GXParseDemoArguments(params, Text, error);
    if (Ok)
        *Ok = ok;
    if (Error)
        *Error = error;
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
    // Text that fails as a number stays a word rather than an error, as ".5", "1-2" and "1e" show;
    // only lower-case "true" and "false" become -1 and 0.
    const TCase cases[] = {
        {"100, 200", {100, 200}},
        {"'a, b' , \"c's\"", {S("a, b"), S("c's")}},
        {"\"Line one\\nLine two\"", {S("Line one\nLine two")}},
        {"'unclosed, 5", {S("unclosed, 5")}},
        {"0.5, -3, +7, 1E3", {0.5, -3, 7, 1000.0}},
        // An exponent is read whole, in either case.
        {"2e3, 2.5e-1, 1E+2", {2000.0, 0.25, 100.0}},
        {".5", {S(".5")}}, // a leading "." is no number
        {"1-2, +, 1.2.3, 1e", {S("1-2"), S("+"), S("1.2.3"), S("1e")}},
        {"true, false, True", {-1, 0, S("True")}},
        {"Image, 10, 20", {S("Image"), 10, 20}},
        {"99999999999", {99999999999.0}}, // beyond 32 bits: a real
        {"  ", {}},
        {"a,,b", {S("a"), S(""), S("b")}},
    };
    // Every case must report success, so even an unclosed quote is accepted and keeps the rest of
    // the line.
    for (const TCase& c : cases) {
        bool ok = false;
        EXPECT_EQ(Parse(c.Text, &ok), c.Expected) << c.Text;
        EXPECT_TRUE(ok) << c.Text;
    }
}

TEST(GXDemoArguments, TextAfterTheArgumentsIsAnError) {
    struct TCase {
        std::string Text;
        const char* Rest; // as the message shows it
    };
    const TCase cases[] = {
        {"10 20", "\"20\""}, // commas only separate
        {"Image, 10, 20 junk", "\"junk\""},
        {"'quoted' x", "\"x\""},
        {"2.5 e-1", "\"e-1\""},
        {"truex", "\"x\""},
        {std::string("Image\0, 1, 2", 12), "\"?, 1, 2\""}, // a NUL ends a word, not the line
    };
    // ok starts true, so a parser that never sets it cannot pass; the message quotes the leftover
    // text, so only that quoted piece is looked for, with the NUL shown as "?".
    for (const TCase& c : cases) {
        bool ok = true;
        std::string error;
        Parse(c.Text, &ok, &error);
        EXPECT_FALSE(ok) << c.Text;
        EXPECT_NE(error.find(c.Rest), std::string::npos) << c.Text << ": " << error;
    }
}

TEST(GXDemoArguments, TheDecimalPointIsAPointInEveryLocale) {
    // That locale writes decimals with a comma, so reading 0.25 correctly there shows the parser
    // ignores the global locale.
    try {
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
        // Without that locale the default one still shows the grammar.
    }
    EXPECT_EQ(Parse("0.25"), TValues{0.25});
    // Restored so the tests after this one run in the classic locale.
    std::locale::global(std::locale::classic());
}

// A million commas would give 1,000,001 empty arguments; parsing stops once the count reaches
// kMaxArguments. The 255-comma line makes 256 empty arguments, which is exactly the limit, so it
// passes.
TEST(GXDemoArguments, AMillionCommasAreCutShort) {
    const std::string many(1'000'000, ',');
    TGXDemoScriptParams params;
    std::string error;
    EXPECT_FALSE(GXParseDemoArguments(params, many, error));
    EXPECT_EQ(params.Count(), TGXDemoScriptParams::kMaxArguments);
    EXPECT_EQ(error, "More than 256 arguments.");
    // As many as may be are fine.
    EXPECT_TRUE(GXParseDemoArguments(params, many.substr(0, 255), error));
}

TEST(GXDemoArguments, ALineIsACommandWordAndItsArguments) {
    struct TCase {
        const char* Line;
        const char* Command;
        const char* Arguments;
        bool HasArguments;
    };
    // The command is the first word in upper case after leading blanks; a "(" right after it
    // starts the arguments.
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
    // An empty line counts as a comment, as do the four prefixes.
    for (const char* comment : {"", "#x", "*x", "//x", ";x"})
        EXPECT_TRUE(GXIsScriptComment(comment)) << comment;
    EXPECT_FALSE(GXIsScriptComment("PAUSE"));
}

} // namespace
