#pragma once
#include <cstddef>
#include <cstdint>

// File-name parts of data paths. Every output is terminated and cut to its size.

// The part after the last '\\', '/' or ':' (a separator at the very start does not count, so "\\file" is
// copied whole); the whole path when there is none. Returns 1.
int32_t GetFileName(const char* path, char* out, size_t outSize);

// The characters after the last '.' that is not the first character (folders are not looked at, so
// "dir.d\\file" gives "d\\file"). With no such dot out is left as it was: callers clear it first.
void GetFileExt(const char* path, char* out, size_t outSize);

// Replaces what follows the last '.' that is not the first character with ext (given without the dot), in
// place, within pathSize bytes. A path with no such dot is left as it is: no extension is added.
void SetFileExt(char* path, size_t pathSize, const char* ext);
