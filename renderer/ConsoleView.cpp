/*
 * Builds and maintains the console panel's geometry. Init loads the font, sizes the panel to the
 * rows that fit in half the back buffer and points three draw descriptions at the view's own
 * arrays. SetColours paints the background and border vertices. Refresh rewrites the text quads
 * after the six background vertices, and the scroll calls move the offset and then refresh. Draw
 * only queues the descriptions. SetColours must come after Init, because Init rebuilds every
 * corner with colour 0.
 */
#include "renderer/ConsoleView.h"
#include "renderer/Renderer.h"
#include <algorithm>
#include <cmath>
#include <cstring>

using namespace plat;

namespace {

constexpr uint32_t kLineCharacters = 127;                               // of an output line, shown
// Room for 128 characters per output row at 6 vertices each, 768 vertices, though Refresh passes
// at most 127 characters.
constexpr uint32_t kLineVertices = (kLineCharacters + 1) * kVerticesPerCharacter;
constexpr uint32_t kBackgroundVertices = 6;
constexpr int32_t kTextLeft = 5;

DrawDesc PanelDesc(D3DPRIMITIVETYPE type, TextVertex* vertices, const CZPH_UserShader* shader) {
    DrawDesc desc;
    desc.primitiveType = type;
    desc.vertices = vertices;
    desc.stageShader = CZPH_ConsoleView::kStageShader;
    desc.fvf = kTextVertexFVF;
    desc.stride = sizeof(TextVertex);
    desc.userShader = shader;
    return desc;
}

// A corner at depth 0 and rhw 1, with colour 0 and no texture coordinates; SetColours fills the
// colour in later.
TextVertex Corner(float x, float y) { return {x, y, 0, 1, 0, 0, 0}; }

} // namespace

CZPH_ConsoleView::~CZPH_ConsoleView() { m_font.Release(); }

HRESULT CZPH_ConsoleView::Init(CZPH_Renderer* renderer, const char* fontFile, const char* textureName,
                               const char* userShaderName) {
    // The descriptions point into the old array: none may be drawn from it once it is freed.
    m_vertices.clear();
    // shrink_to_fit frees the old array. A failed Load then leaves the vector empty, and Draw,
    // Refresh and SetColours all check for that.
    m_vertices.shrink_to_fit();
    m_textDesc = m_borderDesc = m_backgroundDesc = DrawDesc{};
    m_font.SetRenderer(renderer);
    if (FAILED(m_font.Load(fontFile, textureName, userShaderName))) return E_FAIL;

    const uint32_t lineHeight = m_font.LineHeight();
    const uint32_t rowPitch = lineHeight + 2;
    const D3DSURFACE_DESC& screen = renderer->BackBufferDesc();
    // Half the back buffer in rows of lineHeight + 2. A 768-pixel-high screen with 16-pixel lines
    // gives 384 / 18 = 21 lines, a 381-pixel panel and 21 × 768 + 6 = 16134 vertices.
    m_visibleLines = screen.Height / 2 / rowPitch;
    m_panelHeight = static_cast<float>(rowPitch * m_visibleLines + 3);
    m_vertexCapacity = m_visibleLines * kLineVertices + kBackgroundVertices;
    m_vertices.assign(m_vertexCapacity, TextVertex{});

    const CZPH_UserShader* shader = m_font.UserShader();
    // The text starts after the six background vertices, so both descriptions share one array; the
    // border uses m_border instead.
    m_textDesc = PanelDesc(D3DPT_TRIANGLELIST, m_vertices.data() + kBackgroundVertices, shader);
    m_textDesc.textures.textures[0] = m_font.Texture();
    m_textDesc.textures.count = 1;
    m_borderDesc = PanelDesc(D3DPT_LINELIST, m_border, shader);
    m_borderDesc.vertexCount = kBorderVertices;
    m_borderDesc.primitiveCount = kBorderVertices / 2;
    m_backgroundDesc = PanelDesc(D3DPT_TRIANGLELIST, m_vertices.data(), shader);
    m_backgroundDesc.vertexCount = kBackgroundVertices;
    m_backgroundDesc.primitiveCount = 2;

    // Converted through int64_t so that a zero width gives −1 rather than wrapping the unsigned
    // value.
    const auto r = static_cast<float>(static_cast<int64_t>(screen.Width) - 1), b = m_panelHeight;
    // A line across the panel, level with the top of the input line.
    const float separator = b - static_cast<float>(lineHeight) - 1;
    const TextVertex background[kBackgroundVertices] = {Corner(0, 0), Corner(r, 0), Corner(0, b),
                                                        Corner(0, b), Corner(r, 0), Corner(r, b)};
    std::copy(std::begin(background), std::end(background), m_vertices.begin());
    const TextVertex border[kBorderVertices] = {Corner(0, 0), Corner(r, 0), Corner(r, 0), Corner(r, b),
                                                Corner(r, b), Corner(0, b), Corner(0, b), Corner(0, 0),
                                                Corner(0, separator), Corner(r, separator)};
    // The corners carry colour 0 at this point, so background and border colours set before Init
    // do not reach the panel.
    std::copy(std::begin(border), std::end(border), m_border);
    return 0;
}

