#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// A file's text split into its sections and keys once, for a reader that looks up many values: every
// lookup then costs the same however long the file is, and answers as FindValue does on the text.
class Document {
public:
    explicit Document(std::string_view text);

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // The names of the keys Find sees in the section, each once, in the order of the lines that give them.
    const std::vector<std::string>& Keys(std::string_view section) const;

private:
    struct Section {
        std::vector<std::string> keys;
        std::unordered_map<std::string, std::string> values;   // by the key's lower-case name
    };
    const Section* SectionOf(std::string_view name) const;

    std::unordered_map<std::string, Section> m_sections;       // the first of each name, by its lower-case name
};

} // namespace plat::profile
