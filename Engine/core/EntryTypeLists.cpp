/*
 * Loads lists of keyword-tagged records from text. Each list has a static field table that maps a
 * key to a record offset, kind and size, and its constructor indexes those keys in a
 * CZPH_KeywordTable. Load fetches the file through the locator and hands the bytes to Parse. Parse
 * scans the words for the list's keyword and lets ParseEntry fill a new record from the
 * parenthesised KEY value pairs. Parsed records replace the stored ones only when the whole text
 * parsed and yielded at least one record.
 */
#include "Engine/core/EntryTypeLists.h"

#include "Engine/core/FileLocator.h"
#include "Engine/core/TextUtils.h"
#include "Engine/core/TextWords.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

using plat::E_FAIL;
using plat::HRESULT;

namespace {

// Text fields keep their array size so a copy can leave room for a terminator, while numeric
// fields always take 4 bytes.
#define TEXT_FIELD(key, Record, member) {key, EntryField::Text, offsetof(Record, member), sizeof(Record::member)}
#define INT_FIELD(key, Record, member) {key, EntryField::Int, offsetof(Record, member), 4}
#define FLOAT_FIELD(key, Record, member) {key, EntryField::Float, offsetof(Record, member), 4}

const EntryField kDecalFields[] = {
    TEXT_FIELD("TEX", DecalType, texture),
    FLOAT_FIELD("SIZE", DecalType, size),
    FLOAT_FIELD("DURATION", DecalType, duration),
};

const EntryField kGameObjFields[] = {
    TEXT_FIELD("MESH", GameObjType, mesh),
    TEXT_FIELD("ANIM", GameObjType, anim),
    INT_FIELD("FLAG", GameObjType, flags),
};

const EntryField kNPCFields[] = {
    TEXT_FIELD("MODEL", NPCType, model),
    TEXT_FIELD("ANIMATION", NPCType, animation),
    TEXT_FIELD("VAD", NPCType, vad),
    TEXT_FIELD("ACTIONLIST", NPCType, actionList),
    TEXT_FIELD("ANIMLIST", NPCType, animList),
    INT_FIELD("WEAPON", NPCType, weapon),
    INT_FIELD("MATID", NPCType, materialId),
};

// Each array element has its own keyword, so X, Y and Z fill offset[0..2] separately.
const EntryField kItemFields[] = {
    TEXT_FIELD("MESH", ItemType, mesh),
    TEXT_FIELD("ANIM", ItemType, anim),
    INT_FIELD("EFFECTID", ItemType, effectId),
    INT_FIELD("ATTACH", ItemType, attach),
    INT_FIELD("ATTACHSTORE", ItemType, attachStore),
    FLOAT_FIELD("SCALE", ItemType, scale),
    FLOAT_FIELD("X", ItemType, offset[0]),
    FLOAT_FIELD("Y", ItemType, offset[1]),
    FLOAT_FIELD("Z", ItemType, offset[2]),
    FLOAT_FIELD("RotX", ItemType, rotation[0]),
    FLOAT_FIELD("RotY", ItemType, rotation[1]),
    FLOAT_FIELD("RotZ", ItemType, rotation[2]),
    FLOAT_FIELD("AttachX", ItemType, attachOffset[0]),
    FLOAT_FIELD("AttachY", ItemType, attachOffset[1]),
    FLOAT_FIELD("AttachZ", ItemType, attachOffset[2]),
    FLOAT_FIELD("AttachRotX", ItemType, attachRotation[0]),
    FLOAT_FIELD("AttachRotY", ItemType, attachRotation[1]),
    FLOAT_FIELD("AttachRotZ", ItemType, attachRotation[2]),
};

#undef TEXT_FIELD
#undef INT_FIELD
#undef FLOAT_FIELD

// The keyword table must hold every field of the largest lists, because the constructor adds one
// keyword per field.
static_assert(std::size(kItemFields) <= CZPH_KeywordTable::kCapacity);
static_assert(std::size(kNPCFields) <= CZPH_KeywordTable::kCapacity);

} // namespace

template <class Record>
CZPH_EntryTypeList<Record>::CZPH_EntryTypeList(const char* keyword, const EntryField* fields, size_t fieldCount)
    : m_keyword(keyword), m_fields(fields) {
    // The stored value is the field's index, which ParseEntry uses to select the entry of
    // m_fields.
    for (size_t i = 0; i < fieldCount; ++i) m_fieldKeywords.Add(fields[i].keyword, static_cast<int32_t>(i));
}

