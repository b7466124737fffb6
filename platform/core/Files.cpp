/*
 * Gives Windows-style file calls on POSIX: names have backslashes turned into slashes, and
 * ResolvePath matches missing components without case. Open files and directory searches become
 * objects registered with the handle table, which owns them until CloseHandle or FindClose. Every
 * failure sets the last error, mostly through FailPath or ErrorFromErrno. The whole-file helpers
 * read in chunks and replace a file by writing a temporary file in the same folder and renaming it
 * over the old one.
 */
#include "platform/core/Files.h"

#include "platform/core/LastError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// Lowers ASCII only; other bytes, such as those of UTF-8 names, compare exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    // Both names must end together: "abc" against "abcd" is false.
    return i == a.size() && b[i] == '\0';
}

int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(Lower(a[i]));
        const unsigned char y = static_cast<unsigned char>(Lower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // A prefix sorts first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool Exists(const std::string& path) {
    struct stat st;
    // lstat, so a dangling symbolic link still counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // E.g. "/" and "etc" give "/etc", not "//etc"; an empty folder leaves the name relative.
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The entry of folder whose name equals wanted without case; empty when there is none.
std::string FindNoCase(const std::string& folder, const std::string& wanted) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        // Several entries can match without case, such as "Data" and "data"; the bytewise smallest
        // wins ("Data"), so the result does not depend on readdir order.
        if (EqualNoCase(wanted, entry->d_name) && (best.empty() || best > entry->d_name)) best = entry->d_name;
    }
    closedir(dir);
    return best;
}

std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // E.g. "a" gives ".", "/a" gives "/", and "x/y/z" gives "x/y".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Sets the last error for a failed open or create of path: a missing folder on the way is
// ERROR_PATH_NOT_FOUND, a missing last component ERROR_FILE_NOT_FOUND.
void FailPath(const std::string& path, int err) {
    if (err == ENOENT && !Exists(ParentOf(path))) SetLastError(ERROR_PATH_NOT_FOUND);
    else if (err == ENOENT) SetLastError(ERROR_FILE_NOT_FOUND);
    else SetLastError(ErrorFromErrno(err));
}

struct FileObject : KernelObject {
    explicit FileObject(int f, DWORD a) : fd(f), access(a) {}
    // The descriptor closes when the handle table drops the last reference.
    ~FileObject() override { close(fd); }
    int fd;
    DWORD access;
};

struct FindObject : KernelObject {
    std::vector<WIN32_FIND_DATAA> entries;
    // Index of the entry FindNextFileA returns next; FindFirstFileA hands out entry 0 itself.
    size_t next = 0;
};

