/*
 * Rewrites a help page's HTML into a reduced form and estimates the work of laying it out.
 * TPageBuilder reads the UTF-16 text once. Known elements are written back with only plainly named
 * attributes and escaped values; unknown tags are dropped but their text kept, and script bodies
 * are skipped. A stack of open elements closes and opens paragraphs, list items, rows and cells
 * implicitly, with a parallel stack of tables for their grid sizes. Elements, characters and grid
 * cells add weighted cost, which doubles per enclosing table. A passed depth limit gives TooDeep,
 * cost beyond kMaxCost gives TooComplex, and only an Accepted page returns Html.
 */
#include "output/core/GXHelpPageCheck.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

namespace {

// The elements the text engine knows, with how it places them. Other elements are left out
// (their content stays): html, head and body carry nothing the window needs, and the engine
// builds a table's caption in ways of its own.
enum class TId : std::uint8_t {
    Other,
    Br,
    Dd,
    Dl,
    Dt,
    Hr,
    Img,
    Li,
    Ol,
    P,
    Style,
    Table,
    Tbody,
    Td,
    Tfoot,
    Th,
    Thead,
    Title,
    Tr,
    Ul,
    // Dropped with everything inside.
    Script,
};

// Only StartTag's paragraph case reads Display: it looks past every open entry that isn't Block.
enum class TDisplay : std::uint8_t { Inline, Block, Table, None };

struct TElement {
    std::u16string_view Name;
    TId Id;
    TDisplay Display;
};

// Sorted by name.
constexpr TElement kElements[] = {
    {u"a", TId::Other, TDisplay::Inline},
    {u"address", TId::Other, TDisplay::Inline},
    {u"b", TId::Other, TDisplay::Inline},
    {u"big", TId::Other, TDisplay::Inline},
    {u"blockquote", TId::Other, TDisplay::Block},
    {u"br", TId::Br, TDisplay::Inline},
    {u"center", TId::Other, TDisplay::Block},
    {u"cite", TId::Other, TDisplay::Inline},
    {u"code", TId::Other, TDisplay::Inline},
    {u"dd", TId::Dd, TDisplay::Block},
    {u"dfn", TId::Other, TDisplay::Inline},
    {u"div", TId::Other, TDisplay::Block},
    {u"dl", TId::Dl, TDisplay::Block},
    {u"dt", TId::Dt, TDisplay::Block},
    {u"em", TId::Other, TDisplay::Inline},
    {u"font", TId::Other, TDisplay::Inline},
    {u"h1", TId::Other, TDisplay::Block},
    {u"h2", TId::Other, TDisplay::Block},
    {u"h3", TId::Other, TDisplay::Block},
    {u"h4", TId::Other, TDisplay::Block},
    {u"h5", TId::Other, TDisplay::Block},
    {u"h6", TId::Other, TDisplay::Block},
    {u"hr", TId::Hr, TDisplay::Block},
    {u"i", TId::Other, TDisplay::Inline},
    {u"img", TId::Img, TDisplay::Inline},
    {u"kbd", TId::Other, TDisplay::Inline},
    {u"li", TId::Li, TDisplay::Block},
    {u"nobr", TId::Other, TDisplay::Inline},
    {u"ol", TId::Ol, TDisplay::Block},
    {u"p", TId::P, TDisplay::Block},
    {u"pre", TId::Other, TDisplay::Block},
    {u"s", TId::Other, TDisplay::Inline},
    {u"samp", TId::Other, TDisplay::Inline},
    {u"script", TId::Script, TDisplay::None},
    {u"small", TId::Other, TDisplay::Inline},
    {u"span", TId::Other, TDisplay::Inline},
    {u"strong", TId::Other, TDisplay::Inline},
    {u"style", TId::Style, TDisplay::None},
    {u"sub", TId::Other, TDisplay::Inline},
    {u"sup", TId::Other, TDisplay::Inline},
    {u"table", TId::Table, TDisplay::Table},
    {u"tbody", TId::Tbody, TDisplay::Table},
    {u"td", TId::Td, TDisplay::Block},
    {u"tfoot", TId::Tfoot, TDisplay::Table},
    {u"th", TId::Th, TDisplay::Block},
    {u"thead", TId::Thead, TDisplay::Table},
    {u"title", TId::Title, TDisplay::None},
    {u"tr", TId::Tr, TDisplay::Table},
    {u"tt", TId::Other, TDisplay::Inline},
    {u"u", TId::Other, TDisplay::Inline},
    {u"ul", TId::Ul, TDisplay::Block},
    {u"var", TId::Other, TDisplay::Inline},
};
static_assert(std::is_sorted(std::begin(kElements), std::end(kElements),
                             [](const TElement& A, const TElement& B) { return A.Name < B.Name; }));

// Binary search over the sorted table. Name must already be lower case ("TD" is not found), which
// is why Lookup lowers it first.
const TElement* FindElement(std::u16string_view Name) {
    const auto found = std::lower_bound(
        std::begin(kElements), std::end(kElements), Name,
        [](const TElement& Element, std::u16string_view N) { return Element.Name < N; });
    return found != std::end(kElements) && found->Name == Name ? found : nullptr;
}

// Void elements get a start tag only and never enter the stack, so no end tag is written or
// matched for them.
bool IsVoid(TId Id) {
    return Id == TId::Br || Id == TId::Hr || Id == TId::Img;
}

bool IsTablePart(TId Id) {
    return Id == TId::Table || Id == TId::Thead || Id == TId::Tbody || Id == TId::Tfoot;
}

// The elements StartTag lets into a table without wrapping them in a cell; Table is not among
// them, so a nested table is first given a cell of its own.
bool IsTableStructure(TId Id) {
    return Id == TId::Td || Id == TId::Th || Id == TId::Tr || Id == TId::Thead ||
           Id == TId::Tbody || Id == TId::Tfoot;
}

bool IsList(TId Id) {
    return Id == TId::Ul || Id == TId::Ol;
}

bool IsSpace(char16_t C) {
    return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r' || C == u'\f';
}

bool IsAsciiLetter(char16_t C) {
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}

bool IsAsciiDigit(char16_t C) {
    return C >= u'0' && C <= u'9';
}

bool IsHexDigit(char16_t C) {
    return IsAsciiDigit(C) || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
}

// Only ASCII letters change; every other character comes back as it is.
char16_t AsciiLower(char16_t C) {
    return C >= u'A' && C <= u'Z' ? char16_t(C + (u'a' - u'A')) : C;
}

// An attribute name the engine reads as written.
bool IsPlainAttributeName(std::u16string_view Name) {
    // A name that fails here drops the whole attribute in EmitAttribute, value and all.
    return !Name.empty() && Name.size() <= 64 &&
           std::all_of(Name.begin(), Name.end(), [](char16_t C) {
               return IsAsciiLetter(C) || IsAsciiDigit(C) || C == u'-' || C == u'_' || C == u':' ||
                      C == u'.';
           });
}

// The length of a character reference at Text's start ("&amp;", "&#38;", "&#x26;"), or 0.
std::size_t ReferenceLength(std::u16string_view Text) {
    // A reference must end in ';': "&amp;" gives 5, "&#x26;" 6, "&amp" 0 and "&#;" 0. Text shorter
    // than three characters can hold none.
    if (Text.size() < 3 || Text[0] != u'&')
        return 0;
    std::size_t i = 1;
    std::size_t limit = 32;
    bool (*digit)(char16_t) = nullptr;
    if (Text[1] == u'#') {
        ++i;
        digit = IsAsciiDigit;
        limit = 8;
        if (i < Text.size() && (Text[i] == u'x' || Text[i] == u'X')) {
            ++i;
            digit = IsHexDigit;
        }
        const std::size_t start = i;
        // At most 8 digits: a ninth stops the loop on a digit instead of ';', so "&#123456789;"
        // gives 0.
        while (i < Text.size() && i - start < limit && digit(Text[i]))
            ++i;
        if (i == start)
            return 0;
    } else {
        if (!IsAsciiLetter(Text[1]))
            return 0;
        // Here the limit counts from the '&', so a named reference holds at most 31 characters
        // before its ';'.
        while (i < Text.size() && i < limit && (IsAsciiLetter(Text[i]) || IsAsciiDigit(Text[i])))
            ++i;
    }
    return i < Text.size() && Text[i] == u';' ? i + 1 : 0;
}

// An upper bound on the rules of a style sheet: its braces and commas, and the numeric character
// references that the engine could turn into either.
std::uint64_t CountSelectors(std::u16string_view Sheet) {
    // Counts without regard to context: braces and commas inside comments or strings count too.
    // "a, b { } c { }" gives 3.
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < Sheet.size(); ++i) {
        const char16_t c = Sheet[i];
        if (c == u'{' || c == u',' ||
            (c == u'&' && i + 1 < Sheet.size() && Sheet[i + 1] == u'#' &&
             ReferenceLength(Sheet.substr(i)) > 0))
            ++count;
    }
    return count;
}

