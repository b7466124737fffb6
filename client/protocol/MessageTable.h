#pragma once
#include "client/app/MVL_Game.h"

#include <cstdint>
#include <optional>
#include <span>

// The received messages that have a handler: a row binds one id or a range of ids to a handler with its
// argument and the name its corrupt line gives. Each handler file keeps its own rows; the table lists them.
struct MVL_MessageRow {
    uint16_t first = 0;
    uint16_t last = 0;
    const char* name = "";
    MVL_MessageHandler handler = nullptr;    // null: the id is accepted and nothing is done
    uint32_t argument = 0;
};

// Handlers that are given the message id instead of a fixed argument.
inline constexpr uint32_t kArgumentIsId = 0xFFFFFFFFu;

using MVL_MessageRowSet = std::span<const MVL_MessageRow>;

// The rows of each handler file.
extern const MVL_MessageRowSet kAccountMessages;
extern const MVL_MessageRowSet kTextMessages;
extern const MVL_MessageRowSet kPartyMessages;
extern const MVL_MessageRowSet kSocialMessages;
// Own character data and entity movement messages
extern const MVL_MessageRowSet kOwnDataMessages;
extern const MVL_MessageRowSet kMovementMessages;
// Item, trade and world-state messages
extern const MVL_MessageRowSet kItemMessages;
extern const MVL_MessageRowSet kWorldMessages;
// Entity presence, combat, stance and stat messages
extern const MVL_MessageRowSet kEntityMessages;
extern const MVL_MessageRowSet kCombatMessages;
// Cooldown messages
extern const MVL_MessageRowSet kCooldownMessages;

std::span<const MVL_MessageRowSet> MessageRowSets();
const MVL_MessageRow* FindMessageRow(uint16_t id);
// The lowest id that two rows bind, if any.
std::optional<uint16_t> FindDoubleBinding(std::span<const MVL_MessageRowSet> sets);
