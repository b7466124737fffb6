#pragma once
#include <cstdint>
#include <string>

// The sample set's help pages, as the help window opens them: under root/help a folder for each language type
// the client knows ("eng", "tradchin", "simpchin", "BM"), each with its contents page and its main page under
// the names the window loads, and the pages they link: the keys, the HUD's buttons, the chat with its
// commands, fighting and trading. The sample set speaks English and simplified Chinese: "simpchin" holds the
// Chinese pages; the other folders hold the English ones, as the interface falls back to English for their
// language types. The buttons' names and their menus' rows are the sample text table's captions.
namespace datagen {

// The pages' colours (0xRRGGBB): the page itself, the headings and the names of keys and commands.
inline constexpr uint32_t kSampleHelpPage = 0xF4ECD8;
inline constexpr uint32_t kSampleHelpHeading = 0x8A1C0C;
inline constexpr uint32_t kSampleHelpKey = 0x1D3F8F;

// False when a page cannot be written.
bool WriteSampleHelp(const std::string& root);

} // namespace datagen
