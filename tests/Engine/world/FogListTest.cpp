/*
 * Checks the fog list. Load reads lines of red, green, blue, density and a fifth number into a
 * fixed number of entries through a file locator. SetTarget or SetTargetByIndex sets where the fog
 * should go. BlendTowards moves the current fog toward that target by a frame factor and returns
 * it. The files come from the data generator's FogListText in a temporary folder, and an entry
 * whose density is still 0 counts as one the file did not fill.
 */
#include "Engine/world/FogList.h"

#include "Engine/core/FileLocator.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/EnvironmentWriters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<datagen::FogPreset> Presets(uint32_t count) {
    std::vector<datagen::FogPreset> presets;
    // Preset i has colour (i, 2i, 3i) and density 10 + i, so every preset's density is nonzero,
    // preset 0 included.
    for (uint32_t i = 0; i < count; ++i) presets.push_back({i, 2 * i, 3 * i, 10.0f + static_cast<float>(i), 7});
    return presets;
}

} // namespace

TEST(FogList, LoadKeepsWhatWasReadBeforeALineItRefuses) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        uint32_t stored;                           // entries that took the file's values
    };
    // Eleven characters of numbers plus 1100 spaces make a line of 1111 characters, over the 1023
    // the case name allows.
    const std::string longLine = "1 2 3 4.5 0" + std::string(1100, ' ');
    const Case cases[] = {
        {"three presets", datagen::FogListText(Presets(3)), true, 3},
        {"150 lines store the first 100", datagen::FogListText(Presets(150)), true, 100},
        {"the last line without CR LF", "1 2 3 4 5\r\n6 7 8 9 0", true, 2},
        {"a blank line in the middle", datagen::FogListText(Presets(2), {"", "9 9 9 9 9"}), false, 2},
        {"a line that does not scan", datagen::FogListText(Presets(1), {"fog"}), false, 1},
        {"a line over 1023 characters", datagen::FogListText(Presets(2), {longLine, "9 9 9 9 9"}), false, 2},
        {"a density that is not finite", datagen::FogListText(Presets(1), {"1 2 3 nan 0", "9 9 9 9 9"}), false, 1},
        {"an infinite density", datagen::FogListText(Presets(1), {"1 2 3 inf 0"}), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.Write("FogList.txt", c.text);
        CZPH_FileLocator locator;
        CZPH_FogList fog;
        // The file is written as FogList.txt and opened as foglist.TXT, so the locator must match
        // names without regard to case. Success is 0 and any refusal is E_FAIL.
        EXPECT_EQ(fog.Load((folder.Path() + "/foglist.TXT").c_str(), locator), c.ok ? 0 : plat::E_FAIL);
        // Entry 0 is left out of the check. Entry i took file values exactly when i < stored,
        // since entries that were not filled keep density 0.
        for (uint32_t i = 1; i < CZPH_FogList::kEntries; ++i) {
            const bool stored = i < c.stored;
            EXPECT_EQ(fog.Entry(i).density != 0.0f, stored) << i;
        }
    }
}

TEST(FogList, ALineStoresTheLowBytesOfItsColourWithAlphaZero) {
    TempFolder folder;
    // The fifth numbers, 0 and 99, do not show up in the stored colours.
    folder.Write("FogList.txt", datagen::FogListText({{10, 20, 300, 1.5f, 0}, {256, 511, 1, 2.0f, 99}}));
    CZPH_FileLocator locator;
    CZPH_FogList fog;
    ASSERT_EQ(fog.Load((folder.Path() + "/FogList.txt").c_str(), locator), 0);
    // Alpha stays 0. Red, green and blue of 10, 20 and 300 keep their low bytes, 0x0A, 0x14 and
    // 0x2C.
    EXPECT_EQ(fog.Entry(0).colour.value, 0x000A142Cu);
    EXPECT_FLOAT_EQ(fog.Entry(0).density, 1.5f);
    // 256, 511 and 1 keep their low bytes, 0x00, 0xFF and 0x01.
    EXPECT_EQ(fog.Entry(1).colour.value, 0x0000FF01u);

    // SetTargetByIndex copies entry 1's colour and density into the target.
    fog.SetTargetByIndex(1);
    EXPECT_EQ(fog.Target().colour.value, 0x0000FF01u);
    EXPECT_FLOAT_EQ(fog.Target().density, 2.0f);
}

TEST(FogList, AMissingFileFailsAndLeavesTheEntriesZero) {
    TempFolder folder;
    CZPH_FileLocator locator;
    CZPH_FogList fog;
    EXPECT_EQ(fog.Load((folder.Path() + "/FogList.txt").c_str(), locator), plat::E_FAIL);
    EXPECT_EQ(fog.Entry(0).colour.value, 0u);
    // The current fog stays zero as well.
    EXPECT_EQ(fog.Current().colour.value, 0u);
}

TEST(FogList, BlendTowardsMovesByTheFactorHeldToOne) {
    struct Case {
        const char* what;
        float factor;
        uint32_t colour;
        float density;
    };
    // From black, density 0, towards (200, 100, 255), density 1000.
    const Case cases[] = {
        {"factor 1 reaches the colour and halves the density gap", 1.0f, 0xFFC864FFu, 500.0f},
        {"a frame over a second is held to 1", 3.0f, 0xFFC864FFu, 500.0f},
        {"a quarter", 0.25f, 0xFF32193Fu, 125.0f},
        {"a backward step does not move", -1.0f, 0xFF000000u, 0.0f},
        {"a factor that is not a number does not move", std::nanf(""), 0xFF000000u, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_FogList fog;
        // The target's alpha is 0, yet every result has alpha 0xFF, even when the factor does not
        // move the colour.
        fog.SetTarget(ColorArgb{0x00C864FFu}, 1000.0f);
        // Colour moves by the factor and density by half of it. At 0.25, channels of 200, 100 and
        // 255 give 50, 25 and 63 (63.75 cut down), and the density gives 1000 * 0.25 / 2 = 125.
        const CZPH_FogEntry& current = fog.BlendTowards(c.factor);
        EXPECT_EQ(current.colour.value, c.colour);
        EXPECT_FLOAT_EQ(current.density, c.density);
    }
}

TEST(FogList, TruncationStopsARisingChannelShortButAFallingOneAlwaysMoves) {
    CZPH_FogList fog;
    fog.SetTarget(ColorArgb{0x00FFFFFFu}, 0.0f);
    // Blending at factor 1 makes the current fog white before the target turns black.
    fog.BlendTowards(1.0f);
    // 255 - 255 * 0.001 = 254.745 is cut down to 254, so a falling channel moves by at least one
    // step.
    fog.SetTarget(ColorArgb{0x00000000u}, 0.0f);
    EXPECT_EQ(fog.BlendTowards(0.001f).colour.value, 0xFFFEFEFEu);   // falls a whole step

    fog.SetTarget(ColorArgb{0x00000000u}, 0.0f);
    fog.BlendTowards(1.0f);
    // 0 + 1 * 0.5 is cut down to 0, so the rising channel does not move.
    fog.SetTarget(ColorArgb{0x00010101u}, 0.0f);
    EXPECT_EQ(fog.BlendTowards(0.5f).colour.value, 0xFF000000u);    // half a step up is lost
}