// Cost sticks at the maximum rather than wrapping round to a small number that would pass
// kMaxCost.
std::uint64_t SaturatingAdd(std::uint64_t A, std::uint64_t B) {
    return A > std::numeric_limits<std::uint64_t>::max() - B
               ? std::numeric_limits<std::uint64_t>::max()
               : A + B;
}

std::uint64_t SaturatingMultiply(std::uint64_t A, std::uint64_t B) {
    if (A != 0 && B > std::numeric_limits<std::uint64_t>::max() / A)
        return std::numeric_limits<std::uint64_t>::max();
    return A * B;
}

// Work weights, calibrated against the engine: a character of text is one unit, an element 16,
// a cell of a table's grid 32; everything inside a table counts twice per table around it.
constexpr std::uint64_t kElementCost = 16;
constexpr std::uint64_t kGridCellCost = 32;
// The engine takes at most this many columns for one cell.
constexpr std::uint64_t kMaxColumnSpan = 20480;

// HasValue separates a bare attribute from an empty one: a bare one is written as "1", while an
// empty one is written empty and ignored by CountCell.
struct TAttribute {
    std::u16string_view Name;
    std::u16string_view Value;
    bool HasValue = false;
};

// A span from a cell's attribute: the first number in it, at most kMaxColumnSpan; the most when
// a numeric character reference could stand for digits (named ones never do).
std::uint64_t SpanOf(std::u16string_view Value) {
    // Any numeric reference anywhere in the value gives the maximum, since it might stand for
    // digits.
    for (std::size_t at = Value.find(u"&#"); at != std::u16string_view::npos;
         at = Value.find(u"&#", at + 1))
        if (ReferenceLength(Value.substr(at)) > 0)
            return kMaxColumnSpan;
    std::uint64_t span = 0;
    bool digits = false;
    // The first run of digits counts: "3x" gives 3, "a12b34" gives 12, "99999" gives 20480, and
    // "abc", "" or "0" give 1. The min at each digit keeps span * 10 from overflowing.
    for (char16_t c : Value) {
        if (IsAsciiDigit(c)) {
            digits = true;
            span = std::min<std::uint64_t>(span * 10 + (c - u'0'), kMaxColumnSpan);
        } else if (digits) {
            break;
        }
    }
    return std::max<std::uint64_t>(span, 1);
}

