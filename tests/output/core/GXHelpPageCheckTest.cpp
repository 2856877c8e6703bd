// Help pages as the window's text engine gets them: the page written out again with nothing left
// to guess, and pages refused whose nesting or size would hold up the program.
#include "output/core/GXHelpPageCheck.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

using TVerdict = TGXHelpPageCheck::TVerdict;

// Concatenates Text Count times to build the large or deeply nested pages below. A Count of zero
// or less gives an empty string.
std::u16string Repeat(std::u16string_view Text, int Count) {
    std::u16string result;
    for (int i = 0; i < Count; ++i)
        result += Text;
    return result;
}

// Keeps ASCII units and turns every other unit into '?', so gtest can print pages. The page
// comparison at 186 also runs on these narrowed strings, so differing non-ASCII units compare
// equal there.
std::string Narrow(const std::u16string& Text) {
    std::string result;
    for (char16_t c : Text)
        result += c < 0x80 ? char(c) : '?';
    return result;
}

TEST(GXHelpPageCheck, PagesAreWrittenOutWithEveryElementPlacedAndClosed) {
    struct TCase {
        std::u16string_view Page;
        std::u16string_view Expected;
    };
    const TCase cases[] = {
        {u"<p>a<p>b", u"<p>a</p><p>b</p>"},
        {u"<p><b>a<p>b", u"<p><b>a</b></p><p>b</p>"}, // across inline elements
        {u"<b>a<p>b", u"<b>a<p>b</p></b>"},           // no paragraph to end
        {u"<p><table><tr><td>a<p>b</table>",          // a cell is a block of its own
         u"<p><table><tr><td>a<p>b</p></td></tr></table></p>"},
        {u"<li>a<li>b", u"<li>a</li><li>b</li>"},
        {u"<ul><li>a<ul><li>b</ul><li>c</ul>", u"<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>"},
        // Cells find their row and table, or get them.
        {u"<td>a", u"<table><tr><td>a</td></tr></table>"},
        {u"<tr><td>a", u"<table><tr><td>a</td></tr></table>"},
        {u"<table><tr><td>a<tr><td>b</table>",
         u"<table><tr><td>a</td></tr><tr><td>b</td></tr></table>"},
        {u"<table><tr><td><table><td>a</table>x", // the inner table gets a row
         u"<table><tr><td><table><tr><td>a</td></tr></table>x</td></tr></table>"},
        {u"<table><tbody><tr><th>a</th></tr></tbody></table>",
         u"<table><tbody><tr><th>a</th></tr></tbody></table>"},
        // Parts that belong in a table or a definition list are dropped elsewhere.
        {u"<caption>c<dd>d<dt>t<tbody>", u"cdt"},
        {u"<table><caption>c</caption><tr><td>x",
         u"<table><tr><td>c</td></tr><tr><td>x</td></tr></table>"},
        {u"<table>\n <tr>\n  <td>x</td> </tr>\n</table>", u"<table><tr><td>x</td></tr></table>"},
        {u"<table>a<p>b</p><tr>c",
         u"<table><tr><td>a<p>b</p></td></tr><tr><td>c</td></tr></table>"},
        {u"<dl><dt>t<dd>d</dl>", u"<dl><dt>t</dt><dd>d</dd></dl>"},
        // Unknown elements and the document frame go; their content stays.
        {u"<!DOCTYPE html><html><head><meta charset=utf-8></head><body><section>x</section>"
         u"</body></html>",
         u"x"},
        {u"<script>if (a<b) { t('<table>'); }</script>x", u"x"},
        {u"<style>p { color: red }</style>", u"<style>p { color: red }</style>"},
        {u"<style>a > b, c &#123; &amp; {}</style><p>x",
         u"<style>a &gt; b, c &#123; &amp; {}</style><p>x</p>"},
        {u"<title>a <b> c</title>", u"<title>a &lt;b&gt; c</title>"},
        {u"<!-- <table> -->x<!-- never ends <table>", u"x"},
        {u"a</b></table>b", u"ab"}, // nothing to close
        {u"a<br>b<hr/>c<img src=x.png>", u"a<br>b<hr>c<img src=\"x.png\">"},
        // Text and attribute values leave nothing to be read as markup.
        {u"a < b & c > d \"q\"", u"a &lt; b &amp; c &gt; d &quot;q&quot;"},
        {u"&amp; &#60; &#x3C; &nbsp; &bogus &#; &#xZ;",
         u"&amp; &#60; &#x3C; &nbsp; &amp;bogus &amp;#; &amp;#xZ;"},
        {u"<A HREF='x\"y' Title=plain bare on-x=1 \u00e9=2 a<b=3>t</a>",
         u"<a href=\"x&quot;y\" title=\"plain\" bare=\"1\" on-x=\"1\">t</a>"},
        {u"<3 <> < p>", u"&lt;3 &lt;&gt; &lt; p&gt;"},
        {u"<table><tr><td colspan= x</td>y", // a value that is no number, escaped
         u"<table><tr><td colspan=\"x&lt;/td\">y</td></tr></table>"},
        {u"<tab\u0131e>x", u"x"},
    };
    // Each page must be accepted and written out exactly as Expected.
    for (const TCase& c : cases) {
        const TGXHelpPageCheck::TResult result = TGXHelpPageCheck::Check(c.Page);
        EXPECT_EQ(result.Verdict, TVerdict::Accepted) << Narrow(std::u16string(c.Page));
        EXPECT_EQ(Narrow(result.Html), Narrow(std::u16string(c.Expected)))
            << Narrow(std::u16string(c.Page));
        // Written out once more, a page stays as it is and measures the same.
        const TGXHelpPageCheck::TResult again = TGXHelpPageCheck::Check(result.Html);
        EXPECT_EQ(again.Html, result.Html) << Narrow(std::u16string(c.Page));
        EXPECT_EQ(again.Cost, result.Cost) << Narrow(std::u16string(c.Page));
    }
}

