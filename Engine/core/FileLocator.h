#pragma once
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Finds data files by name and reads them whole: through the "FileLoc.dir" index first, then the name as
// given, then each search folder in the order added. A file is read into a buffer of its own (plain = 1)
// or into one of two reusable 1 MB pool buffers (plain = 0); either kind goes back through ReleaseBuffer.
// Buffers hold exactly the file's bytes, without a terminating zero. Empty files count as missing.
class CZPH_FileLocator {
public:
    static constexpr uint32_t kPoolBufferSize = 1048576;
    static constexpr uint32_t kIndexBuckets = 16384;
    static constexpr size_t kIndexRecordSize = 260;
    static constexpr size_t kIndexPathSize = 256;

    CZPH_FileLocator();
    virtual ~CZPH_FileLocator();
    CZPH_FileLocator(const CZPH_FileLocator&) = delete;
    CZPH_FileLocator& operator=(const CZPH_FileLocator&) = delete;

    // As LoadFile, but the index is asked for the file-name part of the name; outPath receives the path
    // that was read.
    virtual plat::HRESULT LoadFileWithPath(const char* name, std::string& outPath, uint8_t*& outBuffer,
                                           uint32_t& outSize, int32_t plain);
    virtual plat::HRESULT LoadFile(const char* name, uint8_t*& outBuffer, uint32_t& outSize, int32_t plain);
    // Data built into the executable. This platform has none: the lookup always fails, with a null buffer,
    // so a loader goes on to its next source.
    virtual plat::HRESULT LoadResourceData(const void* module, const char* type, const char* name,
                                           uint8_t*& outBuffer, uint32_t& outSize, int32_t copy);
    // Takes back a pool buffer, or frees any other buffer the locator handed out. Null is ignored.
    virtual void ReleaseBuffer(uint8_t* buffer);

    // Resolves a name without reading it: the path that would be read and the file's size.
    plat::HRESULT FindFile(const char* name, std::string& outPath, uint32_t& outSize);

    void AddSearchDir(const char* folder);
    // The folder and, depth first, every folder below it.
    void AddSearchTree(const char* folder);
    // Section "PATH" of "searchdir.ini": "searchdir%d" folders, then "searchpath%d" trees.
    void ReadSearchPaths(const char* iniPath);
    const std::vector<std::string>& SearchDirs() const { return m_searchDirs; }

    // Replaces the index with "FileLoc.dir". A file that cannot be read leaves the index as it was; any
    // other failure leaves the records read before the fault.
    plat::HRESULT ReadFileIndex(const char* indexPath);
    plat::HRESULT ReadFileIndexData(const uint8_t* data, size_t size);

private:
    struct IndexEntry {
        int32_t hash;
        std::string path;
        size_t nameOffset;                 // the file name is path.substr(nameOffset)
        int32_t next;                      // the next entry of the same bucket, -1 at the end
    };
    struct PoolBuffer {
        std::unique_ptr<uint8_t[]> data;
        uint32_t capacity;
    };
    enum class Want { Find, Load };

    void ClearIndex();
    const IndexEntry* FindIndexEntry(const char* key) const;
    plat::HRESULT Resolve(const char* name, const char* indexKey, Want want, std::string& outPath,
                          uint8_t** outBuffer, uint32_t& outSize, int32_t plain);
    bool TryPath(const std::string& path, Want want, uint8_t** outBuffer, uint32_t& outSize, int32_t plain);
    uint8_t* TakeBuffer(uint32_t size, int32_t plain);

    std::vector<IndexEntry> m_index;
    std::vector<int32_t> m_bucketHead;    // kIndexBuckets heads; a later record enters at the front
    std::vector<PoolBuffer> m_freeBuffers; // the last one is tried first
    std::vector<PoolBuffer> m_busyBuffers;
    std::vector<std::string> m_searchDirs;
};
