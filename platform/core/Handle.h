#pragma once
#include "platform/core/WinTypes.h"

#include <cstdint>
#include <memory>

// Kernel handles: files, find searches, threads and events share one handle space, as they do on Windows,
// so CloseHandle and WaitForSingleObject take any of them. Every handle is registered while open: a
// closed, forged or wrong-kind handle is refused with ERROR_INVALID_HANDLE instead of being followed.
namespace plat {

struct KernelObject {
    virtual ~KernelObject() = default;
};
using HANDLE = KernelObject*;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~uintptr_t{0});

BOOL CloseHandle(HANDLE handle);

// The layer's own bookkeeping, used by the files, threads and events of platform/core.
namespace handles {
HANDLE Register(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> Find(HANDLE handle);     // null (and ERROR_INVALID_HANDLE) when not open
std::shared_ptr<KernelObject> Remove(HANDLE handle);   // the object, taken out of the handle space

void RefuseHandle();                                  // sets ERROR_INVALID_HANDLE

// The object behind a handle when it is of kind T; otherwise null with ERROR_INVALID_HANDLE.
template <class T>
std::shared_ptr<T> FindAs(HANDLE handle) {
    auto object = std::dynamic_pointer_cast<T>(Find(handle));
    if (!object) RefuseHandle();
    return object;
}
} // namespace handles

} // namespace plat
