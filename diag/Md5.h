#pragma once
#include <cstdint>

// The MD5 message digest over a context the caller owns (usually on the stack).
struct Md5Context {
    uint32_t bits[2];        // message length in bits, low word first
    uint32_t state[4];       // A, B, C, D
    uint8_t buffer[64];      // the block being filled
};

void Md5Init(Md5Context* context);
// Feeds length bytes; a length of 0 or less feeds nothing.
void Md5Update(Md5Context* context, const uint8_t* data, int32_t length);
// Pads the message and writes A, B, C, D as 16 little-endian bytes.
void Md5Final(Md5Context* context, uint8_t digest[16]);
