#pragma once
#include "platform/core/ByteIO.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// Chunks {u32 type, u32 size including this 8-byte head} of the animation and model files: the head is
// written with size 0 and patched once the body is known, or with a given size when a fixture must lie.
namespace datagen {

inline size_t BeginChunk(plat::ByteWriter& w, uint32_t type) {
    const size_t start = w.Size();
    w.U32(type);
    w.U32(0);
    return start;
}

inline void EndChunk(plat::ByteWriter& w, size_t start, std::optional<uint32_t> size = std::nullopt) {
    const uint32_t value = size ? *size : static_cast<uint32_t>(w.Size() - start);
    for (int i = 0; i < 4; ++i) w.Data()[start + 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace datagen
