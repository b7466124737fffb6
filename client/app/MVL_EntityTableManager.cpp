/*
 * Loads localized text, tip, item and set-item tables and answers lookups by id. Each load reads
 * the whole file once to check its layout and to record, per id, the file offset of the chosen
 * language's text or data. The file stays open, and each lookup seeks to that offset and reads
 * from it. Tables hash ids into buckets of intrusive lists over their node vectors, and item names
 * and descriptions also pass through a cache of 64 sets of 16 ways holding recently read text.
 */
#include "client/app/MVL_EntityTableManager.h"

#include "Engine/core/ColorArgb.h"
#include "diag/MVL_PerfMonitor.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/Files.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Each table file must start with its own word: text tables kStringFormat or kTipFormat, items
// kItemMagic, set items kSetItemMagic.
constexpr uint32_t kStringFormat = 1;
constexpr uint32_t kTipFormat = 7620;
constexpr uint32_t kItemMagic = 3911;
constexpr uint32_t kSetItemMagic = 1139;
constexpr uint32_t kCacheSetMask = 0x3F;
// Kind keys that keep item descriptions and names apart in the cache and pick which offset
// GetItemText reads.
constexpr uint32_t kKindDescription = 0;
constexpr uint32_t kKindName = 1;

// Sends one line to the debug output, e.g. "CMVL_EntityTableManager::LoadMap() - Invalid file
// format!".
void Report(const char* method, const char* problem) {
    char text[160];
    std::snprintf(text, sizeof text, "CMVL_EntityTableManager::%s() - %s\n", method, problem);
    plat::OutputDebugStringA(text);
}

// The index of the requested language in the file's list: the last that matches, else the first.
uint32_t ChooseLanguage(const std::vector<uint32_t>& languages, uint32_t language) {
    // Example: languages {7, 9, 7} with a request for 7 give index 2; a request for 5 gives 0.
    uint32_t chosen = 0;
    for (uint32_t i = 0; i < languages.size(); ++i)
        if (languages[i] == language) chosen = i;
    return chosen;
}

// Reads the language list; false for a list the data cannot hold or an empty one, which names no text.
bool ReadLanguages(plat::ByteReader& r, std::vector<uint32_t>& languages) {
    const uint32_t count = r.U32();
    // Checking the count against the bytes left rejects a corrupt count before it sizes the
    // vector.
    if (!r.Ok() || count == 0 || count > r.Remaining() / 4) return false;
    languages.resize(count);
    for (auto& id : languages) id = r.U32();
    return r.Ok();
}

// Steps over one counted text, noting where it starts; false when it runs past the data.
bool SkipText(plat::ByteReader& r, uint32_t* offset) {
    // The offset marks the count, not the text, because ReadString reads the count before the
    // units.
    if (offset) *offset = static_cast<uint32_t>(r.Pos());
    const uint16_t count = r.U16();
    return r.Ok() && r.Skip(static_cast<size_t>(count) * 2u);
}

// True only when all size bytes were read.
bool ReadExact(plat::HANDLE file, void* out, uint32_t size) {
    plat::DWORD read = 0;
    return plat::ReadFile(file, out, size, &read, nullptr) && read == size;
}

} // namespace

// Tables ------------------------------------------------------------------------------------------------

template <class Node>
CMVL_EntityTableManager::Table<Node>::Table()
    : file(plat::INVALID_HANDLE_VALUE), buckets(new CIntrusiveList<Node>[kBuckets]) {
    // Buckets only link nodes that live in the nodes vector, so they must not delete them.
    for (uint32_t b = 0; b < kBuckets; ++b) buckets[b].SetOwnsItems(false);
}

template <class Node>
CMVL_EntityTableManager::Table<Node>::~Table() { Unload(); }

template <class Node>
void CMVL_EntityTableManager::Table<Node>::Unload() {
    // Buckets are emptied before the nodes they point into are released; the handle is closed and
    // loaded is cleared so lookups find nothing.
    for (uint32_t b = 0; b < kBuckets; ++b) buckets[b].Clear();
    nodes.clear();
    if (file != plat::INVALID_HANDLE_VALUE) plat::CloseHandle(file);
    file = plat::INVALID_HANDLE_VALUE;
    path.clear();
    loaded = false;
}

