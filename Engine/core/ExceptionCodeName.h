#pragma once
#include <cstdint>

// The constant name of a Windows exception code ("STATUS_ACCESS_VIOLATION"), or "Unknown Exception".
const char* ExceptionCodeName(uint32_t code);
