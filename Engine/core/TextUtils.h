#pragma once
#include <cstddef>
#include <cstdint>

// The name hash of every name cache: h = h * 33 + the byte with 'A'..'Z' lowered, bytes above 0x7F taken as
// signed, wrapping at 32 bits. 0 for null. A cache takes h AND (buckets - 1) and confirms with CompareNoCase.
int32_t HashName(const char* name);

// strcmp with 'A'..'Z' compared as 'a'..'z' (no other byte is folded): below, at or above 0.
int32_t CompareNoCase(const char* a, const char* b);

// True when the length bytes of text are the zero-terminated word, compared as CompareNoCase compares.
bool EqualNoCase(const char* text, size_t length, const char* word);

// 1 when every character is a decimal digit, '+', '-' or '.' (so also for ""), else 0. The second form
// looks at length bytes.
int32_t IsNumeric(const char* text);
int32_t IsNumeric(const char* text, size_t length);

// The time of day of a count of seconds as "%2d:%2d.%2d" (hours, minutes, seconds, padded with blanks),
// cut to outSize.
void FormatTime(char* out, size_t outSize, float seconds);
