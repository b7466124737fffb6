/*
 * Helpers on CMVL_Game for received messages and text output. They check payload sizes (logging
 * when enabled), give a bounded view of the receive buffer, format text-table entries into stack
 * buffers, and pass them to the UI's message and info panes. They also hold messages whose key
 * awaits a character or guild name, and later replay them through ProcessGameMessage. Replay saves
 * the current received message, tick and buffer, then restores them, so the handler that triggered
 * it continues with its own data.
 */
#include "client/app/MVL_Game.h"

#include "platform/core/ByteIO.h"
#include "platform/core/DebugOutput.h"

#include <cstring>

namespace {

constexpr char16_t kBlankLine[] = u"  ";

} // namespace

bool CMVL_Game::CheckAtLeast(const char* name, uint32_t size)
{
    // Longer payloads pass; only a shorter one fails. The failure is logged only when both a
    // nonzero log level and an engine log exist.
    if (m_received.length >= size)
        return true;
    if (m_recvLogLevel != 0 && m_engineLog)
        m_engineLog->WriteLine("CLIENT:: Msg for %s invalid or corrupt!\n", name);
    return false;
}

PayloadFields CMVL_Game::ReceivedFields() const
{
    // Clamped so the field view never reaches past the receive buffer, even if the recorded length
    // claims more than kMaxMessagePayload.
    const size_t length = m_received.length < kMaxMessagePayload ? m_received.length : kMaxMessagePayload;
    return PayloadFields(m_receiveBuffer, length);
}

int32_t CMVL_Game::FormatInto(uint32_t textId, char16_t* out, uint8_t count, const uint32_t* values)
{
    return m_textTable.FormatText(textId, out, CMVL_TextTable::kTextCapacity, count, values);
}

bool CMVL_Game::NameMissing() { return m_world && m_world->RequestMissingName() != 0; }

void CMVL_Game::AddMessageText(const char16_t* text, int32_t length, uint32_t colour)
{
    if (!m_ui)
        return;
    m_ui->AddMessageLine(text, length, colour, 1);
    // The message window is shown again after each added line only while the world's option is on.
    if (m_world && m_world->IsMessageWindowOptionOn())
        m_ui->ShowMessageWindow(1, 1, 1);
}

void CMVL_Game::AddMessageTextId(uint32_t textId, uint32_t colour, uint8_t count, const uint32_t* values)
{
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = FormatInto(textId, text, count, values);
    // A length of zero or less from FormatText means nothing is added.
    if (length > 0)
        AddMessageText(text, length, colour);
}

void CMVL_Game::AddInfoText(const char16_t* text, int32_t length, uint32_t colour, int32_t tag, int32_t clear)
{
    if (m_ui)
        m_ui->AddInfoLine(text, length, colour, tag, clear, 1);
}

// Two spaces with length 2, so the info line is visually blank but never empty.
void CMVL_Game::AddInfoBlank(uint32_t colour) { AddInfoText(kBlankLine, 2, colour); }

int32_t CMVL_Game::AddInfoTextId(uint32_t textId, uint32_t colour, uint8_t count, const uint32_t* values, int32_t clear)
{
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = FormatInto(textId, text, count, values);
    if (length > 0)
        AddInfoText(text, length, colour, 0, clear);
    // The format length is returned even when nothing was added, so callers can detect a zero or
    // negative result.
    return length;
}

bool CMVL_Game::HoldReceivedMessage(uint32_t key, uint32_t kind)
{
    bool droppedOldest = false;
    // Append stores the current id, length and receive buffer under key and kind, and may evict
    // the oldest entry to make room.
    const HeldMessage* held =
        m_heldMessages.Append(key, kind, m_received.id, m_received.length, m_receiveBuffer, &droppedOldest);
    if (droppedOldest)
        TraceReceived("CLIENT:: Held messages full, oldest dropped\n");
    // With nothing stored, no name request is sent.
    if (!held)
        return false;
    // Any kind other than kCharacterName asks for a guild name.
    if (kind == kCharacterName)
        RequestCharName(key);
    else
        RequestGuildName(key);
    return true;
}

void CMVL_Game::ReplayBufferedMessages(uint32_t key, uint32_t kind)
{
    // The replay runs inside the handler of the name that arrived: its message comes back afterwards.
    const NetMessage saved = m_received;
    const uint32_t savedTick = m_receivedTick;
    uint8_t savedPayload[kMaxMessagePayload];
    std::memcpy(savedPayload, m_receiveBuffer, sizeof savedPayload);
    // Each waiting copy becomes the current received message, stamped with the saved tick, and is
    // dispatched as if it had just arrived.
    m_heldMessages.TakeWaiting(key, kind, [&](const HeldMessage& copy) {
        SetReceived(copy.id, copy.payload, copy.size, savedTick);
        ProcessGameMessage();
    });
    m_received = saved;
    m_receivedTick = savedTick;
    std::memcpy(m_receiveBuffer, savedPayload, sizeof savedPayload);
}

bool CMVL_Game::PrepareOfferReplies(uint16_t acceptId, uint16_t declineId)
{
    const PayloadFields f = ReceivedFields();
    const uint32_t source = f.U32(0);
    // Offers whose target field is not this client's id get no reply state.
    if (f.U32(4) != OwnId()) {
        plat::OutputDebugStringA("Wrong target ID - not offering to me!!!\n");
        return false;
    }
    // The reply swaps the roles: the offer's source first, then this client's id, then eight zero
    // bytes.
    plat::ByteWriter reply;
    reply.U32(source);
    reply.U32(OwnId());
    reply.Zeros(8);
    SetOfferReplies(acceptId, declineId, reply);
    return true;
}

void CMVL_Game::ResetDialogReplies()
{
    // The reply anchor is the avatar position at reset time.
    m_dialogReplies.Reset(DELIVERY_GUARANTEED_LOW);
    Vector3 position;
    GetAvatarPosition(position);
    m_dialogReplies.m_anchor[0] = position.x;
    m_dialogReplies.m_anchor[1] = position.y;
    m_dialogReplies.m_anchor[2] = position.z;
}
