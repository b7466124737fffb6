// Runs a libFuzzer target without libFuzzer: a seeded, bounded stream of inputs, so every fuzz target also
// runs under the sanitizers of the test build. Half the inputs are random bytes, half are mutations of
// earlier inputs (truncations, flipped bytes, repeated pieces), which reach deeper than noise alone.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    std::mt19937 rng(0x4D564C31u);
    std::vector<std::vector<uint8_t>> kept;
    for (long i = 0; i < runs; ++i) {
        std::vector<uint8_t> input;
        if (kept.empty() || rng() % 2 == 0) {
            const size_t size = rng() % (rng() % 8 == 0 ? 4096 : 256);
            input.resize(size);
            for (auto& b : input) b = static_cast<uint8_t>(rng());
        } else {
            input = kept[rng() % kept.size()];
            switch (rng() % 4) {
            case 0: if (!input.empty()) input.resize(rng() % input.size()); break;
            case 1: for (int k = 0; k < 4 && !input.empty(); ++k) input[rng() % input.size()] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
            case 2: if (!input.empty()) { size_t at = rng() % input.size(); input.insert(input.end(), input.begin() + at, input.end()); } break;
            default: input.push_back(static_cast<uint8_t>(rng())); break;
            }
        }
        static const uint8_t empty = 0;
        LLVMFuzzerTestOneInput(input.empty() ? &empty : input.data(), input.size());
        if (kept.size() < 64) kept.push_back(std::move(input));
        else kept[rng() % kept.size()] = std::move(input);
    }
    std::printf("fuzz: %ld inputs run\n", runs);
    return 0;
}
