#pragma once
#include "client/app/MVL_Data.h"
#include "client/app/TextSources.h"

// The names the text table fills in, read from the client data: the own character, the entity records,
// the recent-name cache and the guild and character name maps.
class CMVL_DataNameSource final : public CMVL_NameSource {
public:
    explicit CMVL_DataNameSource(CMVL_Data& data) : m_data(data) {}

    uint32_t GetOwnCharacterId() const override;
    std::u16string_view GetOwnCharacterName() const override;
    const char16_t* FindEntityName(uint32_t id) const override;
    int32_t LookupEntityName(uint32_t id, char16_t* out, uint32_t* length) override;
    bool FindCharacterName(uint32_t id, std::u16string_view& name) const override;
    bool FindGuildName(uint32_t id, uint32_t kind, std::u16string_view& name) const override;

private:
    CMVL_Data& m_data;
};
