#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CZPH_FileLocator;
class CZPH_LogWriter;

// The phonetic composer's table: keys of lower-case letters, each with its candidate characters. The file
// ("pysimp.bin", "pytrad.bin") is "PYTB", u32 version 1, u32 entry count, then per entry u8 key length
// (1 to 6), the key's letters, u16 candidate count and the candidates as UTF-16 units. The 26 single-letter
// entries a to z come first and hold the letters' display texts; the others are kept sorted by key, with
// where each first letter's keys begin.
class PhoneticTable {
public:
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kMaxEntries = 65535;
    static constexpr size_t kMaxKey = 6;
    static constexpr size_t kMaxCandidates = 5000;
    static constexpr int32_t kLetters = 26;

    // Lookup modes: keys that begin with the typed key, equal it, or end in its second letter.
    enum Mode : uint8_t { kPrefix = 0, kExact = 1, kFirstAndLast = 2 };

    struct Entry {
        std::u16string key;
        std::u16string candidates;
    };

    // Replaces the table; what does not fit the layout is refused with the reason in `error` and leaves the
    // table empty.
    bool Read(const uint8_t* data, size_t size, std::string& error);
    // Reads the named file through the locator; a file that cannot be read or is refused is logged.
    bool Load(const char* name, CZPH_FileLocator& locator, CZPH_LogWriter* log);
    void Free();

    // The candidates of a typed key (letters a to z, at most kMaxKey) by mode, in table order, at most
    // kMaxCandidates.
    std::u16string Collect(const std::u16string& key, uint8_t mode) const;
    // The key as shown: each letter as its single-letter entry's display text, or the letter when that is
    // empty.
    std::u16string DisplayKey(const std::u16string& key) const;

    size_t EntryCount() const { return m_entries.size(); }
    const Entry& At(size_t i) const { return m_entries[i]; }
    bool HasLetter(int32_t letter) const { return m_hasLetter[static_cast<size_t>(letter)]; }
    int32_t FirstOfLetter(int32_t letter) const { return m_first[static_cast<size_t>(letter)]; }

private:
    void BuildIndex();

    std::vector<Entry> m_entries;
    std::array<bool, kLetters> m_hasLetter{};
    std::array<int32_t, kLetters> m_first{};
};