class TPageBuilder {
public:
    explicit TPageBuilder(std::u16string_view Text) : FText(Text) {
        FOut.reserve(Text.size() + 64);
    }

    // Steps until the text is used up or a limit is passed.
    TGXHelpPageCheck::TResult Run() {
        while (FPos < FText.size() && FVerdict == TGXHelpPageCheck::TVerdict::Accepted)
            Step();
        // Closing what is left balances the output and charges each unclosed table its grid cost.
        while (!FStack.empty() && FVerdict == TGXHelpPageCheck::TVerdict::Accepted)
            Close();
        // Style sheets cost their selectors times the summed depth of all elements opened: 10
        // selectors and a depth sum of 500 add 5,000 units.
        AddCost(SaturatingMultiply(FSelectors, FElementDepthSum));

        TGXHelpPageCheck::TResult result;
        result.Verdict = FVerdict;
        result.TableDepth = FMaxTableDepth;
        result.ListDepth = FMaxListDepth;
        result.ElementDepth = FMaxElementDepth;
        result.Cost = FCost;
        // A refused page returns no Html, but its depths and cost are still reported.
        if (FVerdict == TGXHelpPageCheck::TVerdict::Accepted)
            result.Html = std::move(FOut);
        return result;
    }

private:
    // Name points into kElements, not into the page, so every end tag is written in lower case.
    struct TOpen {
        TId Id;
        TDisplay Display;
        std::u16string_view Name;
        std::uint64_t Items = 0; // list items so far, for a list
    };
    struct TTable {
        // The table depth at opening, 1 for an outermost table; Close shifts the grid cost by it.
        int Depth;
        std::uint64_t Rows = 0;
        std::uint64_t RowColumns = 0;
        std::uint64_t MaxColumns = 0;
        std::uint64_t SpannedColumns = 0; // columns that cells spanning rows may push along
    };

