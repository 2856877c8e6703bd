#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Whether a help page may go to the window's text engine, and in what form.
//
// The page is read with plain HTML rules and written out again as HTML that leaves the engine
// nothing to guess: known elements only, every element closed, cells inside rows inside tables,
// text and attribute values escaped, no comments. The engine builds exactly the tree this class
// built, so the tree's measures are the engine's: how deeply tables, lists and elements nest,
// and an estimate of the work of laying the page out (nested tables double it at every level,
// long lists grow it with the square of their length, style sheets with the number of elements).
// A page beyond the limits is refused rather than shown, so that no page holds up the program.
class TGXHelpPageCheck {
public:
    // Tables in tables: the layout's work doubles at every level.
    static constexpr int kMaxTableDepth = 8;
    // Bulleted and numbered lists in lists.
    static constexpr int kMaxListDepth = 16;
    // Elements in elements of any kind: styles are resolved along the whole chain.
    static constexpr int kMaxElementDepth = 256;
    // Layout work, in units of about half a microsecond each: at most about half a second.
    static constexpr std::uint64_t kMaxCost = 1'000'000;

    enum class TVerdict {
        Accepted,
        TooDeep,    // tables, lists or elements nested beyond the limits
        TooComplex, // too much to lay out
    };

    struct TResult {
        TVerdict Verdict = TVerdict::Accepted;
        // The page as the engine is to get it; empty unless accepted.
        std::u16string Html;
        // The deepest nesting met (up to where a limit stopped the reading).
        int TableDepth = 0;
        int ListDepth = 0;
        int ElementDepth = 0;
        std::uint64_t Cost = 0;
    };

    static TResult Check(std::u16string_view Html);
};
