/*
 * Creates and frees the renderer's two vertex shader objects and one pixel effect, and maps
 * selectors to them: 1 and 2 for vertex shaders, 1 for the effect, null for anything else.
 */
#include "renderer/Renderer.h"

using namespace plat;

namespace {

void Log(const char* text) { CZPH_LogWriter::Message(&g_RendererLog, 0, "%s", text); }

template <typename T> void ReleaseObject(std::unique_ptr<T>& object) {
    if (!object) return;
    object->Release();
    object.reset();
}

} // namespace

CZPH_VertexShader* CZPH_Renderer::VertexShaderObject(uint32_t selector) const {
    return selector == 1 || selector == 2 ? m_vertexShaders[selector - 1].get() : nullptr;
}

CZPH_PixelShader* CZPH_Renderer::PixelEffectObject(uint32_t selector) const {
    return selector == 1 ? m_pixelEffect.get() : nullptr;
}

HRESULT CZPH_Renderer::LoadVertexShaders() {
    // A skinning failure is remembered while loading goes on to the billboard shader, but a
    // billboard failure returns at once.
    m_vertexShaders[0] = std::make_unique<CZPH_SkinningVertexShader>();
    const HRESULT skinning = m_vertexShaders[0]->Load(this);
    Log(FAILED(skinning) ? "Failed to load Skinning Shader!\n" : "Skinning Shader Loaded!\n");
    m_vertexShaders[1] = std::make_unique<CZPH_BillboardVertexShader>();
    if (FAILED(m_vertexShaders[1]->Load(this))) {
        Log("Failed to load Billboard Shader!\n");
        return E_FAIL;
    }
    Log("Billboard Shader Loaded!\n");
    return FAILED(skinning) ? E_FAIL : 0;
}

void CZPH_Renderer::ReleaseVertexShaders() {
    // ReleaseObject skips empty slots and calls Release before deleting, so a second call does
    // nothing.
    ReleaseObject(m_vertexShaders[1]);
    ReleaseObject(m_vertexShaders[0]);
}

HRESULT CZPH_Renderer::LoadPixelShaders() {
    m_pixelEffect = std::make_unique<CZPH_BlurPixelShader>();
    if (FAILED(m_pixelEffect->Load(this))) {
        Log("ERROR::Blurring Pixel Shader not loaded!\n");
        return E_FAIL;
    }
    Log("Blurring Pixel Shader Loaded!\n");
    return 0;
}

void CZPH_Renderer::ReleasePixelShaders() { ReleaseObject(m_pixelEffect); }
