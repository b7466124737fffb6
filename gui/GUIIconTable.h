#pragma once
#include "gui/GUIIconList.h"
#include "platform/gfx/D3D9.h"

#include <array>
#include <cstdint>
#include <vector>

class CZPH_FileLocator;
class CZPH_LogWriter;
class CZPH_Renderer;
struct CZPH_Texture;

// One 32 by 32 pixel cell of an icon texture.
struct GUIIconCell {
    CZPH_Texture* texture = nullptr;
    plat::IDirect3DTexture9* systemCopy = nullptr;   // the texture's A4R4G4B4 copy in system memory
    std::array<float, 8> texCoords{};                // file corner order: top-left, top-right, bottom-right, bottom-left
    float cellX = 0, cellY = 0;                      // the cell's top-left pixel in its texture
};

// A stack of cells drawn on top of each other.
struct GUIIconGroup {
    std::vector<GUIIconCell> cells;
    int32_t CellCount() const { return static_cast<int32_t>(cells.size()); }
};

// The icon textures, 15 by 15 cells of 33 pixels each, with their system-memory copies (for icons copied
// into text), and the icon groups of "viconlist.dat".
class CGUIIconTable {
public:
    static constexpr int32_t kTextureEdge = 512;
    static constexpr int32_t kCellPitch = 33;
    static constexpr int32_t kCellEdge = 32;
    static constexpr int32_t kCellsPerRow = 15;

    CGUIIconTable() = default;
    ~CGUIIconTable() { Release(); }
    CGUIIconTable(const CGUIIconTable&) = delete;
    CGUIIconTable& operator=(const CGUIIconTable&) = delete;

    void SetFileLocator(CZPH_FileLocator* locator) { m_locator = locator; }
    void SetLogger(CZPH_LogWriter* logger) { m_logger = logger; }
    // Reads ".\iconlist.dat" (the textures; none when it is missing) and ".\viconlist.dat" (the groups).
    // 1 on success; 0 when a texture has no system-memory copy or the groups are refused, which keeps the
    // groups there were.
    int32_t Load(CZPH_Renderer* renderer);
    // Frees the groups and the system-memory copies.
    void Release();

    // Group i, or null when i is negative or not below the group count.
    const GUIIconGroup* GetGroup(int32_t i) const;
    int32_t GetGroupCount() const { return static_cast<int32_t>(m_groups.size()); }
    CZPH_Texture* GetTexture(size_t i) const { return i < m_textures.size() ? m_textures[i] : nullptr; }
    plat::IDirect3DTexture9* GetSystemCopy(size_t i) const { return i < m_copies.size() ? m_copies[i] : nullptr; }
    // The cell of number n (below 1800): texture n / 225, then row and column of 15.
    GUIIconCell MakeCell(uint16_t n) const;

private:
    int32_t LoadTextures(CZPH_Renderer* renderer, const std::vector<std::string>& names);
    int32_t LoadGroups();
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::array<CZPH_Texture*, GUIIconListFiles::kMaxTextures> m_textures{};
    std::array<plat::IDirect3DTexture9*, GUIIconListFiles::kMaxTextures> m_copies{};
    std::vector<GUIIconGroup> m_groups;
    CZPH_FileLocator* m_locator = nullptr;
    CZPH_LogWriter* m_logger = nullptr;
};
