/*
 * Turns the three COOLDOWN messages into timed entries of power, skill or chain-power kind in
 * m_cooldowns, keyed by id and kind.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/MessageTable.h"
#include "platform/core/Clock.h"

#include <algorithm>

namespace {

const MVL_MessageRow kRows[] = {
    {0x5032, 0x5034, "COOLDOWN", &CMVL_Game::OnCooldown, kArgumentIsId},
};

} // namespace

const MVL_MessageRowSet kCooldownMessages(kRows);

void CMVL_Game::OnCooldown(uint32_t messageId)
{
    if (!CheckSize("COOLDOWN", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    // Eight bytes: a 16-bit id, two skipped bytes, then the length in seconds.
    const uint16_t id = r.U16();
    r.Skip(2);
    const uint32_t seconds = r.U32();
    const uint8_t kind = messageId == 0x5032 ? MVL_Cooldown::kPower
                         : messageId == 0x5033 ? MVL_Cooldown::kSkill
                                               : MVL_Cooldown::kChainPower;
    TraceReceived("CLIENT:: Received cooldown for Type %u ID %u Time %u\n", kind, id, seconds);
    const uint32_t now = plat::GetTickCount();
    // Counted in 64 bits and held to the longest span the wrapping tick count can still order.
    const uint32_t span = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(seconds) * 1000, kMaxCooldownMs));
    MVL_Cooldown* node = m_cooldowns.Find(id, kind);
    // An existing entry restarts from now, or is marked finished when seconds is 0; a missing
    // entry is appended only for a nonzero length. Example: 90 seconds gives a span of 90000 ms.
    if (node) {
        if (seconds != 0) {
            node->startTick = now;
            node->endTick = now + span;
            node->flags &= static_cast<uint8_t>(~MVL_Cooldown::kFinished);
        } else {
            node->flags |= MVL_Cooldown::kFinished;
        }
    } else if (seconds != 0) {
        m_cooldowns.Append(MVL_Cooldown{id, now + span, now, kind, 0});
    }
}
