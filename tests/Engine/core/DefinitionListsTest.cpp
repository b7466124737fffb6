/*
 * Checks the text-driven definition tables: the numbered name list, the decal, game-object, NPC
 * and item entry lists, and the player-character slot table. Round-trip cases write a file with a
 * datagen writer into a WorkFolder, load it by name through CZPH_FileLocator and compare every
 * field. Text cases call Parse directly, most after first parsing a known table, to show what each
 * input keeps, cuts, clamps or refuses and when the previous table survives. DebugOutputCapture
 * records whether a parse logged a complaint.
 */
#include "Engine/core/EntryTypeLists.h"
#include "Engine/core/FileLocator.h"
#include "Engine/core/IdNameList.h"
#include "Engine/core/PCTypeList.h"
#include "tests/support/TempFolder.h"
#include "platform/core/DebugOutput.h"
#include "tools/datagen/DefinitionListWriters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

template <class List>
plat::HRESULT ParseText(List& list, const std::string& text) {
    // Passes an explicit length, so input text may hold zero bytes.
    return list.Parse(text.data(), text.size());
}

std::vector<std::string> Names(const CZPH_IdNameList& list) {
    std::vector<std::string> names;
    // Uses only indexes below Count(), where Name returns a string. Past Count() it returns
    // nullptr, as checked below.
    for (uint32_t i = 0; i < list.Count(); ++i) names.push_back(list.Name(i));
    return names;
}

std::vector<std::string> Names(const std::vector<PCType::FileName>& list) {
    std::vector<std::string> names;
    // FileName is a fixed character buffer, so data() reads up to its terminating zero.
    for (const auto& n : list) names.push_back(n.data());
    return names;
}

TEST(DefinitionLists, NumberedNamesRoundTrip) {
    WorkFolder folder;
    folder.Write("SndList.txt", datagen::IdNameListText({{3, "boom.wav"}, {0, "click.wav"}, {1, "step.ogg"}}));
    CZPH_FileLocator locator;
    CZPH_IdNameList list;
    // The file is written as "SndList.txt" but loaded as "sndlist.TXT", so the lookup must ignore
    // case.
    ASSERT_EQ(list.Load("sndlist.TXT", locator), 0);
    // Each name is stored at its id and the list runs to the highest id: ids 0, 1 and 3 give four
    // slots with slot 2 empty.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"click.wav", "step.ogg", "", "boom.wav"}));
    EXPECT_EQ(list.Name(4), nullptr);
    EXPECT_EQ(list.Load("VFXList.txt", locator), plat::E_FAIL);
}

