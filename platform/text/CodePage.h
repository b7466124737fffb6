#pragma once
#include "platform/core/LastError.h"
#include "platform/core/WinTypes.h"

// Conversions between 8-bit code pages and UTF-16: the system (ANSI) code page, Windows-1252, and the
// double-byte pages 936 (simplified Chinese, GBK) and 950 (traditional Chinese, Big5).
namespace plat {

inline constexpr UINT CP_ACP = 0;                  // the system code page
inline constexpr UINT MB_PRECOMPOSED = 0x00000001;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
inline constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

// The system code page: 1252.
UINT GetACP();

// TRUE when the byte starts a two-byte character in the code page (CP_ACP: the system page).
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);
BOOL IsDBCSLeadByte(BYTE testChar);

// Converts cbMultiByte bytes (-1: up to and including the terminating zero) to UTF-16. With cchWideChar 0
// returns the units needed and writes nothing; otherwise the units written. Returns 0 for an unknown code
// page, a bad argument, an output buffer that is too small, or, with MB_ERR_INVALID_CHARS, an invalid
// sequence (the last error tells which: ERROR_INVALID_PARAMETER, ERROR_INSUFFICIENT_BUFFER,
// ERROR_NO_UNICODE_TRANSLATION); without that flag each invalid sequence becomes '?'. Never reads past cbMultiByte bytes: a
// lead byte at the end of the input is an invalid sequence.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* multiByte, int cbMultiByte, char16_t* wideChar,
                        int cchWideChar);

// Converts cchWideChar UTF-16 units (-1: up to and including the terminating zero) to the code page. With
// cbMultiByte 0 returns the bytes needed; otherwise the bytes written, 0 when they do not fit. A character
// the page cannot hold (and an unpaired surrogate) becomes defaultChar (null: '?') and sets *usedDefaultChar.
int WideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* wideChar, int cchWideChar, char* multiByte,
                        int cbMultiByte, const char* defaultChar, BOOL* usedDefaultChar);

} // namespace plat
