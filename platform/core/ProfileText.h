#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The text side of the profile functions (platform/core/Profile.h), on a file's bytes in memory.
namespace plat::profile {

// The value of the first key of that name in the first section of that name, trimmed and unquoted;
// nothing when the section or the key is missing.
std::optional<std::string> FindValue(std::string_view text, std::string_view section, std::string_view key);

// A value as GetPrivateProfileIntA reads it: its leading decimal digits with an optional sign, wrapping at
// 32 bits, 0 without digits.
uint32_t ParseInt(std::string_view value);

// The text with the key set to the value, every other byte kept, as WritePrivateProfileStringA writes it.
std::string SetValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value);

} // namespace plat::profile
