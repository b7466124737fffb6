// The scene list of a large world read through the client's data reader.
#include "client/app/MVL_Data.h"
#include "tests/support/LargestAllocation.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ClientDataIniWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The file is split into its sections and keys once for the whole list: what reading it allocates grows with
// the number of zones, where a split of the whole file for each zone's lookups would grow with its square.
TEST(SceneListRead, TheWorkGrowsWithTheZonesNotTheirSquare) {
    if (!LargestAllocation::Available()) GTEST_SKIP() << "allocations are seen through the address sanitizer";
    const auto bytesFor = [](int32_t zones) -> size_t {
        WorkFolder folder;
        std::vector<std::vector<datagen::SceneMapScene>> list;
        for (int32_t z = 1; z <= zones; ++z) list.push_back({{std::to_string(z) + ",zone" + std::to_string(z) + ".zps", z}});
        EXPECT_TRUE(datagen::SceneMapIni(1, list).Save("MVLSceneMap.ini"));
        auto data = std::make_unique<CMVL_Data>();
        size_t bytes = 0;
        {
            const LargestAllocation seen;
            data->LoadSceneMap();
            bytes = seen.TotalBytes();
        }
        EXPECT_EQ(data->m_scenes.size(), static_cast<size_t>(zones));
        if (data->m_scenes.size() != static_cast<size_t>(zones)) return bytes;
        EXPECT_EQ(data->m_scenes.back().sceneId, static_cast<uint32_t>(zones));
        EXPECT_EQ(data->m_scenes.back().musicId, static_cast<uint32_t>(zones));
        EXPECT_EQ(data->m_scenes.back().fileName, "zone" + std::to_string(zones) + ".zps");
        return bytes;
    };
    const size_t few = bytesFor(200), many = bytesFor(800);
    EXPECT_LT(many, 8 * few) << few << " bytes for 200 zones, " << many << " for 800";
}

// Scenes are named by their numbers within the zone's count, wherever the file puts them; numbers past the
// count, written with a leading zero or not numbers at all name none.
TEST(SceneListRead, ScenesAreTakenByTheirNumbersWithinTheCount) {
    WorkFolder folder;
    datagen::IniFileWriter ini;
    ini.Section("Map").Key("MapCount", 1).Section("Header").Key("ZoneCount", 1);
    ini.Section("Zone1").Key("SceneCount", 40).Key("Scene40", "40,last").Key("Music40", 4).Key("scene2", "2,second");
    ini.Key("Scene02", "9,zero").Key("Scene41", "41,past").Key("SceneX", "7,x").Key("Scene2", "3,repeated");
    ASSERT_TRUE(ini.Save("MVLSceneMap.ini"));
    auto data = std::make_unique<CMVL_Data>();
    data->LoadSceneMap();
    ASSERT_EQ(data->m_scenes.size(), 40u);
    EXPECT_EQ(data->m_scenes[0].sceneId, 2u);
    EXPECT_EQ(data->m_scenes[0].fileName, "second");
    EXPECT_EQ(data->m_scenes[1].sceneId, 40u);
    EXPECT_EQ(data->m_scenes[1].musicId, 4u);
    for (size_t i = 2; i < data->m_scenes.size(); ++i) EXPECT_EQ(data->m_scenes[i].sceneId, 0u) << i;
}
