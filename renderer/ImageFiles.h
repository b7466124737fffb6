#pragma once
#include "platform/gfx/D3D9.h"
#include <cstddef>
#include <cstdint>
#include <vector>

// The renderer's own image code: the pixel-format table, TGA reading and writing, DXT-compressed DDS
// loading, conversions between the program's pixel formats and the copies into texture levels and surfaces.
// Nothing here keeps state or writes a log line; callers log.

struct PixelFormatEntry {
    plat::D3DFORMAT format;
    uint32_t bytesPerPixel;
    uint32_t alphaBits;
};

inline constexpr uint32_t kPixelFormatCount = 11;
inline constexpr uint32_t kNoPixelFormat = 0x7FFFFFFF;
extern const PixelFormatEntry kPixelFormats[kPixelFormatCount];

const PixelFormatEntry* FindPixelFormat(plat::D3DFORMAT format);                 // null when not in the table
uint32_t FindPixelFormatIndex(uint32_t bytesPerPixel, uint32_t alphaBits);       // kNoPixelFormat when none

// A TGA read from memory. Pixels run top to bottom; 32-bit files are used in place (in the caller's buffer,
// flipped there when stored bottom-up), the other depths are copied into `owned`.
struct TgaImage {
    uint8_t* pixels = nullptr;   // null when the file was refused
    std::vector<uint8_t> owned;
    int32_t width = 0, height = 0;
    uint32_t formatIndex = kNoPixelFormat;
    bool allocated = false;
};
TgaImage ReadTGA(uint8_t* bytes, size_t count);

int32_t WriteTGA16(const char* path, uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, uint32_t alphaBits);
int32_t WriteTGA32(const char* path, const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch);
int32_t SaveSurfaceTGA(plat::IDirect3DDevice9* device, plat::IDirect3DSurface9* surface, const char* path);

struct DdsInfo {
    plat::D3DFORMAT format = plat::D3DFMT_UNKNOWN;
    uint32_t width = 0, height = 0, levels = 0;
};
int32_t ProbeDDS(const uint8_t* bytes, size_t count, DdsInfo* info);
int32_t LoadDDS(plat::IDirect3DDevice9* device, const uint8_t* bytes, size_t count, plat::IDirect3DTexture9** texture,
                plat::D3DPOOL pool, DdsInfo* loaded, int32_t skip);

std::vector<uint8_t> ConvertToA1R5G5B5(const uint8_t* pixels, uint32_t width, uint32_t height);
std::vector<uint8_t> HalveImage(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t bytesPerPixel);
void FlipRows(uint8_t* pixels, uint32_t rowWidth, uint32_t rows, uint32_t bytesPerPixel);

int32_t UploadTextureLevel(plat::IDirect3DTexture9* texture, const uint8_t* pixels, uint32_t width, uint32_t height,
                           uint32_t level, uint32_t bytesPerPixel);
int32_t UploadCubeLevel(plat::IDirect3DCubeTexture9* texture, const uint8_t* strip, uint32_t stripWidth, uint32_t height,
                        uint32_t level, uint32_t bytesPerPixel);
int32_t CopyLevelBytes(plat::IDirect3DTexture9* texture, const uint8_t* bytes, uint32_t level, size_t count);
int32_t CopyRectToSurface(plat::IDirect3DSurface9* surface, plat::POINT dest, plat::RECT source, const uint8_t* pixels,
                          uint32_t sourceWidth, uint32_t bytesPerPixel);
int32_t CopyLevelToCopy(plat::IDirect3DDevice9* device, plat::IDirect3DTexture9* dest, plat::IDirect3DTexture9* source,
                        uint32_t level);
int32_t FillSurface(plat::IDirect3DDevice9* device, plat::IDirect3DSurface9* surface, uint32_t value, uint32_t bytesPerPixel);
int32_t FadeMipLevels(plat::IDirect3DTexture9* texture, uint32_t width, uint32_t height, uint32_t levels, uint32_t colour);
int32_t SurfaceToA8R8G8B8(plat::IDirect3DSurface9* surface, std::vector<uint8_t>& out);
