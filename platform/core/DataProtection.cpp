/*
 * Seals and opens byte blobs with a libsodium secret box under a per-user key held in a file. Key
 * finds the configuration folder, checks that the application folder is a real folder owned by the
 * user, and then reads the key file or, when asked, creates it. CryptProtectData may create the
 * key, while CryptUnprotectData never does, so opening cannot make a new key that would fail on
 * every older blob. The key lives on the stack only for one call and is zeroed afterwards.
 */
#include "platform/core/DataProtection.h"

#include <sodium.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr const char* kFolder = "morvalen";
constexpr const char* kKeyFile = "login.key";
// These tie the header's sizes to libsodium's, so the blob layout the header gives stays true.
static_assert(kProtectNonceBytes == crypto_secretbox_NONCEBYTES);
static_assert(kProtectTagBytes == crypto_secretbox_MACBYTES);

std::string ConfigBase() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when absolute; otherwise $HOME/.config is used, and without HOME
    // the empty result makes every key request fail.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    return home && home[0] ? std::string(home) + "/.config" : std::string();
}

// A folder of the user's own, made 0700 when missing; a link, another owner or rights for others refuse it.
bool OwnFolder(const std::string& path, bool create) {
    // EEXIST is tolerated and lstat then decides: it does not follow a link, so a symbolic link in
    // place of the folder fails S_ISDIR.
    if (create && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    return true;
}

bool ReadKey(const std::string& path, unsigned char key[crypto_secretbox_KEYBYTES]) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Only a regular file owned by the effective user, with no group or other bits and exactly the
    // key's length, is read; O_NOFOLLOW refuses a symbolic link.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
              st.st_size == static_cast<off_t>(crypto_secretbox_KEYBYTES);
    ok = ok && read(fd, key, crypto_secretbox_KEYBYTES) == static_cast<ssize_t>(crypto_secretbox_KEYBYTES);
    close(fd);
    return ok;
}

// The key, made into a new key file when asked and there is none.
bool Key(unsigned char key[crypto_secretbox_KEYBYTES], bool create) {
    if (sodium_init() < 0) return false;
    const std::string base = ConfigBase();
    if (base.empty()) return false;
    const std::string folder = base + "/" + kFolder;
    // The result is ignored: OwnFolder below decides whether the folder can be used.
    if (create) mkdir(base.c_str(), 0700);
    if (!OwnFolder(folder, create)) return false;
    const std::string path = folder + "/" + kKeyFile;
    if (ReadKey(path, key)) return true;
    if (!create) return false;
    // O_EXCL keeps two racing processes from both writing a key; the one that loses gets EEXIST
    // and reads the winner's file.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST && ReadKey(path, key);   // made meanwhile, or a file refused above
    crypto_secretbox_keygen(key);
    // fchmod sets exactly 0600 whatever the umask left. fsync puts the key on disk before anything
    // sealed under it can be stored.
    const bool written = fchmod(fd, 0600) == 0 &&
                         write(fd, key, crypto_secretbox_KEYBYTES) == static_cast<ssize_t>(crypto_secretbox_KEYBYTES) &&
                         fsync(fd) == 0;
    close(fd);
    // A short or unwritten file would be refused by ReadKey and block every later O_EXCL create,
    // so it is removed and the next call makes a fresh key.
    if (!written) {
        unlink(path.c_str());
        sodium_memzero(key, crypto_secretbox_KEYBYTES);
    }
    return written;
}

} // namespace

std::string ProtectionKeyPath() {
    const std::string base = ConfigBase();
    return base.empty() ? std::string() : base + "/" + kFolder + "/" + kKeyFile;
}

bool CryptProtectData(const uint8_t* data, size_t size, std::vector<uint8_t>& blob) {
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!Key(key, true)) return false;
    // E.g. 10 bytes of data give a 50-byte blob: 24 of random nonce first, then 26 of sealed data
    // and tag.
    blob.assign(kProtectOverhead + size, 0);
    randombytes_buf(blob.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(blob.data() + crypto_secretbox_NONCEBYTES, data, size, blob.data(), key);
    sodium_memzero(key, sizeof key);
    return true;
}

bool CryptUnprotectData(const uint8_t* blob, size_t size, std::vector<uint8_t>& data) {
    data.clear();
    // A blob shorter than 40 bytes cannot hold a nonce and a tag.
    if (size < kProtectOverhead) return false;
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!Key(key, false)) return false;
    data.assign(size - kProtectOverhead, 0);
    // The sealed part starts after the nonce and includes the tag; a failed tag check leaves data
    // empty.
    const int opened = crypto_secretbox_open_easy(data.data(), blob + crypto_secretbox_NONCEBYTES,
                                                  size - crypto_secretbox_NONCEBYTES, blob, key);
    sodium_memzero(key, sizeof key);
    if (opened != 0) {
        data.clear();
        return false;
    }
    return true;
}

} // namespace plat
