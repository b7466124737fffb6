#pragma once
#include "Engine/core/PooledList.h"

#include <cstdint>

// A cooldown the server started: its id and kind (2, 3 or 100, as the message id says), the ticks it runs
// between, and bit 0 of its flags once the server said it is over.
struct MVL_Cooldown {
    static constexpr uint8_t kExpired = 0x01;

    uint32_t id = 0;
    uint32_t endTick = 0;
    uint32_t startTick = 0;
    uint8_t kind = 0;
    uint8_t flags = 0;
};

// The cooldowns in the order they first came; a node stays once made and is restarted or expired in place.
class CooldownList {
public:
    MVL_Cooldown* Find(uint32_t id, uint8_t kind) {
        for (m_list.Rewind(); MVL_Cooldown* node = m_list.Current(); m_list.Next())
            if (node->id == id && node->kind == kind)
                return node;
        return nullptr;
    }
    // Null when no node can be had.
    MVL_Cooldown* Append(const MVL_Cooldown& cooldown) {
        MVL_Cooldown* node = m_list.PushBack();
        if (node)
            *node = cooldown;
        return node;
    }
    int32_t Count() const { return m_list.Count(); }
    CPooledList<MVL_Cooldown>& Nodes() { return m_list; }

private:
    CPooledList<MVL_Cooldown> m_list;
};

// The entity whose name and range the guard-range window shows; id 0 when none.
struct MVL_TrackedEntity {
    uint32_t id = 0;
    float rangeSquared = 0.0f;
    uint8_t inRange = 0;
    uint8_t alert = 0;
};
