#pragma once
#include "Engine/core/IntrusiveList.h"
#include "client/app/TextSources.h"
#include "Engine/core/FileLocator.h"
#include "platform/core/Handle.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// The localized tables: strings, item names and data, tips of the day and item sets. Each table file is
// read whole once to index its entries by id with the file offsets of the chosen language's texts; the
// file stays open and a text is read from it only when asked for. Item names and descriptions pass
// through a small cache of recently read texts. Game functions return 1 or 0.
class CMVL_EntityTableManager : public CMVL_TextSource {
public:
    static constexpr uint32_t kCachedTextChars = 256;

    CMVL_EntityTableManager();
    ~CMVL_EntityTableManager() override;
    CMVL_EntityTableManager(const CMVL_EntityTableManager&) = delete;
    CMVL_EntityTableManager& operator=(const CMVL_EntityTableManager&) = delete;

    // The engine's file locator, through which the tables are found; set before loading.
    void SetFileLocator(CZPH_FileLocator* locator) { m_locator = locator; }

    // Loading, once at start-up; language is the "Language" setting. A file that is missing, cannot be
    // kept open or is not a well-formed table of its kind leaves that table unloaded.
    void LoadMap(const char* fileName, uint32_t language);
    void LoadTable(const char* fileName, uint32_t language);
    void LoadTOTD(const char* fileName, uint32_t language);
    void LoadSetItem(const char* fileName);

    // length: in, the capacity of out in UTF-16 units; out, the units read. 1 when a text was read and is
    // not empty; an id not in the table gives 0 and leaves the length as it was.
    int32_t GetString(uint32_t id, char16_t* out, uint32_t* length) override;
    // The whole text of a string id, empty when there is none.
    std::u16string GetString(uint32_t id);
    int32_t GetTipString(uint32_t id, char16_t* out, uint32_t* length) override;
    // The entries of the tip table; 0 while it is not loaded.
    uint32_t GetTipCount() const { return m_tips.loaded ? static_cast<uint32_t>(m_tips.nodes.size()) : 0; }

    int32_t GetItemName(uint32_t id, uint32_t type, char16_t* out, uint32_t* length) override;
    int32_t GetItemDescription(uint32_t id, uint32_t type, char16_t* out, uint32_t* length);
    // length in UTF-16 units: the capacity is twice that in bytes; the result is the bytes read over 2.
    int32_t GetItemExtData(uint32_t id, uint32_t type, void* out, uint32_t* length);
    int32_t GetItemValues(uint32_t id, uint32_t type, uint32_t* value1, uint32_t* value2, uint32_t* value3) const;
    // The item's text colour (0xAARRGGBB) chosen by value 3; 0xFFFFFFFF for an item not in the table.
    uint32_t GetItemColour(uint32_t id, uint32_t type);
    // The records of an item set, at most max; 0 for a set not in the table, -1 when the table is not
    // loaded or its file cannot be read. custom may be null.
    int32_t GetSetItemStrings(uint32_t id, uint32_t max, uint32_t stringIds[], uint32_t params1[],
                              uint32_t params2[], uint32_t custom[]);

    static int32_t ReadString(plat::HANDLE file, uint32_t offset, char16_t* out, uint32_t* length);
    static int32_t ReadExtData(plat::HANDLE file, uint32_t offset, void* out, uint32_t* length);

private:
    static constexpr uint32_t kBuckets = 2048;
    static constexpr uint32_t kBucketMask = kBuckets - 1;

    struct TextNode {
        TextNode* m_prev = nullptr;
        TextNode* m_next = nullptr;
        uint32_t id = 0;
        uint32_t offset = 0;                 // the chosen language's text (its count field)
    };
    struct ItemNode {
        ItemNode* m_prev = nullptr;
        ItemNode* m_next = nullptr;
        uint32_t id = 0, type = 0, value1 = 0, value2 = 0, value3 = 0;
        uint32_t nameOffset = 0, descriptionOffset = 0;
        uint32_t extOffset = 0;              // 0: no extra data
    };
    struct SetItemNode {
        SetItemNode* m_prev = nullptr;
        SetItemNode* m_next = nullptr;
        uint32_t id = 0;
        uint16_t a = 0, b = 0;
        uint32_t c = 0, d = 0, e = 0;
        uint32_t countOffset = 0;
    };
    template <class Node>
    struct Table {
        std::string path;
        plat::HANDLE file;
        bool loaded = false;
        std::unique_ptr<CIntrusiveList<Node>[]> buckets;
        std::deque<Node> nodes;

        Table();
        ~Table();
        void Unload();
        void Add(const Node& node);
    };
    struct CacheWay {
        uint32_t id = 0, type = 0, lastUse = 0, inUse = 0, kind = 0;
        char16_t text[kCachedTextChars] = {};
        uint32_t length = 0;
    };

    template <class Node>
    bool OpenTable(Table<Node>& table, const char* loader, const char* fileName, std::vector<uint8_t>& bytes);
    void LoadTextTable(Table<TextNode>& table, const char* loader, uint32_t format, const char* fileName,
                       uint32_t language);
    static const TextNode* FindText(const Table<TextNode>& table, uint32_t id);
    const ItemNode* FindItem(uint32_t id, uint32_t type) const;
    int32_t GetItemText(uint32_t kind, uint32_t id, uint32_t type, char16_t* out, uint32_t* length);
    int32_t FindCachedString(uint32_t kind, uint32_t id, uint32_t type, char16_t* out, uint32_t* length);
    void CacheString(uint32_t kind, uint32_t id, uint32_t type, const char16_t* text, uint32_t length);

    Table<TextNode> m_strings;
    Table<ItemNode> m_items;
    Table<TextNode> m_tips;
    Table<SetItemNode> m_setItems;
    std::unique_ptr<CacheWay[][16]> m_cache;     // 64 sets of 16 ways
    CZPH_FileLocator* m_locator = nullptr;
};