// Matches without case. On a mismatch after a '*', the star is retried to absorb one more name
// character; e.g. "*.txt" against "a.txt" fails at 'a', then resumes from '.' and matches.
bool WildcardMatch(const char* pattern, const char* name) {
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && Lower(*pattern) == Lower(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

bool MatchesFindPattern(const std::string& pattern, const char* name) {
    if (WildcardMatch(pattern.c_str(), name)) return true;
    // "name.*" also stands for "name" without an extension.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
        return WildcardMatch(pattern.substr(0, pattern.size() - 2).c_str(), name);
    return false;
}

WIN32_FIND_DATAA DescribeEntry(const std::string& folder, const char* name) {
    WIN32_FIND_DATAA data;
    // Names longer than cFileName are cut, and the copy is always terminated.
    std::snprintf(data.cFileName, sizeof(data.cFileName), "%s", name);
    struct stat st;
    // stat follows links, so a link to a folder is listed as a directory.
    if (stat(Join(folder, name).c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            data.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
        } else {
            data.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
            data.nFileSizeLow = static_cast<DWORD>(static_cast<uint64_t>(st.st_size));
            // E.g. 5 GiB (0x140000000) gives high part 1 and low part 0x40000000.
            data.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
        }
        // Read-only means the owner's write bit is clear.
        if ((st.st_mode & S_IWUSR) == 0) data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    }
    return data;
}

bool WriteAll(int fd, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // errno is left as the write set it, so WriteFile can tell ENOSPC apart.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string ResolvePath(const char* name) {
    if (!name || !*name) return {};
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (Exists(path)) return path;        // the usual case: the name is spelt as on disk

    // An absolute path builds on "/", a relative one on "", which Join and FindNoCase treat as the
    // working folder.
    std::string resolved = path[0] == '/' ? "/" : "";
    bool missing = false;                 // once a component is missing, the rest are kept as given
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        const std::string component = path.substr(pos, end - pos);
        pos = end + 1;
        // Empty parts from "a//b" or a trailing slash, and ".", are dropped, so "a/./b" becomes
        // "a/b".
        if (component.empty() || component == ".") continue;

        std::string next = Join(resolved, component);
        // ".." is kept as given. After the first missing component, later ones are not searched
        // because their folder cannot exist; e.g. "Data/Maps/x.dat" resolves to "data/Maps/x.dat"
        // when only "data" is found.
        if (!missing && component != ".." && !Exists(next)) {
            const std::string found = FindNoCase(resolved, component);
            if (found.empty()) missing = true;
            else next = Join(resolved, found);
        }
        resolved = next;
    }
    // A name of only "." or slashes, such as "./", gives ".".
    return resolved.empty() ? "." : resolved;
}

// The object's address, not its contents, is compared: passing &kOwnerOnly asks for 0600 files
// opened without following links.
SECURITY_ATTRIBUTES kOwnerOnly = {sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};

HANDLE CreateFileA(const char* name, DWORD access, DWORD, void* security, DWORD disposition, DWORD, HANDLE) {
    if (!name || !*name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = ResolvePath(name);

    int flags = O_CLOEXEC;
    const bool reads = (access & GENERIC_READ) != 0;
    const bool writes = (access & GENERIC_WRITE) != 0;
    bool creates = false;
    // CREATE_NEW fails on an existing file through O_EXCL; TRUNCATE_EXISTING is refused without
    // write access because it would open read-only.
    switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; creates = true; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; creates = true; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; creates = true; break;
    case TRUNCATE_EXISTING:
        if (!writes) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_TRUNC;
        break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    if (reads && writes) flags |= O_RDWR;
    else if (writes) flags |= O_WRONLY;
    else if (reads || creates) flags |= O_RDONLY;
    else flags |= O_PATH;                 // existence only: no rights asked, none needed

    const bool ownerOnly = security == &kOwnerOnly;
    if (ownerOnly) flags |= O_NOFOLLOW;
    // Checked before open, because afterwards a created and an existing file look the same; it
    // decides ERROR_ALREADY_EXISTS below.
    const bool existed = Exists(path);
    const int fd = open(path.c_str(), flags, ownerOnly ? 0600 : 0666);
    if (fd < 0) {
        if (errno == EEXIST) SetLastError(ERROR_FILE_EXISTS);
        else FailPath(path, errno);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // Folders are refused. For an owner-only request that may create, the mode is forced to 0600
    // past the umask, also on an existing file opened with CREATE_ALWAYS or OPEN_ALWAYS.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (ownerOnly && creates && fchmod(fd, 0600) != 0)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                        : ERROR_SUCCESS);
    return handles::Register(std::make_shared<FileObject>(fd, access));
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void*) {
    if (read) *read = 0;
    auto f = handles::FindAs<FileObject>(file);
    if (!f) return FALSE;
    if ((f->access & GENERIC_READ) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    uint8_t* p = static_cast<uint8_t*>(buffer);
    DWORD done = 0;
    // Loops because reads may return fewer bytes than asked. At end of file it succeeds short;
    // e.g. 100 asked with 40 left gives TRUE and 40.
    while (done < toRead) {
        const ssize_t n = ::read(f->fd, p + done, toRead - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetLastError(ERROR_READ_FAULT);
            // Bytes already read are still reported on an error.
            if (read) *read = done;
            return FALSE;
        }
        if (n == 0) break;               // end of file: a short read that succeeds
        done += static_cast<DWORD>(n);
    }
    if (read) *read = done;
    return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, void*) {
    if (written) *written = 0;
    auto f = handles::FindAs<FileObject>(file);
    if (!f) return FALSE;
    if ((f->access & GENERIC_WRITE) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // On failure *written stays 0 even though part of the data may already be in the file.
    if (!WriteAll(f->fd, buffer, toWrite)) {
        SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
        return FALSE;
    }
    if (written) *written = toWrite;
    return TRUE;
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
    auto f = handles::FindAs<FileObject>(file);
    struct stat st;
    if (!f || fstat(f->fd, &st) != 0) {
        if (f) SetLastError(ErrorFromErrno(errno));
        // INVALID_FILE_SIZE is also a valid low part, so success sets ERROR_SUCCESS to let callers
        // tell the two apart.
        return INVALID_FILE_SIZE;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
    auto f = handles::FindAs<FileObject>(file);
    if (!f) return INVALID_SET_FILE_POINTER;
    int whence = SEEK_SET;
    if (method == FILE_CURRENT) whence = SEEK_CUR;
    else if (method == FILE_END) whence = SEEK_END;
    else if (method != FILE_BEGIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // Without a high part the distance is a signed 32-bit value; with one the two make a signed 64-bit value.
    int64_t offset = distance;
    if (distanceHigh)
        offset = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32 |
                                      static_cast<uint32_t>(distance));
    // Both are read first: the SEEK_END call moves the pointer, which is put back to current if
    // the seek is refused.
    const off_t current = lseek(f->fd, 0, SEEK_CUR);
    const off_t end = lseek(f->fd, 0, SEEK_END);
    const int64_t base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? current : end);
    // E.g. FILE_CURRENT at 10 with -20 gives -10: ERROR_NEGATIVE_SEEK, and the pointer stays at
    // 10. Seeking past the end is allowed.
    if (base + offset < 0) {
        lseek(f->fd, current, SEEK_SET);
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    const off_t now = lseek(f->fd, static_cast<off_t>(base + offset), SEEK_SET);
    if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(now) >> 32);
    SetLastError(ERROR_SUCCESS);
    // The low 32 bits are returned; the high part goes back only through distanceHigh.
    return static_cast<DWORD>(now);
}

BOOL MoveFileA(const char* existingName, const char* newName) {
    if (!existingName || !newName || !*existingName || !*newName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const std::string from = ResolvePath(existingName);
    const std::string to = ResolvePath(newName);
    if (!Exists(from)) {
        FailPath(from, ENOENT);
        return FALSE;
    }
    // RENAME_NOREPLACE never overwrites an existing target. EINVAL here means the file system
    // lacks the flag, so the target is checked and a plain rename is used.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
    if (errno == EINVAL && !Exists(to) && rename(from.c_str(), to.c_str()) == 0) return TRUE;   // no NOREPLACE here
    // Any other failure is explained from the target's path.
    if (errno == EEXIST || Exists(to)) SetLastError(ERROR_ALREADY_EXISTS);
    else FailPath(to, errno);
    return FALSE;
}

BOOL DeleteFileA(const char* name) {
    if (!name || !*name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const std::string path = ResolvePath(name);
    if (unlink(path.c_str()) != 0) {
        FailPath(path, errno);
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(const char* name, void*) {
    if (!name || !*name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const std::string path = ResolvePath(name);
    // 0777 before the umask.
    if (mkdir(path.c_str(), 0777) != 0) {
        // ENOENT here means only a missing parent; an existing folder gives EEXIST through
        // ErrorFromErrno.
        if (errno == ENOENT) SetLastError(ERROR_PATH_NOT_FOUND);
        else SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL SetFileAttributesA(const char* name, DWORD attributes) {
    const std::string path = ResolvePath(name);
    struct stat st;
    // Any stat failure is reported as a missing file or folder.
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        FailPath(path, ENOENT);
        return FALSE;
    }
    mode_t mode = st.st_mode & 07777;
    // Setting read-only clears all three write bits; clearing it adds only the owner's, e.g. 0644
    // becomes 0444 and back to 0644. Other attributes are ignored.
    if (attributes & FILE_ATTRIBUTE_READONLY) mode &= ~static_cast<mode_t>(0222);
    else mode |= S_IWUSR;
    if (chmod(path.c_str(), mode) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found) {
    if (!pattern || !*pattern || !found) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string text(pattern);
    std::replace(text.begin(), text.end(), '\\', '/');
    const size_t slash = text.find_last_of('/');
    // Splits at the last slash: "maps\\*.dat" gives folder "maps" and pattern "*.dat", "/x" gives
    // "/" and "x", and no slash searches ".".
    const std::string folderName = slash == std::string::npos ? "." : (slash == 0 ? "/" : text.substr(0, slash));
    const std::string namePattern = slash == std::string::npos ? text : text.substr(slash + 1);
    // Only the folder is resolved on disk; the name part is matched without case by the pattern.
    const std::string folder = ResolvePath(folderName.c_str());

    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<FindObject>();
    while (const dirent* entry = readdir(dir)) {
        // readdir also returns "." and "..", so "*" lists them.
        if (MatchesFindPattern(namePattern, entry->d_name)) search->entries.push_back(DescribeEntry(folder, entry->d_name));
    }
    closedir(dir);
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Sorted without case, with ties broken bytewise, so "A" comes before "a" and both before "B",
    // whatever the directory order.
    std::sort(search->entries.begin(), search->entries.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
        const int c = CompareNoCase(a.cFileName, b.cFileName);
        return c != 0 ? c < 0 : std::strcmp(a.cFileName, b.cFileName) < 0;
    });
    *found = search->entries[0];
    search->next = 1;
    SetLastError(ERROR_SUCCESS);
    // The handle owns the whole list; FindNextFileA steps through it until ERROR_NO_MORE_FILES.
    return handles::Register(std::move(search));
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found) {
    auto s = handles::FindAs<FindObject>(search);
    if (!s) return FALSE;
    if (s->next >= s->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *found = s->entries[s->next++];
    return TRUE;
}

BOOL FindClose(HANDLE search) {
    // Only search handles are accepted, so FindClose cannot close a file handle.
    if (!handles::FindAs<FindObject>(search)) return FALSE;
    return CloseHandle(search);
}

bool ReadWholeFile(const char* name, std::vector<uint8_t>& out) {
    out.clear();
    const std::string path = ResolvePath(name);
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        FailPath(path, errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // The size only presizes the buffer: reading goes on to end of file, so a file reporting size
    // 0 is still read whole.
    out.reserve(static_cast<size_t>(st.st_size));
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            out.clear();
            SetLastError(ERROR_READ_FAULT);
            return false;
        }
        if (n == 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    close(fd);
    return true;
}

bool WriteFileReplacing(const char* name, const void* data, size_t size) {
    const std::string path = ResolvePath(name);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    bool keepMode = false;
    mode_t mode = 0;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        // An existing folder or read-only file is refused, since rename needs only the folder's
        // write right and would replace it anyway.
        if (S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        keepMode = true;
        mode = st.st_mode & 07777;
    }
    static std::atomic<unsigned> s_serial{0};
    // E.g. "<path>.tmp1234-0": unique per process and call, and in the same folder, so the rename
    // stays on one file system and replaces the file in one step.
    const std::string temp = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(s_serial++);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        FailPath(path, errno);
        return false;
    }
    // The old mode is carried over; a new file gets 0666 less the umask. fsync before rename
    // leaves either the old content or all of the new at the path.
    const bool written = WriteAll(fd, data, size) && (!keepMode || fchmod(fd, mode) == 0) && fsync(fd) == 0;
    // Saved before close can change errno.
    const int writeErr = errno;
    if (close(fd) != 0 || !written || rename(temp.c_str(), path.c_str()) != 0) {
        // A write-stage failure maps the saved errno to disk full or write fault; a close or
        // rename failure uses the current errno. The temporary file is removed, and the old file
        // is untouched.
        SetLastError(written ? ErrorFromErrno(errno) : (writeErr == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT));
        unlink(temp.c_str());
        return false;
    }
    return true;
}

bool WriteFileReplacing(const char* name, const std::vector<uint8_t>& bytes) {
    return WriteFileReplacing(name, bytes.data(), bytes.size());
}

FILE* OpenFile(const char* name, const char* mode) {
    if (!name || !*name || !mode) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    // Resolved like every other name, so backslashes and case are handled here too.
    const std::string path = ResolvePath(name);
    FILE* f = std::fopen(path.c_str(), (std::string(mode) + "e").c_str());   // not inherited by started programs
    if (!f) FailPath(path, errno);
    return f;
}

} // namespace plat
