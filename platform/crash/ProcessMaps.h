#pragma once
#include <cstddef>
#include <cstdint>

// Which file a code address belongs to, from "/proc/self/maps", read without allocating or locking so a
// fault handler can ask.
namespace plat {

struct MappingInfo {
    uint32_t number = 0;         // 1-based, among the mappings of the same file, in address order
    uintptr_t offset = 0;        // from the start of that mapping
    char path[1024] = {};
};

// False, with number and offset 0 and no path, when the address lies in no mapping of a named file.
bool FindMapping(uintptr_t address, MappingInfo& out);
// Where the numbered mapping of a file starts in this process; false when the file has no such mapping.
bool FindMappingStart(const char* path, uint32_t number, uintptr_t& start);

} // namespace plat
