/*
 * Reads, writes and applies the per-model animation data. Parse checks the header against the
 * set's bone and animation counts, reads every chunk into a scratch object and moves it into place
 * only once all chunks read cleanly; Load fetches the file through the locator and hands it to
 * Parse; Save writes the same layout back. ApplyTo hands both playback channels pointers into the
 * held vectors, so a later Parse or Load replaces those vectors and ApplyTo has to run again.
 */
#include "Engine/model/AnimData.h"

#include "Engine/core/FileLocator.h"
#include "Engine/model/AnimFileIO.h"
#include "Engine/model/AnimSet.h"
#include "platform/core/Files.h"

#include <utility>

// The skinning code reads bind matrices with aligned loads.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16, "bind matrices need 16-byte aligned blocks");

namespace {

// The only version Parse accepts and the one Save writes.
constexpr uint32_t kVersion = 100;
// Chunk type numbers; any other type is stepped over when reading.
enum : uint32_t { kPositionsChunk = 0, kBindChunk = 1, kBoxesChunk = 2, kMatricesChunk = 3 };

// count records of the chunk, when its body holds them; false otherwise.
template <class T, class Read>
bool ReadRecords(const animfile::Chunk& chunk, uint32_t count, size_t each, std::vector<T>& out, Read read) {
    // The reader covers the chunk body only, so records cannot be read past it.
    plat::ByteReader r(chunk.body, chunk.size);
    // The body is checked to hold count records before the vector is resized.
    if (!animfile::Fits(r, count, each))
        return false;
    out.resize(count);
    for (T& item : out)
        item = read(r);
    return true;
}

CZPH_AnimBox ReadBox(plat::ByteReader& r) {
    // Centre first, then half extents, the order of the two f32[3] in the file.
    CZPH_AnimBox box{animfile::ReadVector3(r), Vector3(0.0f, 0.0f, 0.0f)};
    box.halfExtents = animfile::ReadVector3(r);
    return box;
}

} // namespace

plat::HRESULT CZPH_AnimData::Parse(const CZPH_AnimSet* set, const uint8_t* data, size_t size, int32_t readMatrices) {
    if (!set)
        return plat::E_FAIL;
    plat::ByteReader r(data, size);
    // The magic and the three counts are all read first; Ok then tells whether the header was cut
    // short.
    const bool magic = animfile::Magic(r, "ZPAD");
    const uint32_t version = r.U32();
    const uint32_t bones = r.U32();
    const uint32_t animations = r.U32();
    // The data must be made for this very set: any count unlike the set's rejects the file.
    if (!r.Ok() || !magic || version != kVersion || bones != static_cast<uint32_t>(set->BoneCount()) ||
        animations != static_cast<uint32_t>(set->AnimationCount()))
        return plat::E_FAIL;
    // Building into a scratch object leaves *this untouched by every failure below.
    CZPH_AnimData read;
    read.m_boneCount = static_cast<int32_t>(bones);
    read.m_animationCount = static_cast<int32_t>(animations);
    while (r.Remaining() > 0) {
        animfile::Chunk chunk;
        if (!animfile::NextChunk(r, chunk))
            return plat::E_FAIL;
        bool ok = true;
        // A repeated chunk type resizes and overwrites, so the last one of a type wins.
        switch (chunk.type) {
        // each is the record size in bytes: 12 for a Vector3, 64 for a matrix, 24 for a box; 30
        // bones of positions need 360 bytes.
        case kPositionsChunk: ok = ReadRecords(chunk, bones, 12, read.m_bonePositions, animfile::ReadVector3); break;
        case kBindChunk: ok = ReadRecords(chunk, bones, 64, read.m_bindMatrices, animfile::ReadMatrix); break;
        case kBoxesChunk: ok = ReadRecords(chunk, animations, 24, read.m_boxes, ReadBox); break;
        case kMatricesChunk:
            // With readMatrices zero, chunk 3 is stepped over and the result holds no matrices.
            if (readMatrices)
                ok = ReadRecords(chunk, animations, 64, read.m_matrices, animfile::ReadMatrix);
            break;
        default: break;
        }
        if (!ok)
            return plat::E_FAIL;
    }
    *this = std::move(read);
    return plat::S_OK;
}

plat::HRESULT CZPH_AnimData::Load(const CZPH_AnimSet* set, const char* name, CZPH_FileLocator& locator,
                                  int32_t readMatrices) {
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    if (!name || plat::FAILED(locator.LoadFile(name, buffer, size, 0)))
        return plat::E_FAIL;
    const plat::HRESULT hr = Parse(set, buffer, size, readMatrices);
    // Parse copies everything it keeps into vectors, so the buffer is released whatever the
    // result.
    locator.ReleaseBuffer(buffer);
    return hr;
}

plat::HRESULT CZPH_AnimData::Save(const char* path) const {
    // Only a successful Parse sets the bone count, so an object never read writes no file.
    if (m_boneCount == 0)
        return plat::E_FAIL;
    plat::ByteWriter w;
    w.Bytes("ZPAD", 4);
    w.U32(kVersion);
    w.U32(static_cast<uint32_t>(m_boneCount));
    w.U32(static_cast<uint32_t>(m_animationCount));
    // An empty vector writes no chunk at all, so reading the file back leaves it empty too.
    const auto chunk = [&w](uint32_t type, const auto& items, auto write) {
        if (items.empty())
            return;
        const size_t start = animfile::BeginChunk(w, type);
        for (const auto& item : items)
            write(w, item);
        animfile::EndChunk(w, start);
    };
    // The chunks go out as 1, 0, 2, 3; Parse accepts them in any order.
    chunk(kBindChunk, m_bindMatrices, animfile::WriteMatrix);
    chunk(kPositionsChunk, m_bonePositions, animfile::WriteVector3);
    chunk(kBoxesChunk, m_boxes, [](plat::ByteWriter& out, const CZPH_AnimBox& box) {
        animfile::WriteVector3(out, box.centre);
        animfile::WriteVector3(out, box.halfExtents);
    });
    chunk(kMatricesChunk, m_matrices, animfile::WriteMatrix);
    // A null path fails only after the bytes are built.
    return path && plat::WriteFileReplacing(path, w.Data()) ? plat::S_OK : plat::E_FAIL;
}

void CZPH_AnimData::ApplyTo(CZPH_AnimPlayState& state) const {
    // An empty vector gives a null pointer, which the channel takes as none held.
    const Vector3* positions = m_bonePositions.empty() ? nullptr : m_bonePositions.data();
    const Matrix4* binds = m_bindMatrices.empty() ? nullptr : m_bindMatrices.data();
    for (CZPH_AnimChannel* channel : {&state.channel0, &state.channel1}) {
        channel->bonePositions = positions;
        channel->bindMatrices = binds;
    }
}
