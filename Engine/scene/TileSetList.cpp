#include "Engine/scene/TileSetList.h"

#include "Engine/core/TextUtils.h"
#include "Engine/core/TextWords.h"

#include <cstdlib>

plat::HRESULT CZPH_TileSetList::Parse(const char* text, size_t size) {
    m_entries.clear();
    CZPH_TextWords words(text, size);
    char token[kTokenBufferSize];
    while (words.Next(token)) {
        Entry entry;
        entry.name = token;
        for (uint8_t& value : entry.values) {
            if (!words.Next(token) || !IsNumeric(token)) {
                m_entries.clear();
                return plat::E_FAIL;
            }
            // strtoll saturates, so a number of any length has a value; its low byte is kept.
            value = static_cast<uint8_t>(static_cast<uint64_t>(strtoll(token, nullptr, 10)) & 0xFF);
        }
        m_entries.push_back(std::move(entry));
    }
    return plat::S_OK;
}
