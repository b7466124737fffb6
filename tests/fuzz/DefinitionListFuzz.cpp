// The text catalogues of the engine as they may arrive: every reader stays inside its input, never writes
// past a record's fields and always ends, whatever the words.
#include "Engine/core/Console.h"
#include "Engine/core/EntryTypeLists.h"
#include "Engine/core/IdNameList.h"
#include "Engine/core/PCTypeList.h"

#include "platform/core/DebugOutput.h"
#include "tools/datagen/DefinitionListWriters.h"

#include "FuzzSeeds.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

class NullHandler : public CZPH_EventHandler {
public:
    void OnEvent(CZPH_EngineEvent*, float, void*) override {}
};

// Random bytes seldom spell a keyword; a prefix picked by the first byte leads into each form of entry.
const char* const kPrefixes[] = {
    "", "OBJ ( MESH ", "ITEM ( SCALE ", "NPC ( WEAPON ", "Decal ( TEX ", "MALE ( HAIR ( ", "TEMP ( ITEMLIST ",
    "7 ", "GAMMA 13 101 FLT\r\nSPAWN 100 2 INT VEC\r\n", "gamma ", "spawn 1 ",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const plat::DebugOutputCapture quiet;
    static CZPH_Console console;
    static NullHandler handler;
    if (size == 0) return 0;
    const std::string prefixed = std::string(kPrefixes[data[0] % std::size(kPrefixes)]) +
                                 std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    // Exactly sized, as the file locator hands a file over: a reader that looks past the end is caught.
    const std::vector<char> text(prefixed.begin(), prefixed.end());

    CZPH_IdNameList names;
    names.Parse(text.data(), text.size());
    CZPH_DecalTypeList decals;
    decals.Parse(text.data(), text.size());
    CZPH_GameObjTypeList objects;
    objects.Parse(text.data(), text.size());
    CZPH_NPCTypeList npcs;
    npcs.Parse(text.data(), text.size());
    CZPH_ItemTypeList items;
    items.Parse(text.data(), text.size());
    CZPH_PCTypeList pcs;
    pcs.Parse(text.data(), text.size());

    console.ParseCommandList(text.data(), text.size());
    console.SetSink(&handler);
    console.Execute(prefixed.c_str());
    static const char kCommands[] = "GAMMA 13 101 FLT\r\nSPAWN 100 2 INT VEC\r\nSAY 9 1 STR\r\n";
    console.ParseCommandList(kCommands, sizeof(kCommands) - 1);
    console.SetSink(&handler);
    console.Execute(prefixed.c_str());
    for (char c : text) console.OnChar(c, 1);
    return 0;
}

// Every catalogue as its writer makes it, after the empty prefix.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    using namespace datagen;
    const std::string texts[] = {
        CommandListText({{"GAMMA", 13, 101, {"FLT"}}, {"SPAWN", 100, 2, {"INT", "VEC"}}, {"SAY", 9, 1, {"STR"}}}),
        IdNameListText({{1, "hit.wav"}, {7, "door.wav"}}),
        DecalListText({{"blood.dds", 2.0f, 5.0f}}),
        GameObjListText({{"chest.msh", "chest.ani", 3}}),
        NPCListText({{"orc.mdl", "orc.ani", "orc.vad", "orcact.txt", "orcani.txt", 2, 5}}),
        ItemListText({ItemEntry{"sword.msh", "sword.ani", 4, 1, 2, 1.5f, {1, 2, 3}, {0, 90, 0}, {0, 0, 1}, {0, 0, 0}}}),
        PCListText({{"MALE", {"hair1.msh"}, {"head1.msh"}, {"body1.msh"}, {"setup1.txt"}, "male.ani", "maleani.txt",
                     "maleact.txt", "maleitem.txt"}}),
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& text : texts) seeds.push_back(SeedAfter({0}, std::vector<uint8_t>(text.begin(), text.end())));
    return seeds;
}
