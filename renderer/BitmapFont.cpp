/*
 * Loads a bitmap font from a fixed-size metrics file plus a texture page and a user shader, and
 * turns strings into screen quads of six vertices per byte. DrawText and BuildTextVertices both
 * read m_coords, m_rects and m_lineHeight, which Load computes from the file and the page's size.
 * WriteQuad is their shared step: it writes one glyph at the pen and returns the new pen. The
 * callers differ only in where the vertices go: DrawText sends them to a queued screen item, while
 * BuildTextVertices writes them into the caller's buffer, cut at its capacity and at the screen's
 * right edge.
 */
#include "renderer/BitmapFont.h"
#include "Engine/core/FileLocator.h"
#include "platform/core/ByteIO.h"
#include "renderer/Renderer.h"
#include "renderer/DrawItems.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace plat;

HRESULT CZPH_Font::Load(const char* fontFile, const char* textureName, const char* userShaderName) {
    CZPH_FileLocator* locator = m_renderer->TextureManager().FileLocator();
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    if (!locator || FAILED(locator->LoadFile(fontFile, buffer, size, 0))) {
        CZPH_LogWriter::Printf(&g_RendererLog, "ERROR: Cannot find font %s !\n", fontFile);
        return E_FAIL;
    }
    // Only the exact size is accepted: one u32 line height followed by three u32 values per glyph.
    if (size != kFontFileSize) {
        CZPH_LogWriter::Printf(&g_RendererLog, "ERROR: Font file size is invalid (%s) !\n", fontFile);
        locator->ReleaseBuffer(buffer);
        return E_FAIL;
    }
    ByteReader r(buffer, size);
    const uint32_t lineHeight = r.U32();
    GlyphRect rects[kFontGlyphs];
    // A braced list is evaluated left to right, so the three reads fill the fields in file order.
    for (GlyphRect& g : rects) g = {r.U32(), r.U32(), r.U32()};
    // The values are copied out, so the buffer can go back before the texture is loaded.
    locator->ReleaseBuffer(buffer);

    // If getting the new texture fails, the font is left without a texture.
    if (m_texture) m_renderer->TextureManager().Release(m_texture);
    m_texture = m_renderer->TextureManager().GetTexture(textureName, kTexture2D | kTextureManaged, 1, 0, 0);
    if (!m_texture) return E_FAIL;
    // A line taller than its page would make the console's rows overlap to nothing.
    if (lineHeight > m_texture->height) {
        CZPH_LogWriter::Printf(&g_RendererLog, "ERROR: Font line height is larger than its page (%s) !\n", fontFile);
        m_renderer->TextureManager().Release(m_texture);
        m_texture = nullptr;
        return E_FAIL;
    }

    // The metrics are stored only once every check has passed, so a rejected file leaves them
    // unchanged.
    m_lineHeight = lineHeight;
    std::copy(std::begin(rects), std::end(rects), m_rects);
    // In 64 bits, so that no rectangle of the file can wrap its edges around.
    const auto w = static_cast<float>(m_texture->width), h = static_cast<float>(m_texture->height);
    for (uint32_t c = 0; c < kFontGlyphs; ++c) {
        const auto x = static_cast<int64_t>(rects[c].x), y = static_cast<int64_t>(rects[c].y);
        // Example: x 10, y 20, width 8 and line height 12 on a 256 by 256 page give u from 10/256
        // to 17/256 and v from 21/256 to 33/256.
        m_coords[c] = {static_cast<float>(x) / w, static_cast<float>(y + 1) / h,
                       static_cast<float>(x + rects[c].width - 1) / w, static_cast<float>(y + lineHeight + 1) / h};
    }

    if (m_userShader) m_renderer->UserShaders().Release(m_userShader);
    m_userShader = m_renderer->UserShaders().Get(userShaderName);
    return 0;
}