    // Text runs to the next '<'. Comments end after "-->" (or at the end of the text), and "<!" or
    // "<?" skips to '>'. End and start tags need a letter after "</" or "<", and a bare "</" is
    // skipped. A lone '<' becomes text and is written as "&lt;".
    void Step() {
        const char16_t c = FText[FPos];
        if (c != u'<') {
            const std::size_t end = std::min(FText.find(u'<', FPos), FText.size());
            Text(FText.substr(FPos, end - FPos));
            FPos = end;
            return;
        }
        const std::u16string_view rest = FText.substr(FPos);
        if (rest.substr(0, 4) == u"<!--") {
            const std::size_t end = FText.find(u"-->", FPos + 4);
            FPos = end == std::u16string_view::npos ? FText.size() : end + 3;
        } else if (rest.size() > 1 && (rest[1] == u'!' || rest[1] == u'?')) {
            SkipPast(u'>');
        } else if (rest.size() > 2 && rest[1] == u'/' && IsAsciiLetter(rest[2])) {
            // End tags are read with their attributes so that "</p class=x>" is consumed to its
            // '>'.
            FPos += 2;
            const std::u16string_view name = ReadName();
            std::vector<TAttribute> ignored;
            ReadAttributes(ignored);
            EndTag(name);
        } else if (rest.size() > 1 && rest[1] == u'/') {
            SkipPast(u'>');
        } else if (rest.size() > 1 && IsAsciiLetter(rest[1])) {
            ++FPos;
            const std::u16string_view name = ReadName();
            std::vector<TAttribute> attributes;
            ReadAttributes(attributes);
            StartTag(name, attributes);
        } else {
            Text(u"<");
            ++FPos;
        }
    }

    // Without C, the rest of the text is skipped.
    void SkipPast(char16_t C) {
        const std::size_t end = FText.find(C, FPos);
        FPos = end == std::u16string_view::npos ? FText.size() : end + 1;
    }

    std::u16string_view ReadName() {
        const std::size_t start = FPos;
        // A name ends at a space, '/' or '>', so "<br/>" gives "br"; Lookup rejects names with
        // other odd characters.
        while (FPos < FText.size() && !IsSpace(FText[FPos]) && FText[FPos] != u'/' &&
               FText[FPos] != u'>')
            ++FPos;
        return FText.substr(start, FPos - start);
    }

    // Up to and past the tag's closing '>' (or to the end of the text).
    void ReadAttributes(std::vector<TAttribute>& Attributes) {
        while (FPos < FText.size()) {
            const char16_t c = FText[FPos];
            // Spaces and '/' between attributes are passed over, so "<img/src=a>" still reads src.
            if (IsSpace(c) || c == u'/') {
                ++FPos;
                continue;
            }
            if (c == u'>') {
                ++FPos;
                return;
            }
            TAttribute attribute;
            // The first character is taken whatever it is, so a stray '=' becomes a name of its
            // own and the loop always moves on.
            const std::size_t start = FPos++;
            while (FPos < FText.size() && !IsSpace(FText[FPos]) && FText[FPos] != u'/' &&
                   FText[FPos] != u'>' && FText[FPos] != u'=')
                ++FPos;
            attribute.Name = FText.substr(start, FPos - start);
            SkipSpaces();
            if (FPos < FText.size() && FText[FPos] == u'=') {
                ++FPos;
                SkipSpaces();
                attribute.HasValue = true;
                attribute.Value = ReadValue();
            }
            Attributes.push_back(attribute);
        }
    }

