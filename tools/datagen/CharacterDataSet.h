#pragma once
#include <cstdint>
#include <string>

// The files the character manager loads, written flat into one folder: "PCList.txt" with two player types,
// their item lists, "NPCList.txt" with "NPCItemL.txt", the models (all the datagen limb, so every part fits one
// skeleton; the weapon a box), the animation set, its action list and offsets and the animation data files.
namespace datagen {

struct CharacterDataSet {
    // Type 0 ("MALE"): hair "hair0.zpm"; heads "head0.zpm", "head1.zpm"; bodies "body0.zpm", "body1.zpm" with
    // setups "setup0.vad", "setup1.vad". Type 1 ("FEMALE"): hair "NOHAIR" (no such file), head "head0.zpm",
    // bodies "body1.zpm" and "body0.zpm" but the one setup "setup1.vad", so body 1 has none. Both play
    // "char.zpa" with "char.txt" and "charoff.txt".
    static constexpr uint32_t kType0Heads = 2, kType0Bodies = 2, kType1Heads = 1, kType1Bodies = 2;
    // NPC numbers 0 to kPlainNpcs - 1 are the limb without weapon; then one of each kind below.
    static constexpr uint32_t kPlainNpcs = 34;
    static constexpr uint32_t kArmedNpc = 34;             // weapon item 1, "sword.zpm" at point 0, scale 2
    static constexpr uint32_t kNamelessWeaponNpc = 35;    // weapon item 2, which has no mesh
    static constexpr uint32_t kUnlistedWeaponNpc = 36;    // weapon item 7, past the three items
    static constexpr uint32_t kMissingModelNpc = 37;
    static constexpr uint32_t kMissingSetupNpc = 38;
    static constexpr uint32_t kSkinnedNpc = 39;           // material set 1
    static constexpr uint32_t kNpcCount = 40;
    static constexpr uint32_t kNpcItems = 3;
    static constexpr uint32_t kAnimations = 3;            // of "char.zpa", 31 keys each
    // The animation data's box of animation a: centre (0, 1 + a, 0), half extents (1 + a, 2 + a, 3 + a).
};

// False when a file cannot be written.
bool WriteCharacterDataSet(const std::string& folder);

} // namespace datagen
