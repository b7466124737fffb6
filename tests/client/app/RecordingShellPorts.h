/*
 * A test double for the shell. It implements the shell UI port and, through RecordingWorldPort,
 * the in-world one, and logs each call through Record with its numeric arguments. Text passes
 * through plain fields instead. GetObjectTextA hands out entryText for any box id, and AddInfoLine
 * keeps each line's text in infoLines while its log line keeps only colour and flags.
 */
#pragma once
#include "tests/client/RecordingWorldPort.h"
#include "client/app/MVL_ShellPorts.h"

#include <cstring>
#include <string>
#include <vector>

// The shell's ports of the UI controller and the in-world side, each call recorded as one line; the entry
// box's text and the information lines are kept as 8-bit text.
class RecordingShellPorts : public CMVL_ShellUIPort, public RecordingWorldPort {
public:
    std::string entryText;                   // what GetObjectTextA finds in any box
    std::vector<std::string> infoLines;

    void ShowMessage(int32_t show, uint32_t textId, uint32_t value1, uint32_t value2, int32_t ok) override {
        Record("ShowMessage", show, textId, value1, value2, ok);
    }
    void ShowWaitBox(int32_t show, uint32_t textId, uint8_t count, const uint32_t*, int32_t cancel) override {
        // The id array is not read, so only the count appears in the log.
        Record("ShowWaitBox", show, textId, count, cancel);
    }
    void ShowQuestion(int32_t show, uint32_t textId, uint8_t count, const uint32_t*) override {
        Record("ShowQuestion", show, textId, count);
    }
    void ShowAmountDialog(int32_t show) override { Record("ShowAmountDialog", show); }
    void ShowQuantityDialog(int32_t show) override { Record("ShowQuantityDialog", show); }
    void PlaceBeside(uint32_t window, uint32_t anchor) override { Record("PlaceBeside", window, anchor); }
    void SetObjectEnabled(uint32_t id, int32_t enabled) override { Record("SetObjectEnabled", id, enabled); }
    void GetObjectTextA(uint32_t id, int32_t scrolling, char* buffer, int32_t size) override {
        Record("GetObjectTextA", id, scrolling, size);
        // Writes nothing for a size of zero or less, because no room is left even for the
        // terminator.
        if (size <= 0) return;
        // Copies at most size - 1 characters and then the terminator. With entryText "hello" and
        // size 4 the buffer gets "hel".
        const size_t n = entryText.size() < static_cast<size_t>(size - 1) ? entryText.size() : size - 1;
        std::memcpy(buffer, entryText.data(), n);
        buffer[n] = '\0';
    }
    void AddInfoLine(const char16_t* text, int32_t length, uint32_t colour, int32_t click, int32_t clear,
                     int32_t end) override {
        std::string line;
        // Each 16-bit unit is narrowed to a char, one per unit, for length units.
        for (int32_t i = 0; i < length; ++i) line.push_back(static_cast<char>(text[i]));
        infoLines.push_back(line);
        Record("AddInfoLine", colour, click, clear, end);
    }
    void SetFocus(uint32_t id) override { Record("SetFocus", id); }
    void SetTooltipsEnabled(int32_t on) override { Record("SetTooltipsEnabled", on); }
    void SetTooltipDelay(uint32_t ms) override { Record("SetTooltipDelay", ms); }
};
