/*
 * Creates, tracks and rebuilds Direct3D 9 vertex/index buffer pairs and render target surfaces for
 * the renderer. Buffer and target records are listed in m_buffers and m_targets; releasing one
 * frees its device objects and drops the pointer from the list without deleting the record. Around
 * a device reset, ReleaseBuffersForReset and ReleaseRenderTargetSurfaces run before it, and
 * RecreateBuffers and RecreateRenderTargets run after it. SetRenderTarget saves the back buffer
 * and depth surface on the first switch away from them, and RestoreRenderTarget puts them back and
 * releases those saved references.
 */
#include "Engine/core/DebugPrint.h"
#include "platform/gfx/D3DX.h"
#include "renderer/Renderer.h"
#include <algorithm>

using namespace plat;

namespace {

// Nulls the pointer after releasing it, so a second call on the same slot does nothing.
template <typename T> void ReleaseInto(T*& pointer) {
    if (pointer) pointer->Release();
    pointer = nullptr;
}

// Removes only the first occurrence and returns false when the record is not listed.
template <typename T> bool Unlist(std::vector<T*>& list, T* record) {
    const auto found = std::find(list.begin(), list.end(), record);
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

// A slot flagged as never created is left untouched.
void ReleaseBufferPair(GeometryBuffer* buffer) {
    if (!(buffer->flags & kGeometryNoVB)) ReleaseInto(buffer->vertexBuffer);
    if (!(buffer->flags & kGeometryNoIB)) ReleaseInto(buffer->indexBuffer);
}

void ReleaseTargetSurfaces(RenderTarget* target) {
    if (target->flags & kTargetColour) ReleaseInto(target->colour);
    if (target->flags & kTargetDepth) ReleaseInto(target->depth);
}

// Uses multisample quality 0. The surface is lockable only when kTargetLockable is set.
HRESULT MakeColourSurface(IDirect3DDevice9* device, RenderTarget* target) {
    return device->CreateRenderTarget(target->width, target->height, static_cast<D3DFORMAT>(target->colourFormat),
                                      static_cast<D3DMULTISAMPLE_TYPE>(target->multisampleType), 0,
                                      (target->flags & kTargetLockable) ? TRUE : FALSE, &target->colour, nullptr);
}

HRESULT MakeDepthSurface(IDirect3DDevice9* device, RenderTarget* target) {
    return device->CreateDepthStencilSurface(target->width, target->height, static_cast<D3DFORMAT>(target->depthFormat),
                                             static_cast<D3DMULTISAMPLE_TYPE>(target->multisampleType), 0, TRUE,
                                             &target->depth, nullptr);
}

} // namespace

HRESULT CZPH_Renderer::CreateBuffers(GeometryBuffer* buffer, bool list) {
    // A buffer flagged with both NoVB and NoIB has nothing to create, so it is rejected.
    if (!m_device || !buffer || (buffer->flags & kGeometryNoVB && buffer->flags & kGeometryNoIB)) return E_FAIL;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    // System memory is used when the buffer asks for it or when the device lacks hardware
    // transform and lighting; managed memory only when neither applies. Only default-pool buffers
    // are marked for rebuilding after a reset.
    if (buffer->flags & kGeometrySystemMemory || !(m_caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)) pool = D3DPOOL_SYSTEMMEM;
    else if (buffer->flags & kGeometryManaged) pool = D3DPOOL_MANAGED;
    buffer->recreateOnReset = pool == D3DPOOL_DEFAULT ? 1 : 0;

    if (!(buffer->flags & kGeometryNoVB)) {
        // For example, a stride of 44 with 1000 vertices gives 44000 bytes.
        buffer->vertexBytes = buffer->stride * buffer->vertexCount;
        DWORD usage = D3DUSAGE_WRITEONLY;
        if (buffer->flags & kGeometryDynamicVB) usage |= D3DUSAGE_DYNAMIC;
        if (buffer->flags & kGeometrySoftwareProcessing) usage |= D3DUSAGE_SOFTWAREPROCESSING;
        // Cleared first, so a failed create leaves null rather than an old pointer.
        buffer->vertexBuffer = nullptr;
        const HRESULT hr = m_device->CreateVertexBuffer(buffer->vertexBytes, usage, buffer->fvf, pool, &buffer->vertexBuffer, nullptr);
        if (FAILED(hr) || !buffer->vertexBuffer) {
            CZPH_LogWriter::Message(&g_RendererLog, 0, "Error Creating Vertex Buffer: (%s)", DXGetErrorString9A(hr));
            return E_FAIL;
        }
        // Initial data is copied whole. If the copy fails, the new buffer is released so no
        // half-filled buffer is kept.
        if (buffer->vertexData && FAILED(FillVB(buffer->vertexBuffer, buffer->vertexData, 0, buffer->vertexBytes, false))) {
            ReleaseInto(buffer->vertexBuffer);
            return E_FAIL;
        }
    }
    if (!(buffer->flags & kGeometryNoIB)) {
        const DWORD usage = D3DUSAGE_WRITEONLY | (buffer->flags & kGeometryDynamicIB ? D3DUSAGE_DYNAMIC : 0);
        buffer->indexBuffer = nullptr;
        // Indices are 16-bit, two bytes each; 3000 indices need 6000 bytes.
        const HRESULT hr = m_device->CreateIndexBuffer(buffer->indexCount * 2, usage, D3DFMT_INDEX16, pool, &buffer->indexBuffer, nullptr);
        if (FAILED(hr) || !buffer->indexBuffer) {
            CZPH_LogWriter::Message(&g_RendererLog, 0, "Error Creating Index Buffer: (%s)", DXGetErrorString9A(hr));
            // The vertex buffer is released as well, so a failure leaves neither buffer alive.
            ReleaseInto(buffer->vertexBuffer);
            return E_FAIL;
        }
        if (buffer->indexData && FAILED(FillIB(buffer->indexBuffer, buffer->indexData, 0, buffer->indexCount * 2, false))) {
            ReleaseInto(buffer->vertexBuffer);
            ReleaseInto(buffer->indexBuffer);
            return E_FAIL;
        }
    }
    // RecreateBuffers passes false so a record is not listed twice.
    if (list) m_buffers.push_back(buffer);
    return 0;
}

// Frees the buffers even when the record is not listed, but reports E_FAIL in that case.
HRESULT CZPH_Renderer::ReleaseBuffers(GeometryBuffer* buffer) {
    if (!buffer) return E_FAIL;
    ReleaseBufferPair(buffer);
    return Unlist(m_buffers, buffer) ? 0 : E_FAIL;
}

HRESULT CZPH_Renderer::CreateDynamicBuffer() {
    m_dynamicBuffer = std::make_unique<GeometryBuffer>();
    m_dynamicBuffer->vertexCount = static_cast<uint32_t>(m_settings.dynamicVertexCount);
    m_dynamicBuffer->indexCount = static_cast<uint32_t>(m_settings.dynamicIndexCount);
    // Both buffers are dynamic and listed, so they are released and rebuilt across device resets.
    m_dynamicBuffer->flags = kGeometryDynamicVB | kGeometryDynamicIB;
    m_dynamicBuffer->stride = 44;
    if (SUCCEEDED(CreateBuffers(m_dynamicBuffer.get(), true))) return 0;
    // Dynamic items are skipped without it rather than drawn from a buffer that does not exist.
    m_dynamicBuffer.reset();
    CZPH_LogWriter::Message(&g_RendererLog, 0, "%s", "Failed to create Dynamic Vertex Buffer!\n");
    return E_FAIL;
}

// Only default-pool buffers are released; managed and system-memory buffers survive a reset.
void CZPH_Renderer::ReleaseBuffersForReset() {
    for (GeometryBuffer* buffer : m_buffers)
        if (buffer->recreateOnReset) ReleaseBufferPair(buffer);
}

// Stops at the first failure, and buffers rebuilt before it stay rebuilt.
HRESULT CZPH_Renderer::RecreateBuffers() {
    for (GeometryBuffer* buffer : m_buffers)
        if (buffer->recreateOnReset && FAILED(CreateBuffers(buffer, false))) return E_FAIL;
    return 0;
}

void CZPH_Renderer::ReleaseAllBuffers() {
    while (!m_buffers.empty()) ReleaseBuffers(m_buffers.front());
}

// Creates colour then depth. If depth fails, the colour surface is released and the target is
// unlisted, which does nothing if it was never listed.
HRESULT CZPH_Renderer::CreateRenderTarget(RenderTarget* target, bool list) {
    if (!m_device || !target) return E_FAIL;
    if (target->flags & kTargetColour) {
        const HRESULT hr = MakeColourSurface(m_device, target);
        if (FAILED(hr)) return hr;
    }
    if (target->flags & kTargetDepth) {
        const HRESULT hr = MakeDepthSurface(m_device, target);
        if (FAILED(hr)) {
            ReleaseRenderTarget(target, true);
            return hr;
        }
    }
    if (list) m_targets.push_back(target);
    return 0;
}

HRESULT CZPH_Renderer::SetRenderTarget(RenderTarget* target) {
    if (!m_device || !target) return E_FAIL;
    // A failure leaves the device drawing where it drew and gives back the references this call took, so a
    // later device reset is not refused for a back buffer still held.
    const bool first = !m_currentTarget;
    if (first) {
        m_device->GetRenderTarget(0, &m_savedBackBuffer);
        m_device->GetDepthStencilSurface(&m_savedDepth);
    }
    D3DVIEWPORT9 viewport;
    m_device->GetViewport(&viewport);   // a colour switch resets it to the new surface
    HRESULT hr = m_device->SetRenderTarget(0, target->colour);
    if (FAILED(hr)) {
        DebugPrint("ERROR:: Error changing render target! (%u)", static_cast<uint32_t>(hr));
        if (first) ForgetSavedSurfaces();
        return hr;
    }
    hr = m_device->SetDepthStencilSurface(target->depth);
    if (FAILED(hr)) {
        DebugPrint("ERROR:: Error changing Depth Stencil Surface! (%u)", static_cast<uint32_t>(hr));
        // Points the device back at the previous colour surface: the saved back buffer on a first
        // switch, otherwise the current target's colour.
        m_device->SetRenderTarget(0, first ? m_savedBackBuffer : m_currentTarget->colour);
        m_device->SetViewport(&viewport);
        if (first) ForgetSavedSurfaces();
        return hr;
    }
    // Recorded only after both surfaces are set, so a failed switch keeps the previous target
    // current.
    m_currentTarget = target;
    return 0;
}

// Does nothing when no target is set, since saved surfaces exist only after a successful
// SetRenderTarget.
void CZPH_Renderer::RestoreRenderTarget() {
    if (!m_currentTarget) return;
    m_device->SetRenderTarget(0, m_savedBackBuffer);
    m_device->SetDepthStencilSurface(m_savedDepth);
    ForgetSavedSurfaces();
}

// Drops the references taken by GetRenderTarget and GetDepthStencilSurface, and marks the back
// buffer as current again.
void CZPH_Renderer::ForgetSavedSurfaces() {
    ReleaseInto(m_savedBackBuffer);
    ReleaseInto(m_savedDepth);
    m_currentTarget = nullptr;
}

void CZPH_Renderer::ReleaseRenderTarget(RenderTarget* target, bool unlist) {
    if (!target) return;
    ReleaseTargetSurfaces(target);
    if (unlist) Unlist(m_targets, target);
}

// Records stay listed so RecreateRenderTargets can rebuild them after the reset.
void CZPH_Renderer::ReleaseRenderTargetSurfaces() {
    for (RenderTarget* target : m_targets) ReleaseTargetSurfaces(target);
}

void CZPH_Renderer::RecreateRenderTargets() {
    // i advances only for a kept target; erasing shifts the next target into slot i. A target
    // whose depth surface cannot be remade loses both surfaces and is unlisted.
    for (size_t i = 0; i < m_targets.size();) {
        RenderTarget* target = m_targets[i];
        const HRESULT hr = target->flags & kTargetColour ? MakeColourSurface(m_device, target) : 0;
        if (SUCCEEDED(hr) && target->flags & kTargetDepth && FAILED(MakeDepthSurface(m_device, target))) {
            ReleaseTargetSurfaces(target);
            m_targets.erase(m_targets.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}
