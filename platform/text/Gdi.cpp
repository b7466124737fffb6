/*
 * Draws text and fills into memory bitmaps behind GDI-shaped handles, which are plain pointers to
 * GdiObject or DeviceContext. A context holds one selected bitmap, one selected font and two
 * colours; SelectObject swaps them, and each object counts the contexts holding it so that
 * DeleteObject refuses one still in use. Drawing calls read the context's current objects, convert
 * COLORREF to the bitmap's 0x00RRGGBB order and clip every write in 64-bit arithmetic. The stock
 * bitmap and font are made on first use, shared by all contexts and never freed.
 */
#include "platform/text/Gdi.h"

#include "platform/text/FontEngine.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace plat {

// Base of every handle object: kind tells SelectObject which slot of a context the object takes,
// and stock marks the process-lifetime defaults that DeleteObject leaves alone.
struct GdiObject {
    enum class Kind { Bitmap, Font };
    explicit GdiObject(Kind k) : kind(k) {}
    virtual ~GdiObject() = default;
    Kind kind;
    // Raised on selection and lowered when replaced or when its context is deleted; DeleteObject
    // frees only at zero.
    int selections = 0;   // contexts that have it selected
    bool stock = false;
};

namespace {

struct BitmapObject : GdiObject {
    // The size_t product keeps width * height from overflowing int, and pixels start at zero,
    // which is black.
    BitmapObject(int w, int h) : GdiObject(Kind::Bitmap), width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    int width;
    int height;
    std::vector<uint32_t> pixels;    // 0x00RRGGBB, rows from the top
};

struct FontObject : GdiObject {
    explicit FontObject(std::unique_ptr<textdetail::RealizedFont> f) : GdiObject(Kind::Font), font(std::move(f)) {}
    std::unique_ptr<textdetail::RealizedFont> font;
};

// RGB(255, 128, 0), stored as 0x000080FF, becomes 0x00FF8000.
uint32_t ToPixel(COLORREF c) {
    return static_cast<uint32_t>(GetRValue(c)) << 16 | static_cast<uint32_t>(GetGValue(c)) << 8 | GetBValue(c);
}

// Coordinates are 64-bit inside, so positions near the ends of the 32-bit range clip instead of wrapping.
void Fill(BitmapObject& bitmap, int64_t left, int64_t top, int64_t right, int64_t bottom, uint32_t pixel) {
    // On a 10 by 10 bitmap, left -5 and right 3 fill columns 0 to 2; top at or below bottom skips
    // the loop, and an empty column span gets a count of zero.
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, bitmap.width);
    bottom = std::min<int64_t>(bottom, bitmap.height);
    for (int64_t y = top; y < bottom; ++y)
        std::fill_n(bitmap.pixels.begin() + y * bitmap.width + left, std::max<int64_t>(right - left, 0), pixel);
}

// Each of the three channels is mixed separately with rounding: coverage 128, under 0 and over 255
// give (255*128 + 127) / 255 = 128. The top byte stays zero.
uint32_t Blend(uint32_t under, uint32_t over, unsigned coverage) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
        out |= ((b * coverage + a * (255 - coverage) + 127) / 255) << shift;
    }
    return out;
}

// Coverage is row-major with g.width bytes per row. Zero leaves the pixel alone, 255 writes the
// colour outright, and anything between blends with what is there.
void Blit(BitmapObject& bitmap, const textdetail::GlyphImage& g, int64_t originX, int64_t originY, uint32_t pixel) {
    for (int r = 0; r < g.rows; ++r) {
        const int64_t y = originY + r;
        if (y < 0 || y >= bitmap.height) continue;
        const uint8_t* row = g.coverage.data() + static_cast<size_t>(r) * static_cast<size_t>(g.width);
        for (int c = 0; c < g.width; ++c) {
            const int64_t x = originX + c;
            if (x < 0 || x >= bitmap.width || row[c] == 0) continue;
            uint32_t& dst = bitmap.pixels[static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) + static_cast<size_t>(x)];
            dst = row[c] == 255 ? pixel : Blend(dst, pixel, row[c]);
        }
    }
}

// NextCodePoint moves i past one or two UTF-16 units, so a surrogate pair adds one advance.
// Callers clamp the 64-bit sum.
int64_t TextWidth(textdetail::RealizedFont& font, const char16_t* text, size_t count) {
    int64_t width = 0;
    for (size_t i = 0; i < count;) width += font.Advance(textdetail::NextCodePoint(text, count, i));
    return width;
}

