#pragma once
#include <cstddef>

// Whether a text typed as a bug report's e-mail address may be used as one: an at sign and, somewhere after
// the first at sign, a dot. The address becomes a mail command and an INI value, so it is also refused when
// it holds a unit outside 0x21-0x7E (a wide unit would be cut to its low byte, U+010D to a CR), an angle
// bracket, or more than 254 units.
bool IsBugReportAddress(const char16_t* text, size_t length);
