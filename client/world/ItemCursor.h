#pragma once
#include <cstdint>

// The mouse cursor over the item slots. What it carries is the control's cursor mode (0 nothing, 1 a server
// item, 2 a skill, 3 a power, 4 a chain power) with the held item in the mouse slot; the drawn weapon's location
// is the own data's weapon slot, and a power's target kind is read from its rules where it is needed. This is
// the rest.
struct MVL_ItemCursor {
    static constexpr int32_t kNothing = 0, kItem = 1, kSkill = 2, kPower = 3, kChainPower = 4;

    int32_t icon = 1;                        // the held icon, or the mouse cursor (1 normal, 2 combat)
};

// One location of the item slots, in the record that keeps it.
struct MVL_SlotRef {
    uint32_t& item;
    uint8_t& count;
    uint8_t& flags;                          // 0x01 detailed tooltip, 0x08 item, 0x10 weapon, 0x20 skill,
                                             // 0x40 power, 0x80 chain power
};
