#include "client/app/MVL_Game.h"

#include "platform/core/Clock.h"

#include <cstring>

void CMVL_Game::Update(int32_t rendered)
{
    m_frameRendered = rendered;
    const int error = m_messageSource ? m_messageSource->GetError() : m_comms.GetError();
    if (error != 0)
        ConsoleLine("COMMS:: Error! Code= %.8X\n", static_cast<uint32_t>(error));

    if (m_inWorld && !ReplayBufferedMessages())
        ReceiveWorldMessages();

    m_received.id = 0;
    m_received.length = 0;
}

int CMVL_Game::PollMessage()
{
    return m_messageSource ? m_messageSource->Poll(m_received) : m_comms.Poll(m_received);
}

bool CMVL_Game::ReplayBufferedMessages()
{
    if (!m_frameRendered)
        return false;
    // Oldest first; a refused message is already out of the list, the rest wait for the next frame.
    while (m_bufferedMessages.Count() > 0) {
        m_bufferedMessages.Rewind();
        BufferedMessage* held = m_bufferedMessages.Current();
        m_received.id = held->id;
        m_received.length = held->length;
        std::memcpy(m_receiveBuffer, held->payload, held->length);
        m_bufferedMessages.Remove(held);
        if (ProcessGameMessage() == 0)
            return true;
    }
    return false;
}

bool CMVL_Game::ReceiveWorldMessages()
{
    while (PollMessage() != 0) {
        if (m_worldReady)
            m_lastReceiveTick = plat::GetTickCount();
        if (m_frameRendered) {
            if (ProcessGameMessage() == 0)
                return true;
        } else if (BufferedMessage* held = m_bufferedMessages.PushBack()) {
            // Without a record the message is lost.
            held->id = m_received.id;
            held->length = m_received.length;
            std::memcpy(held->payload, m_receiveBuffer, m_received.length);
        }
        if (!m_inWorld)
            return true;
    }
    return false;
}
