/*
 * Holds a copy of a message at the end of the list. When the list is full, the oldest record goes
 * first, so the count never passes kMaxHeld.
 */
#include "client/app/HeldMessageList.h"

HeldMessage* HeldMessageList::Append(uint32_t key, uint32_t kind, uint16_t id, uint16_t size,
                                     const uint8_t* payload, bool* droppedOldest)
{
    bool dropped = false;
    if (m_list.Count() >= kMaxHeld) {
        m_list.Rewind();
        m_list.RemoveCurrent();
        dropped = true;
    }
    // droppedOldest is set even when no record can be had after the drop.
    if (droppedOldest)
        *droppedOldest = dropped;
    HeldMessage* record = m_list.PushBack();
    if (!record)
        return nullptr;
    const uint16_t kept = size < kMaxMessagePayload ? size : static_cast<uint16_t>(kMaxMessagePayload);
    record->key = key;
    record->kind = kind;
    record->id = id;
    // A null payload keeps size at 0 whatever size says.
    record->size = payload ? kept : 0;
    if (record->size > 0)
        std::memcpy(record->payload, payload, record->size);
    return record;
}
