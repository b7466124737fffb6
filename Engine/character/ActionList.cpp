#include "Engine/character/ActionList.h"

#include "Engine/core/TextUtils.h"
#include "Engine/core/TextWords.h"
#include "Engine/core/Tokenizer.h"

#include <cstring>
#include <utility>

namespace {

// The longest action line kept; the rest of a longer line is passed over.
constexpr size_t kLineSize = 1024;

// The words of a text from an offset, as the file readers walk them.
class WordCursor {
public:
    WordCursor(const char* text, size_t size) : m_text(text), m_size(text ? size : 0) {}

    bool Next() {
        if (m_offset >= m_size) return false;
        const size_t step = NextToken(m_text + m_offset, m_word, sizeof m_word, m_size - m_offset);
        if (step == 0) {
            m_offset = m_size;
            return false;
        }
        m_offset += step;
        return true;
    }
    // The rest of the current line (through its CR LF) into line.
    void RestOfLine(char* line, size_t lineSize) {
        line[0] = '\0';
        if (m_offset < m_size) m_offset += ReadLine(m_text + m_offset, line, lineSize, m_size - m_offset);
    }
    const char* Word() const { return m_word; }
    bool Is(const char* word) const { return CompareNoCase(m_word, word) == 0; }
    bool IsNumber() const { return IsNumeric(m_word) != 0; }

private:
    const char* m_text;
    size_t m_size;
    size_t m_offset = 0;
    char m_word[kTokenBufferSize] = {};
};

// One action line; an empty action when the line does not hold a count, its indices (the first ten
// numbers) and, when a blend flag is given, an effect-id word after it.
CZPH_Action ReadAction(const char* line) {
    WordCursor words(line, std::strlen(line));
    CZPH_Action action;
    if (!words.Next() || !words.IsNumber()) return {};
    const int32_t count = LeadingInt(words.Word());
    if (count <= 0) return {};
    for (int32_t i = 0; i < count; ++i) {
        if (!words.Next()) return {};
        if (i >= CZPH_Action::kMaxAnims) continue;
        if (!words.IsNumber()) return {};
        action.anims[i] = LeadingInt(words.Word());
    }
    action.count = count < CZPH_Action::kMaxAnims ? count : CZPH_Action::kMaxAnims;
    if (!words.Next() || !words.IsNumber()) return action;
    const int32_t blend = LeadingInt(words.Word());
    if (!words.Next()) return {};
    action.blend = blend;
    if (words.IsNumber()) action.vfx = LeadingInt(words.Word());
    return action;
}

// A mode from after its "mode" word to its ")" or the end of the text.
CZPH_ActionMode ReadMode(WordCursor& words) {
    CZPH_ActionMode mode;
    bool open = false;
    while (words.Next()) {
        if (!open) {
            open = words.Is("(");
            continue;
        }
        if (words.Is(")")) break;
        if (!words.Is("action")) continue;
        char line[kLineSize];
        words.RestOfLine(line, sizeof line);
        mode.actions.push_back(ReadAction(line));
    }
    return mode;
}

} // namespace

plat::HRESULT ParseActionList(const char* text, size_t size, CZPH_ActionListFile& out) {
    WordCursor words(text, size);
    CZPH_ActionListFile file;
    file.defaultVfx = out.defaultVfx;
    while (words.Next()) {
        if (words.Is("vfx")) {
            if (!words.Next()) return plat::E_FAIL;
            if (!words.IsNumber()) break;
            file.defaultVfx = LeadingInt(words.Word());
        } else if (words.Is("mode")) {
            file.modes.push_back(ReadMode(words));
        }
    }
    out = std::move(file);
    return plat::S_OK;
}

void ParseAnimOffsets(const char* text, size_t size, std::vector<Vector3>& offsets) {
    WordCursor words(text, size);
    for (;;) {
        char group[4][kTokenBufferSize];
        bool numbers = true;
        for (char* word : group) {
            if (!words.Next()) return;
            std::memcpy(word, words.Word(), kTokenBufferSize);
            numbers = numbers && words.IsNumber();
        }
        if (!numbers) continue;
        const int32_t n = LeadingInt(group[0]);
        if (n < 0 || static_cast<size_t>(n) >= offsets.size()) continue;
        offsets[static_cast<size_t>(n)] = Vector3(LeadingFloat(group[1]), LeadingFloat(group[2]), LeadingFloat(group[3]));
    }
}
