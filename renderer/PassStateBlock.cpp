/*
 * Sends a PassStateBlock to the device, mostly through the renderer's state cache. Settings that
 * depend on a parent switch (z write and function, fog colour and range, the stencil operations)
 * are sent only when that switch is set in the same block. The vertex processing mode and the
 * viewport go straight to the device, and the viewport is skipped while a render target other than
 * the back buffer is bound. Apply ends by clamping the projection level and handing the result to
 * the cache as its base states.
 */
#include "renderer/PassStateBlock.h"
#include "renderer/Renderer.h"
#include <bit>

using namespace plat;

namespace {

// Mode 1 turns a switch on, mode 2 off, mode 0 leaves it.
void Switch(CZPH_RenderStateCache& cache, D3DRENDERSTATETYPE state, int32_t mode) {
    if (mode == PassStateBlock::kSet) cache.SetRenderState(state, TRUE);
    if (mode == PassStateBlock::kOff) cache.SetRenderState(state, FALSE);
}

// Only kSet sends the value; kOff does nothing here, so a mode of 2 on ambient, fill, shade, cull,
// z function or fog colour leaves the device unchanged.
void SetWhen(CZPH_RenderStateCache& cache, D3DRENDERSTATETYPE state, int32_t mode, DWORD value) {
    if (mode == PassStateBlock::kSet) cache.SetRenderState(state, value);
}

// All six fields are compared exactly, floats included, so any difference at all makes the caller
// set the viewport.
bool SameViewport(const D3DVIEWPORT9& a, const D3DVIEWPORT9& b) {
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.MinZ == b.MinZ && a.MaxZ == b.MaxZ;
}

// A pass drawn into a render target keeps the viewport the target gave.
bool DrawsIntoRenderTarget(IDirect3DDevice9* device) {
    // Both getters add a reference, which is released below. If either call fails its pointer
    // stays null, and two nulls compare equal, so the pass is then treated as drawing to the back
    // buffer.
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &target);
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    const bool other = target != back;
    if (target) target->Release();
    if (back) back->Release();
    return other;
}

} // namespace

void PassStateBlock::Apply(CZPH_Renderer& renderer) const {
    CZPH_RenderStateCache& cache = renderer.StateCache();
    IDirect3DDevice9* device = renderer.Device();
    // Switching lighting off skips the light loop, so light modes are ignored then; with kKeep the
    // lights are still sent.
    if (lightingMode == kOff) {
        cache.SetRenderState(D3DRS_LIGHTING, FALSE);
    } else {
        if (lightingMode == kSet) cache.SetRenderState(D3DRS_LIGHTING, TRUE);
        for (int32_t i = 0; i < kLights; ++i) {
            if (lightModes[i] == kSet) {
                cache.SetLight(static_cast<uint32_t>(i), lights[i]);
                cache.LightEnable(static_cast<uint32_t>(i), true);
            } else if (lightModes[i] == kOff) {
                cache.LightEnable(static_cast<uint32_t>(i), false);
            }
        }
    }
    SetWhen(cache, D3DRS_AMBIENT, ambientMode, ambient);
    SetWhen(cache, D3DRS_FILLMODE, fillMode, fill);
    SetWhen(cache, D3DRS_SHADEMODE, shadeMode, shade);
    SetWhen(cache, D3DRS_CULLMODE, cullMode, cull);
    Switch(cache, D3DRS_ZENABLE, zMode);
    // With zMode kKeep or kOff, the block's z write and z function settings are not sent.
    if (zMode == kSet) {
        Switch(cache, D3DRS_ZWRITEENABLE, zWriteMode);
        SetWhen(cache, D3DRS_ZFUNC, zFuncMode, zFunc);
    }
    Switch(cache, D3DRS_FOGENABLE, fogMode);
    if (fogMode == kSet) {
        SetWhen(cache, D3DRS_FOGCOLOR, fogColourMode, fogColour);
        // Render states take DWORDs, so the float start and end are sent as their raw bits. The
        // range settings go as a group, and range fog is only ever switched on here.
        if (fogRangeMode == kSet) {
            cache.SetRenderState(D3DRS_FOGVERTEXMODE, fogVertexMode);
            cache.SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(fogStart));
            cache.SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(fogEnd));
            cache.SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
        }
    }
    Switch(cache, D3DRS_SPECULARENABLE, specularMode);
    Switch(cache, D3DRS_STENCILENABLE, stencilMode);
    if (stencilMode == kSet) {
        cache.SetRenderState(D3DRS_STENCILFAIL, stencilFail);
        cache.SetRenderState(D3DRS_STENCILZFAIL, stencilZFail);
        cache.SetRenderState(D3DRS_STENCILPASS, stencilPass);
        cache.SetRenderState(D3DRS_STENCILFUNC, stencilFunc);
        cache.SetRenderState(D3DRS_STENCILREF, stencilRef);
        cache.SetRenderState(D3DRS_STENCILMASK, stencilMask);
        cache.SetRenderState(D3DRS_STENCILWRITEMASK, stencilWriteMask);
    }
    // kSet selects software vertex processing, kOff hardware.
    if (device && vertexProcessingMode != kKeep) device->SetSoftwareVertexProcessing(vertexProcessingMode == kSet);
    if (vertexBlendMode == kSet) cache.SetRenderState(D3DRS_VERTEXBLEND, vertexBlend);
    if (vertexBlendMode == kOff) cache.SetRenderState(D3DRS_VERTEXBLEND, 0);
    Switch(cache, D3DRS_INDEXEDVERTEXBLENDENABLE, indexedVertexBlendMode);
    if (device && viewportMode != kKeep && !DrawsIntoRenderTarget(device)) {
        // kOff restores the renderer's own viewport; kSet uses the block's.
        const D3DVIEWPORT9& wanted = viewportMode == kSet ? viewport : renderer.Viewport();
        D3DVIEWPORT9 present;
        if (FAILED(device->GetViewport(&present)) || !SameViewport(present, wanted)) device->SetViewport(&wanted);
    }
    // The unsigned cast turns a negative level into a huge value, so one test clamps both cases:
    // -1 becomes 4294967295, which is above 9, so 9 is used; 4 stays 4.
    cache.SetProjectionLevel(static_cast<uint32_t>(projectionLevel) > 9 ? 9 : projectionLevel);
    // This comes last so that the base states include everything the block just sent.
    cache.TakeBaseStates();
}
