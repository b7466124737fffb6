#pragma once
#include "tools/peer/PeerCodec.h"
#include "tools/peer/PeerSocial.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The zone server's side of the entity presence, combat, stance and stat messages: the forms it sends them
// in (id, size, named fields; every byte no field names is 0), and scripted entities that answer the
// client's requests for an entity and for its target data.
namespace peer {

const std::vector<MessageForm>& EntityMessageForms();
// The named form's payload (size picks between PC_INFO's two sizes; 0 takes the first). An unknown name
// gives an empty payload.
Bytes EncodeEntityMessage(const std::string& name, const MessageValues& fields, uint16_t size = 0);
// The id of a named form; 0 for an unknown name.
uint16_t EntityMessageId(const std::string& name);
// An F32 field's value.
uint32_t FloatBits(float value);

struct ScriptedEntity {
    std::string form;                        // PC_INFO, NPC_INFO, SPOBJ_INFO or OBJECT_INFO
    uint16_t size = 0;                       // PC_INFO's 92 or 52; 0 the form's own
    MessageValues fields;                    // the info message's; its id field is filled in
    uint8_t health = 100;                    // TARGET_DATA's HP and relation
    uint8_t relation = 0;
};

struct EntityScript {
    std::map<uint32_t, ScriptedEntity> entities;
};

// The answer to REQ_UNKNOWN_ENTITY (the entity's info message) and REQ_TARGET_DATA; none for an entity the
// script lacks and for other messages.
std::optional<GameMessage> AnswerEntityZoneRequest(const EntityScript& script, uint16_t id, const Bytes& payload);

} // namespace peer
