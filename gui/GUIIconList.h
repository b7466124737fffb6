#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The two text files of the icon table: "iconlist.dat", the icon textures' names, and "viconlist.dat", the
// icon groups as whitespace-separated decimal numbers: the group count, then per group its cell count and
// that many cell numbers.
struct GUIIconListFiles {
    static constexpr size_t kMaxTextures = 8;
    static constexpr size_t kMaxNumbers = 10000;
    static constexpr size_t kMaxDigits = 4;
    static constexpr uint32_t kCellsPerTexture = 225;   // 15 by 15
    static constexpr uint32_t kMaxCell = kMaxTextures * kCellsPerTexture;

    // Every whitespace-separated name, in order; the caller uses the first kMaxTextures.
    static std::vector<std::string> ParseNames(const uint8_t* data, size_t size);

    // The groups' cell numbers. Refuses, with the reason in `error`, a file of more than kMaxNumbers numbers,
    // a token that is not 1 to kMaxDigits digits, counts that reach past the numbers there, and a cell number
    // of kMaxCell or more; numbers after the last group are ignored.
    static bool ParseGroups(const uint8_t* data, size_t size, std::vector<std::vector<uint16_t>>& groups,
                            std::string& error);
};
