/*
 * Gives the text table its two sources from test data. FixtureTables writes string and tip table
 * bytes into a fresh temporary folder and has the client's own table manager load them. It
 * forwards string and tip lookups to that manager, counting every read, and answers item names
 * from a map the test fills. FixtureNames answers each name query from public fields and maps the
 * test sets directly. Load has to succeed before a forwarded lookup can find anything, and the
 * folder is removed when the FixtureTables is destroyed.
 */
#pragma once
#include "client/app/MVL_EntityTableManager.h"
#include "client/app/TextSources.h"
#include "platform/core/Files.h"

#include <filesystem>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

// The string and tip tables come from files that tools/datagen writes, read by the client's own table
// manager; this wrapper counts the reads (to see the text cache work) and adds item names built by code.
class FixtureTables : public CMVL_TextSource {
public:
    ~FixtureTables() override {
        // The error_code overload keeps the destructor from throwing; the folder is empty when
        // Load never created one.
        std::error_code ec;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ec);
    }

    bool Load(const std::vector<uint8_t>& strings, const std::vector<uint8_t>& tips, uint32_t language = 0) {
        // mkdtemp rewrites the trailing XXXXXX in place, so the template has to be a writable
        // array rather than a string literal.
        char name[] = "/tmp/mvl-texttable-XXXXXX";
        if (!mkdtemp(name)) return false;
        m_folder = name;
        const std::string stringPath = m_folder + "/string.bin";
        const std::string tipPath = m_folder + "/tip.bin";
        // Returns false if either file cannot be written, and the manager then loads nothing; the
        // same language is passed to both table loads.
        if (!plat::WriteFileReplacing(stringPath.c_str(), strings) || !plat::WriteFileReplacing(tipPath.c_str(), tips))
            return false;
        m_manager.SetFileLocator(&m_locator);
        m_manager.LoadTable(stringPath.c_str(), language);
        m_manager.LoadTOTD(tipPath.c_str(), language);
        return true;
    }

    int32_t GetString(uint32_t id, char16_t* out, uint32_t* length) override {
        // Counts every request for an id, including ones that find no text; the cache test
        // compares these counts with 1 and 2.
        ++stringReads[id];
        return m_manager.GetString(id, out, length);
    }
    int32_t GetTipString(uint32_t id, char16_t* out, uint32_t* length) override {
        ++tipReads;
        return m_manager.GetTipString(id, out, length);
    }
    // *length is the capacity on entry and the number of units copied on exit, and no terminator
    // is written. For example, "Fireball" into a capacity of 5 gives "Fireb" with a length of 5.
    // An unknown (id, type) pair returns 0 and leaves both out and *length untouched.
    int32_t GetItemName(uint32_t id, uint32_t type, char16_t* out, uint32_t* length) override {
        auto it = items.find({id, type});
        if (it == items.end()) return 0;
        *length = static_cast<uint32_t>(std::min<size_t>(it->second.size(), *length));
        std::copy_n(it->second.begin(), *length, out);
        return 1;
    }

    // Keyed by (id, type); the tests use types 0 to 6.
    std::map<std::pair<uint32_t, uint32_t>, std::u16string> items;
    std::map<uint32_t, int> stringReads;
    int tipReads = 0;

private:
    std::string m_folder;
    CZPH_FileLocator m_locator;
    CMVL_EntityTableManager m_manager;
};

class FixtureNames : public CMVL_NameSource {
public:
    uint32_t GetOwnCharacterId() const override { return ownId; }
    std::u16string_view GetOwnCharacterName() const override { return ownName; }
    // The pointer points into a 20-unit array, so a name of exactly 20 units has no terminating
    // zero after it.
    const char16_t* FindEntityName(uint32_t id) const override {
        auto it = entities.find(id);
        return it == entities.end() ? nullptr : it->second.data();
    }
    // Uses the same in-out length as GetItemName, but draws on the recent map.
    int32_t LookupEntityName(uint32_t id, char16_t* out, uint32_t* length) override {
        auto it = recent.find(id);
        if (it == recent.end()) return 0;
        *length = static_cast<uint32_t>(std::min<size_t>(it->second.size(), *length));
        std::copy_n(it->second.begin(), *length, out);
        return 1;
    }
    bool FindCharacterName(uint32_t id, std::u16string_view& name) const override { return Find(characters, id, name); }
    bool FindGuildName(uint32_t id, uint32_t kind, std::u16string_view& name) const override {
        // Kind 0 reads guilds, kind 1 reads receivedNames, and any other kind finds nothing.
        return kind == 0 ? Find(guilds, id, name) : kind == 1 ? Find(receivedNames, id, name) : false;
    }

    void AddEntity(uint32_t id, std::u16string_view name) {
        // Copies at most 20 units and zero-fills the rest, so longer names are cut to 20.
        std::array<char16_t, 20> field{};
        std::copy_n(name.begin(), std::min<size_t>(name.size(), 20), field.begin());
        entities[id] = field;
    }

    uint32_t ownId = 0;
    std::u16string ownName;
    std::map<uint32_t, std::array<char16_t, 20>> entities;
    std::map<uint32_t, std::u16string> recent, characters, guilds, receivedNames;

private:
    // On success, name views the map's own string and stays valid only while that entry is
    // unchanged.
    static bool Find(const std::map<uint32_t, std::u16string>& m, uint32_t id, std::u16string_view& name) {
        auto it = m.find(id);
        if (it == m.end()) return false;
        name = it->second;
        return true;
    }
};
