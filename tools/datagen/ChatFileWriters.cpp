/*
 * Serializes chat macro files and word-list files into byte buffers, each opening with its magic
 * and version. A macro file holds per-character records of fixed-width UTF-16 slots, while a word
 * file holds a count followed by length-prefixed words. The sample functions supply filter words
 * and exception words that contain them.
 */
#include "tools/datagen/ChatFileWriters.h"

#include "platform/core/ByteIO.h"

namespace datagen {

namespace {

constexpr size_t kMacroChars = 250;

} // namespace

std::vector<uint8_t> MacroFileBytes(const MacroFile& file) {
    plat::ByteWriter w;
    w.U32(file.magic);
    w.U32(file.version);
    for (const MacroRecord& record : file.records) {
        w.U32(record.characterId);
        w.U32(record.count);
        for (uint32_t m = 0; m < record.count; ++m) {
            // count alone decides how many slots follow; any macro past the given list is written
            // empty.
            const std::u16string text = m < record.macros.size() ? record.macros[m] : std::u16string();
            for (char16_t c : text) w.U16(c);
            // Padding only reaches 250 characters. For example, "hi" writes 2 characters and then
            // 248 zeros, 500 bytes in all, while a longer text gets no padding.
            for (size_t i = text.size(); i < kMacroChars; ++i) w.U16(0);
        }
    }
    return w.Data();
}

std::vector<uint8_t> WordFileBytes(const WordFile& file) {
    plat::ByteWriter w;
    w.U32(file.magic);
    w.U32(file.version);
    // A negative count writes the real number of words; any other value is written as given.
    w.U32(static_cast<uint32_t>(file.count < 0 ? static_cast<int64_t>(file.words.size()) : file.count));
    for (const std::u16string& word : file.words) {
        // Each word is prefixed by its length in UTF-16 units, cut to 16 bits.
        w.U16(static_cast<uint16_t>(word.size()));
        for (char16_t c : word) w.U16(c);
    }
    return w.Data();
}

WordFile SampleFilterWords() {
    WordFile file;
    file.words = {u"ass", u"darn", u"heck", u"blast", u"drat", u"goblinspawn", u"scoundrel"};
    return file;
}

WordFile SampleExceptionWords() {
    WordFile file;
    file.words = {u"class", u"pass", u"grass", u"glass", u"blastoff", u"assist", u"checkered"};
    return file;
}

} // namespace datagen
