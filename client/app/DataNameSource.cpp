/*
 * Answers the name source's questions from the client data. Each name comes back as a view or
 * pointer into the data's own records, bounded by the stored length, except the recent-name
 * lookup, which copies into the caller's buffer.
 */
#include "client/app/DataNameSource.h"

#include <algorithm>
#include <cstring>

namespace {

// A stored name with its stored length, never past its field.
std::u16string_view StoredName(const char16_t* field, uint32_t length) {
    // A stored length above the field size gives a view of only the field: a length of 25 in a
    // 20-character field gives 20 characters, so a bad length never reads past the field.
    return std::u16string_view(field, std::min(length, kNameFieldChars));
}

} // namespace

uint32_t CMVL_DataNameSource::GetOwnCharacterId() const { return m_data.m_own.record.id; }

std::u16string_view CMVL_DataNameSource::GetOwnCharacterName() const {
    const MVL_CharacterRecord& own = m_data.m_own.record;
    return StoredName(own.displayName, own.displayNameLength);
}

const char16_t* CMVL_DataNameSource::FindEntityName(uint32_t id) const {
    const MVL_EntityRecord* entity = m_data.FindEntity(id);
    return entity ? entity->displayName : nullptr;
}

int32_t CMVL_DataNameSource::LookupEntityName(uint32_t id, char16_t* out, uint32_t* length) {
    char16_t cached[kNameFieldChars] = {};
    int32_t cachedLength = 0;
    // On a miss this returns 0 and leaves out and *length untouched.
    if (!m_data.LookupEntityName(id, cached, &cachedLength)) return 0;
    // *length comes in as the caller's capacity and goes out as the count copied. A cached name of
    // 12 characters with a capacity of 8 copies 8, and a negative cached length copies nothing. No
    // terminator is written.
    const uint32_t n = std::min(static_cast<uint32_t>(std::max(cachedLength, 0)), *length);
    std::memcpy(out, cached, n * sizeof(char16_t));
    *length = n;
    return 1;
}

bool CMVL_DataNameSource::FindCharacterName(uint32_t id, std::u16string_view& name) const {
    const MVL_CharacterRecord* character = m_data.FindCharacter(id);
    if (!character) return false;
    name = StoredName(character->displayName, character->displayNameLength);
    return true;
}

bool CMVL_DataNameSource::FindGuildName(uint32_t id, uint32_t kind, std::u16string_view& name) const {
    const MVL_NameRecord* record = m_data.FindGuildName(id, kind);
    if (!record) return false;
    name = StoredName(record->name, record->length);
    return true;
}
