/*
 * Turns vectors of records into the CR LF text the engine's list readers parse. Number and Word
 * format numeric fields. Text and Names each write one tab-indented keyword line, and write
 * nothing for an empty value. Entries wraps each record in a block headed by a keyword and the
 * record's index, and most public functions give it their keyword and field order through a
 * lambda. The command, id-name and PC lists build their lines directly instead. The functions
 * share no state, and each returns a new string.
 */
#include "tools/datagen/DefinitionListWriters.h"

#include <charconv>

namespace datagen {

namespace {

constexpr const char* kEol = "\r\n";

// The shortest plain decimal that reads back as the same float: the readers take digits, signs and a
// point only, so an exponent ("1e-05") would not be numeric.
std::string Number(float v) {
    char text[64];
    // With fixed and no precision, to_chars gives the shortest fixed form that reads back exactly:
    // 40.0f becomes "40" and 1e-05f becomes "0.00001". 64 bytes hold any finite float this way,
    // since the longest is a sign, "0." and 45 decimals.
    const auto end = std::to_chars(text, text + sizeof(text), v, std::chars_format::fixed).ptr;
    return std::string(text, end);
}

// The readers convert integers as signed 32-bit words; an unsigned field is written as the signed
// number of the same bits so that it reads back whole.
std::string Word(uint32_t v) { return std::to_string(static_cast<int32_t>(v)); }

void Text(std::string& out, const char* key, const std::string& value) {
    // An empty string drops its key as well, so an unset text field leaves no line. Numeric fields
    // pass through Number, Word or to_string, which do not return empty, so their keys are always
    // written, as "FLAG 0" for example.
    if (value.empty()) return;
    out += "\t";
    out += key;
    out += " ";
    out += value;
    out += kEol;
}

void Names(std::string& out, const char* key, const std::vector<std::string>& names) {
    if (names.empty()) return;
    out += "\t";
    out += key;
    out += " (";
    // A space goes before each name, giving "\tHAIR ( a b )", and an empty list writes no line at
    // all.
    for (const std::string& name : names) out += " " + name;
    out += " )";
    out += kEol;
}

// KEYWORD n, then the fields between brackets on lines of their own.
template <class Entry, class Fields>
std::string Entries(const std::vector<Entry>& entries, const char* keyword, Fields fields) {
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The block number is the record's index in the vector, counted from 0, so reordering the
        // vector renumbers the blocks. The first decal is written as "Decal 0", then "(", then its
        // field lines, then ")".
        out += std::string(keyword) + " " + std::to_string(i) + kEol + "(" + kEol;
        fields(out, entries[i]);
        out += std::string(")") + kEol;
    }
    return out;
}

} // namespace

std::string CommandListText(const std::vector<ConsoleCommandEntry>& commands) {
    std::string out;
    for (const ConsoleCommandEntry& c : commands) {
        // paramCount is written as given rather than taken from paramTypes.size(), so {"GAMMA",
        // 13, 101, {"FLT"}} becomes "GAMMA 13 101 FLT".
        out += c.name + " " + std::to_string(c.eventType) + " " + std::to_string(c.paramCount);
        for (const std::string& type : c.paramTypes) out += " " + type;
        out += kEol;
    }
    return out;
}

std::string IdNameListText(const std::vector<IdName>& names) {
    std::string out;
    for (const IdName& n : names) out += std::to_string(n.id) + " " + n.name + kEol;
    return out;
}

std::string DecalListText(const std::vector<DecalEntry>& decals) {
    return Entries(decals, "Decal", [](std::string& out, const DecalEntry& d) {
        Text(out, "TEX", d.texture);
        Text(out, "SIZE", Number(d.size));
        Text(out, "DURATION", Number(d.duration));
    });
}

std::string GameObjListText(const std::vector<GameObjEntry>& objects) {
    return Entries(objects, "OBJ", [](std::string& out, const GameObjEntry& o) {
        Text(out, "MESH", o.mesh);
        Text(out, "ANIM", o.anim);
        Text(out, "FLAG", std::to_string(o.flags));
    });
}

std::string NPCListText(const std::vector<NPCEntry>& npcs) {
    return Entries(npcs, "NPC", [](std::string& out, const NPCEntry& n) {
        Text(out, "MODEL", n.model);
        Text(out, "ANIMATION", n.animation);
        Text(out, "VAD", n.vad);
        Text(out, "ACTIONLIST", n.actionList);
        Text(out, "ANIMLIST", n.animList);
        Text(out, "WEAPON", Word(n.weapon));
        Text(out, "MATID", Word(n.materialId));
    });
}

std::string ItemListText(const std::vector<ItemEntry>& items) {
    return Entries(items, "ITEM", [](std::string& out, const ItemEntry& it) {
        // These per-axis keys are used in order by the four loops below, so each item writes
        // twelve component lines after SCALE: X, Y, Z, then the rotation, attach offset and attach
        // rotation triples.
        static const char* const kOffset[3] = {"X", "Y", "Z"};
        static const char* const kRotation[3] = {"RotX", "RotY", "RotZ"};
        static const char* const kAttachOffset[3] = {"AttachX", "AttachY", "AttachZ"};
        static const char* const kAttachRotation[3] = {"AttachRotX", "AttachRotY", "AttachRotZ"};
        Text(out, "MESH", it.mesh);
        Text(out, "ANIM", it.anim);
        Text(out, "EFFECTID", std::to_string(it.effectId));
        Text(out, "ATTACH", std::to_string(it.attach));
        Text(out, "ATTACHSTORE", std::to_string(it.attachStore));
        Text(out, "SCALE", Number(it.scale));
        for (int k = 0; k < 3; ++k) Text(out, kOffset[k], Number(it.offset[k]));
        for (int k = 0; k < 3; ++k) Text(out, kRotation[k], Number(it.rotation[k]));
        for (int k = 0; k < 3; ++k) Text(out, kAttachOffset[k], Number(it.attachOffset[k]));
        for (int k = 0; k < 3; ++k) Text(out, kAttachRotation[k], Number(it.attachRotation[k]));
    });
}

std::string PCListText(const std::vector<PCEntry>& types) {
    std::string out;
    for (const PCEntry& t : types) {
        // A PC block is headed by its slot name rather than an index, and its four name lists come
        // before its four single names.
        out += t.slot + kEol + "(" + kEol;
        Names(out, "HAIR", t.hair);
        Names(out, "HEAD", t.head);
        Names(out, "BODY", t.body);
        Names(out, "SETUP", t.setup);
        Text(out, "ANIMATION", t.animation);
        Text(out, "ANIMLIST", t.animList);
        Text(out, "ACTIONLIST", t.actionList);
        Text(out, "ITEMLIST", t.itemList);
        out += std::string(")") + kEol;
    }
    return out;
}

} // namespace datagen
