#pragma once
#include "platform/core/Handle.h"
#include "platform/core/WinTypes.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Files with the Windows semantics the client is written against. Names arrive as the data and the code
// spell them: '\\' or '/' between components and any case. Every existing component is found without
// regard to case ("Shaders\\Alpha.USH" opens shaders/alpha.ush); a component that does not exist keeps the
// caller's spelling, so a new file is created with the case it was given. An exact match wins over a
// match without case; among several matches without case the lowest name in byte order is taken.
namespace plat {

inline constexpr DWORD MAX_PATH = 260;

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;

inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;

inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

// The path on disk for a name: each existing component resolved without case, '\\' turned into '/',
// missing components kept as given. An empty name resolves to "".
std::string ResolvePath(const char* name);

// The rights a file is created with. Null security gives the usual ones (0666 less the umask); &kOwnerOnly
// gives its owner alone read and write (0600, also to a file it replaces) and never opens through a
// symbolic link.
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    void* lpSecurityDescriptor;
    BOOL bInheritHandle;
};
extern SECURITY_ATTRIBUTES kOwnerOnly;

// access: 0 (existence only), GENERIC_READ and/or GENERIC_WRITE. Sharing modes are accepted and not
// enforced (no other process opens the client's files). Returns INVALID_HANDLE_VALUE and sets the last
// error on failure: ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_FILE_EXISTS (CREATE_NEW),
// ERROR_ACCESS_DENIED. OPEN_ALWAYS and CREATE_ALWAYS on an existing file succeed with ERROR_ALREADY_EXISTS.
HANDLE CreateFileA(const char* name, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);

// Fails with ERROR_ALREADY_EXISTS when the new name exists, as MoveFile does.
BOOL MoveFileA(const char* existingName, const char* newName);
BOOL DeleteFileA(const char* name);
// Fails with ERROR_ALREADY_EXISTS when the folder (or a file of that name) exists.
BOOL CreateDirectoryA(const char* name, void* security);
// FILE_ATTRIBUTE_READONLY takes the owner's write permission away; any other set gives it back.
BOOL SetFileAttributesA(const char* name, DWORD attributes);

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes = 0;       // FILE_ATTRIBUTE_DIRECTORY, or FILE_ATTRIBUTE_ARCHIVE for a file
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    char cFileName[MAX_PATH] = {};
};

// The pattern's last component may hold '*' and '?', matched without case; a trailing ".*" also matches
// names without a dot, so "*.*" lists everything, "." and ".." included, as Windows does. Entries come
// in order of their names compared without case. A search that finds nothing fails with
// ERROR_FILE_NOT_FOUND; FindNextFileA at the end fails with ERROR_NO_MORE_FILES.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found);
BOOL FindClose(HANDLE search);

// The whole file; false (and the vector left empty) when it cannot be opened or read.
bool ReadWholeFile(const char* name, std::vector<uint8_t>& out);
// Writes a temporary file beside the target and renames it over the target, so a reader sees the old
// or the new contents, never a part. Refuses a target whose write permission is taken away.
bool WriteFileReplacing(const char* name, const void* data, size_t size);
bool WriteFileReplacing(const char* name, const std::vector<uint8_t>& bytes);

// fopen with the name resolved as above.
FILE* OpenFile(const char* name, const char* mode);

} // namespace plat
