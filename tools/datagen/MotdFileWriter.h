#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// "motd.dat": the cached message of the day. Counts and versions are written as given.
struct MotdFile {
    uint32_t magic = 0x44544F4Du;            // "MOTD"
    uint32_t fileVersion = 1;
    uint32_t messageVersion = 0;
    uint32_t language = 0;
    std::vector<std::u16string> lines;
};
std::vector<uint8_t> MotdFileBytes(const MotdFile& file);

} // namespace datagen
