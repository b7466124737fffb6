/*
 * Hands out a fixed set of equal-sized textures by positive key, recycling the entry released
 * longest ago once no never-used entry remains. Create sizes the entry table and lists every entry
 * as available. Acquire moves an entry from m_available to m_used, making its texture on first
 * use. Release moves it back to the end of m_available with its content kept. Find searches only
 * the used entries. Reset and Destroy give the textures back to the renderer's texture manager.
 */
#include "Engine/scene/TerrainTexturePool.h"

#include "renderer/Renderer.h"
#include "renderer/TextureManager.h"

#include <algorithm>

namespace {

constexpr uint32_t kOrdinaryTexture = 5;

} // namespace

CZPH_TerrainTexturePool::~CZPH_TerrainTexturePool() { Destroy(); }

void CZPH_TerrainTexturePool::Create(CZPH_Renderer* renderer, uint32_t format, uint32_t size, uint32_t count) {
    // Textures from a previous Create go back to the renderer they came from before the renderer
    // and settings are replaced.
    Destroy();
    m_renderer = renderer;
    m_format = format;
    m_size = size;
    m_entries.assign(std::max(count, kMinEntries), Entry{});
    // Entry numbers are listed in ascending order, so fresh entries are taken lowest first.
    for (uint32_t k = 0; k < m_entries.size(); ++k) m_available.push_back(k);
}

void CZPH_TerrainTexturePool::ReleaseTextures() {
    for (size_t k = m_entries.size(); k-- > 0;) {
        Entry& entry = m_entries[k];
        // Without a renderer, the pointer is only cleared. Keys stay as they were.
        if (entry.texture && m_renderer) m_renderer->TextureManager().Release(entry.texture);
        entry.texture = nullptr;
    }
}

void CZPH_TerrainTexturePool::Destroy() {
    m_used.clear();
    m_available.clear();
    ReleaseTextures();
    m_entries.clear();
}

void CZPH_TerrainTexturePool::Reset() {
    m_used.clear();
    m_available.clear();
    ReleaseTextures();
    for (Entry& entry : m_entries) entry.key = 0;
    // After Reset, fresh entries are listed highest first, the reverse of Create's order.
    for (size_t k = m_entries.size(); k-- > 0;) m_available.push_back(static_cast<uint32_t>(k));
}

CZPH_Texture* CZPH_TerrainTexturePool::Find(int32_t key) const {
    for (uint32_t k : m_used)
        if (m_entries[k].key == key) return m_entries[k].texture;
    return nullptr;
}

void CZPH_TerrainTexturePool::Use(size_t availableAt) {
    m_used.push_back(m_available[availableAt]);
    // Erasing keeps the remaining available entries in their release order.
    m_available.erase(m_available.begin() + static_cast<std::ptrdiff_t>(availableAt));
}

CZPH_Texture* CZPH_TerrainTexturePool::Acquire(int32_t key, int32_t& evicted) {
    evicted = 0;
    if (key <= 0) return nullptr;                          // 0 marks a never-used entry
    // An available entry still holding this key keeps its content, so no eviction is reported.
    for (size_t at = 0; at < m_available.size(); ++at)
        if (m_entries[m_available[at]].key == key) {
            Entry& entry = m_entries[m_available[at]];
            Use(at);
            return entry.texture;
        }
    for (size_t at = 0; at < m_available.size(); ++at) {
        Entry& entry = m_entries[m_available[at]];
        if (entry.key != 0) continue;
        if (!m_renderer) return nullptr;
        // A registered record belongs to the texture manager, which also frees it when creation fails.
        auto* record = new CZPH_Texture{};
        // Width and height are 16-bit, so a size above 65535 wraps.
        record->width = record->height = static_cast<uint16_t>(m_size);
        record->mipLevels = 1;
        record->format = m_format;
        record->flags = kOrdinaryTexture;
        if (m_renderer->TextureManager().CreateTexture(record, 1) < 0) return nullptr;
        entry.texture = record;
        entry.key = key;
        Use(at);
        return entry.texture;
    }
    // Every available entry now holds a key, and the front one was released longest ago. Example:
    // with all ten entries taken and then keys 3 and 7 released in that order, Acquire(3) gets key
    // 3's entry back untouched. Acquire(11) then takes key 7's entry and reports evicted 7.
    if (m_available.empty()) return nullptr;
    Entry& oldest = m_entries[m_available.front()];
    evicted = oldest.key;
    oldest.key = key;
    Use(0);
    return oldest.texture;
}

void CZPH_TerrainTexturePool::Release(int32_t key) {
    for (size_t at = 0; at < m_used.size(); ++at)
        if (m_entries[m_used[at]].key == key) {
            // Only the first used entry with the key moves. An unknown key changes nothing.
            m_available.push_back(m_used[at]);
            m_used.erase(m_used.begin() + static_cast<std::ptrdiff_t>(at));
            return;
        }
}
