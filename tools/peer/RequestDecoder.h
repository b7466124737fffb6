#pragma once
#include "tools/peer/PeerCodec.h"
#include "tools/peer/RequestTable.h"

#include <cstdint>
#include <map>
#include <string>

// Reads a request the client sent against its form: the size must be the form's exactly and every byte no
// field names must be 0, the bytes of a text field after its end included.
namespace peer {

// WrongSize: no form of the id has the payload's size (and, for forms told apart by a byte, that byte).
enum class RequestCheck { Ok, UnknownId, WrongSize, NonZeroByte };

struct DecodedRequest {
    RequestCheck check = RequestCheck::UnknownId;
    const RequestForm* form = nullptr;
    std::map<std::string, uint32_t> values;          // integer fields, and the bits of float fields
    std::map<std::string, std::u16string> texts;     // text fields up to their first 0 character
    size_t badOffset = 0;                            // the first non-zero unnamed byte

    uint32_t Value(const std::string& name) const;   // 0 for a field the form does not have
    float Float(const std::string& name) const;
    std::u16string Text(const std::string& name) const;
};

// A zone request by its id; the size (and for some ids one byte) picks among the id's forms.
DecodedRequest DecodeZoneRequest(uint16_t id, const Bytes& payload);
// A zone request whose id the sender chose, read as the named form.
DecodedRequest DecodeZoneRequestAs(const char* name, const Bytes& payload);
// A TCP request to the world server: its type and the payload after the 13-byte account name.
DecodedRequest DecodeWorldRequest(uint8_t type, const Bytes& payload);

const char* RequestCheckName(RequestCheck check);

} // namespace peer
