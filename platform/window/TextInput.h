#pragma once
#include "platform/core/WinTypes.h"

// Text-input composition (SDL's editing events) in the shape of the input-method calls, and the
// keyboard layout's language and code page.
//
// Composition messages: the first editing text sends WM_IME_STARTCOMPOSITION, each change
// WM_IME_COMPOSITION (GCS_COMPSTR | GCS_CURSORPOS); the committed text WM_IME_COMPOSITION (GCS_RESULTSTR)
// and WM_IME_ENDCOMPOSITION; a cancelled composition WM_IME_COMPOSITION (0) and WM_IME_ENDCOMPOSITION. They
// are queued like input, in the order SDL reported the events. Each WM_IME_COMPOSITION keeps the strings
// of its moment: once it is taken from the queue, ImmGetCompositionStringW reads them.
namespace plat {

using HIMC = uintptr_t;
using HKL = uintptr_t;
using LCID = DWORD;
using LCTYPE = DWORD;

HIMC ImmGetContext(HWND window);                   // 0 for an unknown window
BOOL ImmReleaseContext(HWND window, HIMC context);
// GCS_COMPSTR, GCS_RESULTSTR: the UTF-16 text (no terminator), as much as fits bufferBytes; returns the
// bytes copied, or the size of the whole text when bufferBytes is 0. GCS_CURSORPOS: the cursor in UTF-16 units.
// A negative value for other indices or a null context.
LONG ImmGetCompositionStringW(HIMC context, DWORD index, void* buffer, DWORD bufferBytes);

// The language of the keyboard layout in both words (from the locale of the environment: LC_ALL,
// LC_CTYPE, LANG). A change of SDL's keymap sends WM_INPUTLANGCHANGE with the layout in lParam.
HKL GetKeyboardLayout(DWORD threadId);
inline constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;
// LOCALE_IDEFAULTANSICODEPAGE: the code page of the language as decimal text ("1252", "936"...). Returns
// the characters written with the terminator, the size needed when size is 0, 0 for other types.
int GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int size);

} // namespace plat
