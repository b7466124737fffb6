/*
 * Finds data files and reads them whole into memory. ReadFileIndexData chains index records by
 * name hash into 16384 buckets, and FindIndexEntry searches them case-insensitively. LoadFile,
 * LoadFileWithPath and FindFile all go through Resolve, which hands each candidate path to TryPath
 * to open, size and optionally read it. TakeBuffer and ReleaseBuffer move pool buffers between a
 * free list and a busy list. The search folders are tried in the order the Add methods appended
 * them.
 */
#include "Engine/core/FileLocator.h"

#include "Engine/core/DebugPrint.h"
#include "Engine/core/PathNames.h"
#include "Engine/core/TextUtils.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Files.h"
#include "platform/core/Profile.h"

#include <cstdio>
#include <cstring>
#include <new>

using plat::E_FAIL;
using plat::HRESULT;

namespace {

// The index header is these four bytes, then the version and the record count as 32-bit values.
// The data is rejected unless the magic and the version both match.
constexpr uint8_t kIndexMagic[4] = {'Z', 'D', 'I', 'R'};
constexpr uint32_t kIndexVersion = 100;

// GetFileName reduces a path to its file-name part. The result is the index key for
// LoadFileWithPath and the name tried in each search folder.
std::string FileNameOf(const char* name) {
    char out[plat::MAX_PATH * 2];
    GetFileName(name, out, sizeof(out));
    return out;
}

} // namespace

// Every bucket starts empty (-1). Only these two pool buffers ever exist, so a third pooled load
// while both are busy falls back to a plain allocation.
CZPH_FileLocator::CZPH_FileLocator() : m_bucketHead(kIndexBuckets, -1) {
    for (int i = 0; i < 2; ++i) {
        m_freeBuffers.push_back(PoolBuffer{std::make_unique<uint8_t[]>(kPoolBufferSize), kPoolBufferSize});
    }
}

CZPH_FileLocator::~CZPH_FileLocator() = default;

void CZPH_FileLocator::ClearIndex() {
    m_index.clear();
    m_bucketHead.assign(kIndexBuckets, -1);
}

// A null path or an unreadable file fails before ReadFileIndexData runs, so the old index stays.
// Once the bytes are in hand, the old index is cleared even if the new data is bad.
HRESULT CZPH_FileLocator::ReadFileIndex(const char* indexPath) {
    std::vector<uint8_t> bytes;
    if (indexPath == nullptr || !plat::ReadWholeFile(indexPath, bytes)) return E_FAIL;
    return ReadFileIndexData(bytes.data(), bytes.size());
}

HRESULT CZPH_FileLocator::ReadFileIndexData(const uint8_t* data, size_t size) {
    ClearIndex();
    plat::ByteReader r(data, size);
    uint8_t magic[4] = {};
    r.Bytes(magic, 4);
    const uint32_t version = r.U32();
    const uint32_t count = r.U32();
    if (!r.Ok() || std::memcmp(magic, kIndexMagic, 4) != 0 || version != kIndexVersion) return E_FAIL;

    // The count is trusted only as far as the bytes that follow the header bear it out.
    m_index.reserve(std::min<size_t>(count, r.Remaining() / kIndexRecordSize));
    // Records are 260 bytes apart: a 32-bit name offset, then a 256-byte field holding a
    // zero-terminated path.
    for (uint32_t i = 0; i < count; ++i) {
        if (r.Remaining() < kIndexRecordSize) {
            DebugPrint("ERROR:: FileLoc.dir ends inside record %u of %u!\n", i, count);
            return E_FAIL;
        }
        const uint32_t nameOffset = r.U32();
        const char* path = reinterpret_cast<const char*>(r.Here());
        const size_t pathLength = strnlen(path, kIndexPathSize);
        r.Skip(kIndexPathSize);
        // The path must end inside its 256 bytes. The offset may point at most at the terminating
        // zero, which gives an empty file name.
        if (pathLength == kIndexPathSize || nameOffset > pathLength) {
            DebugPrint("ERROR:: FileLoc.dir record %u is malformed (name offset %u)!\n", i, nameOffset);
            return E_FAIL;
        }
        IndexEntry entry{0, std::string(path, pathLength), nameOffset, -1};
        entry.hash = HashName(entry.path.c_str() + nameOffset);
        // kIndexBuckets is a power of two, so the mask picks the bucket: a hash of 0x12345 lands
        // in bucket 0x2345. Entries enter at the chain's front, so among duplicate names the last
        // record read is found first.
        const uint32_t bucket = static_cast<uint32_t>(entry.hash) & (kIndexBuckets - 1);
        entry.next = m_bucketHead[bucket];
        m_bucketHead[bucket] = static_cast<int32_t>(m_index.size());
        m_index.push_back(std::move(entry));
    }
    return 0;
}