    void SkipSpaces() {
        while (FPos < FText.size() && IsSpace(FText[FPos]))
            ++FPos;
    }

    // A quoted value runs to its matching quote, or to the end when there is none; an unquoted one
    // stops only at a space or '>', so "href=a/b.html" keeps its '/'.
    std::u16string_view ReadValue() {
        if (FPos >= FText.size())
            return {};
        const char16_t quote = FText[FPos];
        if (quote == u'"' || quote == u'\'') {
            const std::size_t start = ++FPos;
            const std::size_t end = std::min(FText.find(quote, start), FText.size());
            FPos = std::min(end + 1, FText.size());
            return FText.substr(start, end - start);
        }
        const std::size_t start = FPos;
        while (FPos < FText.size() && !IsSpace(FText[FPos]) && FText[FPos] != u'>')
            ++FPos;
        return FText.substr(start, FPos - start);
    }

    // The raw content of a style, title or script element, up to its end tag, which is passed.
    std::u16string_view ReadRawText(std::u16string_view Name) {
        const std::size_t start = FPos;
        for (std::size_t at = FText.find(u"</", FPos); at != std::u16string_view::npos;
             at = FText.find(u"</", at + 2)) {
            const std::size_t after = at + 2 + Name.size();
            if (after > FText.size())
                break;
            bool same = true;
            for (std::size_t i = 0; i < Name.size() && same; ++i)
                same = AsciiLower(FText[at + 2 + i]) == Name[i];
            if (same && (after == FText.size() || IsSpace(FText[after]) || FText[after] == u'/' ||
                         FText[after] == u'>')) {
                FPos = after;
                std::vector<TAttribute> ignored;
                ReadAttributes(ignored);
                return FText.substr(start, at - start);
            }
        }
        FPos = FText.size();
        return FText.substr(start);
    }

    static const TElement* Lookup(std::u16string_view Name) {
        // No known name is longer than "blockquote" (10 characters); names holding anything but
        // letters and digits, such as "my-tag", are unknown.
        if (Name.empty() || Name.size() > 10)
            return nullptr;
        std::u16string lower(Name);
        for (char16_t& c : lower) {
            if (!IsAsciiLetter(c) && !IsAsciiDigit(c))
                return nullptr;
            c = AsciiLower(c);
        }
        return FindElement(lower);
    }

