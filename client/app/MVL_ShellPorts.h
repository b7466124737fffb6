#pragma once
#include <cstdint>

// What the login flow, the auction window's actions and the option setters ask of the UI controller beyond the
// protocol's port: the message and wait boxes, the amount and quantity dialogs, the information box and the focus.
class CMVL_ShellUIPort {
public:
    virtual ~CMVL_ShellUIPort() = default;

    // The message box with text id formatted with the two values; the OK button shown when okButton is 1.
    virtual void ShowMessage(int32_t show, uint32_t textId, uint32_t value1, uint32_t value2, int32_t okButton) = 0;
    // The menu wait box with text id formatted with count values; its cancel button enabled by the last argument.
    virtual void ShowWaitBox(int32_t show, uint32_t textId, uint8_t count, const uint32_t* values,
                             int32_t cancelEnabled) = 0;
    // The yes/no question with text id formatted with count values; its buttons post the prepared replies.
    virtual void ShowQuestion(int32_t show, uint32_t textId, uint8_t count, const uint32_t* values) = 0;
    virtual void ShowAmountDialog(int32_t show) = 0;
    // Hiding also empties its entry box 772.
    virtual void ShowQuantityDialog(int32_t show) = 0;
    virtual void PlaceBeside(uint32_t windowId, uint32_t anchorId) = 0;
    virtual void SetObjectEnabled(uint32_t id, int32_t enabled) = 0;
    // At most size - 1 bytes of the box's text, then 0.
    virtual void GetObjectTextA(uint32_t id, int32_t scrolling, char* buffer, int32_t size) = 0;
    virtual void AddInfoLine(const char16_t* text, int32_t length, uint32_t colour, int32_t clickValue,
                             int32_t clearFirst, int32_t endLine) = 0;
    virtual void SetFocus(uint32_t id) = 0;
    virtual void SetTooltipsEnabled(int32_t on) = 0;
    virtual void SetTooltipDelay(uint32_t milliseconds) = 0;
};
