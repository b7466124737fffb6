/*
 * Writes the character data set into one folder. The limb model is saved under five part names,
 * alongside a box weapon, the shared animation file, two identical setup files, the action and
 * offset text, and the player, NPC and item lists. Each file goes through SaveBytes, and the first
 * failed write ends the whole sequence with false.
 */
#include "tools/datagen/CharacterDataSet.h"

#include "tools/datagen/ActionListWriters.h"
#include "tools/datagen/AnimWriters.h"
#include "tools/datagen/DefinitionListWriters.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/WaveWriter.h"

#include <vector>

namespace datagen {

namespace {

using Set = CharacterDataSet;

// The string's bytes are copied unchanged, so the writers' CR LF endings reach the file as they
// are.
bool SaveText(const std::string& path, const std::string& text) {
    return SaveBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> SetupFile() {
    AnimDataDesc data;
    data.boneCount = 3;
    data.animationCount = Set::kAnimations;
    for (uint32_t a = 0; a < Set::kAnimations; ++a) {
        const float f = static_cast<float>(a);
        // Only the boxes chunk gets written, since the other vectors stay empty. For example,
        // animation 2 gets centre (0, 3, 0) and half extents (3, 4, 5).
        data.boxes.push_back({Vec3{0.0f, 1.0f + f, 0.0f}, Vec3{1.0f + f, 2.0f + f, 3.0f + f}});
    }
    return WriteAnimData(data);
}

std::string Actions() {
    ActionListDesc list;
    ActionModeDesc peace{"peace", {}};
    // The set has one mode, "peace", with one action per animation, each naming only that
    // animation's index and no tail.
    for (int32_t a = 0; a < static_cast<int32_t>(Set::kAnimations); ++a) {
        ActionLineDesc line;
        line.anims = {a};
        peace.actions.push_back(line);
    }
    list.modes = {peace};
    return ActionListText(list);
}

std::vector<NPCEntry> Npcs() {
    const NPCEntry plain{"body0.zpm", "char.zpa", "setup0.vad", "char.txt", "charoff.txt", 0, 0};
    // The plain entries come first. The six variants are then appended in the order of kArmedNpc
    // to kSkinnedNpc, giving 34 + 6 = 40 = kNpcCount.
    std::vector<NPCEntry> npcs(Set::kPlainNpcs, plain);
    NPCEntry npc = plain;
    npc.weapon = 1;
    npcs.push_back(npc);
    npc.weapon = 2;
    npcs.push_back(npc);
    npc.weapon = 7;
    npcs.push_back(npc);
    // Each variant restarts from plain, so only one field differs from the plain NPC.
    npc = plain;
    npc.model = "nomodel.zpm";
    npcs.push_back(npc);
    npc = plain;
    npc.vad = "nosetup.vad";
    npcs.push_back(npc);
    npc = plain;
    npc.materialId = 1;
    npcs.push_back(npc);
    return npcs;
}

std::vector<PCEntry> PcTypes() {
    PCEntry male;
    male.slot = "MALE";
    male.hair = {"hair0.zpm"};
    male.head = {"head0.zpm", "head1.zpm"};
    male.body = {"body0.zpm", "body1.zpm"};
    male.setup = {"setup0.vad", "setup1.vad"};
    male.animation = "char.zpa";
    male.animList = "charoff.txt";
    male.actionList = "char.txt";
    male.itemList = "items0.txt";
    // The female type copies the male one first, so the animation, action and offset files stay
    // shared and only the overridden parts differ.
    PCEntry female = male;
    female.slot = "FEMALE";
    female.hair = {"NOHAIR"};
    female.head = {"head0.zpm"};
    female.body = {"body1.zpm", "body0.zpm"};
    female.setup = {"setup1.vad"};
    female.itemList = "items1.txt";
    return {male, female};
}

} // namespace

bool WriteCharacterDataSet(const std::string& folder) {
    const std::string at = folder + "/";
    // One limb buffer is reused for every body, head and hair file.
    const std::vector<uint8_t> limb = WriteModelFile(MakeLimbModel());
    for (const char* name : {"body0.zpm", "body1.zpm", "head0.zpm", "head1.zpm", "hair0.zpm"})
        if (!SaveBytes(at + name, limb)) return false;
    ItemEntry sword;
    sword.mesh = "sword.zpm";
    sword.scale = 2.0f;
    ItemEntry nameless;
    // Item 0 is a default entry, item 1 is the sword, and item 2 has no mesh.
    const std::vector<ItemEntry> npcItems = {ItemEntry{}, sword, nameless};
    // The && chain writes the files in this order and stops at the first failure.
    return SaveBytes(at + "sword.zpm", WriteModelFile(MakeBoxModel({0.1f, 1.0f, 0.1f}))) &&
           SaveBytes(at + "char.zpa", WriteAnimFile(MakeSkeleton(3, Set::kAnimations, 31))) &&
           SaveBytes(at + "setup0.vad", SetupFile()) && SaveBytes(at + "setup1.vad", SetupFile()) &&
           SaveText(at + "char.txt", Actions()) &&
           SaveText(at + "charoff.txt", AnimOffsetText({{1, 0.0f, 0.0f, 100.0f}, {2, 0.0f, 0.0f, 300.0f}})) &&
           SaveText(at + "PCList.txt", PCListText(PcTypes())) &&
           SaveText(at + "items0.txt", ItemListText({sword})) && SaveText(at + "items1.txt", ItemListText({sword})) &&
           SaveText(at + "NPCList.txt", NPCListText(Npcs())) && SaveText(at + "NPCItemL.txt", ItemListText(npcItems));
}

} // namespace datagen
