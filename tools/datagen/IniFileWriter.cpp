/*
 * Accumulates INI text in m_text. Each builder call formats a single line and goes through Line,
 * which appends CRLF and returns the writer so calls chain. Save writes the whole text with
 * plat::WriteFileReplacing and returns its result.
 */
#include "tools/datagen/IniFileWriter.h"

#include "platform/core/Files.h"

namespace datagen {

IniFileWriter& IniFileWriter::Comment(const std::string& text) { return Line("; " + text); }
IniFileWriter& IniFileWriter::Section(const std::string& name) { return Line("[" + name + "]"); }
IniFileWriter& IniFileWriter::Key(const std::string& key, const std::string& value) { return Line(key + "=" + value); }
// The integer form writes the decimal text, with a leading minus for negatives.
IniFileWriter& IniFileWriter::Key(const std::string& key, int64_t value) { return Key(key, std::to_string(value)); }

IniFileWriter& IniFileWriter::Line(const std::string& raw) {
    m_text += raw;
    m_text += "\r\n";
    return *this;
}

bool IniFileWriter::Save(const std::string& path) const {
    return plat::WriteFileReplacing(path.c_str(), m_text.data(), m_text.size());
}

} // namespace datagen
