/*
 * Keeps every open kernel object in one process-wide table keyed by the object's own address,
 * which is also the handle value, and keeps the per-thread last-error code beside it. Register
 * adds an object, Find hands out a shared reference under the table's mutex, and Remove takes the
 * table's reference out, so the object ends only when its last holder lets go. Lookups that miss
 * set ERROR_INVALID_HANDLE.
 */
#include "platform/core/Handle.h"

#include "platform/core/LastError.h"

#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace plat {
namespace {

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> open;
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable;   // lives past every static destructor: threads may close late
    return *table;
}

// Each thread has its own code, so a failure on one thread never overwrites what another is about
// to read.
thread_local DWORD t_lastError = ERROR_SUCCESS;

} // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

// Maps a handful of errno values one to one; every other value, such as EIO, falls to
// ERROR_ACCESS_DENIED.
DWORD ErrorFromErrno(int err) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOEXEC: return ERROR_BAD_FORMAT;
    default: return ERROR_ACCESS_DENIED;
    }
}

namespace handles {

HANDLE Register(std::shared_ptr<KernelObject> object) {
    HANDLE handle = object.get();
    std::lock_guard<std::mutex> lock(Table().mutex);
    Table().open.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<KernelObject> Find(HANDLE handle) {
    {
        std::lock_guard<std::mutex> lock(Table().mutex);
        auto it = Table().open.find(handle);
        if (it != Table().open.end()) return it->second;
    }
    RefuseHandle();
    return nullptr;
}

std::shared_ptr<KernelObject> Remove(HANDLE handle) {
    std::shared_ptr<KernelObject> object;
    {
        std::lock_guard<std::mutex> lock(Table().mutex);
        auto it = Table().open.find(handle);
        if (it != Table().open.end()) {
            // The reference is moved out under the lock, so the object's destructor runs later in
            // the caller, outside the mutex.
            object = std::move(it->second);
            Table().open.erase(it);
        }
    }
    if (!object) RefuseHandle();
    return object;
}

void RefuseHandle() { SetLastError(ERROR_INVALID_HANDLE); }

} // namespace handles

BOOL CloseHandle(HANDLE handle) {
    // The object ends when its last user lets go: a thread still running keeps its own reference.
    return handles::Remove(handle) ? TRUE : FALSE;
}

} // namespace plat
