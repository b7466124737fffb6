#pragma once
#include <string>
#include <string_view>

// The client's text is UTF-16; web addresses and the help pages are UTF-8.
namespace plat {

// The text as UTF-8. A surrogate pair becomes its one character; a surrogate without its other half becomes
// U+REPLACEMENT CHARACTER (EF BF BD), so what follows it is kept.
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace plat
