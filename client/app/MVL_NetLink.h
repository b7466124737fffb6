#pragma once
#include "net/NetTypes.h"

#include <cstdint>

// The game's way to the network: its network client, unless another link is attached (tests and fuzzing
// feed and record messages through one).
class CMVL_NetLink {
public:
    virtual ~CMVL_NetLink() = default;

    // As CComms::Poll: 0, or 1 (2) with one event or message copied into `out`.
    virtual int Poll(NetMessage& out) = 0;
    // As CComms::Send: 0 queued or sent, -1 not.
    virtual int Send(const NetMessage& message, uint8_t deliveryClass) = 0;
    virtual int GetError() const = 0;
    // As CComms::GetState and CComms::GetWorld.
    virtual int GetState() const = 0;
    virtual const WorldEntry* GetWorld(int kind, uint16_t* count) = 0;
    // As CComms::GetPing: the average acknowledgement round trip, ms.
    virtual uint32_t GetPing() const = 0;
};
