#pragma once
#include "platform/core/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CZPH_FileLocator;

// How often each id (sound, effect, character) was used in a scene, kept per scene in a ".bhv" file, so
// the next visit can load the most used ones while the scene loads. Load binds the object to a scene and
// ranks its stored scores; MarkUsed counts this visit's uses; Save folds the counts into the scores and
// rewrites the file, unless the visit lasted under two minutes.
class CZPH_UsageHistory {
public:
    static constexpr uint32_t kIds = 2048;
    static constexpr size_t kNameSize = 256;
    static constexpr uint32_t kMagic = 0x44564842;            // "BHVD"
    static constexpr uint32_t kVersion = 100;
    static constexpr size_t kHeaderSize = 8;
    static constexpr size_t kRecordSize = kNameSize + kIds * 4;
    static constexpr uint32_t kMinVisitMs = 120000;

    struct Entry {
        uint16_t id = 0;
        uint16_t score = 0;
    };

    // 0, or E_FAIL when the file cannot be read or is not a usage history (the tables then stay zero).
    plat::HRESULT Load(CZPH_FileLocator& locator, const char* fileName, const char* scenePath);
    // 0 when written or when there is nothing to write; E_FAIL when the file cannot be written.
    plat::HRESULT Save(CZPH_FileLocator& locator);
    void MarkUsed(uint32_t id);

    // The ids of the ranking from the top, stopping at the first score of 0 or after `limit` entries.
    std::vector<uint16_t> TopIds(size_t limit) const;
    const Entry& Score(uint32_t id) const { return m_scores[id]; }
    uint32_t Count(uint32_t id) const { return m_counts[id]; }           // uses in this visit

private:
    using Table = std::array<Entry, kIds>;

    // The offset of the scene's record in a file image, or 0 when it has none; only whole records count.
    size_t FindRecord(const std::vector<uint8_t>& image) const;
    void AppendRecord(std::vector<uint8_t>& image) const;
    void WriteTable(uint8_t* at) const;

    Table m_scores{};
    Table m_ranking{};
    std::array<uint32_t, kIds> m_counts{};
    std::string m_fileName;
    std::string m_sceneName;
    uint32_t m_loadTime = 0;
};
