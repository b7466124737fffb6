#pragma once
#include "Engine/core/PooledList.h"

#include <cstdint>

// A cooldown the server started: its id and kind (2 power, 3 skill, 100 chain power, as the message id
// says), the ticks it runs between, and bit 0 of its flags once the server said it is over.
struct MVL_Cooldown {
    static constexpr uint8_t kFinished = 0x01;
    static constexpr uint8_t kPower = 2, kSkill = 3, kChainPower = 100;

    uint32_t id = 0;
    uint32_t endTick = 0;
    uint32_t startTick = 0;
    uint8_t kind = 0;
    uint8_t flags = 0;
};

// The running cooldowns in the order they first came. A record is restarted or marked finished in place
// and released once a shown slot found it over; released records are kept for reuse.
class CooldownList {
public:
    MVL_Cooldown* Find(uint32_t id, uint8_t kind) {
        for (MVL_Cooldown* node = First(); node; node = Following())
            if (node->id == id && node->kind == kind)
                return node;
        return nullptr;
    }
    // Null when no record can be had.
    MVL_Cooldown* Append(const MVL_Cooldown& cooldown) {
        MVL_Cooldown* node = m_list.PushBack();
        if (node)
            *node = cooldown;
        return node;
    }
    // Walk: First, then Following until null; a record released meanwhile moves the cursor to its successor,
    // so a walk that releases goes on with Current.
    MVL_Cooldown* First() { m_list.Rewind(); return m_list.Current(); }
    MVL_Cooldown* Following() { m_list.Next(); return m_list.Current(); }
    MVL_Cooldown* Current() const { return m_list.Current(); }
    void Release(MVL_Cooldown* record) { m_list.Remove(record); }
    void Clear() { m_list.Clear(); }
    int32_t Count() const { return m_list.Count(); }

private:
    CPooledList<MVL_Cooldown> m_list;
};
