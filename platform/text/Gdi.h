#pragma once
#include "platform/core/WinTypes.h"

#include <cstdint>

// Text drawing in the shape of the GDI subset the GUI uses: a memory device context with a selected
// 32-bit top-down DIB, fonts by face name, character set and pixel height, measuring and drawing UTF-16
// text, and a black fill. Fonts come from fontconfig and are drawn with FreeType; characters the matched
// face lacks come from the next installed face that has them, so Latin, Cyrillic and CJK text all draw
// whatever face the data names.
namespace plat {

struct GdiObject;
struct DeviceContext;
using HGDIOBJ = GdiObject*;
using HBITMAP = GdiObject*;
using HFONT = GdiObject*;
using HDC = DeviceContext*;
using COLORREF = DWORD;                            // 0x00BBGGRR

struct SIZE { LONG cx = 0; LONG cy = 0; };

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return static_cast<COLORREF>(r | g << 8 | b << 16); }
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>(c >> 16); }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Bitmaps.
inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
struct BITMAPINFOHEADER {
    DWORD biSize = sizeof(BITMAPINFOHEADER);
    LONG biWidth = 0;
    LONG biHeight = 0;                             // negative: rows from the top
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = BI_RGB;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
};

// Raster operations of PatBlt.
inline constexpr DWORD BLACKNESS = 0x00000042;

// Fonts.
inline constexpr int LF_FACESIZE = 32;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE GB2312_CHARSET = 134;
inline constexpr BYTE CHINESEBIG5_CHARSET = 136;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE NONANTIALIASED_QUALITY = 3;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr DWORD TRUETYPE_FONTTYPE = 4;

// The fields honoured are lfHeight (positive: cell height in pixels, negative: character height),
// lfWeight, lfItalic, lfCharSet, lfQuality and lfFaceName; the others are kept and ignored.
struct LOGFONTA {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = ANSI_CHARSET;
    BYTE lfOutPrecision = OUT_DEFAULT_PRECIS;
    BYTE lfClipPrecision = CLIP_DEFAULT_PRECIS;
    BYTE lfQuality = DEFAULT_QUALITY;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};

// What enumeration tells of a family: weight, slant and character set.
struct TEXTMETRICA {
    LONG tmWeight = 0;
    BYTE tmItalic = 0;
    BYTE tmCharSet = 0;
};

// Called once per font family and character set; returning 0 stops the enumeration.
using FONTENUMPROCA = int (*)(const LOGFONTA* logFont, const TEXTMETRICA* metric, DWORD fontType, LPARAM lParam);

// ExtTextOutW options.
inline constexpr UINT ETO_OPAQUE = 0x0002;

// Device contexts. Only memory contexts exist: the argument names the context to be compatible with and
// may be null. A new context has black text on a white background, and the stock objects selected: a
// 1 by 1 bitmap and the system font (the default face, 16 pixels high). Stock objects are shared by every
// context and live as long as the process; deleting one does nothing.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);

// A 32-bit uncompressed top-down DIB (negative biHeight); its pixels, 0x00RRGGBB each, rows from the top,
// are given in *bits and stay valid until the bitmap is deleted. Null for any other layout.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);

// A font matched by fontconfig from the face name, character set, weight and slant; an empty or unknown
// face name gives the installed default face for the character set. Null only when no font is installed.
HFONT CreateFontIndirectA(const LOGFONTA* logFont);
// The same from the LOGFONTA fields given one by one.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* faceName);

// Selects a bitmap or a font into the context; returns the object of the same kind selected before, or
// null for a bad argument. FALSE from DeleteObject for an object that is still selected.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);

// Previous colour, or CLR_INVALID without a context.
COLORREF SetTextColor(HDC hdc, COLORREF colour);
COLORREF SetBkColor(HDC hdc, COLORREF colour);

// Fills a rectangle of the selected bitmap; only BLACKNESS is supported. Clipped to the bitmap.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);

// Width of the text in pixels (sum of the advances; a surrogate pair is one character) and the font's
// cell height.
BOOL GetTextExtentPointW(HDC hdc, const char16_t* text, int count, SIZE* size);

// Draws the text with its cell's top-left at (x, y) in the text colour into the selected bitmap, blending
// antialiased edges with what is there. ETO_OPAQUE first fills the rectangle (or, without one, the text's
// cell) with the background colour. Drawing is clipped to the bitmap.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count);

// The family name of the installed face that the selected font draws with. Returns the characters copied
// without the terminating zero (the text is cut to count - 1), or, with a null buffer, the size needed
// including the zero.
int GetTextFaceA(HDC hdc, int count, char* faceName);

// Calls the callback for every installed family that supports the character set of logFont
// (DEFAULT_CHARSET: once for each of ANSI, GB2312 and Big5 that it supports), in family-name order; a
// non-empty lfFaceName limits it to that family. Returns the last value the callback returned (1 when it
// was not called).
int EnumFontFamiliesExA(HDC hdc, const LOGFONTA* logFont, FONTENUMPROCA proc, LPARAM lParam, DWORD flags);

} // namespace plat
