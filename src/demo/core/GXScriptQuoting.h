#pragma once

#include <optional>
#include <string>
#include <string_view>

// Demonstration scripts quote text with double or single quotation marks. There is no escape:
// the text runs to the next mark of the same kind, and a backslash followed by "n" becomes a
// line feed. Text is quoted with double marks unless it holds one, then with single marks.
// Text that holds both marks or a backslash followed by "n" can't be written so that it reads
// back the same: nothing is returned for it.
std::optional<std::string> GXQuoteScriptString(std::string_view Text);
