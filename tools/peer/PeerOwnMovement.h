#pragma once
#include "tools/peer/PeerSocial.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The zone server's side of the own-character and movement exchanges: the messages it sends, from the
// protocol's tables (every byte no field names is 0), the answers to the character's requests from a script,
// and walkers, characters that move along a path and report it.
namespace peer {

const std::vector<MessageForm>& OwnMovementMessageForms();
// The named form's payload (size picks between INVENTORY's two); empty for an unknown name.
Bytes EncodeOwnMovementMessage(const std::string& name, const MessageValues& fields, uint16_t size = 0);

struct Walker {
    uint32_t id = 0;
    std::vector<std::array<float, 3>> path;   // the points it walks between, one leg per stepMs
    uint32_t stepMs = 1000;
    uint8_t speed = 2;
};
// Where the walker is at a time after its start: along the leg it is on, the last point once it is done.
std::array<float, 3> WalkerPosition(const Walker& walker, uint32_t elapsedMs);
// Its MOVEMENT with the time stamp, and its MOVE_VECTOR as an offset from a base (base - position).
GameMessage WalkerMovement(const Walker& walker, uint32_t elapsedMs, uint32_t timeStamp);
GameMessage WalkerVector(const Walker& walker, uint32_t elapsedMs, const std::array<float, 3>& base);

struct EntityScript {
    std::map<uint32_t, GameMessage> infos;    // the info message each entity id is answered with
    std::optional<GameMessage> attributes;    // CHAR_ATTRIBUTES
    std::map<uint16_t, GameMessage> lists;    // the answer to each list request id (skills, powers, stances, chains)
    std::map<uint32_t, GameMessage> targets;  // the TARGET_DATA each entity id is answered with
};
// The zone server's answer to REQ_UNKNOWN_ENTITY, REQ_TARGET_DATA, REQ_CHAR_ATTRIBUTES and the list requests
// the script names;
// none for the rest.
std::optional<GameMessage> AnswerEntityZoneRequest(const EntityScript& script, uint16_t id, const Bytes& payload);

} // namespace peer
