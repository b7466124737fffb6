/*
 * Checks on a hidden renderer that CGUIIconTable loads the textures named in iconlist.dat, keeps
 * an A4R4G4B4 system-memory copy of each, and logs through a CZPH_LogWriter into a CollectingSink.
 * The fixture gives the table its logger and file locator before any test calls Load. It also
 * writes viconlist.dat, so each load builds the icon groups as well. Texel reads single texels
 * back from the system copies so the tests can check cell colours.
 */
#include "gui/GUIIconTable.h"

#include "Engine/core/LogWriter.h"
#include "renderer/TextureManager.h"
#include "tests/gui/GUITestObjects.h"
#include "tests/gui/device/HiddenRenderer.h"
#include "tools/datagen/IconListWriters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

// Keeps the top four bits of each 8-bit channel; for example 0xFF804020 becomes 0xF842.
uint16_t A4R4G4B4(uint32_t argb) {
    return static_cast<uint16_t>((argb >> 28) << 12 | ((argb >> 20) & 0xF) << 8 | ((argb >> 12) & 0xF) << 4 |
                                 ((argb >> 4) & 0xF));
}

class IconTable : public HiddenRendererTest {
protected:
    void SetUp() override {
        StartRenderer(64, 48);
        m_log.SetSink(&m_sink);
        m_table.SetLogger(&m_log);
        m_table.SetFileLocator(&m_locator);
        m_folder.Write("viconlist.dat", datagen::VIconListText({{0, 16}, {225}}));
    }
    // Locks level 0 of the system copy. Pitch is in bytes, so the row is found by byte offset and
    // the texel by 16-bit index. A missing copy fails the test and yields 0.
    uint16_t Texel(size_t texture, int x, int y) {
        IDirect3DTexture9* copy = m_table.GetSystemCopy(texture);
        EXPECT_NE(copy, nullptr);
        if (!copy) return 0;
        D3DLOCKED_RECT locked;
        EXPECT_TRUE(SUCCEEDED(copy->LockRect(0, &locked, nullptr, 0)));
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
        const uint16_t texel = reinterpret_cast<const uint16_t*>(row)[x];
        copy->UnlockRect(0);
        return texel;
    }

    CollectingSink m_sink;
    CZPH_LogWriter m_log;
    CGUIIconTable m_table;
};

} // namespace

TEST_F(IconTable, LoadsTexturesAndTheirSystemMemoryCopies) {
    m_folder.Write("iconlist.dat", datagen::IconListText({"icons0.dds", "icons1.dds"}));
    m_folder.Write("icons0.dds", datagen::IconTextureDds(0));
    m_folder.Write("icons1.dds", datagen::IconTextureDds(1));
    // Load returns 1 on success; only two names are listed, so index 2 has no texture.
    ASSERT_EQ(m_table.Load(m_renderer.get()), 1);
    ASSERT_NE(m_table.GetTexture(0), nullptr);
    ASSERT_NE(m_table.GetTexture(1), nullptr);
    EXPECT_EQ(m_table.GetTexture(2), nullptr);
    EXPECT_EQ(m_table.GetTexture(0)->width, 512);

    D3DSURFACE_DESC desc;
    ASSERT_TRUE(SUCCEEDED(m_table.GetSystemCopy(0)->GetLevelDesc(0, &desc)));
    EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(desc.Width, 512u);

    // The expected texels imply 32-pixel cells on a 33-pixel pitch, 15 to a row. Cell 16 is row 1,
    // column 1 and starts at 34, and cell 224 ends at 14 × 33 + 32 = 494. Texture 1 begins with
    // cell 225.
    const struct {
        const char* what;
        size_t texture;
        int x, y;
        uint16_t texel;
    } cases[] = {
        {"cell 0, top-left", 0, 1, 1, A4R4G4B4(datagen::IconCellColour(0))},
        {"cell 0, bottom-right", 0, 32, 32, A4R4G4B4(datagen::IconCellColour(0))},
        {"the grid after cell 0", 0, 33, 33, 0},
        {"cell 16", 0, 34, 34, A4R4G4B4(datagen::IconCellColour(16))},
        {"cell 224", 0, 494, 494, A4R4G4B4(datagen::IconCellColour(224))},
        {"past the last row", 0, 100, 500, 0},
        {"cell 225", 1, 1, 1, A4R4G4B4(datagen::IconCellColour(225))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Texel(c.texture, c.x, c.y), c.texel);
    }
    const GUIIconGroup* group = m_table.GetGroup(1);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->cells[0].texture, m_table.GetTexture(1));
    EXPECT_EQ(group->cells[0].systemCopy, m_table.GetSystemCopy(1));
    EXPECT_TRUE(m_sink.lines.empty());
}

// Nine names are listed but only eight files exist, yet the load succeeds, so the ninth is never
// opened; the warning is logged once. Reloading with a missing second file returns 0.
TEST_F(IconTable, UsesTheFirstEightNamesAndFailsOnAMissingCopy) {
    std::vector<std::string> names;
    for (int i = 0; i < 9; ++i) names.push_back("icons" + std::to_string(i) + ".dds");
    m_folder.Write("iconlist.dat", datagen::IconListText(names));
    for (int i = 0; i < 8; ++i) m_folder.Write(names[static_cast<size_t>(i)], datagen::IconTextureDds(0));
    ASSERT_EQ(m_table.Load(m_renderer.get()), 1);
    EXPECT_NE(m_table.GetSystemCopy(7), nullptr);
    EXPECT_EQ(m_sink.Count("iconlist.dat names 9 textures; the first 8 are used"), 1u);

    m_folder.Write("iconlist.dat", datagen::IconListText({"icons0.dds", "missing.dds"}));
    EXPECT_EQ(m_table.Load(m_renderer.get()), 0);
    EXPECT_EQ(m_sink.Count("Failed to create system memory texture"), 1u);
}
