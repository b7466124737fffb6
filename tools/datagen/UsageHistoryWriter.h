#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Writes usage history files ("sound.bhv", "vfx.bhv", "npc.bhv"): the "BHVD" header and one record per
// scene, each a 256-byte name and 2048 {id, score} entries where entry i has id i.
namespace datagen {

struct UsageHistoryScene {
    std::string name;
    std::map<uint16_t, uint16_t> scores;     // id -> score; ids not named score 0
};

std::vector<uint8_t> UsageHistoryBytes(const std::vector<UsageHistoryScene>& scenes, uint32_t version = 100);

} // namespace datagen
