#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Per-user data protection, in the role of CryptProtectData: data sealed so that only the same user account
// can open it again. It is an authenticated secret box (XSalsa20-Poly1305) under a key of 32 random bytes
// kept in the user's own key file, "<config>/morvalen/login.key", where <config> is $XDG_CONFIG_HOME, else
// ~/.config. The folder is made 0700 and the key file 0600, created exclusively and never opened through a
// symbolic link; a key file that is not the user's, or that others may read or write, is refused.
namespace plat {

inline constexpr size_t kProtectNonceBytes = 24;
inline constexpr size_t kProtectTagBytes = 16;
inline constexpr size_t kProtectOverhead = kProtectNonceBytes + kProtectTagBytes;

// The blob: the nonce, then the sealed data with its tag (size + kProtectOverhead bytes). The key file is made
// when there is none. False when no key can be had.
bool CryptProtectData(const uint8_t* data, size_t size, std::vector<uint8_t>& blob);
// False for a blob that was changed, sealed under another key, or when the key file is missing or refused.
bool CryptUnprotectData(const uint8_t* blob, size_t size, std::vector<uint8_t>& data);
// The key file's path as the two calls use it ("" without a home folder).
std::string ProtectionKeyPath();

} // namespace plat
