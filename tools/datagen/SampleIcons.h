#pragma once
#include <cstdint>
#include <vector>

// The sample set's icon table: one icon texture whose first three cells are the drawn pointers of the mouse
// cursor and whose next cells each hold a symbol drawn for an item, power or skill of the sample tables, on a
// transparent ground so that the slot's own frame shows around it.
namespace datagen {

// Icon numbers: 1-based groups of "viconlist.dat", as the item table's second value names them: the plain
// cursor (an arrow), the combat cursor (a sword), the targeting cursor (a cross-hair), then the symbols.
inline constexpr uint32_t kSampleCursorIcon = 1;
inline constexpr uint32_t kSampleCombatCursorIcon = 2;
inline constexpr uint32_t kSampleTargetCursorIcon = 3;
inline constexpr uint32_t kSampleSwordIcon = 4;
inline constexpr uint32_t kSamplePotionIcon = 5;
inline constexpr uint32_t kSamplePowerIcon = 6;
inline constexpr uint32_t kSampleSkillIcon = 7;

inline constexpr const char* kSampleIconTexture = "icons0.dds";

// The texel of a cursor's 32-pixel cell the pointer stands on: the game draws the cell 24 pixels square
// with the pointer 12 pixels in from its top and left, at the cell's middle. Each pointer's tip (the
// cross-hair's middle) is there, drawn in the cursor's ink.
inline constexpr int32_t kSampleCursorHotSpot = 16;
inline constexpr uint32_t kSampleCursorInk = 0xFFFFFFFFu;

// The colour that fills most of an icon's symbol and no other symbol: the sword's blade, the potion, the
// power's flame, the skill's arrows; 0 for an icon without a symbol.
uint32_t SampleIconColour(uint32_t icon);

// The groups of "viconlist.dat", one a line.
std::vector<std::vector<uint16_t>> SampleIconGroups();

// The 512 by 512 A8R8G8B8 DDS of kSampleIconTexture.
std::vector<uint8_t> SampleIconTextureDds();

} // namespace datagen
