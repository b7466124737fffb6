#pragma once
#include <cstdint>
#include <vector>

namespace datagen {

// "login.dat" as given: the magic "PLVM", the version and method words, then each text's length byte and its
// encoded bytes, written as they are (a test chooses lengths and bytes that a client would not write).
struct LoginFile {
    uint32_t version = 1;
    uint32_t method = 1;
    std::vector<uint8_t> user;               // already encoded
    std::vector<uint8_t> password;           // already encoded
    int32_t userLength = -1;                 // the length byte; -1: the size of `user`
    int32_t passwordLength = -1;
};
std::vector<uint8_t> LoginFileBytes(const LoginFile& file);

// Each byte b as 255 - b: the inverted method's encoding.
std::vector<uint8_t> InvertedBytes(const char* text);

} // namespace datagen
