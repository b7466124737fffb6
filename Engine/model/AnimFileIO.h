#pragma once
#include "Engine/core/MathLib.h"
#include "platform/core/ByteIO.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Field readers and writers shared by the animation, animation data and path files: little-endian floats,
// fixed-size names and chunks {u32 type, u32 size including this 8-byte head}.
namespace animfile {

constexpr size_t kChunkHeadSize = 8;

Vector3 ReadVector3(plat::ByteReader& r);
Quaternion ReadQuaternion(plat::ByteReader& r);
Matrix4 ReadMatrix(plat::ByteReader& r);
// A char[64] name, cut to 63 characters.
std::string ReadName(plat::ByteReader& r);
void WriteVector3(plat::ByteWriter& w, const Vector3& v);
void WriteQuaternion(plat::ByteWriter& w, const Quaternion& q);
void WriteMatrix(plat::ByteWriter& w, const Matrix4& m);

// True when the four bytes at the reader's place are magic; they are passed over either way.
bool Magic(plat::ByteReader& r, const char* magic);

struct Chunk {
    uint32_t type;
    const uint8_t* body;
    size_t size;                                          // of the body
};
// The next chunk from the reader's place, which must lie before its end. False, with the reader failed,
// for a head cut short, a size below the head's or a chunk past the data.
bool NextChunk(plat::ByteReader& r, Chunk& out);

// Writes a chunk head with size 0; EndChunk patches in the size once the body is written.
size_t BeginChunk(plat::ByteWriter& w, uint32_t type);
void EndChunk(plat::ByteWriter& w, size_t start);

// count x each bytes lie within the reader's remaining data, computed without overflow.
inline bool Fits(const plat::ByteReader& r, uint64_t count, uint64_t each) {
    return each == 0 || count <= r.Remaining() / each;
}

} // namespace animfile
