// How fast the definition lists are read at start-up: lists of 10,000 lines parsed into their tables,
// beside a plain pass over the same bytes that only counts the lines.
#include "Engine/core/EntryTypeLists.h"
#include "Engine/core/IdNameList.h"
#include "Engine/core/PCTypeList.h"
#include "tools/datagen/DefinitionListWriters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 10000;

int64_t CountLines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Whole item entries until the text has kLines lines.
std::string ItemListOfTenThousandLines() {
    datagen::ItemEntry item;
    item.mesh = "items\\sword.zpm";
    item.anim = "sword.zpa";
    item.scale = 0.75f;
    item.offset[1] = 12.5f;
    std::vector<datagen::ItemEntry> items;
    std::string text;
    while (CountLines(text) < kLines) {
        items.push_back(item);
        text = datagen::ItemListText(items);
    }
    return text;
}

std::string NameListOfTenThousandLines() {
    std::vector<datagen::IdName> names;
    for (int i = 0; i < kLines; ++i) names.push_back({i, "sound" + std::to_string(i) + ".wav"});
    return datagen::IdNameListText(names);
}

void Report(benchmark::State& state, const std::string& text) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["lines"] = benchmark::Counter(static_cast<double>(CountLines(text)) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

void ParseItemList(benchmark::State& state) {
    const std::string text = ItemListOfTenThousandLines();
    for (auto _ : state) {
        CZPH_ItemTypeList list;
        benchmark::DoNotOptimize(list.Parse(text.data(), text.size()));
        benchmark::DoNotOptimize(list.Count());
    }
    Report(state, text);
}
BENCHMARK(ParseItemList);

void ParseNameList(benchmark::State& state) {
    const std::string text = NameListOfTenThousandLines();
    for (auto _ : state) {
        CZPH_IdNameList list;
        benchmark::DoNotOptimize(list.Parse(text.data(), text.size()));
        benchmark::DoNotOptimize(list.Count());
    }
    Report(state, text);
}
BENCHMARK(ParseNameList);

void PlainReadItemList(benchmark::State& state) {
    const std::string text = ItemListOfTenThousandLines();
    for (auto _ : state) benchmark::DoNotOptimize(CountLines(text));
    Report(state, text);
}
BENCHMARK(PlainReadItemList);

void PlainReadNameList(benchmark::State& state) {
    const std::string text = NameListOfTenThousandLines();
    for (auto _ : state) benchmark::DoNotOptimize(CountLines(text));
    Report(state, text);
}
BENCHMARK(PlainReadNameList);

} // namespace
