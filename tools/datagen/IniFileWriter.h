#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// Builds an INI file line by line, in the order the calls come: comments, sections, keys. Lines end in
// "\r\n" as the client's own files do.
class IniFileWriter {
public:
    IniFileWriter& Comment(const std::string& text);              // "; text"
    IniFileWriter& Section(const std::string& name);              // "[name]"
    IniFileWriter& Key(const std::string& key, const std::string& value);
    IniFileWriter& Key(const std::string& key, int64_t value);
    IniFileWriter& Line(const std::string& raw);                  // any line, as given

    const std::string& Text() const { return m_text; }
    bool Save(const std::string& path) const;

private:
    std::string m_text;
};

} // namespace datagen
