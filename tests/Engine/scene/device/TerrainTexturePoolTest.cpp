/*
 * Checks the terrain texture pool, which hands out one texture per integer key from a fixed number
 * of entries. Create sets the format, size and entry count but makes no texture yet. Acquire makes
 * a texture on an entry's first use and reports through evicted the key it displaced, or 0 if
 * none. Release frees an entry for reuse while the entry keeps its content. Reset and Destroy give
 * the textures back. Setup records the texture manager's hashed count, and teardown checks that
 * Destroy brings the count back to it.
 */
#include "Engine/scene/TerrainTexturePool.h"
#include "renderer/TextureManager.h"
#include "tests/renderer/device/TextureFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

class TerrainPool : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        Start();
        m_before = Manager().HashedCount();
    }
    void TearDown() override {
        pool.Destroy();
        EXPECT_EQ(Manager().HashedCount(), m_before) << "every pool texture given back";
        TextureTest::TearDown();
    }
    // Counts the textures the pool has made and not yet given back, measured against the manager's
    // total at setup.
    int32_t Made() const { return m_renderer->TextureManager().HashedCount() - m_before; }

    // The first texel of a 16-bit texture.
    static uint16_t FirstTexel(CZPH_Texture* texture) {
        plat::D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->Texture2D()->LockRect(0, &locked, nullptr, 0), plat::S_OK);
        uint16_t v = 0;
        std::memcpy(&v, locked.pBits, 2);
        texture->Texture2D()->UnlockRect(0);
        return v;
    }
    static void SetFirstTexel(CZPH_Texture* texture, uint16_t v) {
        plat::D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->Texture2D()->LockRect(0, &locked, nullptr, 0), plat::S_OK);
        std::memcpy(locked.pBits, &v, 2);
        texture->Texture2D()->UnlockRect(0);
    }

    CZPH_TerrainTexturePool pool;
    int32_t m_before = 0;
};

TEST_F(TerrainPool, HoldsAtLeastTenEntriesAndMakesTexturesOnFirstUse) {
    pool.Create(m_renderer.get(), plat::D3DFMT_A1R5G5B5, 64, 3);
    // Asked for 3 entries, the pool still holds 10.
    EXPECT_EQ(pool.Count(), 10u);
    EXPECT_EQ(Made(), 0);
    int32_t evicted = -1;
    CZPH_Texture* texture = pool.Acquire(5, evicted);
    ASSERT_NE(texture, nullptr);
    // A free entry was taken, so no key was displaced and evicted is 0.
    EXPECT_EQ(evicted, 0);
    EXPECT_EQ(texture->width, 64);
    EXPECT_EQ(texture->height, 64);
    EXPECT_EQ(texture->mipLevels, 1);
    EXPECT_EQ(texture->format, static_cast<uint32_t>(plat::D3DFMT_A1R5G5B5));
    EXPECT_EQ(Made(), 1);
    EXPECT_EQ(pool.Find(5), texture);
    EXPECT_EQ(pool.Find(6), nullptr);
    // Key 0 is refused with nullptr. 0 is also what evicted holds when nothing was displaced.
    EXPECT_EQ(pool.Acquire(0, evicted), nullptr);
}

TEST_F(TerrainPool, TheSeventeenthChunkIsServedOnceTheFirstIsReleased) {
    pool.Create(m_renderer.get(), plat::D3DFMT_A4R4G4B4, 256, 16);
    std::set<CZPH_Texture*> textures;
    int32_t evicted = -1;
    for (int32_t key = 1; key <= 16; ++key) textures.insert(pool.Acquire(key, evicted));
    EXPECT_EQ(textures.size(), 16u);
    EXPECT_FALSE(textures.count(nullptr));
    // With all 16 entries held, a new key gets nullptr and evicted stays 0.
    EXPECT_EQ(pool.Acquire(17, evicted), nullptr) << "every entry in use";
    EXPECT_EQ(evicted, 0);
    CZPH_Texture* first = pool.Find(1);
    // After Release, Find no longer sees key 1, but its entry and texture stay in the pool.
    pool.Release(1);
    EXPECT_EQ(pool.Find(1), nullptr);
    // Key 17 takes key 1's entry and texture, and evicted names 1. Made stays 16, so no new
    // texture was made.
    EXPECT_EQ(pool.Acquire(17, evicted), first);
    EXPECT_EQ(evicted, 1);
    EXPECT_EQ(pool.Find(17), first);
    EXPECT_EQ(Made(), 16);
}

TEST_F(TerrainPool, AReleasedKeyComesBackWithItsContentAndTheOldestIsReusedFirst) {
    pool.Create(m_renderer.get(), plat::D3DFMT_A1R5G5B5, 32, 10);
    int32_t evicted = -1;
    // Marks each key's texture with key * 100 in its first texel.
    for (int32_t key = 1; key <= 10; ++key) SetFirstTexel(pool.Acquire(key, evicted), static_cast<uint16_t>(key * 100));
    pool.Release(3);
    pool.Release(2);
    pool.Release(4);
    // Key 2 was released but not displaced, so Acquire gives back its own entry with evicted 0 and
    // its mark of 200 intact.
    CZPH_Texture* again = pool.Acquire(2, evicted);
    EXPECT_EQ(evicted, 0);
    EXPECT_EQ(FirstTexel(again), 200) << "content kept";
    // Of 3 and 4, released in that order, 3 goes first.
    CZPH_Texture* reused = pool.Acquire(11, evicted);
    EXPECT_EQ(evicted, 3);
    // Reuse does not clear the entry, so key 11 sees key 3's mark.
    EXPECT_EQ(FirstTexel(reused), 300) << "stale until the caller fills it";
    CZPH_Texture* last = pool.Acquire(12, evicted);
    EXPECT_EQ(pool.Find(12), last);
    EXPECT_EQ(evicted, 4);
    // Keys 1, 2 and 5 to 12 now fill all 10 entries.
    EXPECT_EQ(pool.UsedCount(), 10u);
}

TEST_F(TerrainPool, ResetGivesTexturesBackAndForgetsKeys) {
    pool.Create(m_renderer.get(), plat::D3DFMT_A1R5G5B5, 32, 12);
    int32_t evicted = -1;
    for (int32_t key = 1; key <= 5; ++key) pool.Acquire(key, evicted);
    EXPECT_EQ(Made(), 5);
    pool.Reset();
    // Reset gives all five textures back to the manager.
    EXPECT_EQ(Made(), 0);
    EXPECT_EQ(pool.UsedCount(), 0u);
    EXPECT_EQ(pool.Find(1), nullptr);
    // The entry count from Create survives Reset.
    EXPECT_EQ(pool.Count(), 12u);
    ASSERT_NE(pool.Acquire(1, evicted), nullptr);
    EXPECT_EQ(evicted, 0);
    // The first Acquire after Reset makes a fresh texture.
    EXPECT_EQ(Made(), 1);
    // Create again destroys first.
    pool.Create(m_renderer.get(), plat::D3DFMT_A4R4G4B4, 16, 16);
    // Calling Create on a live pool gives its textures back before the new format, size and count
    // take effect.
    EXPECT_EQ(Made(), 0);
    EXPECT_EQ(pool.Count(), 16u);
}

} // namespace
