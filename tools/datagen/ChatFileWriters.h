#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// "macro.dat": the chat macros of every character, one record each. Counts are written as given; a macro
// is padded with zeros to 250 characters, and a longer one is written whole (a malformed record).
struct MacroRecord {
    uint32_t characterId = 0;
    uint32_t count = 10;
    std::vector<std::u16string> macros;      // the first `count` are written, missing ones empty
};
struct MacroFile {
    uint32_t magic = 0x4D564C4Du;            // 'MVLM'
    uint32_t version = 1;
    std::vector<MacroRecord> records;
};
std::vector<uint8_t> MacroFileBytes(const MacroFile& file);

// "filters.dat", "userflt.dat" and "ignore.dat": a word list. The count is the number of words unless given.
struct WordFile {
    uint32_t magic = 0x049B1A9Du;
    uint32_t version = 1;
    int64_t count = -1;                      // -1: the number of words
    std::vector<std::u16string> words;
};
std::vector<uint8_t> WordFileBytes(const WordFile& file);

// The sample data set's chat filter: words masked in chat, and words that hold them but are never masked.
WordFile SampleFilterWords();
WordFile SampleExceptionWords();

} // namespace datagen
