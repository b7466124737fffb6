#pragma once
#include "net/NetTypes.h"

#include <cstdint>

class CMVL_EventQueue;

// One prepared network message: id 0 means the record holds none.
struct PreparedReply {
    static constexpr uint16_t kMaxPayload = 1024;
    uint16_t id = 0;
    uint16_t size = 0;
    uint8_t payload[kMaxPayload] = {};
};

// The two messages a yes/no question sends: the code that raises the question resets the object, prepares
// the accept and decline replies and shows the question; a button posts event 6 and the game update sends
// the prepared message. A reply lives until the next Reset; sending it does not clear it.
class CMVL_DialogReplies {
public:
    static constexpr int32_t kAccept = 0;
    static constexpr int32_t kDecline = 1;

    CMVL_DialogReplies() { Reset(DELIVERY_GUARANTEED_LOW); }
    explicit CMVL_DialogReplies(CMVL_EventQueue* events) : CMVL_DialogReplies() { m_events = events; }
    virtual ~CMVL_DialogReplies() = default;

    // Empties both replies and stores the class they go with; answer rules, topic and anchor become 0.
    void Reset(uint32_t deliveryClass);
    // The button's reply gets id and size and, from a non-null pointer, size bytes of payload (zeros
    // without one). A size over 1024 bytes is refused: the reply is emptied, so the button sends nothing.
    // Another button number changes nothing.
    void SetReply(int32_t button, uint16_t id, uint16_t size, const void* payload);
    // 1 with out = {id, size, the stored payload}, or 0 for another button number or an empty reply.
    int32_t GetReply(int32_t button, NetMessage& out);
    // Post kEventDialogReply (a = the button, b = the delivery class) when the button's reply holds a message.
    void Accept() { PostReply(kAccept); }
    void Decline() { PostReply(kDecline); }

    uint32_t DeliveryClass() const { return m_deliveryClass; }

    // Bits 0-2: the answer to give by itself (1 decline, 2 accept); bit 3: give it when the own avatar
    // moves; bit 4: when it is more than 50 units from the anchor. Read by the in-world movement code.
    uint32_t m_answerRules = 0;
    uint32_t m_topicKind = 0;      // 1 with a value: the dialog shows that value's information text
    uint32_t m_topicValue = 0;
    float m_anchor[3] = {};        // the own avatar's position when the question was raised

private:
    void PostReply(int32_t button);

    CMVL_EventQueue* m_events = nullptr;
    PreparedReply m_replies[2];
    uint32_t m_deliveryClass = DELIVERY_GUARANTEED_LOW;
};

// The three messages of the amount dialog (gold to a stash, target or merchant, an auction bid, a clan
// treasury payment); a send posts kEventAmountReply for its slot and the game update sends the prepared message.
class CMVL_GoldEntryReplies {
public:
    static constexpr int32_t kSlots = 3;

    CMVL_GoldEntryReplies() = default;
    explicit CMVL_GoldEntryReplies(CMVL_EventQueue* events) : m_events(events) {}
    virtual ~CMVL_GoldEntryReplies() = default;

    // Empties the slots, stores the class and chooses no slot; the dialog type is kept.
    void Reset(uint32_t deliveryClass);
    // Slot 1 to 3, as CMVL_DialogReplies::SetReply; another slot number changes nothing.
    void SetReply(int32_t slot, uint16_t id, uint16_t size, const void* payload);
    int32_t GetReply(int32_t slot, NetMessage& out);
    void SelectSlot(int32_t slot) { m_chosenSlot = slot; }
    // Post event 8 (a = the slot, b = the delivery class) when the slot holds a message.
    void SendFirst() { PostReply(1); }
    void SendSecond() { PostReply(2); }
    void SendThird() { PostReply(3); }
    void SendSelected() { PostReply(m_chosenSlot); }

    uint32_t DeliveryClass() const { return m_deliveryClass; }
    int32_t ChosenSlot() const { return m_chosenSlot; }

    // Which amount dialog is open: 1 gold with a stash or target, 2 with a merchant, 3 an auction bid,
    // 4 a clan treasury payment. Written by the code that opens the dialog.
    uint32_t m_dialogType = 0;

private:
    PreparedReply* Slot(int32_t slot) { return slot >= 1 && slot <= kSlots ? &m_slots[slot - 1] : nullptr; }
    void PostReply(int32_t slot);

    CMVL_EventQueue* m_events = nullptr;
    PreparedReply m_slots[kSlots];
    uint32_t m_deliveryClass = DELIVERY_GUARANTEED_LOW;
    int32_t m_chosenSlot = 0;
};
