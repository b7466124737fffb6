#pragma once
#include <cstdint>
#include <vector>

// The sample set's icon table: one icon texture whose first four cells are the cursor's flat colours and
// whose next cells each hold a symbol drawn for an item, power or skill of the sample tables, on a
// transparent ground so that the slot's own frame shows around it.
namespace datagen {

// Icon numbers: 1-based groups of "viconlist.dat", as the item table's second value names them. The combat
// (2) and targeting (3) cursors look like the plain one.
inline constexpr uint32_t kSampleCursorIcon = 1;
inline constexpr uint32_t kSampleSwordIcon = 4;
inline constexpr uint32_t kSamplePotionIcon = 5;
inline constexpr uint32_t kSamplePowerIcon = 6;
inline constexpr uint32_t kSampleSkillIcon = 7;

inline constexpr const char* kSampleIconTexture = "icons0.dds";

// The colour that fills most of an icon's symbol and no other symbol: the sword's blade, the potion, the
// power's flame, the skill's arrows; 0 for an icon without a symbol.
uint32_t SampleIconColour(uint32_t icon);

// The groups of "viconlist.dat", one a line.
std::vector<std::vector<uint16_t>> SampleIconGroups();

// The 512 by 512 A8R8G8B8 DDS of kSampleIconTexture.
std::vector<uint8_t> SampleIconTextureDds();

} // namespace datagen