void CZPH_Font::Release() {
    if (m_texture) m_renderer->TextureManager().Release(m_texture);
    if (m_userShader) m_renderer->UserShaders().Release(m_userShader);
    m_texture = nullptr;
    m_userShader = nullptr;
}

HRESULT CZPH_Font::DrawText(int32_t x, int32_t y, const char* text, uint32_t colour, uint16_t stageShader) {
    const size_t length = std::strlen(text);
    if (length == 0) return E_FAIL;
    // The array is zeroed and not freed here; freesArrays is set for it below.
    auto* vertices = static_cast<TextVertex*>(std::calloc(length * kVerticesPerCharacter, sizeof(TextVertex)));
    if (!vertices) return E_FAIL;
    int64_t pen = x;
    for (size_t i = 0; i < length; ++i)
        pen = WriteQuad(static_cast<uint8_t>(text[i]), pen, y, colour, vertices + i * kVerticesPerCharacter);

    DrawDesc desc;
    desc.primitiveType = D3DPT_TRIANGLELIST;
    desc.vertices = vertices;
    desc.freesArrays = 1;
    desc.stageShader = stageShader;
    desc.vertexCount = static_cast<uint32_t>(length * kVerticesPerCharacter);
    // Each character is drawn as two triangles.
    desc.primitiveCount = static_cast<uint32_t>(length * 2);
    desc.fvf = kTextVertexFVF;
    desc.stride = sizeof(TextVertex);
    desc.textures.textures[0] = m_texture;
    desc.textures.count = 1;
    desc.userShader = m_userShader;
    m_renderer->QueueScreenItem(&desc);
    return 0;
}

int64_t CZPH_Font::WriteQuad(uint8_t c, int64_t x, int32_t y, uint32_t colour, TextVertex* out) const {
    const GlyphCoords& t = m_coords[c];
    const int64_t right = x + m_rects[c].width;
    const auto left = static_cast<float>(x), r = static_cast<float>(right);
    const auto top = static_cast<float>(y), bottom = static_cast<float>(static_cast<int64_t>(y) + m_lineHeight + 1);
    // The two triangles run right-bottom, left-bottom, left-top and then left-top, right-top,
    // right-bottom, together covering the glyph's rectangle.
    const TextVertex quad[kVerticesPerCharacter] = {
        {r, bottom, 0, 1, colour, t.right, t.bottom},  {left, bottom, 0, 1, colour, t.left, t.bottom},
        {left, top, 0, 1, colour, t.left, t.top},      {left, top, 0, 1, colour, t.left, t.top},
        {r, top, 0, 1, colour, t.right, t.top},        {r, bottom, 0, 1, colour, t.right, t.bottom},
    };
    std::copy(std::begin(quad), std::end(quad), out);
    // The next glyph starts at this right edge, with no spacing added.
    return right;
}

uint32_t CZPH_Font::BuildTextVertices(int32_t x, int32_t y, const char* text, uint32_t colour, TextVertex* buffer,
                                      uint32_t capacity) const {
    const size_t length = std::strlen(text);
    // Example: 5 characters with a capacity of 20 clear 20 vertices but write only 3 whole
    // characters (18 vertices).
    const size_t cleared = std::min<size_t>(length * kVerticesPerCharacter, capacity);
    std::fill(buffer, buffer + cleared, TextVertex{});
    const size_t characters = std::min<size_t>(length, capacity / kVerticesPerCharacter);
    const int64_t screenWidth = m_renderer->BackBufferDesc().Width;
    int64_t pen = x;
    size_t written = 0;
    while (written < characters) {
        const auto c = static_cast<uint8_t>(text[written]);
        pen = WriteQuad(c, pen, y, colour, buffer + written * kVerticesPerCharacter);
        ++written;
        // The glyph that crosses the edge is still written. Example: at a screen width of 640 with
        // x = 630 and 8-pixel glyphs, the pens are 638 and then 646, so 12 vertices are returned.
        if (pen > screenWidth) break;
    }
    return static_cast<uint32_t>(written * kVerticesPerCharacter);
}
