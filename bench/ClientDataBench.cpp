// What the client data costs per frame: entity lookups (the one-record cache and the hash map) beside a
// standard hash map, and item descriptions from the recent-text cache (hits) and from the open table file
// (misses), each beside the plainest good way to do the same: a standard hash map of the texts for a hit,
// the text read straight from the file at its offset for a miss.
#include "bench/Beside.h"
#include "client/app/MVL_Data.h"
#include "client/app/MVL_EntityTableManager.h"
#include "platform/core/Files.h"
#include "tools/datagen/LocalizedTableWriter.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Lookups per side in each iteration: enough that the thread clock's own cost is lost in them.
constexpr uint32_t kLookups = 65536;
constexpr uint32_t kCharacters = 200;

void FindCharacters(benchmark::State& state, bool sameOne) {
    auto data = std::make_unique<CMVL_Data>();
    std::unordered_map<uint32_t, MVL_CharacterRecord*> plain;
    for (uint32_t id = 1; id <= kCharacters; ++id) plain[id] = data->CreateCharacter(id);
    auto idOf = [sameOne](uint32_t i) { return sameOne ? 77u : i % kCharacters + 1; };
    TimeBeside(
        state,
        [&] {
            for (uint32_t i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(data->FindCharacter(idOf(i)));
        },
        [&] {
            for (uint32_t i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(plain.find(idOf(i))->second);
        });
    state.counters["lookups"] = kLookups;
}

void FindSameCharacter(benchmark::State& state) { FindCharacters(state, true); }
BENCHMARK(FindSameCharacter)->UseManualTime();

void FindCharactersInTurn(benchmark::State& state) { FindCharacters(state, false); }
BENCHMARK(FindCharactersInTurn)->UseManualTime();

// An item table written once to a folder of its own that goes at exit. Every entry has texts of the same
// lengths, so each description lies at a fixed step from the first one.
constexpr uint32_t kItems = 5120;
constexpr uint32_t kType = 1;
const std::u16string kDescription = u"Its description, as long as a tooltip line";

struct ItemTableFolder {
    std::filesystem::path folder;
    std::string table;
    std::vector<uint32_t> descriptionOffsets;    // by item id
    ItemTableFolder() {
        char name[] = "/tmp/mvl-bench-clientdata-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        folder = name;
        table = folder.string() + "/map.bin";
        datagen::ItemTableFile file;
        file.languages = {0};
        auto bytesWith = [&file](uint32_t count) {
            file.entries.clear();
            for (uint32_t id = 0; id < count; ++id) file.entries.push_back({id, kType, id, id, 0, {{u"Name of item", kDescription}}, {}});
            return datagen::ItemTableFileBytes(file);
        };
        const std::vector<uint8_t> one = bytesWith(1);
        const size_t step = bytesWith(2).size() - one.size();
        std::vector<uint8_t> text(2);
        text[0] = static_cast<uint8_t>(kDescription.size());
        for (char16_t c : kDescription) {
            text.push_back(static_cast<uint8_t>(c));
            text.push_back(static_cast<uint8_t>(c >> 8));
        }
        const size_t first = static_cast<size_t>(std::search(one.begin(), one.end(), text.begin(), text.end()) - one.begin());
        for (uint32_t id = 0; id < kItems; ++id) descriptionOffsets.push_back(static_cast<uint32_t>(first + id * step));
        plat::WriteFileReplacing(table.c_str(), bytesWith(kItems));
    }
    ~ItemTableFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const ItemTableFolder& ItemTable() {
    static const ItemTableFolder folder;
    return folder;
}

// The tables are found through a file locator with no index or search folders: by the name as given.
std::unique_ptr<CMVL_EntityTableManager> LoadedTables() {
    static CZPH_FileLocator locator;
    auto tables = std::make_unique<CMVL_EntityTableManager>();
    tables->SetFileLocator(&locator);
    tables->LoadMap(ItemTable().table.c_str(), 0);
    return tables;
}

uint64_t TextKey(uint32_t id) { return uint64_t{kType} << 32 | id; }

// The plain miss: the offset from a standard hash map, then the count and the text read at it.
class PlainFileReader {
public:
    PlainFileReader() : m_file(open(ItemTable().table.c_str(), O_RDONLY)) {
        for (uint32_t id = 0; id < kItems; ++id) m_offsets[TextKey(id)] = ItemTable().descriptionOffsets[id];
    }
    ~PlainFileReader() { close(m_file); }
    uint32_t Read(uint32_t id, char16_t* out, uint32_t capacity) const {
        const uint32_t offset = m_offsets.find(TextKey(id))->second;
        uint8_t count[2];
        if (pread(m_file, count, 2, offset) != 2) return 0;
        const uint32_t units = std::min<uint32_t>(count[0] | count[1] << 8, capacity);
        if (pread(m_file, out, units * 2, offset + 2) != static_cast<ssize_t>(units * 2)) return 0;
        return units;
    }

private:
    int m_file;
    std::unordered_map<uint64_t, uint32_t> m_offsets;
};

// Hits: 512 descriptions, eight to a set of the cache, all held after the first pass.
void ItemDescriptionHit(benchmark::State& state) {
    auto tables = LoadedTables();
    std::unordered_map<uint64_t, std::u16string> plain;
    char16_t out[256];
    for (uint32_t id = 0; id < 512; ++id) {
        uint32_t length = 256;
        if (!tables->GetItemDescription(id, kType, out, &length) || std::u16string(out, length) != kDescription) {
            state.SkipWithError("the table does not give the written description");
            return;
        }
        plain[TextKey(id)] = std::u16string(out, length);
    }
    TimeBeside(
        state,
        [&] {
            for (uint32_t i = 0; i < kLookups; ++i) {
                uint32_t length = 256;
                benchmark::DoNotOptimize(tables->GetItemDescription(i % 512, kType, out, &length));
            }
        },
        [&] {
            for (uint32_t i = 0; i < kLookups; ++i) {
                const std::u16string& text = plain.find(TextKey(i % 512))->second;
                std::memcpy(out, text.data(), std::min<size_t>(text.size(), 256) * sizeof(char16_t));
                benchmark::DoNotOptimize(out);
            }
        });
    state.counters["lookups"] = kLookups;
}
BENCHMARK(ItemDescriptionHit)->UseManualTime();

// Misses: the cache is first filled with texts never asked again (ids 4096 on, sixteen to a set), so each
// set keeps giving its first way to the next text, and every description asked in turn is read again.
void ItemDescriptionMiss(benchmark::State& state) {
    auto tables = LoadedTables();
    const PlainFileReader plain;
    char16_t out[256];
    char16_t plainOut[256];
    for (uint32_t id = 4096; id < kItems; ++id) {
        uint32_t length = 256;
        tables->GetItemDescription(id, kType, out, &length);
    }
    for (uint32_t id : {0u, 1u, 4095u}) {
        uint32_t length = 256;
        tables->GetItemDescription(id, kType, out, &length);
        if (plain.Read(id, plainOut, 256) != length || std::memcmp(out, plainOut, length * sizeof(char16_t)) != 0) {
            state.SkipWithError("the two sides read different texts");
            return;
        }
    }
    constexpr uint32_t kReads = 1024;   // each a few system calls: fewer per side
    uint32_t next = 0;
    uint32_t plainNext = 0;
    TimeBeside(
        state,
        [&] {
            for (uint32_t i = 0; i < kReads; ++i) {
                uint32_t length = 256;
                benchmark::DoNotOptimize(tables->GetItemDescription(next++ % 4096, kType, out, &length));
            }
        },
        [&] {
            for (uint32_t i = 0; i < kReads; ++i) benchmark::DoNotOptimize(plain.Read(plainNext++ % 4096, plainOut, 256));
        });
    state.counters["lookups"] = kReads;
}
BENCHMARK(ItemDescriptionMiss)->UseManualTime();

} // namespace
