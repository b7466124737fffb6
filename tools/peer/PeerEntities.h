#pragma once
#include "tools/peer/PeerCodec.h"
#include "tools/peer/PeerSocial.h"

#include <cstdint>
#include <string>
#include <vector>

// The zone server's side of the entity presence, combat, stance and stat messages: the forms it sends them
// in (id, size, named fields; every byte no field names is 0), and the info and target messages an entity
// script answers with.
namespace peer {

const std::vector<MessageForm>& EntityMessageForms();
// The named form's payload (size picks between PC_INFO's two sizes; 0 takes the first). An unknown name
// gives an empty payload.
Bytes EncodeEntityMessage(const std::string& name, const MessageValues& fields, uint16_t size = 0);
// The id of a named form; 0 for an unknown name.
uint16_t EntityMessageId(const std::string& name);
// An entity's info message (form PC_INFO, NPC_INFO, SPOBJ_INFO or OBJECT_INFO; size picks PC_INFO's 92 or
// 52) with its id field set, as an entity script answers with it; id 0 and no payload for an unknown form.
GameMessage EntityInfo(const std::string& form, uint32_t id, MessageValues fields, uint16_t size = 0);
// TARGET_DATA of an entity: its health percent and relation.
GameMessage TargetData(uint32_t id, uint8_t health, uint8_t relation);

} // namespace peer
