#pragma once
#include "renderer/DrawItems.h"

#include <cstdint>

class CZPH_Renderer;

// One textured rectangle in screen pixels (pre-transformed vertices), drawn into whatever pass and with
// whatever texture factor the renderer has when it is queued. Its rectangle and fill survive Release.
class CMVL_ScreenImage {
public:
    static constexpr uint32_t kFvf = plat::D3DFVF_XYZRHW | plat::D3DFVF_DIFFUSE | plat::D3DFVF_TEX1;   // 0x144

    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };

    CMVL_ScreenImage();
    virtual ~CMVL_ScreenImage() { Release(); }
    CMVL_ScreenImage(const CMVL_ScreenImage&) = delete;
    CMVL_ScreenImage& operator=(const CMVL_ScreenImage&) = delete;

    // Releases what was loaded, then takes the texture into slot 0 and the user shader (none when the name
    // is null or empty, or the shader cannot be had). 1 when loaded; 0 without a renderer or a texture.
    // The fourth argument is not used.
    int32_t Load(CZPH_Renderer* renderer, const char* texture, const char* userShader, int32_t unused,
                 uint16_t stageShader);
    void Release();

    void SetRectXYWH(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetRect(const int32_t* rect);      // left, top, right, bottom; null changes nothing
    // The quad over the whole rectangle with the whole texture.
    void BuildQuad();
    // Shows the image filled to the fraction (held to 0..1): from the left edge, or upward from the bottom
    // when vertical. Without stretch the texture is cut at the fill line; with it the whole texture is
    // squeezed into the filled part.
    void SetFill(float fraction, int32_t stretch, int32_t vertical);
    // Queues the image when loaded; the argument is not used.
    void Draw(int32_t unused);

    // A description drawing the four vertices as two triangles (indices 0 3 2, 0 2 1), without textures.
    static void DescribeQuad(DrawDesc& desc, Vertex* vertices, uint16_t* indices);

    bool IsLoaded() const { return m_loaded != 0; }
    const Vertex* Vertices() const { return m_vertices; }
    const DrawDesc& Description() const { return m_desc; }

private:
    Vertex m_vertices[4];
    uint16_t m_indices[6];
    DrawDesc m_desc;
    int32_t m_rect[4] = {};                 // left, top, right, bottom
    int32_t m_loaded = 0;
    CZPH_Renderer* m_renderer = nullptr;
    CZPH_UserShader* m_userShader = nullptr;
};

// The loading screen's four images, drawn background, picture, bar frame, progress bar while the flag is
// set and no scene is loaded.
struct CMVL_LoadingScreen {
    int32_t active = 0;
    CMVL_ScreenImage background;
    CMVL_ScreenImage picture;
    CMVL_ScreenImage progressBar;
    CMVL_ScreenImage barFrame;
};