    // Unknown tags vanish while their text passes on. Script content is skipped. Inside a row or
    // table part, anything that is not table structure first gets a cell. Each kind then closes
    // what it ends before Open writes it.
    void StartTag(std::u16string_view Name, const std::vector<TAttribute>& Attributes) {
        const TElement* element = Lookup(Name);
        if (!element)
            return;
        if (element->Id == TId::Script) {
            ReadRawText(u"script");
            return;
        }
        // A false EnsureCell means a limit was passed while opening the cell.
        if (!IsTableStructure(element->Id) && !EnsureCell())
            return;
        switch (element->Id) {
        case TId::Style:
        case TId::Title: {
            // Raw elements never stay open: their content is written as escaped text and closed at
            // once, and a style sheet's selectors are kept for Run's final cost.
            const std::u16string_view text = ReadRawText(element->Name);
            if (element->Id == TId::Style)
                FSelectors += CountSelectors(text);
            if (!Open(*element, Attributes))
                return;
            EmitText(text);
            Close();
            return;
        }
        case TId::Td:
        case TId::Th: {
            // A cell goes into the row of the innermost table; a table without an open row, or
            // no table, gets one.
            const int row = Nearest([](TId Id) { return Id == TId::Tr; });
            const int part = Nearest(IsTablePart);
            // row > part means the innermost table part already has an open row: closing above it
            // ends a previous cell, so "<td>a<td>b" gives two sibling cells. If the nearest row
            // belongs to an outer table, or there is none, the part gets a new row, as in
            // "<table><td>".
            if (row > part) {
                CloseAbove(row);
            } else if (part >= 0) {
                CloseAbove(part);
                if (!OpenImplicit(TId::Tr))
                    return;
            } else if (!OpenImplicit(TId::Table) || !OpenImplicit(TId::Tr)) {
                return;
            }
            // Counted after the row is in place, so FTables.back() is this cell's table.
            CountCell(Attributes);
            break;
        }
        case TId::Tr:
            // A row ends the open row by closing back to the innermost table part; with no table,
            // an implicit one is opened.
            if (const int table = Nearest(IsTablePart); table >= 0)
                CloseAbove(table);
            else if (!OpenImplicit(TId::Table))
                return;
            ++FTables.back().Rows;
            FTables.back().RowColumns = 0;
            break;
        case TId::Thead:
        case TId::Tbody:
        case TId::Tfoot: {
            const int table = Nearest([](TId Id) { return Id == TId::Table; });
            // thead, tbody and tfoot outside a table are dropped; inside one, they close back to
            // the table, so a new tbody ends the last.
            if (table < 0)
                return;
            CloseAbove(table);
            break;
        }
        case TId::Dd:
        case TId::Dt: {
            const int list = Nearest([](TId Id) { return Id == TId::Dl; });
            // dd and dt without an enclosing dl are dropped.
            if (list < 0)
                return;
            CloseAbove(list);
            break;
        }
        case TId::P: {
            // A paragraph ends the paragraph it would be in, across inline elements and tables.
            int i = int(FStack.size()) - 1;
            while (i >= 0 && FStack[std::size_t(i)].Display != TDisplay::Block)
                --i;
            if (i >= 0 && FStack[std::size_t(i)].Id == TId::P)
                CloseAbove(i - 1);
            break;
        }
        case TId::Li: {
            // Only an item on top of the stack is closed, so "<li><b>x<li>" nests the second item
            // in the first.
            if (!FStack.empty() && FStack.back().Id == TId::Li)
                Close();
            const int list = Nearest(IsList);
            // Items outside any list all share FLooseItems.
            std::uint64_t& items = list >= 0 ? FStack[std::size_t(list)].Items : FLooseItems;
            ++items;
            // Every item is numbered and laid out again as the list grows.
            AddCost((items >> 2) << FTableDepth);
            break;
        }
        default:
            break;
        }
        // A false result needs no check here: the verdict is already set, and it ends Run's loop.
        Open(*element, Attributes);
    }

    // Closes the innermost open element of that name and all above it; "</TD>" matches "td". An
    // end tag with nothing open to match, such as a stray "</td>" or "</br>", is ignored.
    void EndTag(std::u16string_view Name) {
        const TElement* element = Lookup(Name);
        if (!element)
            return;
        for (int i = int(FStack.size()) - 1; i >= 0; --i) {
            if (FStack[std::size_t(i)].Name == element->Name) {
                CloseAbove(i - 1);
                return;
            }
        }
    }

    // Page text: in a table only inside a cell, where the engine puts it too.
    void Text(std::u16string_view Text) {
        // Directly inside a table, row or table part, blank text is dropped and other text gets a
        // cell: "<table>x" becomes "<table><tr><td>x".
        if (!FStack.empty() && (IsTablePart(FStack.back().Id) || FStack.back().Id == TId::Tr)) {
            if (std::all_of(Text.begin(), Text.end(), IsSpace))
                return;
            if (!EnsureCell())
                return;
        }
        EmitText(Text);
    }

    // Anything but rows, cells and their kind inside a table goes into a cell of its own.
    bool EnsureCell() {
        // On top of a row only a cell is opened; on top of a table part a row and then a cell.
        if (FStack.empty())
            return true;
        const TId top = FStack.back().Id;
        if (top != TId::Tr && !IsTablePart(top))
            return true;
        if (top != TId::Tr && !OpenImplicit(TId::Tr))
            return false;
        return OpenImplicit(TId::Td);
    }

