#pragma once
#include "platform/gfx/D3D9.h"
#include <cstdint>

namespace plat::gfx {

// Fixed-function programs the device has built so far, one per distinct state key (for measurements of
// their first-use cost).
uint64_t FixedFunctionProgramCount(IDirect3DDevice9* device);

} // namespace plat::gfx