void CZPH_ConsoleView::SetColours(uint32_t input, uint32_t text, uint32_t background) {
    m_inputColour = input;
    m_textColour = text;
    m_backgroundColour = background;
    // The background is coloured only once Init has built it, while the border lives in m_border
    // and is always recoloured.
    if (!m_vertices.empty())
        for (uint32_t i = 0; i < kBackgroundVertices; ++i) m_vertices[i].colour = background;
    for (TextVertex& v : m_border) v.colour = text;
}

int32_t CZPH_ConsoleView::Refresh(int32_t resetScroll) {
    if (resetScroll) m_scrollOffset = 0;
    if (m_vertices.empty()) return 0;
    const uint32_t lineHeight = m_font.LineHeight();
    const int64_t lines = static_cast<int64_t>(OutputCount());
    const int64_t first = lines - m_scrollOffset - m_visibleLines;
    uint32_t written = kBackgroundVertices;
    uint32_t shown = 0;
    for (int64_t i = std::max<int64_t>(first, 0); i < lines && shown < m_visibleLines && written < m_vertexCapacity; ++i) {
        // Copies at most 127 characters into a zeroed buffer, so longer lines are cut and always
        // terminated.
        char line[kLineCharacters + 1] = {};
        std::strncpy(line, OutputLine(static_cast<size_t>(i)), kLineCharacters);
        const auto y = static_cast<int32_t>(1 + shown * lineHeight);
        written += m_font.BuildTextVertices(kTextLeft, y, line, m_textColour, m_vertices.data() + written,
                                            m_vertexCapacity - written);
        ++shown;
    }
    // The top of the input line: with a 381-pixel panel and 16-pixel lines, 381 − 16 − 1 = 364,
    // the same height as the separator.
    const int32_t inputTop = static_cast<int32_t>(std::trunc(m_panelHeight)) - static_cast<int32_t>(lineHeight) - 1;
    // Bounded by the capacity left over; BuildTextVertices fits at most capacity / 6 characters.
    written += m_font.BuildTextVertices(kTextLeft, inputTop, InputLine(), m_inputColour, m_vertices.data() + written,
                                        m_vertexCapacity - written);
    m_textDesc.vertexCount = written - kBackgroundVertices;
    // Each character adds 6 vertices, two triangles, after the 6 background ones, so written / 3 −
    // 2 equals (written − 6) / 3.
    m_textDesc.primitiveCount = written / 3 - 2;
    return 0;
}

void CZPH_ConsoleView::ScrollUp() {
    const int64_t lines = static_cast<int64_t>(OutputCount());
    const int64_t visible = m_visibleLines;
    // With fewer lines than the panel shows, there is nothing older to bring in: the offset stays at 0.
    if (m_scrollOffset + visible >= lines) m_scrollOffset = static_cast<int32_t>(std::max<int64_t>(lines - visible, 0));
    else ++m_scrollOffset;
    Refresh(0);
}

void CZPH_ConsoleView::ScrollDown() {
    if (m_scrollOffset <= 0) return;
    --m_scrollOffset;
    Refresh(0);
}

void CZPH_ConsoleView::Draw() {
    // A view without its panel (Init failed or never ran) has nothing to draw.
    if (m_vertices.empty()) return;
    CZPH_Renderer* renderer = m_font.Renderer();
    // Queued as background, then text, then border, with the text left out when empty. The
    // descriptions are members, so they outlive this call.
    renderer->QueueScreenItem(&m_backgroundDesc);
    if (m_textDesc.vertexCount) renderer->QueueScreenItem(&m_textDesc);
    renderer->QueueScreenItem(&m_borderDesc);
}
