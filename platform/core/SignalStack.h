#pragma once
#include <cstddef>

// Fault handlers run on a stack of their own, so a thread whose stack has run out can still report it.
namespace plat {

inline constexpr size_t kSignalStackSize = 64 * 1024;

// Gives the calling thread an alternate signal stack of at least kSignalStackSize bytes, unless it already
// has one that large. The stack is taken back, and the one it replaced put back, when the thread ends.
// Returns false when no stack could be mapped.
bool PrepareSignalStack();

} // namespace plat
