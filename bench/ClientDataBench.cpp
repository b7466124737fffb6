// What the client data costs per frame: entity lookups (the one-record cache against the hash map) and
// item names (the recent-text cache against a read from the open table file).
#include "client/app/MVL_Data.h"
#include "client/app/MVL_EntityTableManager.h"
#include "platform/core/Files.h"
#include "tools/datagen/LocalizedTableWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The tables are found through a file locator with no index or search folders: by the name as given.
CZPH_FileLocator& PlainLocator() {
    static CZPH_FileLocator locator;
    return locator;
}

void FindSameCharacter(benchmark::State& state) {
    auto data = std::make_unique<CMVL_Data>();
    for (uint32_t id = 1; id <= 200; ++id) data->CreateCharacter(id);
    for (auto _ : state) benchmark::DoNotOptimize(data->FindCharacter(77));
}
BENCHMARK(FindSameCharacter);

void FindCharactersInTurn(benchmark::State& state) {
    auto data = std::make_unique<CMVL_Data>();
    for (uint32_t id = 1; id <= 200; ++id) data->CreateCharacter(id);
    uint32_t id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(data->FindCharacter(id % 200 + 1));
        ++id;
    }
}
BENCHMARK(FindCharactersInTurn);

// An item table of 4096 items in two languages, written once to a folder of its own that goes at exit.
struct ItemTableFolder {
    std::filesystem::path folder;
    std::string table;
    ItemTableFolder() {
        char name[] = "/tmp/mvl-bench-clientdata-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        folder = name;
        table = folder.string() + "/map.bin";
        datagen::ItemTableFile file;
        file.languages = {0, 1};
        for (uint32_t id = 0; id < 4096; ++id)
            file.entries.push_back({id, 1, id, id, 0, {{u"Name of item", u"Its description"}, {u"Nom", u"Description"}}, {}});
        plat::WriteFileReplacing(table.c_str(), datagen::ItemTableFileBytes(file));
    }
    ~ItemTableFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

std::string ItemTablePath() {
    static const ItemTableFolder folder;
    return folder.table;
}

void ItemNameFromCache(benchmark::State& state) {
    auto tables = std::make_unique<CMVL_EntityTableManager>();
    tables->SetFileLocator(&PlainLocator());
    tables->LoadMap(ItemTablePath().c_str(), 0);
    char16_t out[256];
    for (auto _ : state) {
        uint32_t length = 256;
        benchmark::DoNotOptimize(tables->GetItemName(1234, 1, out, &length));
    }
}
BENCHMARK(ItemNameFromCache);

void ItemDescriptionFromFile(benchmark::State& state) {
    auto tables = std::make_unique<CMVL_EntityTableManager>();
    tables->SetFileLocator(&PlainLocator());
    tables->LoadMap(ItemTablePath().c_str(), 0);
    char16_t out[256];
    uint32_t id = 0;
    for (auto _ : state) {
        uint32_t length = 256;
        // Descriptions of items never asked before miss the cache and are read from the file.
        benchmark::DoNotOptimize(tables->GetItemDescription(id++ % 4096, 1, out, &length));
    }
}
BENCHMARK(ItemDescriptionFromFile);

} // namespace
