#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CZPH_Renderer;
struct CZPH_Texture;

// A small set of equal textures lent to the chunks near the camera, keyed by chunk index + 1: the shadow
// pool and the four layer pools. An entry is in exactly one of two lists: used (its key is live) or
// available (oldest first, reused once no never-used entry is left). A texture is made the first time its
// entry is taken and kept until the pool is reset or destroyed.
class CZPH_TerrainTexturePool {
public:
    static constexpr uint32_t kMinEntries = 10;
    static constexpr uint32_t kDefaultFormat = 21;         // A8R8G8B8
    static constexpr uint32_t kDefaultSize = 128;

    CZPH_TerrainTexturePool() = default;
    ~CZPH_TerrainTexturePool();
    CZPH_TerrainTexturePool(const CZPH_TerrainTexturePool&) = delete;
    CZPH_TerrainTexturePool& operator=(const CZPH_TerrainTexturePool&) = delete;

    // Destroys what there was, then makes max(count, 10) entries, never used, all available.
    void Create(CZPH_Renderer* renderer, uint32_t format, uint32_t size, uint32_t count);
    // Gives every texture back, last entry first, and frees the entries.
    void Destroy();
    // Gives every texture back and makes every entry never used and available again.
    void Reset();
    // The texture of the used entry with the key, or null.
    CZPH_Texture* Find(int32_t key) const;
    // A texture for the key: its own available entry, a never-used entry (its texture made now), or the
    // oldest available entry, whose old key goes to evicted (stale content: the caller fills it). Null when
    // nothing is available or the texture cannot be made. evicted is 0 unless a key was taken.
    CZPH_Texture* Acquire(int32_t key, int32_t& evicted);
    // The used entry with the key goes to the end of the available list, its texture and content kept.
    void Release(int32_t key);

    uint32_t Count() const { return static_cast<uint32_t>(m_entries.size()); }
    uint32_t UsedCount() const { return static_cast<uint32_t>(m_used.size()); }
    uint32_t Format() const { return m_format; }
    uint32_t Size() const { return m_size; }

private:
    struct Entry {
        int32_t key = 0;                                   // 0: never used
        CZPH_Texture* texture = nullptr;
    };
    void ReleaseTextures();
    void Use(size_t availableAt);

    CZPH_Renderer* m_renderer = nullptr;
    std::vector<Entry> m_entries;
    std::vector<uint32_t> m_used;                          // entry numbers, in the order taken
    std::vector<uint32_t> m_available;                     // entry numbers, oldest first
    uint32_t m_format = kDefaultFormat;
    uint32_t m_size = kDefaultSize;
};
