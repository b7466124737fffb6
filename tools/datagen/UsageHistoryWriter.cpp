/*
 * Serializes scene usage histories into one byte vector: a tag and version, then each scene's
 * fixed-size record in input order, with every record the same length whatever its map holds.
 */
#include "tools/datagen/UsageHistoryWriter.h"

#include "platform/core/ByteIO.h"

namespace datagen {

std::vector<uint8_t> UsageHistoryBytes(const std::vector<UsageHistoryScene>& scenes, uint32_t version) {
    plat::ByteWriter w;
    w.Bytes("BHVD", 4);
    w.U32(version);
    for (const UsageHistoryScene& scene : scenes) {
        w.FixedString(scene.name, 256);
        // Every id from 0 to 2047 is written in order, so each scene takes 256 + 2048 × 4 = 8448
        // bytes; map entries with ids of 2048 or more are never written.
        for (uint32_t id = 0; id < 2048; ++id) {
            const auto it = scene.scores.find(static_cast<uint16_t>(id));
            w.U16(static_cast<uint16_t>(id));
            w.U16(it == scene.scores.end() ? 0 : it->second);
        }
    }
    return w.Data();
}

} // namespace datagen
