#pragma once
#include "net/NetTypes.h"

// Where the per-frame update takes received messages and the network error from. The game uses its
// network client unless another source is attached (tests and fuzzing feed messages through one).
class CMVL_MessageSource {
public:
    virtual ~CMVL_MessageSource() = default;

    // As CComms::Poll: 0, or 1 (2) with one event or message copied into `out`.
    virtual int Poll(NetMessage& out) = 0;
    virtual int GetError() const = 0;
};
