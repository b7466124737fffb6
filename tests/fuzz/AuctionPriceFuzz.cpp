// The sale price comes from an entry box the player types into and the world address from the server's world
// list: whatever the bytes, the price reader stays inside its size, agrees with the C library's saturating
// conversion held to 0..2147483647, and the address reader stays inside its terminated text.
#include "client/app/AuctionPrice.h"
#include "client/app/LoginTexts.h"

#include <cerrno>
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

uint32_t ReferencePrice(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value < 0) return 0;
    return value > 2147483647LL ? 2147483647u : static_cast<uint32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A buffer of exactly the input's bytes, without a terminator: the size is the only bound.
    std::vector<char> exact(data, data + size);
    const uint32_t price = ParseAuctionPrice(exact.data(), static_cast<uint32_t>(exact.size()));
    const std::string text(exact.data(), size == 0 ? 0 : strnlen(exact.data(), size));
    Check(price == ReferencePrice(text));

    ParseDottedAddress(text.c_str());
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* text : {"12", "-5", "12abc", " +999999999999", "2147483648", "10.0.0.7", "\t7"}) {
        seeds.emplace_back(text, text + std::strlen(text));
    }
    return seeds;
}
