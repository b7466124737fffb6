/*
 * Binary helpers for the animation files: vectors, quaternions and matrices as floats in member
 * order, 64-byte names, a four-byte magic check, and chunk framing whose size word counts the head
 * as well as the body. Reading checks each chunk's size against the remaining data; writing
 * reserves the size word and patches it once the body is written.
 */
#include "Engine/model/AnimFileIO.h"

#include <cstring>

namespace animfile {

Vector3 ReadVector3(plat::ByteReader& r) {
    // Separate declarations fix the x, y, z reading order, which function arguments would not.
    const float x = r.F32(), y = r.F32(), z = r.F32();
    return Vector3(x, y, z);
}

Quaternion ReadQuaternion(plat::ByteReader& r) {
    Quaternion q;
    q.x = r.F32();
    q.y = r.F32();
    q.z = r.F32();
    q.w = r.F32();
    return q;
}

Matrix4 ReadMatrix(plat::ByteReader& r) {
    Matrix4 m;
    // Rows then columns, the same order WriteMatrix uses.
    for (auto& row : m.m)
        for (float& v : row)
            v = r.F32();
    return m;
}

std::string ReadName(plat::ByteReader& r) {
    // At most 63 characters of the 64-byte field are kept.
    std::string name = r.FixedString(64);
    if (name.size() > 63)
        name.resize(63);
    return name;
}

void WriteVector3(plat::ByteWriter& w, const Vector3& v) {
    w.F32(v.x);
    w.F32(v.y);
    w.F32(v.z);
}

void WriteQuaternion(plat::ByteWriter& w, const Quaternion& q) {
    w.F32(q.x);
    w.F32(q.y);
    w.F32(q.z);
    w.F32(q.w);
}

void WriteMatrix(plat::ByteWriter& w, const Matrix4& m) {
    for (const auto& row : m.m)
        for (float v : row)
            w.F32(v);
}

bool Magic(plat::ByteReader& r, const char* magic) {
    char bytes[4];
    // A short read fails before the comparison.
    return r.Bytes(bytes, 4) && std::memcmp(bytes, magic, 4) == 0;
}

bool NextChunk(plat::ByteReader& r, Chunk& out) {
    out.type = r.U32();
    const uint32_t size = r.U32();
    // A size below the head's would never move the walk on.
    if (!r.Ok() || size < kChunkHeadSize || size - kChunkHeadSize > r.Remaining()) {
        // The rest of the data is consumed, so nothing more is read after a bad head.
        r.Skip(r.Remaining() + 1);
        return false;
    }
    out.body = r.Here();
    out.size = size - kChunkHeadSize;
    r.Skip(out.size);
    return true;
}

size_t BeginChunk(plat::ByteWriter& w, uint32_t type) {
    const size_t start = w.Size();
    w.U32(type);
    // A placeholder size that EndChunk patches once the body is written.
    w.U32(0);
    return start;
}

void EndChunk(plat::ByteWriter& w, size_t start) {
    // The size counts from the type word, head included; a chunk of two Vector3 records comes to 8
    // + 24 = 32 bytes.
    const uint32_t size = static_cast<uint32_t>(w.Size() - start);
    for (int i = 0; i < 4; ++i)
        w.Data()[start + 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
}

} // namespace animfile