// The cases place the limits at 8 nested tables, 16 nested lists and 256 nested elements; one more
// of any is refused. Counting stops at the first level over a limit, so 20 tables report 9 and
// 100000 spans report 257. Each table with its row and cell adds 3 element levels: 8 tables give
// 24.
TEST(GXHelpPageCheck, NestingBeyondTheLimitsIsRefused) {
    struct TCase {
        const char* What;
        std::u16string Page;
        TVerdict Verdict;
        int TableDepth;
        int ListDepth;
        int ElementDepth;
    };
    // Wraps a single "x" in Count nested table, row and cell triples, each closed again.
    const auto tables = [](int Count) {
        return Repeat(u"<table><tr><td>", Count) + u"x" + Repeat(u"</td></tr></table>", Count);
    };
    // "9 tables in tables" reaches depth 25 like nine written triples, so inserted rows and cells
    // count toward depth. "Tables in bare cells" gives ElementDepth 0, which the check at 226
    // skips.
    const TCase cases[] = {
        {"8 tables", tables(8), TVerdict::Accepted, 8, 0, 24},
        {"9 tables", tables(9), TVerdict::TooDeep, 9, 0, 25},
        {"20 tables", tables(20), TVerdict::TooDeep, 9, 0, 25},
        // A table straight in a table gets a row and a cell to be in.
        {"9 tables in tables", Repeat(u"<table>", 9), TVerdict::TooDeep, 9, 0, 25},
        {"tables in bare cells", Repeat(u"<table><td><table>", 20), TVerdict::TooDeep, 9, 0, 0},
        {"16 lists", Repeat(u"<ul><li>", 16), TVerdict::Accepted, 0, 16, 32},
        {"17 lists", Repeat(u"<ol><li>", 17), TVerdict::TooDeep, 0, 17, 33},
        {"256 elements", Repeat(u"<div>", 256), TVerdict::Accepted, 0, 0, 256},
        {"257 elements", Repeat(u"<b>", 257), TVerdict::TooDeep, 0, 0, 257},
        {"100000 elements", Repeat(u"<span>", 100000), TVerdict::TooDeep, 0, 0, 257},
        {"siblings are no nesting", Repeat(u"<b>x</b>", 2000), TVerdict::Accepted, 0, 0, 1},
    };
    for (const TCase& c : cases) {
        const TGXHelpPageCheck::TResult result = TGXHelpPageCheck::Check(c.Page);
        EXPECT_EQ(result.Verdict, c.Verdict) << c.What;
        EXPECT_EQ(result.TableDepth, c.TableDepth) << c.What;
        EXPECT_EQ(result.ListDepth, c.ListDepth) << c.What;
        if (c.ElementDepth > 0) {
            EXPECT_EQ(result.ElementDepth, c.ElementDepth) << c.What;
        }
        // A refused page has an empty Html. An accepted one always has some output here, since
        // every page has content.
        EXPECT_EQ(result.Html.empty(), c.Verdict != TVerdict::Accepted) << c.What;
    }
}

