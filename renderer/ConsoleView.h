#pragma once
#include "Engine/core/Console.h"
#include "renderer/BitmapFont.h"
#include "renderer/DrawItems.h"
#include <cstdint>
#include <vector>

class CZPH_Renderer;

// The engine console on screen: a translucent panel over the top half of the screen with a border, the newest
// output lines and the input line, scrollable by lines. The vertices are rebuilt in place on every refresh;
// drawing only queues the three descriptions, which point into the view's own arrays.
class CZPH_ConsoleView : public CZPH_Console {
public:
    static constexpr uint16_t kStageShader = 6;
    static constexpr uint32_t kBorderVertices = 10;

    CZPH_ConsoleView() = default;
    ~CZPH_ConsoleView() override;

    // Loads the font and lays the panel out for the back buffer; 0, or E_FAIL (no vertex array) when the
    // font cannot be had.
    plat::HRESULT Init(CZPH_Renderer* renderer, const char* fontFile, const char* textureName,
                       const char* userShaderName);
    void SetColours(uint32_t input, uint32_t text, uint32_t background);
    // Lays out the visible output lines and the input line; with resetScroll the newest lines are shown.
    int32_t Refresh(int32_t resetScroll) override;
    void ScrollUp();     // one line towards older output, never past the oldest
    void ScrollDown();   // one line towards newer output
    void Draw();

    const CZPH_Font& Font() const { return m_font; }
    uint32_t VisibleLines() const { return m_visibleLines; }
    uint32_t VertexCapacity() const { return m_vertexCapacity; }
    int32_t ScrollOffset() const { return m_scrollOffset; }
    float PanelHeight() const { return m_panelHeight; }
    const DrawDesc& TextDesc() const { return m_textDesc; }
    const DrawDesc& BorderDesc() const { return m_borderDesc; }
    const DrawDesc& BackgroundDesc() const { return m_backgroundDesc; }

private:
    CZPH_Font m_font;
    DrawDesc m_textDesc, m_borderDesc, m_backgroundDesc;
    TextVertex m_border[kBorderVertices] = {};
    std::vector<TextVertex> m_vertices;   // 6 background vertices, then the text; empty until Init succeeds
    uint32_t m_textColour = 0;
    uint32_t m_inputColour = 0;
    uint32_t m_backgroundColour = 0;
    uint32_t m_visibleLines = 0;
    uint32_t m_vertexCapacity = 0;
    int32_t m_scrollOffset = 0;           // lines back from the newest
    float m_panelHeight = 0;
};
