/*
 * Keeps the mouse speed in a process-wide atomic, so any thread may read or change it, and answers
 * the two SystemParametersInfoA actions for it; every other action, and a get without a target,
 * fails.
 */
#include "platform/core/SystemParameters.h"

#include "platform/core/LastError.h"

#include <atomic>
#include <cstdint>

namespace plat {
namespace {

std::atomic<int> g_mouseSpeed{10};

} // namespace

BOOL SystemParametersInfoA(UINT action, UINT, void* param, UINT) {
    if (action == SPI_GETMOUSESPEED && param) {
        *static_cast<int*>(param) = g_mouseSpeed.load();
        return TRUE;
    }
    if (action == SPI_SETMOUSESPEED) {
        // The speed arrives in the pointer's bits, not behind it.
        const intptr_t speed = reinterpret_cast<intptr_t>(param);
        if (speed >= 1 && speed <= 20) {
            g_mouseSpeed.store(static_cast<int>(speed));
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

} // namespace plat
