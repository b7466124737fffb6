#pragma once
#include <cstdint>
#include <string_view>

// What the text table reads from the localized tables: CMVL_EntityTableManager implements it, tests give it a
// small table of their own.
class CMVL_TextSource {
public:
    virtual ~CMVL_TextSource() = default;
    // Copies the text of the id: *length is the capacity in UTF-16 units on the way in and the units copied
    // on the way out. 1 when a text was read and is not empty; 0 otherwise, with the length left as it was
    // when the id is absent and 0 when its text is empty.
    virtual int32_t GetString(uint32_t id, char16_t* out, uint32_t* length) = 0;
    // The same for the tip-of-the-day table.
    virtual int32_t GetTipString(uint32_t id, char16_t* out, uint32_t* length) = 0;
    // Name of the entry of that type (0 item, 1 stance, 2 power, 3 skill, 4 effect, 5 icon, 6 clan upgrade);
    // 0 when absent, length unchanged.
    virtual int32_t GetItemName(uint32_t id, uint32_t type, char16_t* out, uint32_t* length) = 0;
};

// What the text table reads of the game data: the names of characters, entities and guilds.
class CMVL_NameSource {
public:
    virtual ~CMVL_NameSource() = default;
    virtual uint32_t GetOwnCharacterId() const = 0;
    virtual std::u16string_view GetOwnCharacterName() const = 0;
    // The entity's 20-unit name field (a game object first, then a character), zero-terminated when shorter;
    // null when there is no such entity.
    virtual const char16_t* FindEntityName(uint32_t id) const = 0;
    // The cached display name of the id (*length in: capacity, out: units); 0 when it is not cached.
    virtual int32_t LookupEntityName(uint32_t id, char16_t* out, uint32_t* length) = 0;
    // The name held in the character record of that id; false when there is no record.
    virtual bool FindCharacterName(uint32_t id, std::u16string_view& name) const = 0;
    // The name in the guild-name map (kind 0) or in the character names received from the server (kind 1).
    virtual bool FindGuildName(uint32_t id, uint32_t kind, std::u16string_view& name) const = 0;
};
