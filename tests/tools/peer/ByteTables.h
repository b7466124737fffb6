#pragma once
#include "tools/peer/PeerCodec.h"

#include <initializer_list>
#include <string>

// Byte tables are written out by hand from the protocol's layout, never with the code under test.
namespace peertest {

// A text in a fixed field, padded with zero bytes (a text as long as its field has no terminator).
inline peer::Bytes Text(const std::string& s, size_t width)
{
    peer::Bytes b(s.begin(), s.end());
    b.resize(width, 0);
    return b;
}

inline peer::Bytes Cat(std::initializer_list<peer::Bytes> parts)
{
    peer::Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace peertest