// The stored hash is compared before the case-insensitive name, which skips most string
// comparisons.
const CZPH_FileLocator::IndexEntry* CZPH_FileLocator::FindIndexEntry(const char* key) const {
    const int32_t hash = HashName(key);
    for (int32_t i = m_bucketHead[static_cast<uint32_t>(hash) & (kIndexBuckets - 1)]; i >= 0; i = m_index[i].next) {
        const IndexEntry& entry = m_index[i];
        if (entry.hash == hash && CompareNoCase(entry.path.c_str() + entry.nameOffset, key) == 0) return &entry;
    }
    return nullptr;
}

// The pool serves only plain == 0 requests that fit the last free buffer. Anything else gets an
// exact-size allocation, which is null when memory runs out.
uint8_t* CZPH_FileLocator::TakeBuffer(uint32_t size, int32_t plain) {
    if (plain == 0 && !m_freeBuffers.empty() && m_freeBuffers.back().capacity >= size) {
        m_busyBuffers.push_back(std::move(m_freeBuffers.back()));
        m_freeBuffers.pop_back();
        return m_busyBuffers.back().data.get();
    }
    return new (std::nothrow) uint8_t[size];
}

// A pointer found in the busy list returns to the free list. Anything else is freed as one of
// TakeBuffer's own allocations.
void CZPH_FileLocator::ReleaseBuffer(uint8_t* buffer) {
    if (buffer == nullptr) return;
    for (auto it = m_busyBuffers.begin(); it != m_busyBuffers.end(); ++it) {
        if (it->data.get() == buffer) {
            m_freeBuffers.push_back(std::move(*it));
            m_busyBuffers.erase(it);
            return;
        }
    }
    delete[] buffer;
}

// A file that cannot be opened, is empty or cannot be sized counts as absent, so Resolve moves on.
// Find mode never touches outBuffer, which lets FindFile pass null.
bool CZPH_FileLocator::TryPath(const std::string& path, Want want, uint8_t** outBuffer, uint32_t& outSize,
                               int32_t plain) {
    plat::HANDLE file = plat::CreateFileA(path.c_str(), plat::GENERIC_READ, plat::FILE_SHARE_READ, nullptr,
                                          plat::OPEN_EXISTING, plat::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == plat::INVALID_HANDLE_VALUE) return false;
    const plat::DWORD size = plat::GetFileSize(file, nullptr);
    if (size == 0 || size == plat::INVALID_FILE_SIZE) {
        plat::CloseHandle(file);
        return false;
    }
    if (want == Want::Find) {
        plat::CloseHandle(file);
        outSize = size;
        return true;
    }
    uint8_t* buffer = TakeBuffer(size, plain);
    plat::DWORD read = 0;
    const bool ok = buffer != nullptr && plat::ReadFile(file, buffer, size, &read, nullptr) && read == size;
    plat::CloseHandle(file);
    if (!ok) {
        ReleaseBuffer(buffer);
        return false;
    }
    *outBuffer = buffer;
    outSize = size;
    return true;
}

