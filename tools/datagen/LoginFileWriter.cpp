/*
 * Builds login files: the "PLVM" tag, version and method words, then the user and the password,
 * each after a one-byte length. InvertedBytes maps each byte b to 255 - b.
 */
#include "tools/datagen/LoginFileWriter.h"

#include "platform/core/ByteIO.h"

#include <cstring>

namespace datagen {

std::vector<uint8_t> LoginFileBytes(const LoginFile& file) {
    plat::ByteWriter w;
    w.Bytes("PLVM", 4);
    w.U32(file.version);
    w.U32(file.method);
    // A negative length writes the real size; any other value is written as given, so the length
    // byte can disagree with the bytes that follow it.
    w.U8(static_cast<uint8_t>(file.userLength < 0 ? file.user.size() : static_cast<size_t>(file.userLength)));
    w.Bytes(file.user.data(), file.user.size());
    w.U8(static_cast<uint8_t>(file.passwordLength < 0 ? file.password.size()
                                                      : static_cast<size_t>(file.passwordLength)));
    w.Bytes(file.password.data(), file.password.size());
    return w.Data();
}

std::vector<uint8_t> InvertedBytes(const char* text) {
    std::vector<uint8_t> out(reinterpret_cast<const uint8_t*>(text),
                             reinterpret_cast<const uint8_t*>(text) + std::strlen(text));
    // For example 'A' (65) becomes 190, and applying the inversion twice gives the original bytes
    // back.
    for (uint8_t& b : out) b = static_cast<uint8_t>(255 - b);
    return out;
}

} // namespace datagen