    // The stack index of the innermost match, or -1.
    template <class TPredicate> int Nearest(TPredicate Predicate) const {
        for (int i = int(FStack.size()) - 1; i >= 0; --i)
            if (Predicate(FStack[std::size_t(i)].Id))
                return i;
        return -1;
    }

    // Closes every element above Index (-1: all).
    void CloseAbove(int Index) {
        while (int(FStack.size()) - 1 > Index)
            Close();
    }

    // Opens only table, tr or td; any other Id is taken as td. A cell is counted as one column
    // before it opens, so a table must be open. A row is counted after it opens, when its table is
    // on FTables.
    bool OpenImplicit(TId Id) {
        const TElement* element = FindElement(Id == TId::Table ? u"table"
                                              : Id == TId::Tr  ? u"tr"
                                                               : u"td");
        if (Id == TId::Td)
            CountCell({});
        if (!Open(*element, {}))
            return false;
        if (Id == TId::Tr) {
            ++FTables.back().Rows;
            FTables.back().RowColumns = 0;
        }
        return true;
    }

    // Writes the start tag and, unless the element is empty, makes it the current one. False
    // when a limit is passed.
    bool Open(const TElement& Element, const std::vector<TAttribute>& Attributes) {
        // 16 units outside tables, 32 in one, 64 in two; a table's own tag costs at the depth
        // outside it, as FTableDepth rises below.
        AddCost(kElementCost << FTableDepth);
        const int depth = int(FStack.size()) + 1;
        // Void elements add to the depth sum too, although they never enter the stack or
        // FMaxElementDepth.
        FElementDepthSum += std::uint64_t(depth);
        FOut += u'<';
        FOut += Element.Name;
        for (const TAttribute& attribute : Attributes)
            EmitAttribute(attribute);
        FOut += u'>';
        if (IsVoid(Element.Id))
            return Within();
        FStack.push_back({Element.Id, Element.Display, Element.Name});
        FMaxElementDepth = std::max(FMaxElementDepth, depth);
        if (Element.Id == TId::Table) {
            ++FTableDepth;
            FMaxTableDepth = std::max(FMaxTableDepth, FTableDepth);
            FTables.push_back({FTableDepth});
        } else if (IsList(Element.Id)) {
            ++FListDepth;
            FMaxListDepth = std::max(FMaxListDepth, FListDepth);
        }
        // Set even when AddCost above has just set TooComplex, so within one call a depth limit
        // wins.
        if (FMaxTableDepth > TGXHelpPageCheck::kMaxTableDepth ||
            FMaxListDepth > TGXHelpPageCheck::kMaxListDepth ||
            FMaxElementDepth > TGXHelpPageCheck::kMaxElementDepth)
            FVerdict = TGXHelpPageCheck::TVerdict::TooDeep;
        return Within();
    }

    // The stack must not be empty.
    void Close() {
        const TOpen open = FStack.back();
        FStack.pop_back();
        FOut += u"</";
        FOut += open.Name;
        FOut += u'>';
        if (open.Id == TId::Table) {
            const TTable& table = FTables.back();
            // Rows times the widest row: an outermost table of 10 rows and 4 columns adds 10 × 4 ×
            // (32 << 1) = 2,560 units.
            AddCost(SaturatingMultiply(SaturatingMultiply(table.Rows, table.MaxColumns),
                                       kGridCellCost << table.Depth));
            FTables.pop_back();
            --FTableDepth;
        } else if (IsList(open.Id)) {
            --FListDepth;
        }
    }