HRESULT CZPH_FileLocator::Resolve(const char* name, const char* indexKey, Want want, std::string& outPath,
                                  uint8_t** outBuffer, uint32_t& outSize, int32_t plain) {
    // Outputs are reset first, so every failure reports a null buffer and a zero size. An index
    // entry whose file is unreadable falls through to the other sources.
    if (outBuffer) *outBuffer = nullptr;
    outSize = 0;
    if (name == nullptr || name[0] == '\0') return E_FAIL;

    if (const IndexEntry* entry = FindIndexEntry(indexKey)) {
        if (TryPath(entry->path, want, outBuffer, outSize, plain)) {
            outPath = entry->path;
            return 0;
        }
    }
    if (TryPath(name, want, outBuffer, outSize, plain)) {
        outPath = name;
        return 0;
    }
    // Folders get only the file-name part: for "data\tex\rock.dds", each folder is tried as folder
    // + "rock.dds".
    const std::string fileName = FileNameOf(name);
    for (const std::string& folder : m_searchDirs) {
        std::string candidate = folder + fileName;
        if (TryPath(candidate, want, outBuffer, outSize, plain)) {
            outPath = std::move(candidate);
            return 0;
        }
    }
    return E_FAIL;
}

// The whole name is the key, and it is compared with indexed file names. A name that includes
// folders therefore misses the index.
HRESULT CZPH_FileLocator::LoadFile(const char* name, uint8_t*& outBuffer, uint32_t& outSize, int32_t plain) {
    std::string path;
    return Resolve(name, name, Want::Load, path, &outBuffer, outSize, plain);
}

HRESULT CZPH_FileLocator::LoadFileWithPath(const char* name, std::string& outPath, uint8_t*& outBuffer,
                                           uint32_t& outSize, int32_t plain) {
    const std::string key = name ? FileNameOf(name) : std::string();
    return Resolve(name, key.c_str(), Want::Load, outPath, &outBuffer, outSize, plain);
}

HRESULT CZPH_FileLocator::FindFile(const char* name, std::string& outPath, uint32_t& outSize) {
    return Resolve(name, name, Want::Find, outPath, nullptr, outSize, 1);
}

HRESULT CZPH_FileLocator::LoadResourceData(const void*, const char*, const char*, uint8_t*& outBuffer,
                                           uint32_t& outSize, int32_t) {
    outBuffer = nullptr;
    outSize = 0;
    return E_FAIL;
}

// Adding the separator lets Resolve join the folder and the file name directly. Duplicate folders
// are kept.
void CZPH_FileLocator::AddSearchDir(const char* folder) {
    if (folder == nullptr || folder[0] == '\0') return;
    std::string dir = folder;
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    m_searchDirs.push_back(std::move(dir));
}

// A folder is added before its subfolders, so a file higher up shadows one of the same name deeper
// down.
void CZPH_FileLocator::AddSearchTree(const char* folder) {
    if (folder == nullptr || folder[0] == '\0') return;
    AddSearchDir(folder);
    const std::string pattern = std::string(folder) + "\\*.*";
    plat::WIN32_FIND_DATAA found;
    plat::HANDLE search = plat::FindFirstFileA(pattern.c_str(), &found);
    if (search == plat::INVALID_HANDLE_VALUE) return;
    do {
        if ((found.dwFileAttributes & plat::FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
        if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0) continue;
        const std::string below = std::string(folder) + "\\" + found.cFileName;
        // Paths stop at the system's length, which also ends a tree that loops back on itself.
        if (below.size() >= plat::MAX_PATH) continue;
        AddSearchTree(below.c_str());
    } while (plat::FindNextFileA(search, &found));
    plat::FindClose(search);
}

// Keys are numbered from 0 until the default value comes back, so a gap in the numbering ends the
// list. All plain folders are added before any tree.
void CZPH_FileLocator::ReadSearchPaths(const char* iniPath) {
    char value[plat::MAX_PATH];
    char key[32];
    for (int n = 0;; ++n) {
        std::snprintf(key, sizeof(key), "searchdir%d", n);
        plat::GetPrivateProfileStringA("PATH", key, "NONE", value, sizeof(value), iniPath);
        if (std::strcmp(value, "NONE") == 0) break;
        AddSearchDir(value);
    }
    for (int n = 0;; ++n) {
        std::snprintf(key, sizeof(key), "searchpath%d", n);
        plat::GetPrivateProfileStringA("PATH", key, "NONE", value, sizeof(value), iniPath);
        if (std::strcmp(value, "NONE") == 0) break;
        AddSearchTree(value);
    }
}
