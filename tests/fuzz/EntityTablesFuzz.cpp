// Any bytes as a string, item or set-item table: loading refuses or indexes without reading past the
// data, and lookups read inside the file and the caller's buffers.
#include "client/app/MVL_EntityTableManager.h"
#include "ClientDataFuzzFolder.h"

#include <cstdlib>
#include <memory>
#include "FuzzSeeds.h"
#include "tools/datagen/LocalizedTableWriter.h"

namespace {
// The tables are found through a file locator with no index or search folders: by the name as given.
CZPH_FileLocator& PlainLocator() {
    static CZPH_FileLocator locator;
    return locator;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterFuzzFolder();
    const uint8_t which = size > 0 ? data[0] % 3 : 0;
    if (size > 0) {
        ++data;
        --size;
    }
    static auto tables = std::make_unique<CMVL_EntityTableManager>();
    tables->SetFileLocator(&PlainLocator());
    char16_t text[16];
    uint8_t extra[32];
    uint32_t ids[4], p1[4], p2[4], custom[4];
    switch (which) {
    case 0:
        WriteFuzzFile("string.bin", data, size, {1, 0, 1, 0});
        tables->LoadTable("string.bin", 0);
        for (uint32_t id = 0; id < 8; ++id) {
            uint32_t length = 16;
            tables->GetString(id, text, &length);
            if (length > 16) std::abort();
        }
        break;
    case 1:
        WriteFuzzFile("map.bin", data, size, {3911, 3, 1, 0});
        tables->LoadMap("map.bin", 0);
        for (uint32_t id = 0; id < 8; ++id) {
            for (uint32_t type = 0; type < 3; ++type) {
                uint32_t length = 16;
                tables->GetItemName(id, type, text, &length);
                tables->GetItemName(id, type, text, &length);
                length = 16;
                tables->GetItemDescription(id, type, text, &length);
                length = 16;
                tables->GetItemExtData(id, type, extra, &length);
                if (length > 16) std::abort();
                tables->GetItemColour(id, type);
            }
        }
        break;
    default:
        WriteFuzzFile("setitem.bin", data, size, {1139, 0});
        tables->LoadSetItem("setitem.bin");
        for (uint32_t id = 0; id < 8; ++id) {
            if (tables->GetSetItemStrings(id, 4, ids, p1, p2, custom) > 4) std::abort();
            tables->GetSetItemStrings(id, 4, ids, p1, p2, nullptr);
        }
        break;
    }
    return 0;
}

// Tables of one language (id 0), as the magic words in front of the inputs expect.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    using namespace datagen;
    TextTableFile strings;
    strings.languages = {0};
    strings.entries = {{1, {u"Sword"}}, {5, {u"Shield of %s"}}};
    ItemTableFile items;
    items.languages = {0};
    items.entries = {{1, 0, 10, 20, 30, {{u"Axe", u"A heavy axe"}}, {1, 2, 3}}, {3, 2, 0, 0, 0, {{u"Ring", u""}}, {}}};
    SetItemTableFile sets;
    sets.entries = {{2, 1, 2, 3, 4, 5, {{7, 1, 2, 0}, {8, 3, 4, 1}}}};
    std::vector<uint8_t> seeds[] = {
        FuzzFileSeed(TextTableFileBytes(strings), 4),
        FuzzFileSeed(ItemTableFileBytes(items), 4),
        FuzzFileSeed(SetItemTableFileBytes(sets), 2),
    };
    for (uint8_t which = 0; which < 3; ++which) seeds[which].insert(seeds[which].begin(), which);
    return {seeds[0], seeds[1], seeds[2]};
}
