#pragma once
#include "client/app/TextSources.h"

#include <array>
#include <cstdint>

// Turns a text id and up to sixteen values into the UTF-16 text the player sees. Texts come from the
// localized string table through a cache of the hundred most recently used; a text that starts with "("
// is a template whose placeholders are filled by its tag list (names, items, skills, numbers, times...).
// After a call the caller may read which lookup failed (so it can ask the server for a missing name) and
// the colour a "%cRRGGBB" code gave the text.
class CMVL_TextTable {
public:
    static constexpr uint32_t kTextCapacity = 256;
    static constexpr uint32_t kMaxValues = 16;

    // Error codes left by the last call.
    static constexpr uint32_t kErrEmptyText = 2;
    static constexpr uint32_t kErrMissingText = 3;
    static constexpr uint32_t kErrUnknownTag = 4;
    static constexpr uint32_t kErrName = 5;
    static constexpr uint32_t kErrStance = 7;
    static constexpr uint32_t kErrSkill = 8;
    static constexpr uint32_t kErrPower = 9;
    static constexpr uint32_t kErrEffect = 10;
    static constexpr uint32_t kErrIcon = 11;
    static constexpr uint32_t kErrString = 12;
    static constexpr uint32_t kErrItem = 13;
    static constexpr uint32_t kErrOrder = 14;
    static constexpr uint32_t kErrBuffer = 15;
    static constexpr uint32_t kErrGuild = 16;
    static constexpr uint32_t kErrPlayer = 17;
    static constexpr uint32_t kErrClanUpgrade = 18;

    void SetGameData(CMVL_NameSource* data) { m_data = data; }
    void SetStringTable(CMVL_TextSource* table) { m_table = table; }

    // Units written (the destination is not terminated), 0 for an empty text, -1 for a missing text or, at
    // debug level 0, any failed lookup.
    int32_t FormatText(uint32_t id, char16_t* dest, uint32_t destSize, uint8_t count, const uint32_t* values);
    // The same with the values as arguments (uint32_t each); only the low byte of count counts, cut to 16.
    int32_t Format(uint32_t id, char16_t* dest, uint32_t destSize, uint32_t count, ...);
    int32_t Format2(uint32_t id, uint32_t first, uint32_t second, char16_t* dest, uint32_t destSize);

    // The text the BUFFER tag inserts; cut to 256 units.
    void SetBuffer(const char16_t* text, int32_t length);

    void SetDebugLevel(uint32_t level) { m_debugLevel = level; }
    uint32_t GetDebugLevel() const { return m_debugLevel; }
    void SetTipMode(uint32_t on) { m_tipMode = on; }

    uint32_t GetErrorCode() const { return m_errorCode; }
    uint32_t GetErrorValue() const { return m_errorValue; }
    uint32_t IsColourPending() const { return m_colourPending; }
    void ClearColourPending() { m_colourPending = 0; }
    uint32_t GetColour() const { return m_colour; }

private:
    struct Text {
        std::array<char16_t, kTextCapacity> units{};
        uint32_t length = 0;
    };
    struct CacheEntry {
        uint32_t id = 0;
        Text text;
        uint32_t used = 0;
        uint32_t lastUse = 0;
    };
    static constexpr uint32_t kBuckets = 10;
    static constexpr uint32_t kEntriesPerBucket = 10;

    // 1 with the text, else 0 with the call's result already written.
    bool Fetch(uint32_t id, Text& text, char16_t* dest, uint32_t destSize, int32_t& result);
    void Remember(uint32_t id, const Text& text);
    uint32_t FormatTemplate(const Text& text, char16_t* dest, uint32_t destSize, uint32_t valueCount,
                            const uint32_t* values);
    void FillSlot(const char* tag, Text& slot, uint32_t valueCount, const uint32_t* values, uint32_t& next,
                  std::array<uint32_t, kMaxValues>& order, bool& bufferSeen, const int* types, uint32_t slotIndex);
    bool FindName(uint32_t id, Text& slot, bool entityFirst);
    void Fail(uint32_t code, uint32_t value, Text& slot);

    uint32_t m_errorCode = 0;
    uint32_t m_errorValue = 0;
    CMVL_NameSource* m_data = nullptr;
    Text m_buffer;
    CMVL_TextSource* m_table = nullptr;
    std::array<std::array<CacheEntry, kEntriesPerBucket>, kBuckets> m_cache{};
    uint32_t m_tipMode = 0;
    uint32_t m_colourPending = 0;
    uint32_t m_debugLevel = 1;
    uint32_t m_colour = 0;
};
