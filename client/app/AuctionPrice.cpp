/*
 * Parses a typed price with saturation at kMaxPrice.
 */
#include "client/app/AuctionPrice.h"

namespace {

constexpr uint32_t kMaxPrice = 2147483647u;

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

uint32_t ParseAuctionPrice(const char* text, uint32_t size) {
    uint32_t i = 0;
    while (i < size && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint32_t price = 0;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint32_t digit = static_cast<uint32_t>(text[i] - '0');
        // The test keeps price × 10 + digit within range. For example, 214748364 with digit 8
        // exceeds 214748363 and saturates, while digit 7 gives 2147483647.
        price = price > (kMaxPrice - digit) / 10 ? kMaxPrice : price * 10 + digit;
    }
    return negative ? 0 : price;
}
