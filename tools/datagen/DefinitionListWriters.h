#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writers of the engine's text catalogues: the console command list and the definition lists. Texts are
// written the way the data files have them, one keyword or record per CR LF line. A text field left empty
// is not written at all; reals are written as plain decimals and must be finite.
namespace datagen {

// "cmdlist.txt": NAME ID COUNT TYPE...; count 101 to 103 for optional parameters.
struct ConsoleCommandEntry {
    std::string name;
    uint32_t eventType = 0;
    uint32_t paramCount = 0;
    std::vector<std::string> paramTypes;   // "NON", "VEC", "INT", "DWR", "FLT", "STR"
};
std::string CommandListText(const std::vector<ConsoleCommandEntry>& commands);

// "SndList.txt", "VFXList.txt": one "id name" pair per line.
struct IdName {
    int32_t id = 0;
    std::string name;
};
std::string IdNameListText(const std::vector<IdName>& names);

// "Decal.txt"
struct DecalEntry {
    std::string texture;
    float size = 0.0f;
    float duration = 0.0f;
};
std::string DecalListText(const std::vector<DecalEntry>& decals);

// "GameObjL.txt"
struct GameObjEntry {
    std::string mesh;
    std::string anim;
    int32_t flags = 0;
};
std::string GameObjListText(const std::vector<GameObjEntry>& objects);

// "NPCList.txt"
struct NPCEntry {
    std::string model;
    std::string animation;
    std::string vad;
    std::string actionList;
    std::string animList;
    uint32_t weapon = 0;
    uint32_t materialId = 0;
};
std::string NPCListText(const std::vector<NPCEntry>& npcs);

// An item list of a body type, and "NPCItemL.txt".
struct ItemEntry {
    std::string mesh;
    std::string anim;
    int32_t effectId = 0;
    int32_t attach = 0;
    int32_t attachStore = 0;
    float scale = 1.0f;
    float offset[3] = {};
    float rotation[3] = {};
    float attachOffset[3] = {};
    float attachRotation[3] = {};
};
std::string ItemListText(const std::vector<ItemEntry>& items);

// "PCList.txt": slot is "MALE", "FEMALE", "MALE2", "FEMALE2", "MALE3", "FEMALE3" or "TEMP".
struct PCEntry {
    std::string slot;
    std::vector<std::string> hair;
    std::vector<std::string> head;
    std::vector<std::string> body;
    std::vector<std::string> setup;
    std::string animation;
    std::string animList;
    std::string actionList;
    std::string itemList;
};
std::string PCListText(const std::vector<PCEntry>& types);

} // namespace datagen
