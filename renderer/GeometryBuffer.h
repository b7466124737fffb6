#pragma once
#include "platform/gfx/D3D9.h"
#include <cstdint>

// Flags of a GeometryBuffer.
inline constexpr uint32_t kGeometryDynamicVB = 0x01;
inline constexpr uint32_t kGeometryDynamicIB = 0x02;
inline constexpr uint32_t kGeometryNoIB = 0x04;
inline constexpr uint32_t kGeometryNoVB = 0x08;
inline constexpr uint32_t kGeometrySystemMemory = 0x10;
inline constexpr uint32_t kGeometryManaged = 0x20;
inline constexpr uint32_t kGeometrySoftwareProcessing = 0x40;

// A vertex and index buffer pair with the data it is filled from. The owner keeps the data alive while the
// buffer is listed with the renderer, which refills it from them after a device reset.
struct GeometryBuffer {
    plat::IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    plat::IDirect3DIndexBuffer9* indexBuffer = nullptr;
    uint32_t recreateOnReset = 0;   // 1 in the default pool, which a reset empties
    uint32_t flags = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;        // 16-bit indices
    const void* vertexData = nullptr;
    const void* indexData = nullptr;
    uint32_t fvf = 0;
    uint32_t stride = 0;
    uint32_t vertexBytes = 0;       // stride x vertex count, set at creation
};

// Flags of a RenderTarget.
inline constexpr uint32_t kTargetColour = 0x01;
inline constexpr uint32_t kTargetLockable = 0x02;
inline constexpr uint32_t kTargetDepth = 0x04;

// A colour surface and depth surface pair to render into instead of the back buffer.
struct RenderTarget {
    plat::IDirect3DSurface9* colour = nullptr;
    plat::IDirect3DSurface9* depth = nullptr;
    uint32_t multisampleType = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t colourFormat = 0;
    uint32_t depthFormat = 0;
    uint32_t flags = 0;
};

// Copy bytes into a buffer range. Dynamic fills discard the buffer at offset 0 and promise not to touch
// drawn data elsewhere. A range past the buffer or a failed lock is logged and gives E_FAIL.
plat::HRESULT FillVB(plat::IDirect3DVertexBuffer9* buffer, const void* data, uint32_t offset, uint32_t bytes, bool dynamic);
plat::HRESULT FillIB(plat::IDirect3DIndexBuffer9* buffer, const void* data, uint32_t offset, uint32_t bytes, bool dynamic);