TEST(DefinitionLists, NumberedNamesFromText) {
    struct Case { const char* what; std::string text; plat::HRESULT result; std::vector<std::string> names; bool logged; };
    const std::vector<Case> cases = {
        {"gaps stay empty", "3 boom 1 click", 0, {"", "click", "", "boom"}, false},
        {"words that are not ids are passed over", "header 5 a 5 b", 0, {"", "", "", "", "", "b"}, false},
        {"an id without a name", "2", plat::E_FAIL, {}, false},
        {"ids are leading integers", "1.9 one", 0, {"", "one"}, false},
        {"names are cut to 31", "0 " + std::string(40, 'n'), 0, {std::string(31, 'n')}, false},
        {"comments are skipped", "// list\r\n0 a // first\r\n1 b\r\n", 0, {"a", "b"}, false},
        {"nothing at all", "", 0, {}, false},
        {"a negative id is refused", "-1 bad 1 good", 0, {"", "good"}, true},
        {"a huge id is refused", "2000000000 bad 0 good", 0, {"good"}, true},
        {"an id past 32 bits is refused", "99999999999999999999 bad", 0, {}, true},
        {"the highest id kept", "65535 last", 0, std::vector<std::string>(65535, ""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DebugOutputCapture log;
        CZPH_IdNameList list;
        // "7 old" is parsed first so each case shows whether the previous table is replaced. Even
        // the failing "2" case leaves no names.
        ASSERT_EQ(ParseText(list, "7 old"), 0);
        EXPECT_EQ(ParseText(list, c.text), c.result);
        std::vector<std::string> names = Names(list);
        // The 65535-entry expectation is a marker for the highest-id case, which is checked by
        // size and last name instead of comparing 65536 strings.
        if (c.names.size() == 65535) {
            ASSERT_EQ(names.size(), 65536u);
            EXPECT_EQ(names.back(), "last");
        } else {
            EXPECT_EQ(names, c.names);
        }
        // Only refused ids are expected to log. Skipped words, gaps and cut names stay silent.
        EXPECT_EQ(!log.Text().empty(), c.logged) << log.Text();
    }
}

TEST(DefinitionLists, DecalTypesRoundTrip) {
    const std::vector<datagen::DecalEntry> decals = {{"burn.tga", 50.0f, 10.0f}, {"Blood.TGA", 12.5f, 0.0f}};
    WorkFolder folder;
    folder.Write("Decal.txt", datagen::DecalListText(decals));
    CZPH_FileLocator locator;
    CZPH_DecalTypeList list;
    ASSERT_EQ(list.Load("Decal.txt", locator), 0);
    ASSERT_EQ(list.Count(), decals.size());
    for (uint32_t i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(list.Entry(i)->texture, decals[i].texture.c_str());
        EXPECT_EQ(list.Entry(i)->size, decals[i].size);
        EXPECT_EQ(list.Entry(i)->duration, decals[i].duration);
    }
    // One past the last entry returns nullptr.
    EXPECT_EQ(list.Entry(2), nullptr);
}

TEST(DefinitionLists, GameObjectTypesRoundTrip) {
    const std::vector<datagen::GameObjEntry> objects = {{"tree.zpm", "", 3}, {"door.zpm", "door.zpa", -1}};
    WorkFolder folder;
    folder.Write("GameObjL.txt", datagen::GameObjListText(objects));
    CZPH_FileLocator locator;
    CZPH_GameObjTypeList list;
    ASSERT_EQ(list.Load("GameObjL.txt", locator), 0);
    ASSERT_EQ(list.Count(), objects.size());
    for (uint32_t i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(list.Entry(i)->mesh, objects[i].mesh.c_str());
        EXPECT_STREQ(list.Entry(i)->anim, objects[i].anim.c_str());
        // A flag of -1 and an empty animation name both survive the round trip.
        EXPECT_EQ(list.Entry(i)->flags, objects[i].flags);
    }
}

TEST(DefinitionLists, NPCTypesRoundTrip) {
    const std::vector<datagen::NPCEntry> npcs = {
        {"orc.zpm", "orc.zpa", "orc.vad", "orc.act", "orc.anl", 2, 7},
        {std::string(130, 'm'), "", "", "", "", 0, 4000000000u},
    };
    WorkFolder folder;
    // A VERSION line ahead of the entries is accepted by the loader.
    folder.Write("NPCList.txt", "VERSION 2\r\n" + datagen::NPCListText(npcs));
    CZPH_FileLocator locator;
    CZPH_NPCTypeList list;
    ASSERT_EQ(list.Load("NPCList.txt", locator), 0);
    ASSERT_EQ(list.Count(), 2u);
    const NPCType& orc = *list.Entry(0);
    EXPECT_STREQ(orc.model, "orc.zpm");
    EXPECT_STREQ(orc.animation, "orc.zpa");
    EXPECT_STREQ(orc.vad, "orc.vad");
    EXPECT_STREQ(orc.actionList, "orc.act");
    EXPECT_STREQ(orc.animList, "orc.anl");
    EXPECT_EQ(orc.weapon, 2u);
    EXPECT_EQ(orc.materialId, 7u);
    EXPECT_EQ(std::string(list.Entry(1)->model), std::string(127, 'm'));
    EXPECT_EQ(list.Entry(1)->materialId, 4000000000u);
}

TEST(DefinitionLists, ItemTypesRoundTrip) {
    datagen::ItemEntry sword;
    sword.mesh = "sword.zpm";
    sword.anim = "sword.zpa";
    sword.effectId = 12;
    sword.attach = 3;
    sword.attachStore = 5;
    sword.scale = 0.75f;
    for (int k = 0; k < 3; ++k) {
        sword.offset[k] = 1.5f + k;
        sword.rotation[k] = -0.25f * k;
        sword.attachOffset[k] = 100.0f + k;
        sword.attachRotation[k] = 3.125f - k;
    }
    // Reals far from 1 are still written without an exponent, which the reader would not take.
    sword.offset[0] = 1e-5f;
    sword.offset[1] = -3.0e12f;
    sword.rotation[0] = 1e-38f;
    sword.attachOffset[0] = 3.4e38f;
    WorkFolder folder;
    folder.Write("NPCItemL.txt", datagen::ItemListText({sword, datagen::ItemEntry{}}));
    CZPH_FileLocator locator;
    CZPH_ItemTypeList list;
    ASSERT_EQ(list.Load("NPCItemL.txt", locator), 0);
    ASSERT_EQ(list.Count(), 2u);
    const ItemType& item = *list.Entry(0);
    EXPECT_STREQ(item.mesh, "sword.zpm");
    EXPECT_STREQ(item.anim, "sword.zpa");
    EXPECT_EQ(item.effectId, 12);
    EXPECT_EQ(item.attach, 3);
    EXPECT_EQ(item.attachStore, 5);
    EXPECT_EQ(item.scale, 0.75f);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(item.offset[k], sword.offset[k]);
        EXPECT_EQ(item.rotation[k], sword.rotation[k]);
        EXPECT_EQ(item.attachOffset[k], sword.attachOffset[k]);
        EXPECT_EQ(item.attachRotation[k], sword.attachRotation[k]);
    }
    // The default-built second item reads back with scale 1.0.
    EXPECT_EQ(list.Entry(1)->scale, 1.0f);
}

TEST(DefinitionLists, ItemKeywordsAreFoundWithoutCaseAndOnlyWhole) {
    struct Case { const char* what; std::string body; std::string mesh; float x; float attachRotZ; int32_t effect; };
    // The body of each case is wrapped as "ITEM ( ... )", and each checks the fields MESH, X,
    // ATTACHROTZ and EFFECTID set.
    const std::vector<Case> cases = {
        {"as written", "MESH m X 1 AttachRotZ 2 EFFECTID 3", "m", 1.0f, 2.0f, 3},
        {"any case", "mesh m x 1 ATTACHROTZ 2 effectId 3", "m", 1.0f, 2.0f, 3},
        {"look-alikes are unknown words", "MESHES 5 ROTW 6 ATTACHROTZZ 7 X1 8 XX 9", "", 0.0f, 0.0f, 0},
        {"a prefix is an unknown word", "ATTACHROT 4 EFFECT 5", "", 0.0f, 0.0f, 0},
        {"a keyword as a value is a value", "MESH X X 2", "X", 2.0f, 0.0f, 0},
        {"a word cut at a zero byte reads as its first part", std::string("MESH\0junk m2", 13), "m2", 0.0f, 0.0f, 0},
        {"bytes above 0x7F are not folded", "M\xC5SH m3 \xD8 4", "", 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_ItemTypeList list;
        ASSERT_EQ(ParseText(list, "ITEM ( " + c.body + " )"), 0);
        ASSERT_EQ(list.Count(), 1u);
        EXPECT_EQ(std::string(list.Entry(0)->mesh), c.mesh);
        EXPECT_EQ(list.Entry(0)->offset[0], c.x);
        EXPECT_EQ(list.Entry(0)->attachRotation[2], c.attachRotZ);
        EXPECT_EQ(list.Entry(0)->effectId, c.effect);
    }
}

TEST(DefinitionLists, PCTypesRoundTrip) {
    std::vector<datagen::PCEntry> types = {
        {"MALE", {"h1.tga", "h2.tga"}, {"head.zpm"}, {"body.zpm"}, {}, "m.zpa", "m.anl", "m.act", "MaleItem.txt"},
        {"female2", {}, {}, {}, {"s.zpm"}, "f.zpa", "", "", "FemItem.txt"},
    };
    // Eleven TEMP entries, one more than the ten slots TEMP fills.
    for (int i = 0; i < 11; ++i) types.push_back({"TEMP", {}, {}, {}, {}, "temp" + std::to_string(i), "", "", ""});
    WorkFolder folder;
    folder.Write("PCList.txt", datagen::PCListText(types));
    CZPH_FileLocator locator;
    CZPH_PCTypeList list;
    ASSERT_EQ(list.Load("PCList.txt", locator), 0);
    const PCType& male = *list.Entry(0);
    EXPECT_EQ(Names(male.hair), (std::vector<std::string>{"h1.tga", "h2.tga"}));
    EXPECT_EQ(Names(male.head), std::vector<std::string>{"head.zpm"});
    EXPECT_EQ(Names(male.body), std::vector<std::string>{"body.zpm"});
    EXPECT_TRUE(male.setup.empty());
    EXPECT_STREQ(male.animation, "m.zpa");
    EXPECT_STREQ(male.animList, "m.anl");
    EXPECT_STREQ(male.actionList, "m.act");
    EXPECT_STREQ(male.itemList, "MaleItem.txt");
    // "female2" lands in slot 3 and MALE in slot 0, and slot 1, never named, keeps an empty item
    // list.
    EXPECT_EQ(Names(list.Entry(3)->setup), std::vector<std::string>{"s.zpm"});
    EXPECT_STREQ(list.Entry(3)->itemList, "FemItem.txt");
    EXPECT_STREQ(list.Entry(1)->itemList, "");
    // TEMP entries fill slots 6 to 15 in order, so slot 6 holds "temp0".
    for (uint32_t slot = 6; slot < 16; ++slot) {
        EXPECT_EQ(std::string(list.Entry(slot)->animation), "temp" + std::to_string(slot - 6));
    }
    EXPECT_EQ(list.Entry(16), nullptr) << "the eleventh TEMP is not stored";
}

TEST(DefinitionLists, EntryListsFromText) {
    struct Case { const char* what; std::string text; plat::HRESULT result; uint32_t count; std::string mesh; int32_t flags; };
    const std::vector<Case> cases = {
        {"an object", "OBJ 12 ( MESH tree.zpm FLAG 3 )", 0, 1, "tree.zpm", 3},
        {"keywords without case, unknown words passed over", "obj ( mesh a.zpm colour red flag 2 )", 0, 1, "a.zpm", 2},
        {"words outside entries passed over", "MESH x.zpm OBJ ( MESH b.zpm )", 0, 1, "b.zpm", 0},
        {"end of input inside the brackets keeps the entry", "OBJ ( MESH c.zpm", 0, 1, "c.zpm", 0},
        {"no entry keeps the old table", "nothing here", 0, 1, "old.zpm", 9},
        {"a value not numeric fails", "OBJ ( FLAG x )", plat::E_FAIL, 1, "old.zpm", 9},
        {"a keyword without a value fails", "OBJ ( MESH", plat::E_FAIL, 1, "old.zpm", 9},
        {"mesh cut to 31", "OBJ ( MESH " + std::string(40, 'q') + " )", 0, 1, std::string(31, 'q'), 0},
        {"two entries", "OBJ ( MESH a ) OBJ ( MESH b FLAG 1 )", 0, 2, "a", 0},
        {"a flag past 32 bits is held at the largest", "OBJ ( FLAG 99999999999 )", 0, 1, "", INT32_MAX},
        {"a flag below 32 bits is held at the smallest", "OBJ ( FLAG -99999999999 )", 0, 1, "", INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_GameObjTypeList list;
        // Every case starts from this one-entry table, so "keeps the old table" cases expect
        // old.zpm and flag 9 again.
        ASSERT_EQ(ParseText(list, "OBJ ( MESH old.zpm FLAG 9 )"), 0);
        EXPECT_EQ(ParseText(list, c.text), c.result);
        ASSERT_EQ(list.Count(), c.count);
        EXPECT_EQ(std::string(list.Entry(0)->mesh), c.mesh);
        EXPECT_EQ(list.Entry(0)->flags, c.flags);
    }
    CZPH_DecalTypeList decals;
    ASSERT_EQ(ParseText(decals, "Decal ( TEX burn.tga SIZE 50 DURATION 10 )"), 0);
    EXPECT_EQ(decals.Entry(0)->size, 50.0f);
    EXPECT_EQ(decals.Entry(0)->duration, 10.0f);
    // Reals are read as doubles and then stored: the double lands on the midpoint of two floats, which
    // rounds to the even one.
    ASSERT_EQ(ParseText(decals, "Decal ( SIZE 1.0000000596046447753906251 )"), 0);
    EXPECT_EQ(decals.Entry(0)->size, 1.0f);
}

TEST(DefinitionLists, PCListFromText) {
    struct Case { const char* what; std::string text; plat::HRESULT result; std::vector<std::string> maleHair; std::string maleItems; };
    const std::vector<Case> cases = {
        {"name list", "MALE ( HAIR ( a.tga b.tga ) ITEMLIST m.txt )", 0, {"a.tga", "b.tga"}, "m.txt"},
        {"a missing ')' fails the list", "MALE ( HAIR ( a.tga ) ITEMLIST m.txt", plat::E_FAIL, {}, ""},
        {"a value missing fails", "MALE ( ITEMLIST", plat::E_FAIL, {}, ""},
        {"a slot named twice keeps the later", "MALE ( ITEMLIST a ) male ( ITEMLIST b )", 0, {}, "b"},
        {"the entries before a failure stay", "MALE ( ITEMLIST a ) FEMALE ( ITEMLIST", plat::E_FAIL, {}, "a"},
        {"a name list may run to the end", "MALE ( HAIR ( a.tga", plat::E_FAIL, {"a.tga"}, ""},
        {"a slot keyword at the very end", "MALE", plat::E_FAIL, {}, ""},
        {"names and values cut to 63", "MALE ( HAIR ( " + std::string(70, 'h') + " ) ITEMLIST " + std::string(70, 'i') + " )",
         0, {std::string(63, 'h')}, std::string(63, 'i')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_PCTypeList list;
        EXPECT_EQ(ParseText(list, c.text), c.result);
        // Entry 0 is compared when the parse succeeded, or when an entry parsed before the failure
        // is expected to remain. In the other failing cases entry 0 is not compared.
        if (c.result == 0 || c.maleItems.size()) {
            EXPECT_EQ(Names(list.Entry(0)->hair), c.maleHair);
            EXPECT_EQ(std::string(list.Entry(0)->itemList), c.maleItems);
        }
    }
}

} // namespace
