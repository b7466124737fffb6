#include "Engine/core/IdNameList.h"

#include "Engine/core/DebugPrint.h"
#include "Engine/core/FileLocator.h"
#include "Engine/core/TextUtils.h"
#include "Engine/core/TextWords.h"

#include <cstring>
#include <utility>

using plat::E_FAIL;
using plat::HRESULT;

HRESULT CZPH_IdNameList::Load(const char* fileName, CZPH_FileLocator& locator) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (plat::FAILED(locator.LoadFile(fileName, data, size, 0))) return E_FAIL;
    const HRESULT hr = Parse(reinterpret_cast<const char*>(data), size);
    locator.ReleaseBuffer(data);
    return hr;
}

HRESULT CZPH_IdNameList::Parse(const char* data, size_t size) {
    m_names.clear();
    std::vector<std::pair<int32_t, std::array<char, kNameSize>>> pairs;
    int32_t highest = -1;
    CZPH_TextWords words(data, size);
    char word[kTokenBufferSize];
    char name[kTokenBufferSize];
    while (words.Next(word)) {
        if (!IsNumeric(word)) continue;
        const int32_t id = LeadingInt(word);
        if (!words.Next(name)) return E_FAIL;
        if (id < 0 || id > kMaxId) {
            DebugPrint("ERROR:: Id %s of '%s' is outside 0-%d, not stored!\n", word, name, kMaxId);
            continue;
        }
        if (id > highest) highest = id;
        std::array<char, kNameSize> cut{};
        std::memcpy(cut.data(), name, strnlen(name, kNameSize - 1));
        pairs.emplace_back(id, cut);
    }
    if (highest >= 0) {
        m_names.assign(static_cast<size_t>(highest) + 1, std::array<char, kNameSize>{});
        for (const auto& [id, text] : pairs) m_names[static_cast<size_t>(id)] = text;
    }
    return 0;
}
