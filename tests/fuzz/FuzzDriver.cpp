// Runs a libFuzzer target without libFuzzer: a seeded, bounded stream of inputs, so every fuzz target also
// runs under the sanitizers of the test build. The target's seeds run first; after them a quarter of the
// inputs are random bytes and the rest mutations (truncations, flipped bytes, boundary values, repeated
// pieces) of a seed or of an earlier input, which reach deeper than noise alone.
#include "FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int WriteSeeds(const std::vector<std::vector<uint8_t>>& seeds, const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (size_t i = 0; i < seeds.size(); ++i) {
        const std::string path = (folder / ("seed-" + std::to_string(i))).string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
            return 1;
        }
        const bool written = seeds[i].empty() || std::fwrite(seeds[i].data(), 1, seeds[i].size(), f) == seeds[i].size();
        if (std::fclose(f) != 0 || !written) return 1;
    }
    std::printf("fuzz: %zu seeds written to %s\n", seeds.size(), folder.string().c_str());
    return 0;
}

void Run(const std::vector<uint8_t>& input) {
    static const uint8_t empty = 0;
    LLVMFuzzerTestOneInput(input.empty() ? &empty : input.data(), input.size());
}

void Mutate(std::vector<uint8_t>& input, std::mt19937& rng) {
    static const uint8_t kBoundaries[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
    switch (rng() % 5) {
    case 0: if (!input.empty()) input.resize(rng() % input.size()); break;
    case 1: for (int k = 0; k < 4 && !input.empty(); ++k) input[rng() % input.size()] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
    case 2: if (!input.empty()) input[rng() % input.size()] = kBoundaries[rng() % sizeof kBoundaries]; break;
    case 3: if (!input.empty()) { size_t at = rng() % input.size(); input.insert(input.end(), input.begin() + at, input.end()); } break;
    default: input.push_back(static_cast<uint8_t>(rng())); break;
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::vector<uint8_t>> seeds = FuzzSeeds();
    if (argc > 2 && std::string_view(argv[1]) == "--seeds") return WriteSeeds(seeds, argv[2]);
    const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    for (const auto& seed : seeds) Run(seed);
    std::mt19937 rng(0x4D564C31u);
    std::vector<std::vector<uint8_t>> kept;
    for (long i = 0; i < runs; ++i) {
        std::vector<uint8_t> input;
        const bool fromSeed = !seeds.empty() && (kept.empty() || rng() % 2 == 0);
        if (rng() % 4 == 0 || (!fromSeed && kept.empty())) {
            const size_t size = rng() % (rng() % 8 == 0 ? 4096 : 256);
            input.resize(size);
            for (auto& b : input) b = static_cast<uint8_t>(rng());
        } else {
            input = fromSeed ? seeds[rng() % seeds.size()] : kept[rng() % kept.size()];
            const unsigned mutations = 1 + rng() % 3;
            for (unsigned m = 0; m < mutations; ++m) Mutate(input, rng);
        }
        Run(input);
        if (kept.size() < 64) kept.push_back(std::move(input));
        else kept[rng() % kept.size()] = std::move(input);
    }
    std::printf("fuzz: %zu seeds and %ld inputs run\n", seeds.size(), runs);
    return 0;
}
