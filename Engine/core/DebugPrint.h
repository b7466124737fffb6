#pragma once

// printf-style line to the debugger output (plat::OutputDebugStringA); the text is cut to 1023 characters.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
