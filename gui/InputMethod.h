#pragma once
#include "gui/PhoneticTable.h"

#include <cstdint>
#include <string>

class CGUIEventHandler;
class CGUIObject;
class CGUITextBox;
class CZPH_FileLocator;
class CZPH_LogWriter;

// The client's phonetic composer for Chinese text: while switched on, letters typed into a text box collect
// as a key of up to six letters, the table's matching characters are offered eight to a page in a candidate
// box, and a digit or the space bar puts the chosen one into the box. It starts switched off and without a
// table; the text boxes use it only while it is on.
class CMVL_InputMethod {
public:
    static constexpr size_t kMaxKey = PhoneticTable::kMaxKey;
    static constexpr int32_t kPageSize = 8;

    // A typed character for the target (a text box or scrolling text box); non-zero when it was taken.
    int32_t OnKey(char16_t ch, CGUIObject* target);
    // Drops the key's last letter and looks up again: 1; 0 without a key.
    int32_t Backspace();
    // Forgets the key, the candidates, the page and the target, and empties the key and candidate boxes.
    void Cancel();
    void SetMode(int32_t ignored, uint8_t mode);
    // The composer's window (a child of the root, brought to the front on each key) and its two text boxes,
    // found through the GUI link.
    void BindBoxes(uint32_t windowId, uint32_t keyBoxId, uint32_t candidateBoxId);
    void SetGuiLink(CGUIEventHandler* handler) { m_link = handler; }
    uint8_t IsOn() const { return m_on; }
    void SetOn(uint8_t on) { m_on = on; }
    // Whether a key is being composed.
    int32_t IsComposing() const { return m_key.empty() ? 0 : 1; }
    bool LoadTable(const char* name, CZPH_FileLocator& locator, CZPH_LogWriter* log) {
        return m_table.Load(name, locator, log);
    }
    void FreeTable() { m_table.Free(); }

    const std::u16string& GetKey() const { return m_key; }
    int32_t GetCandidateCount() const { return static_cast<int32_t>(m_candidates.size()); }
    int32_t GetPage() const { return m_page; }

private:
    void LookUp();
    void ShowPage();
    void Choose(int32_t d);
    void Insert(char16_t ch);
    static void Show(CGUITextBox* box, const std::u16string& text);

    std::u16string m_key;
    int32_t m_page = 0;
    CGUIEventHandler* m_link = nullptr;
    uint8_t m_mode = PhoneticTable::kPrefix;
    PhoneticTable m_table;
    std::u16string m_candidates;
    CGUIObject* m_target = nullptr;
    CGUITextBox* m_keyBox = nullptr;
    CGUITextBox* m_candidateBox = nullptr;
    uint32_t m_windowId = 0;
    bool m_windowBound = false;
    uint8_t m_on = 0;
};