template <class Node>
void CMVL_EntityTableManager::Table<Node>::Add(const Node& node) {
    nodes.push_back(node);
    // The bucket is picked by the id's low bits, id & kBucketMask.
    buckets[node.id & kBucketMask].PushBack(&nodes.back());
}

// The trailing () zero-fills every way, so all start unused.
CMVL_EntityTableManager::CMVL_EntityTableManager() : m_cache(new CacheWay[kCacheSetMask + 1][16]()) {}

CMVL_EntityTableManager::~CMVL_EntityTableManager() = default;

template <class Node>
bool CMVL_EntityTableManager::OpenTable(Table<Node>& table, const char* loader, const char* fileName,
                                        std::vector<uint8_t>& bytes) {
    // The table is unloaded first, so any failure below leaves it empty and not loaded.
    table.Unload();
    std::string path;
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    // The locator supplies both the file's bytes and its path; the bytes are copied so its buffer
    // can be released at once.
    if (!fileName || !m_locator || plat::FAILED(m_locator->LoadFileWithPath(fileName, path, buffer, size, 1)))
        return false;
    bytes.assign(buffer, buffer + size);
    m_locator->ReleaseBuffer(buffer);
    // A second handle on the same file stays open for the lookups' seeks and reads.
    table.file = plat::CreateFileA(path.c_str(), plat::GENERIC_READ, plat::FILE_SHARE_READ, nullptr,
                                   plat::OPEN_EXISTING, plat::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (table.file == plat::INVALID_HANDLE_VALUE) {
        Report(loader, "Unable to get file handle!");
        return false;
    }
    table.path = plat::ResolvePath(path.c_str());
    return true;
}

void CMVL_EntityTableManager::LoadTextTable(Table<TextNode>& table, const char* loader, uint32_t format,
                                            const char* fileName, uint32_t language) {
    std::vector<uint8_t> bytes;
    if (!OpenTable(table, loader, fileName, bytes)) return;
    plat::ByteReader r(bytes.data(), bytes.size());
    std::vector<uint32_t> languages;
    std::vector<TextNode> nodes;
    // Header: format word, 4 skipped bytes, the language list, then the node count.
    bool wellFormed = r.U32() == format && r.Skip(4) && ReadLanguages(r, languages);
    const uint32_t count = r.U32();
    wellFormed = wellFormed && r.Ok();
    const uint32_t chosen = ChooseLanguage(languages, language);
    // Each node is its id followed by one counted text per language, and only the chosen
    // language's offset is kept. Nodes gather in a local vector and reach the table only once the
    // whole file has checked out, so a bad file adds none.
    for (uint32_t n = 0; wellFormed && n < count; ++n) {
        TextNode node;
        node.id = r.U32();
        for (uint32_t l = 0; wellFormed && l < languages.size(); ++l)
            wellFormed = SkipText(r, l == chosen ? &node.offset : nullptr);
        wellFormed = wellFormed && r.Ok();
        if (!wellFormed) break;
        nodes.push_back(node);
    }
    if (!wellFormed) {
        Report(loader, "Invalid file format!");
        table.Unload();
        return;
    }
    for (const auto& node : nodes) table.Add(node);
    table.loaded = true;
}

void CMVL_EntityTableManager::LoadTable(const char* fileName, uint32_t language) {
    LoadTextTable(m_strings, "LoadTable", kStringFormat, fileName, language);
}

void CMVL_EntityTableManager::LoadTOTD(const char* fileName, uint32_t language) {
    LoadTextTable(m_tips, "LoadTOTD", kTipFormat, fileName, language);
}

void CMVL_EntityTableManager::LoadMap(const char* fileName, uint32_t language) {
    std::vector<uint8_t> bytes;
    if (!OpenTable(m_items, "LoadMap", fileName, bytes)) return;
    plat::ByteReader r(bytes.data(), bytes.size());
    std::vector<uint32_t> languages;
    std::vector<ItemNode> nodes;
    // Only versions 1 to 3 are accepted.
    const bool magic = r.U32() == kItemMagic;
    const uint32_t version = r.U32();
    bool wellFormed = magic && version >= 1 && version <= 3 && ReadLanguages(r, languages);
    const uint32_t count = r.U32();
    wellFormed = wellFormed && r.Ok();
    const uint32_t chosen = ChooseLanguage(languages, language);
    for (uint32_t n = 0; wellFormed && n < count; ++n) {
        ItemNode node;
        node.id = r.U32();
        node.type = r.U32();
        node.value1 = r.U32();
        node.value2 = r.U32();
        // Version 3 adds value3 and 4 bytes that are skipped.
        if (version >= 3) {
            node.value3 = r.U32();
            r.Skip(4);
        }
        for (uint32_t l = 0; wellFormed && l < languages.size(); ++l) {
            const bool mine = l == chosen;
            // Per language a name, then a description, each a counted text.
            wellFormed = SkipText(r, mine ? &node.nameOffset : nullptr) &&
                         SkipText(r, mine ? &node.descriptionOffset : nullptr);
        }
        // From version 2 each item ends with a byte-counted block; offset 0 means none, which no
        // real block can have since the file starts with the magic word.
        if (wellFormed && version >= 2) {
            const uint32_t at = static_cast<uint32_t>(r.Pos());
            const uint16_t extra = r.U16();
            wellFormed = r.Ok() && r.Skip(extra);
            node.extOffset = extra ? at : 0;
        }
        wellFormed = wellFormed && r.Ok();
        if (wellFormed) nodes.push_back(node);
    }
    if (!wellFormed) {
        Report("LoadMap", "Invalid file format!");
        m_items.Unload();
        return;
    }
    for (const auto& node : nodes) m_items.Add(node);
    m_items.loaded = true;
}

void CMVL_EntityTableManager::LoadSetItem(const char* fileName) {
    std::vector<uint8_t> bytes;
    if (!OpenTable(m_setItems, "LoadSetItem", fileName, bytes)) return;
    plat::ByteReader r(bytes.data(), bytes.size());
    std::vector<SetItemNode> nodes;
    bool wellFormed = r.U32() == kSetItemMagic && r.Skip(4);
    const uint32_t count = r.U32();
    wellFormed = wellFormed && r.Ok();
    for (uint32_t n = 0; wellFormed && n < count; ++n) {
        SetItemNode node;
        node.id = r.U32();
        node.a = r.U16();
        node.b = r.U16();
        node.c = r.U32();
        node.d = r.U32();
        node.e = r.U32();
        // Offset of the record count, where GetSetItemStrings starts reading.
        node.countOffset = static_cast<uint32_t>(r.Pos());
        const uint32_t records = r.U32();
        // Records are 16 bytes each, and the count is checked against the bytes left before they
        // are skipped.
        wellFormed = r.Ok() && records <= r.Remaining() / 16 && r.Skip(static_cast<size_t>(records) * 16u);
        if (wellFormed) nodes.push_back(node);
    }
    if (!wellFormed) {
        Report("LoadSetItem", "Invalid file format!");
        m_setItems.Unload();
        return;
    }
    for (const auto& node : nodes) m_setItems.Add(node);
    m_setItems.loaded = true;
}

// File readers ------------------------------------------------------------------------------------------

int32_t CMVL_EntityTableManager::ReadString(plat::HANDLE file, uint32_t offset, char16_t* out, uint32_t* length) {
    // *length is the capacity in UTF-16 units on entry and the units read on return; it is zeroed
    // first so every failure reports 0.
    const uint32_t capacity = out && length ? *length : 0;
    if (length) *length = 0;
    if (plat::SetFilePointer(file, static_cast<plat::LONG>(offset), nullptr, plat::FILE_BEGIN) ==
        plat::INVALID_SET_FILE_POINTER) {
        Report("ReadString", "Bad file pointer");
        return 0;
    }
    uint8_t countBytes[2];
    if (!ReadExact(file, countBytes, 2)) {
        Report("ReadString", "Error reading stream length");
        return 0;
    }
    // The count is little-endian and units past the capacity stay unread: a count of 30 with
    // capacity 20 reads 40 bytes and returns length 20.
    const uint32_t count = static_cast<uint32_t>(countBytes[0] | countBytes[1] << 8);
    const uint32_t units = count < capacity ? count : capacity;
    std::vector<uint8_t> bytes(units * 2u);
    if (units && !ReadExact(file, bytes.data(), units * 2u)) {
        Report("ReadString", "Error reading stream");
        return 0;
    }
    for (uint32_t i = 0; i < units; ++i) out[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    *length = units;
    return 1;
}

int32_t CMVL_EntityTableManager::ReadExtData(plat::HANDLE file, uint32_t offset, void* out, uint32_t* length) {
    // Works like ReadString, but the count and capacity are in bytes, and the bytes go straight
    // into out.
    const uint32_t capacity = out && length ? *length : 0;
    if (length) *length = 0;
    if (plat::SetFilePointer(file, static_cast<plat::LONG>(offset), nullptr, plat::FILE_BEGIN) ==
        plat::INVALID_SET_FILE_POINTER) {
        Report("ReadExtData", "Bad file pointer");
        return 0;
    }
    uint8_t countBytes[2];
    if (!ReadExact(file, countBytes, 2)) {
        Report("ReadExtData", "Error reading stream length");
        return 0;
    }
    const uint32_t count = static_cast<uint32_t>(countBytes[0] | countBytes[1] << 8);
    const uint32_t size = count < capacity ? count : capacity;
    if (size && !ReadExact(file, out, size)) {
        Report("ReadExtData", "Error reading stream");
        return 0;
    }
    *length = size;
    return 1;
}

// Strings and tips ----------------------------------------------------------------------------------------

const CMVL_EntityTableManager::TextNode* CMVL_EntityTableManager::FindText(const Table<TextNode>& table, uint32_t id) {
    // Walks the id's bucket; nullptr when the table is not loaded or the id is absent.
    if (!table.loaded) return nullptr;
    const auto& bucket = table.buckets[id & kBucketMask];
    for (const TextNode* node = bucket.Head(); node; node = node->m_next)
        if (node->id == id) return node;
    return nullptr;
}

int32_t CMVL_EntityTableManager::GetString(uint32_t id, char16_t* out, uint32_t* length) {
    const TextNode* node = FindText(m_strings, id);
    if (!node) return 0;
    // An empty text counts as not found.
    return ReadString(m_strings.file, node->offset, out, length) && *length > 0 ? 1 : 0;
}

std::u16string CMVL_EntityTableManager::GetString(uint32_t id) {
    const TextNode* node = FindText(m_strings, id);
    uint8_t countBytes[2];
    // Reads the stored count first to size the string, then GetString seeks back and reads the
    // text into it.
    if (!node ||
        plat::SetFilePointer(m_strings.file, static_cast<plat::LONG>(node->offset), nullptr, plat::FILE_BEGIN) ==
            plat::INVALID_SET_FILE_POINTER ||
        !ReadExact(m_strings.file, countBytes, 2))
        return {};
    std::u16string text(static_cast<size_t>(countBytes[0] | countBytes[1] << 8), u'\0');
    uint32_t length = static_cast<uint32_t>(text.size());
    if (!GetString(id, text.data(), &length)) return {};
    text.resize(length);
    return text;
}

int32_t CMVL_EntityTableManager::GetTipString(uint32_t id, char16_t* out, uint32_t* length) {
    const TextNode* node = FindText(m_tips, id);
    if (!node) return 0;
    return ReadString(m_tips.file, node->offset, out, length) && *length > 0 ? 1 : 0;
}

// Items -------------------------------------------------------------------------------------------------

const CMVL_EntityTableManager::ItemNode* CMVL_EntityTableManager::FindItem(uint32_t id, uint32_t type) const {
    if (!m_items.loaded) return nullptr;
    const auto& bucket = m_items.buckets[id & kBucketMask];
    for (const ItemNode* node = bucket.Head(); node; node = node->m_next)
        if (node->id == id && node->type == type) return node;
    return nullptr;
}

int32_t CMVL_EntityTableManager::GetItemText(uint32_t kind, uint32_t id, uint32_t type, char16_t* out, uint32_t* length) {
    if (!out || !length) return 0;
    g_PerfMonitor.Begin(CMVL_PerfMonitor::kMappingTable);
    // The cache is tried first; the performance monitor's End gets 1 for a cache hit and 0
    // otherwise.
    if (FindCachedString(kind, id, type, out, length)) {
        g_PerfMonitor.End(CMVL_PerfMonitor::kMappingTable, 1);
        return 1;
    }
    const ItemNode* node = FindItem(id, type);
    if (node) ReadString(m_items.file, kind == kKindName ? node->nameOffset : node->descriptionOffset, out, length);
    g_PerfMonitor.End(CMVL_PerfMonitor::kMappingTable, 0);
    if (!node) {
        // For a missing item only a description request clears *length; a name request leaves it
        // as passed.
        if (kind == kKindDescription) *length = 0;
        return 0;
    }
    if (*length == 0) return 0;
    // Only text that was found and is not empty gets cached.
    CacheString(kind, id, type, out, *length);
    return 1;
}

int32_t CMVL_EntityTableManager::GetItemName(uint32_t id, uint32_t type, char16_t* out, uint32_t* length) {
    return GetItemText(kKindName, id, type, out, length);
}

int32_t CMVL_EntityTableManager::GetItemDescription(uint32_t id, uint32_t type, char16_t* out, uint32_t* length) {
    return GetItemText(kKindDescription, id, type, out, length);
}

int32_t CMVL_EntityTableManager::GetItemExtData(uint32_t id, uint32_t type, void* out, uint32_t* length) {
    if (!length) return 0;
    const ItemNode* node = FindItem(id, type);
    if (!node || node->extOffset == 0 || !out) {
        *length = 0;
        return 0;
    }
    // *length counts 2-byte units: 10 allows up to 20 bytes, and a 7-byte block comes back as 3.
    uint32_t bytes = *length * 2u;
    if (!ReadExtData(m_items.file, node->extOffset, out, &bytes)) {
        *length = 0;
        return 0;
    }
    *length = bytes / 2u;
    return 1;
}

int32_t CMVL_EntityTableManager::GetItemValues(uint32_t id, uint32_t type, uint32_t* value1, uint32_t* value2,
                                               uint32_t* value3) const {
    const ItemNode* node = FindItem(id, type);
    if (!node) return 0;
    if (value1) *value1 = node->value1;
    if (value2) *value2 = node->value2;
    if (value3) *value3 = node->value3;
    return 1;
}

uint32_t CMVL_EntityTableManager::GetItemColour(uint32_t id, uint32_t type) {
    const ItemNode* node = FindItem(id, type);
    if (!node) return 0xFFFFFFFFu;
    ColorArgb colour;
    // The low four bits of value3 pick the colour, so value3 0x23 gives 3; any other value gives
    // the default.
    switch (node->value3 & 0xF) {
    case 1: colour.Set(1.0f, 0.0f, 0.0f, 1.0f); break;      // blue
    case 2: colour.Set(1.0f, 0.5f, 0.0f, 0.0f); break;      // dark red
    case 3: colour.Set(1.0f, 1.0f, 0.0f, 0.0f); break;      // red
    case 4: colour.Set(1.0f, 0.0f, 1.0f, 0.0f); break;      // green
    case 5: colour.Set(1.0f, 0.5f, 0.0f, 0.5f); break;      // purple
    case 6: colour.Set(1.0f, 1.0f, 0.5f, 0.0f); break;      // orange
    default: colour.value = 0xFF0C0C0Cu; break;             // dark grey
    }
    return colour.value;
}

int32_t CMVL_EntityTableManager::GetSetItemStrings(uint32_t id, uint32_t max, uint32_t stringIds[],
                                                   uint32_t params1[], uint32_t params2[], uint32_t custom[]) {
    // Returns -1 when the table is not loaded or a read fails, 0 for an unknown id, else the
    // records read, at most max; each array that is not null must hold max entries.
    if (!m_setItems.loaded) return -1;
    const SetItemNode* found = nullptr;
    for (const SetItemNode* node = m_setItems.buckets[id & kBucketMask].Head(); node && !found; node = node->m_next)
        if (node->id == id) found = node;
    if (!found) return 0;
    const char* method = "GetSetItemStrings";
    plat::HANDLE file = m_setItems.file;
    if (plat::SetFilePointer(file, static_cast<plat::LONG>(found->countOffset), nullptr, plat::FILE_BEGIN) ==
        plat::INVALID_SET_FILE_POINTER) {
        Report(method, "Bad file pointer");
        return -1;
    }
    // Reads one little-endian 32-bit word from the file's current position.
    auto readWord = [file](uint32_t& out) {
        uint8_t b[4];
        if (!ReadExact(file, b, 4)) return false;
        out = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
              static_cast<uint32_t>(b[3]) << 24;
        return true;
    };
    uint32_t count = 0;
    if (!readWord(count)) {
        Report(method, "Error reading stream length");
        return -1;
    }
    // Records past max are left unread.
    if (count > max) count = max;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t word = 0;
        if (!readWord(word)) { Report(method, "Error reading stream (string)"); return -1; }
        if (stringIds) stringIds[i] = word;
        if (!readWord(word)) { Report(method, "Error reading stream (params 1)"); return -1; }
        if (params1) params1[i] = word;
        if (!readWord(word)) { Report(method, "Error reading stream (params 2)"); return -1; }
        if (params2) params2[i] = word;
        // Each record is four words; without a custom array the fourth is skipped by a seek so the
        // next record stays aligned.
        if (custom) {
            if (!readWord(word)) { Report(method, "Error reading stream (custom)"); return -1; }
            custom[i] = word;
        } else if (plat::SetFilePointer(file, 4, nullptr, plat::FILE_CURRENT) == plat::INVALID_SET_FILE_POINTER) {
            Report(method, "Bad file pointer seek");
            return -1;
        }
    }
    return static_cast<int32_t>(count);
}

// Recent-text cache ---------------------------------------------------------------------------------------

int32_t CMVL_EntityTableManager::FindCachedString(uint32_t kind, uint32_t id, uint32_t type, char16_t* out,
                                                  uint32_t* length) {
    // The set is id & kCacheSetMask, so id 130 uses set 2. On entry *length is the caller's
    // capacity, and the copy is cut to it.
    for (CacheWay& way : m_cache[id & kCacheSetMask]) {
        if (!way.inUse || way.kind != kind || way.type != type || way.id != id) continue;
        const uint32_t units = way.length < *length ? way.length : *length;
        std::memcpy(out, way.text, units * sizeof(char16_t));
        *length = units;
        // A hit makes the way the most recent for eviction.
        way.lastUse = plat::GetTickCount();
        return 1;
    }
    return 0;
}

void CMVL_EntityTableManager::CacheString(uint32_t kind, uint32_t id, uint32_t type, const char16_t* text,
                                          uint32_t length) {
    if (!text || length == 0) return;
    CacheWay* set = m_cache[id & kCacheSetMask];
    CacheWay* freeWay = nullptr;
    CacheWay* oldest = nullptr;
    for (int32_t w = 0; w < 16; ++w) {
        CacheWay& way = set[w];
        // An entry already cached is only touched, not rewritten.
        if (way.inUse && way.id == id && way.type == type && way.kind == kind) {
            way.lastUse = plat::GetTickCount();
            return;
        }
        if (!way.inUse && !freeWay) freeWay = &way;
        if (way.inUse && (!oldest || way.lastUse < oldest->lastUse)) oldest = &way;
    }
    // A free way is preferred, else the in-use way with the smallest lastUse.
    CacheWay* way = freeWay ? freeWay : oldest;
    // The way keeps the last-use tick it had: a text becomes recent only when it is looked up again.
    way->id = id;
    way->type = type;
    way->kind = kind;
    way->inUse = 1;
    // Text longer than kCachedTextChars is cut, so a later hit returns the shortened text.
    way->length = length < kCachedTextChars ? length : kCachedTextChars;
    std::memcpy(way->text, text, way->length * sizeof(char16_t));
}
