// How fast the definition lists are read at start-up: lists of 10,000 lines parsed into their tables,
// beside a plain pass over the same bytes that only counts the lines.
#include "Engine/core/EntryTypeLists.h"
#include "Engine/core/IdNameList.h"
#include "bench/Beside.h"
#include "tools/datagen/DefinitionListWriters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Each benchmark builds its generated list text once and outside the timing, then hands it to
// ParseBesideCounting, which times a full parse into the given list type against a newline count
// over the same bytes and turns the returned seconds into throughput counters.
constexpr int64_t kLines = 10000;

int64_t CountLines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Whole item entries until the text has kLines lines.
std::string ItemListOfTenThousandLines() {
    datagen::ItemEntry item;
    item.mesh = "items\\sword.zpm";
    item.anim = "sword.zpa";
    item.scale = 0.75f;
    item.offset[1] = 12.5f;
    // Lines per item are measured from a one-item list, so the total follows whatever layout the
    // writer produces.
    const int64_t linesPerItem = CountLines(datagen::ItemListText({item}));
    // Rounds up: with 7 lines per item, (10000 + 6) / 7 gives 1429 items and 10003 lines, never
    // fewer than kLines.
    return datagen::ItemListText(std::vector<datagen::ItemEntry>((kLines + linesPerItem - 1) / linesPerItem, item));
}

std::string NameListOfTenThousandLines() {
    std::vector<datagen::IdName> names;
    for (int i = 0; i < kLines; ++i) names.push_back({i, "sound" + std::to_string(i) + ".wav"});
    return datagen::IdNameListText(names);
}

template <class List>
void ParseBesideCounting(benchmark::State& state, const std::string& text) {
    const double seconds = TimeBeside(
        state,
        [&] {
            // A new list for every pass, so each iteration parses from an empty table.
            List list;
            benchmark::DoNotOptimize(list.Parse(text.data(), text.size()));
            benchmark::DoNotOptimize(list.Count());
        },
        [&] { benchmark::DoNotOptimize(CountLines(text)); });
    const double iterations = static_cast<double>(state.iterations());
    // For example, a 0.5 MB text parsed 100 times in 0.05 s gives 1000 MB_per_s.
    state.counters["MB_per_s"] = static_cast<double>(text.size()) * iterations / seconds / 1e6;
    state.counters["lines_per_s"] = static_cast<double>(CountLines(text)) * iterations / seconds;
}

void ParseItemList(benchmark::State& state) { ParseBesideCounting<CZPH_ItemTypeList>(state, ItemListOfTenThousandLines()); }
BENCHMARK(ParseItemList)->UseManualTime();

void ParseNameList(benchmark::State& state) { ParseBesideCounting<CZPH_IdNameList>(state, NameListOfTenThousandLines()); }
BENCHMARK(ParseNameList)->UseManualTime();

} // namespace