// Created once and never freed: every context starts with them, as a device context starts with GDI's.
BitmapObject* StockBitmap() {
    static BitmapObject* bitmap = [] {
        auto* b = new BitmapObject(1, 1);
        b->stock = true;
        return b;
    }();
    return bitmap;
}

// Null when RealizedFont::Create gives nothing, which is why contexts and drawing calls check for
// a null font.
FontObject* StockFont() {
    static FontObject* font = [] {
        LOGFONTA lf;
        lf.lfHeight = 16;
        auto realized = textdetail::RealizedFont::Create(lf);
        FontObject* f = realized ? new FontObject(std::move(realized)) : nullptr;
        if (f) f->stock = true;
        return f;
    }();
    return font;
}

} // namespace

// New contexts start on the stock objects; CreateCompatibleDC, not this, raises their selection
// counts.
struct DeviceContext {
    BitmapObject* bitmap = StockBitmap();
    FontObject* font = StockFont();
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backColour = RGB(255, 255, 255);
};

// Counting the stock selections keeps DeleteDC's decrements balanced.
HDC CreateCompatibleDC(HDC) {
    auto* dc = new DeviceContext;
    ++dc->bitmap->selections;
    if (dc->font) ++dc->font->selections;
    return dc;
}

// Drops this context's hold on its objects but frees none of them; the caller still deletes its
// own with DeleteObject.
BOOL DeleteDC(HDC hdc) {
    if (!hdc) return FALSE;
    if (hdc->bitmap) --hdc->bitmap->selections;
    if (hdc->font) --hdc->font->selections;
    delete hdc;
    return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, void*, DWORD) {
    if (bits) *bits = nullptr;
    // *bits is cleared first so that every failure leaves it null.
    if (!info || usage != DIB_RGB_COLORS) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The 16384 bounds keep the pixel count within 2^28 and make -biHeight a positive row count.
    if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biPlanes != 1 || h.biWidth <= 0 || h.biHeight >= 0 ||
        h.biWidth > 16384 || h.biHeight < -16384)
        return nullptr;
    auto* bitmap = new BitmapObject(h.biWidth, -h.biHeight);
    if (bits) *bits = bitmap->pixels.data();
    return bitmap;
}

HFONT CreateFontIndirectA(const LOGFONTA* logFont) {
    if (!logFont) return nullptr;
    auto font = textdetail::RealizedFont::Create(*logFont);
    if (!font) return nullptr;
    return new FontObject(std::move(font));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* faceName) {
    // Unset fields keep the LOGFONTA defaults, including a zeroed lfFaceName, so copying at most
    // LF_FACESIZE - 1 characters leaves a terminating zero. The DWORD arguments keep only their
    // low byte.
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

// Selecting the object already selected raises and then lowers its own count, leaving it
// unchanged. The previous object, stock or not, is returned so the caller can select it back
// before deleting its own.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    if (!hdc || !object) return nullptr;
    GdiObject* previous = nullptr;
    if (object->kind == GdiObject::Kind::Bitmap) {
        previous = hdc->bitmap;
        hdc->bitmap = static_cast<BitmapObject*>(object);
    } else {
        previous = hdc->font;
        hdc->font = static_cast<FontObject*>(object);
    }
    ++object->selections;
    if (previous) --previous->selections;
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    // Stock objects report success without being freed.
    if (object && object->stock) return TRUE;
    if (!object || object->selections > 0) return FALSE;
    delete object;
    return TRUE;
}

COLORREF SetTextColor(HDC hdc, COLORREF colour) {
    if (!hdc) return CLR_INVALID;
    // The top byte is masked off, so passing CLR_INVALID stores white.
    return std::exchange(hdc->textColour, colour & 0xFFFFFF);
}

COLORREF SetBkColor(HDC hdc, COLORREF colour) {
    if (!hdc) return CLR_INVALID;
    return std::exchange(hdc->backColour, colour & 0xFFFFFF);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    if (!hdc || !hdc->bitmap || rop != BLACKNESS) return FALSE;
    // Negative sizes are normalised: x 10 with width -4 fills columns 6 to 9. The 64-bit sums keep
    // x + width from overflowing.
    const int64_t left = std::min<int64_t>(x, int64_t{x} + width), right = std::max<int64_t>(x, int64_t{x} + width);
    const int64_t top = std::min<int64_t>(y, int64_t{y} + height), bottom = std::max<int64_t>(y, int64_t{y} + height);
    Fill(*hdc->bitmap, left, top, right, bottom, 0);
    return TRUE;
}

