#pragma once
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The tile-set list of a single-texture terrain: a text file of entries of five words, a texture name and
// four numbers kept with it (each stored modulo 256).
class CZPH_TileSetList {
public:
    struct Entry {
        std::string name;                       // at most 255 characters
        uint8_t values[4] = {};
    };

    // Reads the whole text; a missing or non-numeric number discards every entry and answers E_FAIL. An
    // empty text gives an empty list.
    plat::HRESULT Parse(const char* text, size_t size);
    void Clear() { m_entries.clear(); }

    const std::vector<Entry>& Entries() const { return m_entries; }
    size_t Count() const { return m_entries.size(); }

private:
    std::vector<Entry> m_entries;
};