// The cost grows with the amount of text, cells, column spans, list items, style rules and
// elements side by side. Only the last colspan with a value counts. A bare colspan counts as one
// column, a reference in a value is decoded before it is read, and cells pushed along by rowspans
// add to a row's width.
TEST(GXHelpPageCheck, PagesTooMuchToLayOutAreRefused) {
    struct TCase {
        const char* What;
        std::u16string Page;
        TVerdict Verdict;
    };
    // Inside seven tables, 300 cells are refused while 3 pass. Six tables with 20 kB of text are
    // also refused, though 100 kB unnested passes. So content weighs more the deeper it sits.
    const std::u16string sevenTables = Repeat(u"<table><tr><td>", 7);
    const TCase cases[] = {
        {"2 MB of text", Repeat(u"abcdefghi ", 200000), TVerdict::TooComplex},
        {"100 kB of text", Repeat(u"abcdefghi ", 10000), TVerdict::Accepted},
        {"a row of 40000 cells", u"<table><tr>" + Repeat(u"<td>x", 40000), TVerdict::TooComplex},
        {"a row of 1000 cells", u"<table><tr>" + Repeat(u"<td>x", 1000), TVerdict::Accepted},
        {"200 rows spanning 20480 columns", u"<table>" + Repeat(u"<tr><td colspan=20480>x", 200),
         TVerdict::TooComplex},
        {"the span that counts: the last, not an empty one",
         u"<table>" + Repeat(u"<tr><td colspan=1 colspan=20480 colspan=''>x", 200),
         TVerdict::TooComplex},
        {"a bare span is one column", u"<table>" + Repeat(u"<tr><td colspan=20480 colspan>x", 200),
         TVerdict::Accepted},
        {"a span given by a reference", u"<table>" + Repeat(u"<tr><td colspan='&#50;0480'>x", 200),
         TVerdict::TooComplex},
        {"cells pushed along by others spanning rows",
         u"<table>" + Repeat(u"<tr><td rowspan=9 colspan=400>x", 200), TVerdict::TooComplex},
        {"a wide table in seven", sevenTables + u"<table><tr>" + Repeat(u"<td>x", 300),
         TVerdict::TooComplex},
        {"a narrow table in seven", sevenTables + u"<table><tr>" + Repeat(u"<td>x", 3),
         TVerdict::Accepted},
        {"text in six tables", Repeat(u"<table><tr><td>", 6) + Repeat(u"abcdefghi ", 2000),
         TVerdict::TooComplex},
        {"a list of 10000 items", u"<ol>" + Repeat(u"<li>x", 10000), TVerdict::TooComplex},
        {"20 lists of 300 items", Repeat(u"<ul>" + Repeat(u"<li>x", 300) + u"</ul>", 20),
         TVerdict::Accepted},
        {"30000 style rules",
         u"<style>" + Repeat(u"p {color:red}\n", 30000) + u"</style>" + Repeat(u"<p>x</p>", 300),
         TVerdict::TooComplex},
        {"selectors hidden in references",
         u"<style>" + Repeat(u"&#123;", 4000) + u"</style>" + Repeat(u"<p>x</p>", 300),
         TVerdict::TooComplex},
        {"20 style rules",
         u"<style>" + Repeat(u"p, b {color:red}\n", 20) + u"</style>" + Repeat(u"<p>x</p>", 300),
         TVerdict::Accepted},
        {"100000 elements side by side", Repeat(u"<b>x</b>", 100000), TVerdict::TooComplex},
    };
    for (const TCase& c : cases) {
        const TGXHelpPageCheck::TResult result = TGXHelpPageCheck::Check(c.Page);
        // The cost is printed so a failing case shows how far it fell from the limit.
        EXPECT_EQ(result.Verdict, c.Verdict) << c.What << ": cost " << result.Cost;
        if (c.Verdict == TVerdict::Accepted) {
            EXPECT_LE(result.Cost, TGXHelpPageCheck::kMaxCost) << c.What;
        }
    }
}

// Every .html file under LUMIVEX_SOURCE_HELP must be accepted, cost under a twentieth of kMaxCost,
// and keep an <h1>. Requiring at least 10 pages stops a wrong or empty folder from passing with
// nothing checked.
TEST(GXHelpPageCheck, TheShippedPagesAreAcceptedWithTheirStructure) {
    int pages = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(LUMIVEX_SOURCE_HELP)) {
        if (entry.path().extension() != ".html")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // Their markup is ASCII; the text's other characters stay as they are, byte for byte.
        std::u16string page;
        // Each byte is widened to one UTF-16 unit, not decoded as UTF-8. A multibyte character
        // therefore becomes several units, which the check passes through as text.
        for (char c : bytes.str())
            page += char16_t(static_cast<unsigned char>(c));
        const TGXHelpPageCheck::TResult result = TGXHelpPageCheck::Check(page);
        EXPECT_EQ(result.Verdict, TVerdict::Accepted) << entry.path();
        EXPECT_LT(result.Cost, TGXHelpPageCheck::kMaxCost / 20) << entry.path();
        EXPECT_NE(result.Html.find(u"<h1>"), std::u16string::npos) << entry.path();
        ++pages;
    }
    EXPECT_GE(pages, 10);
}

} // namespace
