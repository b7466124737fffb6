/*
 * Copies the presented frame into a system-memory A8R8G8B8 surface and returns it either as a
 * pixel vector or as a BMP, TGA or JPG file, chosen by the path's extension. CaptureFrontBuffer
 * serves both callers, and each caller releases the surface it gets.
 */
#include "Engine/core/PathNames.h"
#include "diag/JpegWriter.h"
#include "Engine/core/TextUtils.h"
#include "platform/gfx/D3DX.h"
#include "renderer/ImageFiles.h"
#include "renderer/Renderer.h"

using namespace plat;

// A system-memory copy of the presented frame, at its size; null when it cannot be had.
IDirect3DSurface9* CZPH_Renderer::CaptureFrontBuffer() {
    if (!m_device) return nullptr;
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(m_device->CreateOffscreenPlainSurface(m_backBufferDesc.Width, m_backBufferDesc.Height, D3DFMT_A8R8G8B8,
                                                     D3DPOOL_SYSTEMMEM, &surface, nullptr)))
        return nullptr;
    if (FAILED(m_device->GetFrontBufferData(0, surface))) {
        surface->Release();
        return nullptr;
    }
    return surface;
}

std::vector<uint8_t> CZPH_Renderer::CaptureScreen(uint32_t* width, uint32_t* height) {
    *width = m_backBufferDesc.Width;
    *height = m_backBufferDesc.Height;
    // An empty vector means the capture or conversion failed, while width and height were already
    // set from the back buffer either way.
    std::vector<uint8_t> pixels;
    IDirect3DSurface9* surface = CaptureFrontBuffer();
    if (!surface) return pixels;
    if (FAILED(SurfaceToA8R8G8B8(surface, pixels))) pixels.clear();
    surface->Release();
    return pixels;
}

HRESULT CZPH_Renderer::SaveScreenshot(const char* path) {
    IDirect3DSurface9* surface = CaptureFrontBuffer();
    if (!surface) return E_FAIL;
    char ext[16] = {};
    GetFileExt(path, ext, sizeof ext);
    bool written = false;
    // Extensions are compared without case, and any extension other than these three leaves
    // written false, so the method returns E_FAIL.
    if (CompareNoCase(ext, "BMP") == 0) {
        written = SUCCEEDED(D3DXSaveSurfaceToFileA(path, D3DXIFF_BMP, surface, nullptr, nullptr));
    } else if (CompareNoCase(ext, "TGA") == 0) {
        written = SUCCEEDED(SaveSurfaceTGA(m_device, surface, path));
    } else if (CompareNoCase(ext, "JPG") == 0) {
        std::vector<uint8_t> pixels;
        if (SUCCEEDED(SurfaceToA8R8G8B8(surface, pixels))) {
            // Blue, green, red, alpha pixels become red, green, blue ones in place.
            const size_t count = pixels.size() / 4;
            // Rewriting the same buffer works because pixel i writes bytes 3i to 3i+2, never past
            // its own read at 4i+2: pixel 1 reads 4 to 6 before writing 3 to 5, and pixel 2's
            // bytes 8 to 10 are still untouched.
            for (size_t i = 0; i < count; ++i) {
                const uint8_t b = pixels[i * 4], g = pixels[i * 4 + 1], r = pixels[i * 4 + 2];
                pixels[i * 3] = r;
                pixels[i * 3 + 1] = g;
                pixels[i * 3 + 2] = b;
            }
            // The loop has packed width*height*3 RGB bytes at the front, and only a return of 1
            // counts as written.
            written = JpegWriteRGB(path, pixels.data(), m_backBufferDesc.Width, m_backBufferDesc.Height, 1, 100) == 1;
        }
    }
    surface->Release();
    return written ? 0 : E_FAIL;
}
