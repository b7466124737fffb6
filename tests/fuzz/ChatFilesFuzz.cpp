// Any bytes as "macro.dat" and as a word file: the readers stay inside the file, a saved macro file reads
// back what was kept, and a masked line keeps its length.
#include "client/world/ChatFilter.h"
#include "client/world/MacroList.h"
#include "ClientDataFuzzFolder.h"
#include "FuzzSeeds.h"
#include "tools/datagen/ChatFileWriters.h"

#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterFuzzFolder();
    if (size == 0) return 0;
    // Bit 1 selects the macro file or the word files. The rest of the input begins at the next
    // byte, whose lowest bit tells WriteFuzzFile whether to prepend the magic words.
    const bool macros = data[0] & 2;
    ++data;
    --size;
    if (macros) {
        WriteFuzzFile("macro.dat", data, size, {CMVL_MacroList::kMagic, CMVL_MacroList::kVersion});
        static auto list = std::make_unique<CMVL_MacroList>();
        // The id is the last byte when more than four remain, and 7 otherwise, the id of the first
        // seed record.
        const uint32_t id = size > 4 ? data[size - 1] : 7;
        if (!list->LoadMacroFile(id)) return 0;
        char16_t buffer[CMVL_MacroList::kMacroChars];
        std::u16string kept[CMVL_MacroList::kMacros];
        for (int32_t m = 0; m < CMVL_MacroList::kMacros; ++m) {
            const int32_t n = list->GetMacro(m, buffer);
            if (n < 0 || n > CMVL_MacroList::kMacroChars) std::abort();
            kept[m].assign(buffer, static_cast<size_t>(n));
        }
        // Saving and then loading again must succeed and give back every macro exactly as kept.
        if (!list->SaveMacroFile(id) || !list->LoadMacroFile(id)) std::abort();
        for (int32_t m = 0; m < CMVL_MacroList::kMacros; ++m) {
            const int32_t n = list->GetMacro(m, buffer);
            if (std::u16string(buffer, static_cast<size_t>(n)) != kept[m]) std::abort();
        }
        return 0;
    }
    WriteFuzzFile("filters.dat", data, size, {CMVL_ChatFilter::kMagic, CMVL_ChatFilter::kVersion});
    // The ignore file gets the first half of the same bytes.
    WriteFuzzFile("ignore.dat", data, size / 2, {CMVL_ChatFilter::kMagic, CMVL_ChatFilter::kVersion});
    static auto filter = std::make_unique<CMVL_ChatFilter>();
    filter->LoadFiles();
    std::u16string line;
    // The line is made of lowercase letters and stops at 1100 units, so it can run past kMaxLine.
    for (size_t i = 0; i < size && line.size() < 1100; ++i) line.push_back(static_cast<char16_t>(u'a' + data[i] % 26));
    const std::u16string before = line;
    const int32_t examined = filter->FilterLine(line.data(), static_cast<int32_t>(line.size()));
    // The count examined must be the line length capped at kMaxLine, and everything after kMaxLine
    // must be unchanged.
    if (examined != static_cast<int32_t>(std::min<size_t>(line.size(), CMVL_ChatFilter::kMaxLine))) std::abort();
    if (line.size() > CMVL_ChatFilter::kMaxLine &&
        line.compare(CMVL_ChatFilter::kMaxLine, std::u16string::npos, before, CMVL_ChatFilter::kMaxLine) != 0)
        std::abort();
    return 0;
}

// A macro file of two characters and the sample word files, each behind its selector byte.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    datagen::MacroFile macros;
    macros.records.push_back({7, 10, {u"say hi|wave", u"", u"sit"}});
    macros.records.push_back({9, 3, {u"a", u"b", u"c"}});
    // A leading 2 selects the macro reader and 0 the word files. FuzzFileSeed removes the two
    // magic words and puts an odd byte in front, so WriteFuzzFile writes them back.
    return {SeedAfter({2}, FuzzFileSeed(datagen::MacroFileBytes(macros), 2)),
            SeedAfter({0}, FuzzFileSeed(datagen::WordFileBytes(datagen::SampleFilterWords()), 2))};
}
