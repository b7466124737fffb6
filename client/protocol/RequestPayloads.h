#pragma once
#include "platform/core/ByteIO.h"

#include <cstdint>
#include <initializer_list>

// The payload shapes most requests share, written field by field.
namespace request {

// A writer with room for the largest request (180 bytes) taken before the first byte: growing from
// nothing a byte at a time makes GCC 12 at -O3 warn of bounds that cannot be crossed.
inline plat::ByteWriter Writer()
{
    plat::ByteWriter w;
    w.Data().reserve(256);
    return w;
}

inline plat::ByteWriter Byte(uint8_t value)
{
    plat::ByteWriter w = Writer();
    w.U8(value);
    return w;
}

inline plat::ByteWriter Half(uint16_t value)
{
    plat::ByteWriter w = Writer();
    w.U16(value);
    return w;
}

inline plat::ByteWriter Words(std::initializer_list<uint32_t> values)
{
    plat::ByteWriter w = Writer();
    for (uint32_t v : values)
        w.U32(v);
    return w;
}

// A word, then a byte padded to the next word.
inline plat::ByteWriter WordAndByte(uint32_t word, uint8_t byte)
{
    plat::ByteWriter w = Writer();
    w.U32(word);
    w.U8(byte);
    w.Zeros(3);
    return w;
}

// A type byte, a rank byte, two bytes 0, then the data word: the management requests of clans and guilds.
inline plat::ByteWriter TypeRankData(uint8_t type, uint8_t rank, uint32_t data)
{
    plat::ByteWriter w = Writer();
    w.U8(type);
    w.U8(rank);
    w.Zeros(2);
    w.U32(data);
    return w;
}

} // namespace request
