/*
 * Reads and writes the per-scene usage file: an 8-byte header of magic and version, then
 * fixed-size records. Each record holds a scene name field of kNameSize bytes and kIds entries of
 * id and score, each a 16-bit value written low byte first. Load must run first, because it sets
 * the file and scene names that Save and FindRecord depend on. Save reads the file again and
 * rewrites it whole, replacing or appending only this scene's record.
 */
#include "Engine/core/UsageHistory.h"

#include "Engine/core/FileLocator.h"
#include "Engine/core/PathNames.h"
#include "Engine/core/TextUtils.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"

#include <algorithm>
#include <cstring>

using plat::E_FAIL;
using plat::HRESULT;

namespace {

bool ValidHeader(const std::vector<uint8_t>& image) {
    plat::ByteReader r(image.data(), image.size());
    const uint32_t magic = r.U32();
    const uint32_t version = r.U32();
    return r.Ok() && magic == CZPH_UsageHistory::kMagic && version == CZPH_UsageHistory::kVersion;
}

// The header and every whole record; a record cut short at the end is no record.
size_t WholeRecordsEnd(const std::vector<uint8_t>& image) {
    // Assumes the image holds at least the header. With kRecordSize 8448, an image of 8 + 8448 +
    // 100 bytes keeps one record and ends at 8456.
    const size_t records = (image.size() - CZPH_UsageHistory::kHeaderSize) / CZPH_UsageHistory::kRecordSize;
    return CZPH_UsageHistory::kHeaderSize + records * CZPH_UsageHistory::kRecordSize;
}

bool ReadImage(CZPH_FileLocator& locator, const char* name, std::vector<uint8_t>& image) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (plat::FAILED(locator.LoadFile(name, data, size, 0))) return false;
    // The bytes are copied before the locator's buffer is released, so the image owns them.
    image.assign(data, data + size);
    locator.ReleaseBuffer(data);
    return true;
}

} // namespace

HRESULT CZPH_UsageHistory::Load(CZPH_FileLocator& locator, const char* fileName, const char* scenePath) {
    // Both names are kept even when the read below fails, so a later Save can still create the
    // file.
    m_fileName.assign(fileName, strnlen(fileName, kNameSize - 1));
    char scene[kNameSize] = {};
    GetFileName(scenePath, scene, sizeof(scene));
    m_sceneName = scene;
    m_scores = {};
    m_ranking = {};
    m_counts = {};
    // The visit starts here even when there is no history yet, so a short first visit writes nothing.
    m_loadTime = plat::GetTickCount();

    std::vector<uint8_t> image;
    if (!ReadImage(locator, fileName, image) || !ValidHeader(image)) return E_FAIL;
    // FindRecord uses 0 to mean no record, because offset 0 is the header and never a record.
    if (const size_t at = FindRecord(image)) {
        plat::ByteReader r(image.data() + at + kNameSize, kIds * 4);
        for (Entry& e : m_scores) {
            e.id = r.U16();
            e.score = r.U16();
        }
        // Ranks by table index, not by the id stored in the file. The stable sort keeps equal
        // scores in index order, so scores 0, 5, 5, 2 rank ids 1, 2, 3, 0.
        for (uint32_t i = 0; i < kIds; ++i) m_ranking[i] = {static_cast<uint16_t>(i), m_scores[i].score};
        std::stable_sort(m_ranking.begin(), m_ranking.end(),
                         [](const Entry& a, const Entry& b) { return a.score > b.score; });
    }
    return 0;
}

HRESULT CZPH_UsageHistory::Save(CZPH_FileLocator& locator) {
    if (m_fileName.empty() || m_sceneName.empty() || plat::GetTickCount() - m_loadTime < kMinVisitMs) return 0;
    for (uint32_t i = 0; i < kIds; ++i) {
        const uint32_t uses = std::min<uint32_t>(m_counts[i], 65535);
        const uint32_t old = m_scores[i].score;
        // A first score takes the count, and later ones average with it: an old score of 10 and 4
        // uses give 7. Holding uses to 65535 keeps the average within 16 bits.
        m_scores[i] = {static_cast<uint16_t>(i), static_cast<uint16_t>(old == 0 ? uses : (old + uses) / 2)};
    }

    std::vector<uint8_t> image;
    // A missing file, or one with a wrong header, is replaced by a bare header; otherwise the
    // records of other scenes are kept.
    if (!ReadImage(locator, m_fileName.c_str(), image) || !ValidHeader(image)) {
        plat::ByteWriter header;
        header.U32(kMagic);
        header.U32(kVersion);
        image = header.Data();
    }
    image.resize(WholeRecordsEnd(image));
    if (const size_t at = FindRecord(image)) WriteTable(image.data() + at + kNameSize);
    else AppendRecord(image);
    return plat::WriteFileReplacing(m_fileName.c_str(), image) ? 0 : E_FAIL;
}

void CZPH_UsageHistory::MarkUsed(uint32_t id) {
    // Ids out of range are ignored, and a count stops at UINT32_MAX instead of wrapping to 0.
    if (id < kIds && m_counts[id] != UINT32_MAX) ++m_counts[id];
}

std::vector<uint16_t> CZPH_UsageHistory::TopIds(size_t limit) const {
    std::vector<uint16_t> ids;
    for (size_t i = 0; i < limit && i < kIds && m_ranking[i].score != 0; ++i) ids.push_back(m_ranking[i].id);
    return ids;
}

size_t CZPH_UsageHistory::FindRecord(const std::vector<uint8_t>& image) const {
    for (size_t at = kHeaderSize; at + kRecordSize <= image.size(); at += kRecordSize) {
        const char* key = reinterpret_cast<const char*>(image.data() + at);
        const std::string name(key, strnlen(key, kNameSize));
        // The name field may fill all kNameSize bytes without a terminator, hence strnlen. Names
        // compare without case, and the first match wins.
        if (CompareNoCase(name.c_str(), m_sceneName.c_str()) == 0) return at;
    }
    return 0;
}

void CZPH_UsageHistory::AppendRecord(std::vector<uint8_t>& image) const {
    plat::ByteWriter record;
    record.FixedString(m_sceneName, kNameSize);
    // Reserves the table's kIds * 4 bytes, which WriteTable then fills in place behind the name
    // field.
    record.Zeros(kIds * 4);
    WriteTable(record.Data().data() + kNameSize);
    image.insert(image.end(), record.Data().begin(), record.Data().end());
}

void CZPH_UsageHistory::WriteTable(uint8_t* at) const {
    for (const Entry& e : m_scores) {
        *at++ = static_cast<uint8_t>(e.id);
        *at++ = static_cast<uint8_t>(e.id >> 8);
        *at++ = static_cast<uint8_t>(e.score);
        *at++ = static_cast<uint8_t>(e.score >> 8);
    }
}
