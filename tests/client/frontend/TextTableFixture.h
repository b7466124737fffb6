#pragma once
#include "client/frontend/TextSources.h"

#include "platform/core/ByteIO.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

// A minimal reader of the string and tip table files that tools/datagen writes (first language only), and
// the item names and game-data names the formatter asks for, built by code.
class FixtureTables : public CMVL_TextSource {
public:
    bool Load(const std::vector<uint8_t>& file) {
        plat::ByteReader r(file.data(), file.size());
        const uint32_t format = r.U32();
        r.U32();
        const uint32_t languages = r.U32();
        if (!r.Ok() || languages == 0 || !r.Skip(size_t{4} * languages)) return false;
        auto& table = format == 7620 ? tips : strings;
        const uint32_t count = r.U32();
        for (uint32_t e = 0; e < count && r.Ok(); ++e) {
            const uint32_t id = r.U32();
            for (uint32_t l = 0; l < languages && r.Ok(); ++l) {
                std::u16string text(r.U16(), u'\0');
                for (char16_t& c : text) c = r.U16();
                if (l == 0 && r.Ok()) table.emplace(id, text);
            }
        }
        return r.Ok();
    }

    int32_t GetString(uint32_t id, char16_t* out, uint32_t* length) override {
        ++stringReads[id];
        return Copy(strings, id, out, length);
    }
    int32_t GetTipString(uint32_t id, char16_t* out, uint32_t* length) override {
        ++tipReads;
        return Copy(tips, id, out, length);
    }
    int32_t GetItemName(uint32_t id, uint32_t type, char16_t* out, uint32_t* length) override {
        auto it = items.find({id, type});
        if (it == items.end()) return 0;
        *length = static_cast<uint32_t>(std::min<size_t>(it->second.size(), *length));
        std::copy_n(it->second.begin(), *length, out);
        return 1;
    }

    std::map<uint32_t, std::u16string> strings, tips;
    std::map<std::pair<uint32_t, uint32_t>, std::u16string> items;
    std::map<uint32_t, int> stringReads;
    int tipReads = 0;

private:
    static int32_t Copy(const std::map<uint32_t, std::u16string>& table, uint32_t id, char16_t* out, uint32_t* length) {
        auto it = table.find(id);
        if (it == table.end()) return 0;
        *length = static_cast<uint32_t>(std::min<size_t>(it->second.size(), *length));
        std::copy_n(it->second.begin(), *length, out);
        return 1;
    }
};

class FixtureNames : public CMVL_NameSource {
public:
    uint32_t GetOwnCharacterId() const override { return ownId; }
    std::u16string_view GetOwnCharacterName() const override { return ownName; }
    const char16_t* FindEntityName(uint32_t id) const override {
        auto it = entities.find(id);
        return it == entities.end() ? nullptr : it->second.data();
    }
    int32_t LookupEntityName(uint32_t id, char16_t* out, uint32_t* length) override {
        auto it = recent.find(id);
        if (it == recent.end()) return 0;
        *length = static_cast<uint32_t>(std::min<size_t>(it->second.size(), *length));
        std::copy_n(it->second.begin(), *length, out);
        return 1;
    }
    bool FindCharacterName(uint32_t id, std::u16string_view& name) const override { return Find(characters, id, name); }
    bool FindGuildName(uint32_t id, uint32_t kind, std::u16string_view& name) const override {
        return kind == 0 ? Find(guilds, id, name) : kind == 1 ? Find(receivedNames, id, name) : false;
    }

    void AddEntity(uint32_t id, std::u16string_view name) {
        std::array<char16_t, 20> field{};
        std::copy_n(name.begin(), std::min<size_t>(name.size(), 20), field.begin());
        entities[id] = field;
    }

    uint32_t ownId = 0;
    std::u16string ownName;
    std::map<uint32_t, std::array<char16_t, 20>> entities;
    std::map<uint32_t, std::u16string> recent, characters, guilds, receivedNames;

private:
    static bool Find(const std::map<uint32_t, std::u16string>& m, uint32_t id, std::u16string_view& name) {
        auto it = m.find(id);
        if (it == m.end()) return false;
        name = it->second;
        return true;
    }
};
