/*
 * Stores prepared network messages per dialog button or amount slot. SetReply fills a record
 * through Prepare. A button or send posts an event that names only the button or slot and the
 * delivery class. The update code then reads the message back through GetReply, which uses Fetch.
 */
#include "client/app/PreparedReplies.h"

#include "client/frontend/EventQueue.h"
#include "Engine/core/DebugPrint.h"

#include <cstring>

namespace {

// A payload past the record cannot be sent whole: the record is emptied rather than sent cut.
void Prepare(PreparedReply& reply, const char* owner, uint16_t id, uint16_t size, const void* payload) {
    // For example, a size of 1025 empties the record to id 0, so GetReply returns 0 and PostReply
    // posts nothing.
    if (size > PreparedReply::kMaxPayload) {
        DebugPrint("%s::SetReply() - payload of %u bytes refused for message 0x%04x\n", owner, size, id);
        reply = PreparedReply{};
        return;
    }
    reply.id = id;
    reply.size = size;
    if (payload) std::memcpy(reply.payload, payload, size);
    else std::memset(reply.payload, 0, size);
}

int32_t Fetch(PreparedReply* reply, NetMessage& out) {
    if (!reply || reply->id == 0) return 0;
    out.id = reply->id;
    out.length = reply->size;
    // Points into the stored record rather than copying it, so the data changes with the next
    // SetReply or Reset.
    out.data = reply->payload;
    return 1;
}

} // namespace

void CMVL_DialogReplies::Reset(uint32_t deliveryClass) {
    m_replies[kAccept] = PreparedReply{};
    m_replies[kDecline] = PreparedReply{};
    m_deliveryClass = deliveryClass;
    m_answerRules = 0;
    m_topicKind = 0;
    m_topicValue = 0;
    m_anchor[0] = m_anchor[1] = m_anchor[2] = 0.0f;
}

void CMVL_DialogReplies::SetReply(int32_t button, uint16_t id, uint16_t size, const void* payload) {
    if (button != kAccept && button != kDecline) return;
    Prepare(m_replies[button], "CMVL_DialogReplies", id, size, payload);
}

int32_t CMVL_DialogReplies::GetReply(int32_t button, NetMessage& out) {
    return Fetch(button == kAccept || button == kDecline ? &m_replies[button] : nullptr, out);
}

void CMVL_DialogReplies::PostReply(int32_t button) {
    if (!m_events || m_replies[button].id == 0) return;
    // The event carries no message; the receiver must fetch it with GetReply for this button.
    m_events->Post(kEventDialogReply, static_cast<uint32_t>(button), m_deliveryClass, 0);
}

void CMVL_GoldEntryReplies::Reset(uint32_t deliveryClass) {
    for (PreparedReply& slot : m_slots) slot = PreparedReply{};
    m_deliveryClass = deliveryClass;
    m_chosenSlot = 0;
}

void CMVL_GoldEntryReplies::SetReply(int32_t slot, uint16_t id, uint16_t size, const void* payload) {
    if (PreparedReply* reply = Slot(slot)) Prepare(*reply, "CMVL_GoldEntryReplies", id, size, payload);
}

// Slots count from 1, so slot 1 is record 0; slot 0, which Reset chooses, has no record.
int32_t CMVL_GoldEntryReplies::GetReply(int32_t slot, NetMessage& out) { return Fetch(Slot(slot), out); }

void CMVL_GoldEntryReplies::PostReply(int32_t slot) {
    const PreparedReply* reply = Slot(slot);
    // After Reset, SendSelected passes slot 0, finds no record and posts nothing.
    if (!m_events || !reply || reply->id == 0) return;
    m_events->Post(kEventAmountReply, static_cast<uint32_t>(slot), m_deliveryClass, 0);
}
