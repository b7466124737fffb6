#pragma once
#include "platform/core/WinTypes.h"

// INI profile files with the Windows semantics the client's settings rely on.
//
// A line whose first non-blank character is '[' opens a section (its name runs to ']' and is trimmed);
// a line with '=' is a key; anything else (comments, blank and unknown lines, lines before the first
// section) is kept but never matched. Sections and keys are compared without case; the first section
// and the first key of a name count. A value is trimmed of blanks and tabs, then of one pair of
// matching single or double quotes around it.
//
// The file name is resolved like every other file name (platform/core/Files.h); a bare name is found
// in the working folder. Section and key must both be given: the enumerations Windows offers for a null
// section or key are not needed and fail with ERROR_INVALID_PARAMETER.
namespace plat {

// Copies the value, or the default (null means "", trailing blanks removed) when the file, section or
// key is missing, into out: at most size - 1 characters and a terminating zero. Returns the number of
// characters copied, so a value cut to fit returns size - 1. A size of 0 copies nothing and returns 0.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* out,
                               DWORD size, const char* fileName);

// The value's leading decimal digits with an optional sign, wrapping at 32 bits ("12abc" is 12, "0x10"
// is 0, "-5" is 0xFFFFFFFB), 0 for a value without digits, or the default when the key is missing.
UINT GetPrivateProfileIntA(const char* section, const char* key, int32_t defaultValue, const char* fileName);

// Sets the key to the value, keeping every other byte of the file: an existing key's line becomes
// "key=value" (the key spelt as the file has it); a new key is added after the last key of its section;
// a missing section is added at the end of the file; a missing file is created. New lines end in "\r\n".
// Fails (FALSE) when the file cannot be written, for instance when its write permission is taken away.
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName);

} // namespace plat
