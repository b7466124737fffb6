// How fast the text data files are cut into words, beside a plain pass over the same bytes that only counts
// the lines; and how the game-record containers cope with the insert/remove churn of a busy zone, beside the
// standard containers doing the same.
#include "Engine/core/IdHashMap.h"
#include "Engine/core/PooledList.h"
#include "Engine/core/Tokenizer.h"
#include "bench/Beside.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A definition list of about a megabyte: records of words and numbers with comment lines between.
std::string DefinitionText() {
    std::string text;
    for (int i = 0; text.size() < (1u << 20); ++i) {
        text += "// object " + std::to_string(i) + "\r\n";
        text += "OBJECT\tmodels\\object" + std::to_string(i) + ".zpm ( " + std::to_string(i * 3) + " 1.5 -2 )\r\n";
    }
    return text;
}

void TokenizeDefinitionList(benchmark::State& state) {
    const std::string text = DefinitionText();
    char token[kTokenBufferSize];
    const double seconds = TimeBeside(
        state,
        [&] {
            size_t offset = 0;
            size_t words = 0;
            while (offset < text.size()) {
                const size_t step = NextToken(text.data() + offset, token, sizeof token, text.size() - offset);
                if (step == 0) break;
                offset += step;
                words += static_cast<unsigned char>(token[0]);
            }
            benchmark::DoNotOptimize(words);
        },
        [&] { benchmark::DoNotOptimize(std::count(text.begin(), text.end(), '\n')); });
    state.counters["MB_per_s"] = static_cast<double>(text.size()) * static_cast<double>(state.iterations()) / seconds / 1e6;
}
BENCHMARK(TokenizeDefinitionList)->UseManualTime();

struct Character { uint32_t id; float x, y, z; uint8_t rest[220]; };
struct FloatingText { char text[44]; };

// One step of a zone: 64 characters found or added, one removed, 64 floating texts shown and all removed.
constexpr int kSteps = 400;

void ZoneChurn(benchmark::State& state) {
    CIdHashMap<Character> characters;
    characters.Init(128);
    CPooledList<FloatingText> texts;
    std::unordered_map<uint32_t, Character> plainCharacters;
    std::vector<FloatingText> plainTexts;
    uint32_t next = 0;
    uint32_t plainNext = 0;
    TimeBeside(
        state,
        [&] {
            for (int step = 0; step < kSteps; ++step) {
                for (int i = 0; i < 64; ++i) {
                    const uint32_t id = 0x10000000u | (next++ % 400);
                    if (Character* c = characters.Find(id)) c->x += 1.0f;
                    else characters.Insert(id)->id = id;
                    texts.PushBack()->text[0] = 'a';
                }
                characters.Remove(0x10000000u | (next % 400));
                for (texts.Rewind(); FloatingText* t = texts.Current();)
                    if (t->text[0] == 'a') texts.Remove(t);
                    else texts.Next();
            }
            benchmark::DoNotOptimize(characters.Count());
        },
        [&] {
            for (int step = 0; step < kSteps; ++step) {
                for (int i = 0; i < 64; ++i) {
                    const uint32_t id = 0x10000000u | (plainNext++ % 400);
                    auto found = plainCharacters.find(id);
                    if (found != plainCharacters.end()) found->second.x += 1.0f;
                    else plainCharacters[id].id = id;
                    plainTexts.emplace_back().text[0] = 'a';
                }
                plainCharacters.erase(0x10000000u | (plainNext % 400));
                std::erase_if(plainTexts, [](const FloatingText& t) { return t.text[0] == 'a'; });
            }
            benchmark::DoNotOptimize(plainCharacters.size());
        });
    if (static_cast<size_t>(characters.Count()) != plainCharacters.size()) state.SkipWithError("the two sides hold different characters");
}
BENCHMARK(ZoneChurn)->UseManualTime();

} // namespace
