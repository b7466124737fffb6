#pragma once
#include <cstdint>
#include <vector>

// Every fuzz target defines its seeds: well-formed inputs built with the data writers, in the target's own
// input layout. The test driver runs them first and mutates them, and writes them out as a libFuzzer corpus
// (`<target> --seeds <folder>`), so both start from real structure.
std::vector<std::vector<uint8_t>> FuzzSeeds();

// The input `lead` followed by `bytes`: most targets take their first bytes as choices.
inline std::vector<uint8_t> SeedAfter(std::vector<uint8_t> lead, const std::vector<uint8_t>& bytes) {
    lead.insert(lead.end(), bytes.begin(), bytes.end());
    return lead;
}
