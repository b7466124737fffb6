#pragma once
#include <cstdint>

// The sale price typed into the quantity dialog: leading blanks skipped, an optional sign, then decimal
// digits up to the first other character; no digits give 0, a negative price 0, and a run of digits past
// 2147483647 stays at 2147483647. Reads at most `size` bytes and stops at a terminator.
uint32_t ParseAuctionPrice(const char* text, uint32_t size);
