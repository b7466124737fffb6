// Texture lookups by name as every material, font and GUI quad makes them: 100,000 GetTexture hits on a
// manager holding 10,000 textures, beside a std::unordered_map keyed by the lower-cased file-name part
// doing the same lookups; the map benchmark prints the ratio of the two times.
#include "renderer/TextureManager.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kTextures = 10000;
constexpr int kLookups = 100000;
double g_managerSeconds = 0;
int64_t g_managerLookups = 0;

std::string StoredName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "tile%05d.tga", i);
    return name;
}

// The paths callers ask for: a folder and other letter case, in an order that jumps around the table.
std::vector<std::string> Queries() {
    std::vector<std::string> queries;
    for (int i = 0; i < kLookups; ++i) {
        std::string name = StoredName(static_cast<int>((static_cast<int64_t>(i) * 7919) % kTextures));
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        queries.push_back("Data\\Textures\\" + name);
    }
    return queries;
}

void GetTextureHits(benchmark::State& state) {
    CZPH_TextureManager manager;
    for (int i = 0; i < kTextures; ++i) {
        auto* record = new CZPH_Texture;
        std::strcpy(record->name, StoredName(i).c_str());
        record->flags = 4;   // no device texture: only the name table is measured
        manager.CreateTexture(record, 1);
    }
    const std::vector<std::string> queries = Queries();
    int64_t hits = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (const std::string& q : queries) hits += manager.GetTexture(q.c_str(), 5, 1, 0, 0) != nullptr;
    g_managerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_managerLookups = hits;
    if (hits != state.iterations() * kLookups) state.SkipWithError("a lookup missed");
    state.SetItemsProcessed(hits);
}

struct MapTexture {
    uint16_t refCount = 0;
};

void UnorderedMapHits(benchmark::State& state) {
    std::unordered_map<std::string, MapTexture> map;
    for (int i = 0; i < kTextures; ++i) map.emplace(StoredName(i), MapTexture{});
    const std::vector<std::string> queries = Queries();
    int64_t hits = 0;
    std::string key;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const std::string& q : queries) {
            const size_t slash = q.find_last_of("\\/:");
            key.assign(q, slash == std::string::npos ? 0 : slash + 1);
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const auto found = map.find(key);
            if (found != map.end()) {
                ++found->second.refCount;
                ++hits;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (hits != state.iterations() * kLookups) state.SkipWithError("a lookup missed");
    state.SetItemsProcessed(hits);
    if (seconds > 0 && hits > 0 && g_managerLookups > 0) {
        // The two run different iteration counts: compare time per lookup.
        const double managerPerLookup = g_managerSeconds / static_cast<double>(g_managerLookups);
        state.counters["manager_per_map"] = managerPerLookup / (seconds / static_cast<double>(hits));
    }
}

} // namespace

BENCHMARK(GetTextureHits)->Unit(benchmark::kMillisecond);
BENCHMARK(UnorderedMapHits)->Unit(benchmark::kMillisecond);
