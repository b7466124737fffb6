// World address texts come from the world list the server sends, passwords from the login screen: whatever
// the bytes, the readers stay inside the text, the hash is 13 characters of the alphabet behind the salt
// (none for an empty password) and the name check refuses exactly the four characters.
#include "client/app/LoginTexts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "FuzzSeeds.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool InAlphabet(char c) {
    return c == '.' || c == '/' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly sized and terminated at the first zero byte: nothing behind it to lean on.
    const size_t length = strnlen(reinterpret_cast<const char*>(data), size);
    std::vector<char> text(data, data + length);
    text.push_back('\0');

    const uint32_t address = ParseDottedAddress(text.data());
    const std::string firstPart(text.data(), std::min<size_t>(length, 255));
    if (firstPart.find_first_of("0123456789") == std::string::npos) Check(address == 0);

    char hash[14];
    HashPassword(text.data(), hash);
    Check(hash[13] == '\0');
    if (length == 0) {
        Check(hash[0] == '\0');
    } else {
        Check(hash[0] == text[0] && hash[1] == (length > 1 ? text[1] : text[0]));
        for (int i = 2; i < 13; ++i) Check(InAlphabet(hash[i]));
    }

    const bool refused = std::strpbrk(text.data(), " \"%'") != nullptr;
    Check(IsValidName(text.data(), "") == (refused ? 0 : 1));
    Check(IsValidName("", text.data()) == (refused ? 0 : 1));
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* text : {"10.0.0.7", "192.168.1.20\n", "300.-1.99999999999.4", "!pass word", "x"}) {
        seeds.emplace_back(text, text + std::strlen(text));
    }
    return seeds;
}