BOOL GetTextExtentPointW(HDC hdc, const char16_t* text, int count, SIZE* size) {
    if (!hdc || !hdc->font || !size || count < 0 || (count > 0 && !text)) return FALSE;
    textdetail::RealizedFont& font = *hdc->font->font;
    // The width is capped so that it fits a 32-bit value; cy is the cell height whatever the text.
    size->cx = static_cast<LONG>(std::min<int64_t>(TextWidth(font, text, static_cast<size_t>(count)), INT32_MAX));
    size->cy = font.CellHeight();
    return TRUE;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count) {
    if (!hdc || !hdc->bitmap || !hdc->font || (count > 0 && !text)) return FALSE;
    BitmapObject& bitmap = *hdc->bitmap;
    textdetail::RealizedFont& font = *hdc->font->font;
    // The opaque rectangle is filled but does not clip the text, and options other than ETO_OPAQUE
    // are ignored.
    if (options & ETO_OPAQUE) {
        if (rect) Fill(bitmap, rect->left, rect->top, rect->right, rect->bottom, ToPixel(hdc->backColour));
        else Fill(bitmap, x, y, int64_t{x} + TextWidth(font, text, count), int64_t{y} + font.CellHeight(), ToPixel(hdc->backColour));
    }
    const uint32_t pixel = ToPixel(hdc->textColour);
    // Glyph offsets are relative to the baseline, Ascent pixels below the cell top; glyph->top
    // counts upward, hence the subtraction.
    const int64_t baseline = int64_t{y} + font.Ascent();
    int64_t pen = x;
    for (size_t i = 0; i < count;) {
        const uint32_t codePoint = textdetail::NextCodePoint(text, count, i);
        // A code point with no glyph image neither draws nor moves the pen.
        if (const textdetail::GlyphImage* glyph = font.Render(codePoint)) {
            Blit(bitmap, *glyph, pen + glyph->left, baseline - glyph->top, pixel);
            pen += glyph->advance;
        }
    }
    return TRUE;
}

int GetTextFaceA(HDC hdc, int count, char* faceName) {
    if (!hdc || !hdc->font) return 0;
    const std::string& family = hdc->font->font->Family();
    if (!faceName) return static_cast<int>(family.size()) + 1;
    if (count <= 0) return 0;
    // A 9-character family with count 5 copies 4 characters plus the zero and returns 4, while
    // count 1 writes only the zero.
    const size_t n = std::min(family.size(), static_cast<size_t>(count - 1));
    std::memcpy(faceName, family.data(), n);
    faceName[n] = '\0';
    return static_cast<int>(n);
}

int EnumFontFamiliesExA(HDC, const LOGFONTA* logFont, FONTENUMPROCA proc, LPARAM lParam, DWORD) {
    if (!logFont || !proc) return 0;
    // strnlen stops at LF_FACESIZE, so a face name with no terminating zero is cut at 32
    // characters.
    const std::string wanted(logFont->lfFaceName, strnlen(logFont->lfFaceName, LF_FACESIZE));
    // Stays 1 when nothing matched and the callback never ran.
    int last = 1;
    for (const auto& info : textdetail::InstalledFamilies()) {
        if (!wanted.empty() && wanted != info.family) continue;
        for (BYTE charSet : info.charSets) {
            if (logFont->lfCharSet != DEFAULT_CHARSET && logFont->lfCharSet != charSet) continue;
            // Each call gets fresh structures with only the face name, character set and normal
            // weight filled in.
            LOGFONTA lf;
            lf.lfCharSet = charSet;
            std::strncpy(lf.lfFaceName, info.family.c_str(), LF_FACESIZE - 1);
            TEXTMETRICA tm;
            tm.tmWeight = FW_NORMAL;
            tm.tmCharSet = charSet;
            last = proc(&lf, &tm, TRUETYPE_FONTTYPE, lParam);
            if (last == 0) return 0;
        }
    }
    return last;
}

} // namespace plat
