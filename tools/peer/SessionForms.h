#pragma once
#include "tools/peer/PeerSocial.h"

#include <cstdint>
#include <string>

// Every message form the zone server sends, across the peer's tables (social, entity, own-character and
// movement, item), found by name or by id, and read back from a payload.
namespace peer {

// The form of that name (and size, for messages of two sizes; 0 takes the first); null when no table has it.
const MessageForm* FindReplyForm(const std::string& name, uint16_t size = 0);
// The form of that id and payload size; null when no table has it.
const MessageForm* FindReplyFormById(uint16_t id, size_t size);
// A field of the form by its key ("NAME", or "NAME[i]" for an element of an array); null when it has none.
const MessageField* FindFormField(const MessageForm& form, const std::string& key);
// Every field of the form read from a payload of its size (array elements as "NAME[i]", texts up to their
// first zero character); false when the size differs.
bool DecodeForm(const MessageForm& form, const Bytes& payload, MessageValues& out);

} // namespace peer
