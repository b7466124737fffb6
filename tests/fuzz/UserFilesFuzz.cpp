// Any bytes as a player-data, window-layout or name-cache file: the readers stay inside the file and the
// client's fields, and what they accepted saves and reads back.
#include "client/app/MVL_Data.h"
#include "ClientDataFuzzFolder.h"

#include <cstdlib>
#include <memory>
#include "FuzzSeeds.h"
#include "tools/datagen/UserDataFileWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterFuzzFolder();
    static auto client = [] {
        auto d = std::make_unique<CMVL_Data>();
        d->m_worldKey = 7;
        return d;
    }();
    const uint8_t which = size > 0 ? data[0] % 3 : 0;
    if (size > 0) {
        ++data;
        --size;
    }
    MVL_PlayerSession session;
    switch (which) {
    case 0:
        WriteFuzzFile("userdata/pdat_7_9.dat", data, size, {0x54414450u, 4});
        if (client->LoadPlayerData(9, &session, 1)) {
            if (session.slotGroup > 4 || session.chatTab > 5) std::abort();
            for (uint32_t length : client->m_tellPartners.lengths)
                if (length > kNameFieldChars) std::abort();
            client->SavePlayerData(9, &session);
            if (!client->LoadPlayerData(9, &session, 1)) std::abort();
        }
        break;
    case 1:
        WriteFuzzFile("userdata/7_9.ui", data, size, {0x49554350u, 2});
        if (client->LoadWindowLayout(9)) {
            client->SaveWindowLayout(9);
            if (!client->LoadWindowLayout(9)) std::abort();
        }
        break;
    default:
        WriteFuzzFile("userdata/gnames_7.dat", data, size, {0x4E47564Du, 3});
        client->LoadNameCache();
        client->m_nameCacheChanged = 1;
        client->SaveNameCache();
        client->LoadNameCache();
        if (client->m_nameCacheChanged != 0) std::abort();     // what was saved reads back whole
        break;
    }
    return 0;
}

// A player-data file with slots and tell partners, a window layout, a name cache of a few records.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    datagen::PlayerDataFile player;
    player.slots[0] = {11, 2};
    player.slots[5] = {12, 100};
    player.partners = {{u"Aldra", 100}, {u"Bren", 200}};
    datagen::WindowLayoutFile layout;
    layout.positions[0][0] = {10, 20};
    layout.positions[1][18] = {300, 40};
    datagen::NameCacheFile names;
    names.records = {{1, 0, u"Aldra"}, {2, 1, u"The Guild"}};
    std::vector<uint8_t> seeds[] = {
        FuzzFileSeed(datagen::PlayerDataFileBytes(player), 2),
        FuzzFileSeed(datagen::WindowLayoutFileBytes(layout), 2),
        FuzzFileSeed(datagen::NameCacheFileBytes(names), 2),
    };
    for (uint8_t which = 0; which < 3; ++which) seeds[which].insert(seeds[which].begin(), which);
    return {seeds[0], seeds[1], seeds[2]};
}