template <class Record>
HRESULT CZPH_EntryTypeList<Record>::Load(const char* fileName, CZPH_FileLocator& locator) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // When loading fails the stored entries stay as they were; otherwise the buffer is released
    // whatever Parse returns.
    if (plat::FAILED(locator.LoadFile(fileName, data, size, 0))) return E_FAIL;
    const HRESULT hr = Parse(reinterpret_cast<const char*>(data), size);
    locator.ReleaseBuffer(data);
    return hr;
}

template <class Record>
HRESULT CZPH_EntryTypeList<Record>::Parse(const char* data, size_t size) {
    // Records are collected locally so that a failing entry leaves m_entries unchanged.
    std::vector<Record> read;
    CZPH_TextWords words(data, size);
    TextWord word;
    while (words.Next(word)) {
        // Keywords are compared without case, and any other word outside an entry is skipped.
        if (!EqualNoCase(word.text, word.length, m_keyword)) continue;
        // Fields the entry does not name keep the record's defaults, such as SCALE 1.0 for items.
        read.emplace_back();
        if (plat::FAILED(ParseEntry(read.back(), words))) return E_FAIL;
    }
    if (!read.empty()) m_entries = std::move(read);
    // Returns success even when no record was found, in which case the previous table is kept.
    return 0;
}

template <class Record>
HRESULT CZPH_EntryTypeList<Record>::ParseEntry(Record& record, CZPH_TextWords& words) const {
    TextWord word;
    TextWord value;
    // Words before the first '(' are ignored. If there is no '(' or ')', the loop runs to the end
    // of the text and the entry still counts.
    bool inside = false;
    while (words.Next(word)) {
        if (!inside) {
            inside = word.Is('(');
            continue;
        }
        if (word.Is(')')) return 0;
        const int32_t fieldIndex = m_fieldKeywords.Find(word.text, word.length);
        // An unknown key is skipped one word at a time.
        if (fieldIndex < 0) continue;
        const EntryField& field = m_fields[fieldIndex];
        if (!words.Next(value)) return E_FAIL;
        char* at = reinterpret_cast<char*>(&record) + field.offset;
        if (field.kind == EntryField::Text) {
            // Text is cut to size−1 bytes and the remainder zeroed. For example, a 40-character
            // MESH in a 32-byte field keeps 31 characters plus a terminator.
            const size_t n = value.length < field.size - 1 ? value.length : field.size - 1;
            std::memset(at, 0, field.size);
            std::memcpy(at, value.text, n);
            continue;
        }
        // A non-numeric value for an Int or Float field makes the whole parse fail.
        if (!IsNumeric(value.text, value.length)) return E_FAIL;
        if (field.kind == EntryField::Int) {
            const int32_t v = LeadingInt(value.text, value.length);
            // memcpy writes through the byte offset without relying on the field's type or
            // alignment.
            std::memcpy(at, &v, 4);
        } else {
            const float v = LeadingFloat(value.text, value.length);
            std::memcpy(at, &v, 4);
        }
    }
    return 0;
}

// Explicit instantiations are needed because the template's members are defined only in this file.
template class CZPH_EntryTypeList<DecalType>;
template class CZPH_EntryTypeList<GameObjType>;
template class CZPH_EntryTypeList<NPCType>;
template class CZPH_EntryTypeList<ItemType>;

// Each list binds its entry keyword to its field table; for example, "ITEM" entries fill ItemType
// through kItemFields.
CZPH_DecalTypeList::CZPH_DecalTypeList() : CZPH_EntryTypeList("Decal", kDecalFields, std::size(kDecalFields)) {}
CZPH_GameObjTypeList::CZPH_GameObjTypeList() : CZPH_EntryTypeList("OBJ", kGameObjFields, std::size(kGameObjFields)) {}
CZPH_NPCTypeList::CZPH_NPCTypeList() : CZPH_EntryTypeList("NPC", kNPCFields, std::size(kNPCFields)) {}
CZPH_ItemTypeList::CZPH_ItemTypeList() : CZPH_EntryTypeList("ITEM", kItemFields, std::size(kItemFields)) {}
