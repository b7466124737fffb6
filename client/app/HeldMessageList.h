#pragma once
#include "Engine/core/PooledList.h"
#include "net/NetTypes.h"

#include <cstdint>
#include <cstring>

// A received message set aside until the character (kind 1) or guild (kind 0) name it shows is known.
struct HeldMessage {
    uint32_t key = 0;
    uint32_t kind = 0;
    uint16_t id = 0;
    uint16_t size = 0;
    uint8_t payload[kMaxMessagePayload] = {};
};

// The held messages in arrival order. The list is bounded: names that never arrive must not let it grow
// while the client runs, so a hold into a full list gives up the oldest record.
class HeldMessageList {
public:
    static constexpr int32_t kMaxHeld = 500;

    // A copy of the message's id, size and first size bytes (at most the payload buffer) under key and kind,
    // linked last. droppedOldest tells whether the oldest record made room. Null when no record can be had.
    HeldMessage* Append(uint32_t key, uint32_t kind, uint16_t id, uint16_t size, const uint8_t* payload,
                        bool* droppedOldest = nullptr);

    // Takes, in order, each record waiting for (key, kind) out of the list and hands the visitor a copy.
    // At most as many records are visited as the list held when the walk began, so a message held again
    // by the visitor (it lands at the end) is not met twice.
    template <class Visit>
    void TakeWaiting(uint32_t key, uint32_t kind, Visit visit) {
        int32_t budget = m_list.Count();
        m_list.Rewind();
        while (budget-- > 0) {
            HeldMessage* record = m_list.Current();
            if (!record)
                break;
            m_list.Next();
            if (record->key != key || record->kind != kind)
                continue;
            m_list.SaveCursor();
            const HeldMessage copy = *record;
            m_list.Remove(record);
            visit(copy);
            // The visitor may have held or taken records; the walk goes on from the record it was at.
            m_list.RestoreCursor();
        }
    }

    int32_t Count() const { return m_list.Count(); }
    void Clear() { m_list.Clear(); }
    // Oldest first; for walks that only read.
    void Rewind() { m_list.Rewind(); }
    void Next() { m_list.Next(); }
    const HeldMessage* Current() const { return m_list.Current(); }

private:
    CPooledList<HeldMessage> m_list;
};
