/*
 * Keeps the scripted play's replies until they are due. SetSessionRules installs the rules, resets
 * the states to the rules' starting ones and drops any waiting replies. PlaySessionLocked asks
 * AnswerSessionRequest for the outputs to a decoded request, files each by its due time, then
 * releases whatever is due already. ReleaseSessionLocked sends each due output in turn. Both
 * Locked methods need zoneLock held.
 */
#include "tools/peer/PeerState.h"

#include "platform/core/Clock.h"

namespace peer {

void Peer::SetSessionRules(const SessionRules& rules)
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    m_state->session = rules;
    m_state->sessionStates = rules.states;
    m_state->sessionDue.clear();
}

void Peer::State::PlaySessionLocked(const DecodedRequest& request, uint32_t arrivedAt)
{
    if (!session)
        return;
    for (SessionOutput& output : AnswerSessionRequest(*session, sessionStates, request)) {
        const uint32_t due = arrivedAt + output.delayMs;
        // After everything due at the same time or before it, so replies keep the order they were written in.
        auto at = sessionDue.end();
        // The signed difference keeps the order across tick wraparound: an entry due at 0xFFFFFFF0
        // counts as before a new due of 0x10, since 0xFFFFFFF0 - 0x10 read as int32 is -32.
        while (at != sessionDue.begin() && static_cast<int32_t>(std::prev(at)->due - due) > 0)
            --at;
        sessionDue.insert(at, DueOutput{due, std::move(output)});
    }
    ReleaseSessionLocked(plat::GetTickCount());
}

void Peer::State::ReleaseSessionLocked(uint32_t now)
{
    while (!sessionDue.empty() && static_cast<int32_t>(now - sessionDue.front().due) >= 0) {
        const SessionOutput output = std::move(sessionDue.front().output);
        sessionDue.pop_front();
        // An endZone output sends a leave packet instead of queuing a message.
        if (output.endZone)
            SendPacketLocked(kPktLeave, {}, kQuick, true);
        else
            QueueLocked(output.id, output.payload, output.cls);
    }
}

} // namespace peer
