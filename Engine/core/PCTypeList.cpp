/*
 * Reads the player-character type list text into the sixteen slots of CZPH_PCTypeList. Load
 * fetches the file through the locator, hands the bytes to Parse and releases the buffer whatever
 * Parse returns. Parse clears every slot, then scans words: a fixed name picks its slot, each TEMP
 * takes the next free slot from 6 up, and any other word is skipped. ParseEntry then reads the
 * parenthesised block after that word, and ParseNameList reads each nested name list.
 */
#include "Engine/core/PCTypeList.h"

#include "Engine/core/FileLocator.h"
#include "Engine/core/TextUtils.h"
#include "Engine/core/TextWords.h"

#include <cstring>

using plat::E_FAIL;
using plat::HRESULT;

namespace {

// A name's index here is its slot number, so kFirstTempSlot is also the count of fixed names.
constexpr const char* kFixedSlots[] = {"MALE", "FEMALE", "MALE2", "FEMALE2", "MALE3", "FEMALE3"};
constexpr uint32_t kFirstTempSlot = 6;

// At most outSize - 1 bytes are copied into a fully zeroed buffer, so the result is always
// terminated: a 70-character word in a 64-byte name keeps 63 characters.
void CopyCut(char* out, size_t outSize, const char* text) {
    const size_t n = strnlen(text, outSize - 1);
    std::memset(out, 0, outSize);
    std::memcpy(out, text, n);
}

// any words ( names ): it does not fail; the end of the input ends the list.
void ParseNameList(std::vector<PCType::FileName>& list, CZPH_TextWords& words) {
    // Words before the first "(" are skipped, and a ")" ends the list; with no ")" the list runs
    // on to the end of the input.
    list.clear();
    char word[kTokenBufferSize];
    bool inside = false;
    while (words.Next(word)) {
        if (!inside) {
            inside = std::strcmp(word, "(") == 0;
            continue;
        }
        if (std::strcmp(word, ")") == 0) break;
        PCType::FileName name{};
        CopyCut(name.data(), name.size(), word);
        list.push_back(name);
    }
}

// E_FAIL when the input is already used up, when a value keyword is the last word, or when the
// input ends before the entry's ")". Unknown words inside the block are skipped.
HRESULT ParseEntry(PCType& entry, CZPH_TextWords& words) {
    entry = PCType{};
    if (words.AtEnd()) return E_FAIL;
    char word[kTokenBufferSize];
    char value[kTokenBufferSize];
    bool inside = false;
    while (words.Next(word)) {
        if (!inside) {
            inside = std::strcmp(word, "(") == 0;
            continue;
        }
        // Each nested list has already consumed its own ")" in ParseNameList, so this one closes
        // the entry.
        if (std::strcmp(word, ")") == 0) return 0;
        std::vector<PCType::FileName>* list = CompareNoCase(word, "HAIR") == 0    ? &entry.hair
                                              : CompareNoCase(word, "HEAD") == 0  ? &entry.head
                                              : CompareNoCase(word, "BODY") == 0  ? &entry.body
                                              : CompareNoCase(word, "SETUP") == 0 ? &entry.setup
                                                                                  : nullptr;
        if (list != nullptr) {
            ParseNameList(*list, words);
            continue;
        }
        char* field = CompareNoCase(word, "ITEMLIST") == 0     ? entry.itemList
                      : CompareNoCase(word, "ACTIONLIST") == 0 ? entry.actionList
                      : CompareNoCase(word, "ANIMLIST") == 0   ? entry.animList
                      : CompareNoCase(word, "ANIMATION") == 0  ? entry.animation
                                                               : nullptr;
        if (field == nullptr) continue;
        if (!words.Next(value)) return E_FAIL;
        // All four value fields are 64 bytes, so the size of itemList fits whichever one was
        // picked.
        CopyCut(field, sizeof(entry.itemList), value);
    }
    return E_FAIL;
}

} // namespace

HRESULT CZPH_PCTypeList::Load(const char* fileName, CZPH_FileLocator& locator) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // On failure data was never handed over, so there is no buffer to release.
    if (plat::FAILED(locator.LoadFile(fileName, data, size, 0))) return E_FAIL;
    const HRESULT hr = Parse(reinterpret_cast<const char*>(data), size);
    locator.ReleaseBuffer(data);
    return hr;
}

HRESULT CZPH_PCTypeList::Parse(const char* data, size_t size) {
    for (PCType& entry : m_entries) entry = PCType{};
    uint32_t nextTemp = kFirstTempSlot;
    CZPH_TextWords words(data, size);
    char word[kTokenBufferSize];
    while (words.Next(word)) {
        uint32_t slot = kSlotCount;
        for (uint32_t i = 0; i < kFirstTempSlot; ++i) {
            // The fixed names differ from one another, so at most one can match even though the
            // loop does not stop early.
            if (CompareNoCase(word, kFixedSlots[i]) == 0) slot = i;
        }
        // Once nextTemp reaches 16, any further TEMP word is skipped like an unknown word.
        if (slot == kSlotCount && CompareNoCase(word, "TEMP") == 0 && nextTemp < kSlotCount) slot = nextTemp++;
        if (slot == kSlotCount) continue;
        if (plat::FAILED(ParseEntry(m_entries[slot], words))) return E_FAIL;
    }
    return 0;
}
