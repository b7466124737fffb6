#pragma once
#include <cstddef>

// The tokenizer of every text data file. Words are separated by blank, tab, CR or LF; "//" where a word
// would start begins a comment that runs through the next CR LF (a bare LF does not end it). Brackets and
// quotation marks are ordinary bytes. Input is a byte buffer with a length; it need not be terminated.
//
// A reader keeps an offset, calls NextToken(data + offset, token, size, length - offset), stops at 0 and
// otherwise adds the result to the offset.

// Size of the token buffers readers keep: tokens of up to 255 characters.
inline constexpr size_t kTokenBufferSize = 256;

// Copies the next word into token (terminated, cut to tokenSize - 1 bytes) and returns the offset just past
// it, or 0 when only whitespace and comments are left. A cut word is still passed over whole; *cut (when
// given) tells whether it was cut.
size_t NextToken(const char* input, char* token, size_t tokenSize, size_t left, bool* cut = nullptr);

// How many words NextToken finds in the whole input.
size_t CountTokens(const char* input, size_t length);

// The bytes to skip for a comment that starts the input after leading whitespace (through its CR LF, or to
// the end); 0 when the input does not start with one.
size_t SkipComment(const char* input, size_t left);

// Copies the bytes up to the first CR LF (or all of them) into line, terminated and cut to lineSize - 1;
// returns the bytes consumed, the CR LF included. *cut (when given) tells whether the line was cut.
size_t ReadLine(const char* input, char* line, size_t lineSize, size_t left, bool* cut = nullptr);
