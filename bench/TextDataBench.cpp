// How fast the text data files are cut into words, and how the game-record containers cope with the
// insert/remove churn of a busy zone.
#include "Engine/core/IdHashMap.h"
#include "Engine/core/PooledList.h"
#include "Engine/core/TextUtils.h"
#include "Engine/core/Tokenizer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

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
    for (auto _ : state) {
        size_t offset = 0;
        int32_t hash = 0;
        while (offset < text.size()) {
            const size_t step = NextToken(text.data() + offset, token, sizeof token, text.size() - offset);
            if (step == 0) break;
            offset += step;
            hash ^= HashName(token);
        }
        benchmark::DoNotOptimize(hash);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(TokenizeDefinitionList);

struct Character { uint32_t id; float x, y, z; uint8_t rest[220]; };
struct FloatingText { char text[44]; };

void ZoneChurn(benchmark::State& state) {
    CIdHashMap<Character> characters;
    characters.Init(128);
    CPooledList<FloatingText> texts;
    uint32_t next = 0;
    for (auto _ : state) {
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
}
BENCHMARK(ZoneChurn);

} // namespace
