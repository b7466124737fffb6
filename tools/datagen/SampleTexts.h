#pragma once
#include "tools/datagen/LocalizedTableWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// Every word the sample set shows, in English and in simplified Chinese: the messages the client takes from
// its string table and the captions and titles the interface theme draws into its pages, so one table holds
// them all.
namespace datagen {

inline constexpr uint32_t kSampleEnglish = 0;
inline constexpr uint32_t kSampleChinese = 2;   // the client's language setting for simplified Chinese

struct SampleText {
    uint32_t id;
    std::u16string english;
    std::u16string chinese;
};
const std::vector<SampleText>& SampleTexts();

// The text of that id in the language (English for any other); empty for an id the table lacks.
std::u16string SampleTextOf(uint32_t id, uint32_t language);

// "string.bin" of the sample set: both languages.
TextTableFile SampleStringTable();

} // namespace datagen
