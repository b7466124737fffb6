#include "Engine/core/IdNameList.h"

#include "Engine/core/DebugPrint.h"
#include "Engine/core/FileLocator.h"
#include "Engine/core/TextUtils.h"
#include "Engine/core/TextWords.h"

#include <cstring>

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
    // Names go straight to their slots in file order, so a later pair with the same id wins; the table
    // grows to the highest id read, and slots no pair names stay empty.
    m_names.clear();
    CZPH_TextWords words(data, size);
    TextWord word;
    TextWord name;
    while (words.Next(word)) {
        if (!IsNumeric(word.text, word.length)) continue;
        const int32_t id = LeadingInt(word.text, word.length);
        if (!words.Next(name)) {
            m_names.clear();
            return E_FAIL;
        }
        if (id < 0 || id > kMaxId) {
            DebugPrint("ERROR:: Id %.*s of '%.*s' is outside 0-%d, not stored!\n", static_cast<int>(word.length), word.text,
                       static_cast<int>(name.length), name.text, kMaxId);
            continue;
        }
        if (static_cast<size_t>(id) >= m_names.size()) m_names.resize(static_cast<size_t>(id) + 1);
        std::array<char, kNameSize>& slot = m_names[static_cast<size_t>(id)];
        slot.fill('\0');
        std::memcpy(slot.data(), name.text, name.length < kNameSize - 1 ? name.length : kNameSize - 1);
    }
    return 0;
}
