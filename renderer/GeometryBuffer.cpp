/*
 * Copies CPU data into Direct3D vertex and index buffers. Both entry points share one template,
 * which reads the buffer's description, checks the range, locks with flags chosen by dynamism and
 * offset, copies and unlocks. Failures are logged with the device's error string and returned as
 * E_FAIL.
 */
#include "renderer/GeometryBuffer.h"
#include "platform/gfx/D3DX.h"
#include "renderer/Renderer.h"
#include <cstring>

using namespace plat;

namespace {

// A dynamic fill at offset 0 gets a fresh buffer; later NOOVERWRITE fills are not waited for, so
// appends must avoid ranges already drawn from.
DWORD FillLockFlags(uint32_t offset, bool dynamic) {
    if (!dynamic) return 0;
    return offset == 0 ? D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK : D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
}

// Both buffer kinds lock, unlock and describe themselves alike; only their descriptions differ in type.
template <typename Buffer, typename Desc>
HRESULT Fill(Buffer* buffer, const void* data, uint32_t offset, uint32_t bytes, bool dynamic, const char* line) {
    Desc desc{};
    HRESULT hr = buffer ? buffer->GetDesc(&desc) : D3DERR_INVALIDCALL;
    // Checked before locking: the copy must never run past the buffer.
    if (SUCCEEDED(hr) && (offset > desc.Size || bytes > desc.Size - offset || (bytes && !data))) hr = D3DERR_INVALIDCALL;
    void* target = nullptr;
    if (SUCCEEDED(hr)) hr = buffer->Lock(offset, bytes, &target, FillLockFlags(offset, dynamic));
    if (FAILED(hr)) {
        CZPH_LogWriter::Message(&g_RendererLog, 0, line, DXGetErrorString9A(hr));
        return E_FAIL;
    }
    if (bytes) std::memcpy(target, data, bytes);
    buffer->Unlock();
    return 0;
}

} // namespace

HRESULT FillVB(IDirect3DVertexBuffer9* buffer, const void* data, uint32_t offset, uint32_t bytes, bool dynamic) {
    return Fill<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>(buffer, data, offset, bytes, dynamic,
                                                              "Error Filling Vertex Buffer! (%s)\n");
}

HRESULT FillIB(IDirect3DIndexBuffer9* buffer, const void* data, uint32_t offset, uint32_t bytes, bool dynamic) {
    return Fill<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>(buffer, data, offset, bytes, dynamic,
                                                            "Error Filling Index Buffer! (%s)\n");
}
