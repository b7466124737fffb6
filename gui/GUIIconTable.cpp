/*
 * Loads the icon table. The names in iconlist.dat become up to eight renderer textures, each with
 * a second copy built from the same file in system memory, and viconlist.dat becomes groups of
 * cells. MakeCell turns a cell number into its texture pointers, its pixel corner and its
 * normalised coordinates. SetFileLocator must come before Load, because LoadTextures fails without
 * a locator as soon as there is a name; without a logger, Log writes nothing.
 */
#include "gui/GUIIconTable.h"

#include "Engine/core/FileLocator.h"
#include "Engine/core/LogWriter.h"
#include "platform/core/Files.h"
#include "platform/gfx/D3DX.h"
#include "renderer/Renderer.h"

#include <cstdarg>
#include <cstdio>

void CGUIIconTable::Log(const char* format, ...) {
    if (!m_logger) return;
    // vsnprintf cuts a longer message at 511 characters plus the terminator.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    m_logger->WriteLine("%s", line);
}

GUIIconCell CGUIIconTable::MakeCell(uint16_t n) const {
    GUIIconCell cell;
    // Example: n 500 is in texture 2 (500 / 225) at 50 within it, so row 3 and column 5. Its
    // top-left pixel is 5 * 33 + 1 = 166 across and 3 * 33 + 1 = 100 down.
    const uint32_t t = n / GUIIconListFiles::kCellsPerTexture;
    const uint32_t within = n - t * GUIIconListFiles::kCellsPerTexture;
    const int32_t row = static_cast<int32_t>(within / kCellsPerRow);
    const int32_t column = static_cast<int32_t>(within % kCellsPerRow);
    cell.texture = GetTexture(t);
    cell.systemCopy = GetSystemCopy(t);
    cell.cellX = static_cast<float>(column * kCellPitch + 1);
    cell.cellY = static_cast<float>(row * kCellPitch + 1);
    // Coordinates are divided by 511, so for the cell above u0 = 166 / 511 and u1 = (166 + 31) /
    // 511.
    const float edge = static_cast<float>(kTextureEdge - 1);
    const float u0 = cell.cellX / edge, u1 = (cell.cellX + kCellEdge - 1) / edge;
    const float v0 = cell.cellY / edge, v1 = (cell.cellY + kCellEdge - 1) / edge;
    cell.texCoords = {u0, v0, u1, v0, u1, v1, u0, v1};
    return cell;
}

int32_t CGUIIconTable::LoadTextures(CZPH_Renderer* renderer, const std::vector<std::string>& names) {
    if (names.size() > m_textures.size())
        Log("iconlist.dat names %zu textures; the first %zu are used", names.size(), m_textures.size());
    for (size_t i = 0; i < names.size() && i < m_textures.size(); ++i) {
        const char* name = names[i].c_str();
        // Without a renderer, m_textures[i] keeps whatever an earlier load put there.
        if (renderer) m_textures[i] = renderer->TextureManager().GetTexture(name, 5, 1, 0, 1);
        if (!m_locator) {
            Log("Failed to find file manager");
            return 0;
        }
        uint8_t* bytes = nullptr;
        uint32_t size = 0;
        plat::HRESULT hr = m_locator->LoadFile(name, bytes, size, 1);
        if (plat::SUCCEEDED(hr)) {
            // Any copy from an earlier Load is released before this slot is refilled.
            if (m_copies[i]) m_copies[i]->Release();
            m_copies[i] = nullptr;
            hr = plat::D3DXCreateTextureFromFileInMemoryEx(
                renderer ? renderer->Device() : nullptr, bytes, size, plat::D3DX_DEFAULT_NONPOW2,
                plat::D3DX_DEFAULT_NONPOW2, 1, 0, plat::D3DFMT_A4R4G4B4, plat::D3DPOOL_SYSTEMMEM,
                plat::D3DX_FILTER_NONE, plat::D3DX_FILTER_NONE, 0, nullptr, nullptr, &m_copies[i]);
            // The file buffer is given back once D3DX has read it, whether or not creation
            // succeeded.
            m_locator->ReleaseBuffer(bytes);
        }
        // hr holds either the file-load failure or the creation result, so either kind of failure
        // stops at this name with 0. Textures loaded before it stay in place.
        if (plat::FAILED(hr)) {
            Log("Failed to create system memory texture");
            return 0;
        }
    }
    return 1;
}

int32_t CGUIIconTable::LoadGroups() {
    // The groups file is found through a locator built here from FileLoc.dir, not through the one
    // given to SetFileLocator.
    CZPH_FileLocator locator;
    locator.ReadFileIndex("FileLoc.dir");
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (plat::FAILED(locator.LoadFile(".\\viconlist.dat", bytes, size, 1))) {
        Log("viconlist.dat cannot be read");
        return 0;
    }
    std::vector<std::vector<uint16_t>> numbers;
    std::string error;
    const bool ok = GUIIconListFiles::ParseGroups(bytes, size, numbers, error);
    locator.ReleaseBuffer(bytes);
    if (!ok) {
        Log("viconlist.dat refused: %s", error.c_str());
        return 0;
    }
    m_groups.clear();
    m_groups.reserve(numbers.size());
    for (const std::vector<uint16_t>& cells : numbers) {
        GUIIconGroup& group = m_groups.emplace_back();
        // MakeCell reads the current texture and copy pointers, so cells point at the textures
        // only when LoadTextures has run first, as Load does.
        for (uint16_t n : cells) group.cells.push_back(MakeCell(n));
    }
    return 1;
}

int32_t CGUIIconTable::Load(CZPH_Renderer* renderer) {
    std::vector<uint8_t> list;
    // A missing iconlist.dat skips the textures and still loads the groups; their cells then take
    // whatever textures the table already holds, or null.
    if (plat::ReadWholeFile(".\\iconlist.dat", list) &&
        !LoadTextures(renderer, GUIIconListFiles::ParseNames(list.data(), list.size())))
        return 0;
    return LoadGroups();
}

void CGUIIconTable::Release() {
    m_groups.clear();
    // Each copy is nulled after it is released, so a later Release, such as the destructor's,
    // finds nothing to release twice.
    for (plat::IDirect3DTexture9*& copy : m_copies) {
        if (copy) copy->Release();
        copy = nullptr;
    }
}

const GUIIconGroup* CGUIIconTable::GetGroup(int32_t i) const {
    if (i < 0 || i >= GetGroupCount()) return nullptr;
    return &m_groups[static_cast<size_t>(i)];
}
