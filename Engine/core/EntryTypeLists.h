#pragma once
#include "Engine/core/KeywordTable.h"
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CZPH_FileLocator;
class CZPH_TextWords;

// Ground-decal type of "Decal.txt".
struct DecalType {
    char texture[32] = {};             // TEX
    float size = 0.0f;                 // SIZE
    float duration = 0.0f;             // DURATION, seconds
};

// World-object type of "GameObjL.txt".
struct GameObjType {
    char mesh[32] = {};                // MESH
    char anim[32] = {};                // ANIM
    int32_t flags = 0;                 // FLAG
};

// Non-player-character type of "NPCList.txt".
struct NPCType {
    char model[128] = {};              // MODEL
    char animation[128] = {};          // ANIMATION
    char vad[128] = {};                // VAD
    char actionList[128] = {};         // ACTIONLIST
    char animList[128] = {};           // ANIMLIST
    uint32_t weapon = 0;               // WEAPON
    uint32_t materialId = 0;           // MATID
};

// What a body type can wear or wield: one item list per player-character type, and "NPCItemL.txt".
struct ItemType {
    char mesh[32] = {};                // MESH
    char anim[32] = {};                // ANIM
    int32_t effectId = 0;              // EFFECTID
    int32_t attach = 0;                // ATTACH
    int32_t attachStore = 0;           // ATTACHSTORE
    float scale = 1.0f;                // SCALE
    float offset[3] = {};              // X, Y, Z
    float rotation[3] = {};            // RotX, RotY, RotZ
    float attachOffset[3] = {};        // AttachX, AttachY, AttachZ
    float attachRotation[3] = {};      // AttachRotX, AttachRotY, AttachRotZ
};

// A keyword of an entry and the record field it fills.
struct EntryField {
    enum Kind { Text, Int, Float };
    const char* keyword;
    Kind kind;
    size_t offset;
    size_t size;                       // of a text field, its terminator included
};

// A list of entries of the form: KEYWORD any words ( KEY value ... ). Types are numbered by their place in
// the file from 0. A load that fails leaves the previous table; a file without any entry leaves it too.
template <class Record>
class CZPH_EntryTypeList {
public:
    plat::HRESULT Load(const char* fileName, CZPH_FileLocator& locator);
    plat::HRESULT Parse(const char* data, size_t size);

    uint32_t Count() const { return static_cast<uint32_t>(m_entries.size()); }
    // Null for a type at or past the count.
    const Record* Entry(uint32_t type) const { return type < m_entries.size() ? &m_entries[type] : nullptr; }

protected:
    // At most CZPH_KeywordTable::kCapacity fields, with keywords that differ without case.
    CZPH_EntryTypeList(const char* keyword, const EntryField* fields, size_t fieldCount);

private:
    plat::HRESULT ParseEntry(Record& record, CZPH_TextWords& words) const;

    const char* m_keyword;
    const EntryField* m_fields;
    CZPH_KeywordTable m_fieldKeywords;   // index into m_fields
    std::vector<Record> m_entries;
};

class CZPH_DecalTypeList : public CZPH_EntryTypeList<DecalType> {
public:
    CZPH_DecalTypeList();
};

class CZPH_GameObjTypeList : public CZPH_EntryTypeList<GameObjType> {
public:
    CZPH_GameObjTypeList();
};

class CZPH_NPCTypeList : public CZPH_EntryTypeList<NPCType> {
public:
    CZPH_NPCTypeList();
};

class CZPH_ItemTypeList : public CZPH_EntryTypeList<ItemType> {
public:
    CZPH_ItemTypeList();
};
