// Arbitrary text as a help page: the check must finish in time proportional to the page, keep
// to its limits, and write pages out as its own fixed points (a page written out reads back as
// the very same page, with the same measures).
#include "output/core/GXHelpPageCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Require(bool Condition) {
    if (!Condition)
        std::abort();
}

void CheckPage(const std::u16string& Page) {
    const TGXHelpPageCheck::TResult first = TGXHelpPageCheck::Check(Page);
    Require(first.TableDepth <= first.ElementDepth || first.ElementDepth == 0);
    Require(first.ListDepth <= first.ElementDepth);
    if (first.Verdict != TGXHelpPageCheck::TVerdict::Accepted) {
        Require(first.Html.empty());
        return;
    }
    Require(first.TableDepth <= TGXHelpPageCheck::kMaxTableDepth);
    Require(first.ListDepth <= TGXHelpPageCheck::kMaxListDepth);
    Require(first.ElementDepth <= TGXHelpPageCheck::kMaxElementDepth);
    Require(first.Cost <= TGXHelpPageCheck::kMaxCost);
    // Markup written out leaves nothing unclosed: a '<' starts a tag, comments are gone.
    Require(first.Html.find(u"<!") == std::u16string::npos);
    const TGXHelpPageCheck::TResult second = TGXHelpPageCheck::Check(first.Html);
    Require(second.Verdict == TGXHelpPageCheck::TVerdict::Accepted);
    Require(second.Html == first.Html);
    Require(second.TableDepth == first.TableDepth && second.ListDepth == first.ListDepth &&
            second.ElementDepth == first.ElementDepth && second.Cost == first.Cost);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    // The bytes as they come (mostly markup), and as UTF-16 (any character at all).
    CheckPage(std::u16string(Data, Data + Size));
    std::u16string wide(Size / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = char16_t(Data[2 * i] | Data[2 * i + 1] << 8);
    CheckPage(wide);
    return 0;
}
