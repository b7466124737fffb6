#pragma once
#include "platform/core/Result.h"
#include <cstddef>
#include <cstdint>

class CZPH_Renderer;
class CZPH_UserShader;
struct CZPH_Texture;

// A pre-transformed, coloured, textured vertex (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1).
struct TextVertex {
    float x, y, z, rhw;
    uint32_t colour;   // ARGB
    float u, v;
};
static_assert(sizeof(TextVertex) == 28, "the device reads text vertices with a stride of 28 bytes");

inline constexpr uint32_t kTextVertexFVF = 0x144;
inline constexpr uint32_t kFontFileSize = 3076;   // the line height and 256 glyph rectangles
inline constexpr uint32_t kFontGlyphs = 256;
inline constexpr uint32_t kVerticesPerCharacter = 6;

// A single-line bitmap font: a page texture of 256 glyphs and the ".fnt" file of their rectangles. Every
// character becomes a quad of two screen-space triangles.
class CZPH_Font {
public:
    struct GlyphRect { uint32_t x, y, width; };       // left, top and width in the page, in pixels
    struct GlyphCoords { float left, top, right, bottom; };

    void SetRenderer(CZPH_Renderer* renderer) { m_renderer = renderer; }

    // 0, or E_FAIL when the font file is missing or not 3076 bytes, its line height does not fit its page,
    // or the page texture cannot be had. A later Load gives back what the earlier one took.
    plat::HRESULT Load(const char* fontFile, const char* textureName, const char* userShaderName);
    // Gives the page and the user shader back to their caches.
    void Release();

    // Queues text at pixel x, y (top-left) as one screen item whose vertex array the queue frees after the
    // frame. E_FAIL, with nothing queued, for an empty text.
    plat::HRESULT DrawText(int32_t x, int32_t y, const char* text, uint32_t colour, uint16_t stageShader);

    // Writes the quads of text at pixel x, y (top-left) into buffer: at most capacity / 6 characters, and
    // none after the first whose right edge passes the back buffer's width. Returns the vertices written.
    uint32_t BuildTextVertices(int32_t x, int32_t y, const char* text, uint32_t colour, TextVertex* buffer,
                               uint32_t capacity) const;

    CZPH_Renderer* Renderer() const { return m_renderer; }
    CZPH_Texture* Texture() const { return m_texture; }
    CZPH_UserShader* UserShader() const { return m_userShader; }
    uint32_t LineHeight() const { return m_lineHeight; }
    const GlyphCoords& Coords(uint8_t c) const { return m_coords[c]; }
    const GlyphRect& Rect(uint8_t c) const { return m_rects[c]; }

private:
    // The quad of character c with its left edge at x; returns its right edge.
    int64_t WriteQuad(uint8_t c, int64_t x, int32_t y, uint32_t colour, TextVertex* out) const;

    CZPH_Renderer* m_renderer = nullptr;
    CZPH_Texture* m_texture = nullptr;               // the page, a reference of the texture manager
    CZPH_UserShader* m_userShader = nullptr;         // a reference of the user-shader cache
    uint32_t m_lineHeight = 0;
    GlyphCoords m_coords[kFontGlyphs] = {};
    GlyphRect m_rects[kFontGlyphs] = {};
};