    void CountCell(const std::vector<TAttribute>& Attributes) {
        std::uint64_t columns = 1;
        bool spansRows = false;
        // As the engine reads them: the last one counts, a bare one is "1", an empty one none.
        for (const TAttribute& attribute : Attributes) {
            const std::u16string_view value = attribute.HasValue ? attribute.Value : u"1";
            // The length test leaves only colspan and rowspan to compare; an empty value keeps the
            // earlier result.
            if (value.empty() || attribute.Name.size() != 7)
                continue;
            std::u16string name(attribute.Name);
            for (char16_t& c : name)
                c = AsciiLower(c);
            if (name == u"colspan")
                columns = SpanOf(value);
            else if (name == u"rowspan")
                spansRows = SpanOf(value) > 1;
        }
        TTable& table = FTables.back();
        // Columns that cells spanning rows push along widen every later row: after a first-row
        // cell with rowspan=2 colspan=2, a second row of 3 cells counts as 5. SpannedColumns never
        // decreases within a table, and it is added only after this row's width is taken.
        table.RowColumns = SaturatingAdd(table.RowColumns, columns);
        table.MaxColumns =
            std::max(table.MaxColumns, SaturatingAdd(table.RowColumns, table.SpannedColumns));
        if (spansRows)
            table.SpannedColumns = SaturatingAdd(table.SpannedColumns, columns);
    }

    void EmitAttribute(const TAttribute& Attribute) {
        // Names are written in lower case, and every value goes in double quotes with its own '"'
        // escaped.
        if (!IsPlainAttributeName(Attribute.Name))
            return;
        FOut += u' ';
        for (char16_t c : Attribute.Name)
            FOut += AsciiLower(c);
        FOut += u"=\"";
        // A bare attribute means "1" to the engine.
        EmitEscaped(Attribute.HasValue ? Attribute.Value : std::u16string_view(u"1"));
        FOut += u'"';
    }

    void EmitText(std::u16string_view Text) {
        // The escaped length is charged, shifted by the table depth: a bare "&" costs 5 units as
        // "&amp;".
        const std::size_t before = FOut.size();
        EmitEscaped(Text);
        AddCost(std::uint64_t(FOut.size() - before) << FTableDepth);
    }

    // Character references pass as they are; any other '&', and '<', '>' and '"', are escaped.
    void EmitEscaped(std::u16string_view Text) {
        for (std::size_t i = 0; i < Text.size(); ++i) {
            const char16_t c = Text[i];
            switch (c) {
            case u'&':
                // "a & b" becomes "a &amp; b", while "&copy;" is kept as written.
                if (const std::size_t length = ReferenceLength(Text.substr(i))) {
                    FOut += Text.substr(i, length);
                    // Together with the loop's ++i, this passes the whole reference.
                    i += length - 1;
                } else {
                    FOut += u"&amp;";
                }
                break;
            case u'<':
                FOut += u"&lt;";
                break;
            case u'>':
                FOut += u"&gt;";
                break;
            case u'"':
                FOut += u"&quot;";
                break;
            default:
                FOut += c;
                break;
            }
        }
    }

    // Only the first crossing changes the verdict, so an earlier TooDeep stays.
    void AddCost(std::uint64_t Units) {
        FCost = SaturatingAdd(FCost, Units);
        if (FCost > TGXHelpPageCheck::kMaxCost && FVerdict == TGXHelpPageCheck::TVerdict::Accepted)
            FVerdict = TGXHelpPageCheck::TVerdict::TooComplex;
    }

    bool Within() const { return FVerdict == TGXHelpPageCheck::TVerdict::Accepted; }

    // A view of the caller's text: the names and attribute values read from it point into it too.
    std::u16string_view FText;
    std::size_t FPos = 0;
    std::u16string FOut;
    std::vector<TOpen> FStack;
    std::vector<TTable> FTables;
    // Items outside any list all share this counter.
    std::uint64_t FLooseItems = 0;
    int FTableDepth = 0;
    int FListDepth = 0;
    int FMaxTableDepth = 0;
    int FMaxListDepth = 0;
    int FMaxElementDepth = 0;
    // Run multiplies these two for the cost of style sheets.
    std::uint64_t FSelectors = 0;
    std::uint64_t FElementDepthSum = 0;
    std::uint64_t FCost = 0;
    TGXHelpPageCheck::TVerdict FVerdict = TGXHelpPageCheck::TVerdict::Accepted;
};

} // namespace

// Each call uses a new builder, so nothing carries over from one page to the next.
TGXHelpPageCheck::TResult TGXHelpPageCheck::Check(std::u16string_view Html) {
    return TPageBuilder(Html).Run();
}
