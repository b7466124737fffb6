#pragma once
#include "client/frontend/UIEvent.h"
#include "gui/GUITextBox.h"
#include "RecordingUIHost.h"
#include "UIEventFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Calls = std::vector<std::string>;

// One event on a window the opener shows, and the calls it makes.
struct ControlCase {
    const char* what;
    std::function<void(CMVL_UIEvent&)> open;
    uint32_t id;
    int32_t kind;
    Calls calls;
};

// The controller on the datagen game project after a world entry, with a recording host.
class UIEventHudTest : public UIEventTest {
protected:
    void SetUp() override {
        UIEventTest::SetUp();
        m_host.AttachTo(m_ui);
        m_ui.ResetGameUI();
        m_host.Take();
    }
    void Event(uint32_t id, int32_t kind, int32_t word = 0) {
        int32_t data[2] = {word, 0};
        m_ui.OnEvent(id, kind, data, nullptr);
    }
    void Click(uint32_t id) { Event(id, CMVL_UIEvent::kEvClick); }
    void Key(int32_t key) { Event(946, CMVL_UIEvent::kEvKey, key); }
    // Types the line into the emptied chat entry box and sends it with enter.
    void Send(const std::u16string& line) {
        Entry().Clear();
        for (char16_t ch : line) Event(946, CMVL_UIEvent::kEvChar, ch);
        Key(13);
    }
    CGUITextBox& Entry() { return Object<CGUITextBox>(946); }
    // The calls one event makes on the window the opener shows; its word is 27 (escape, or a list tag).
    Calls Control(const std::function<void(CMVL_UIEvent&)>& open, uint32_t id, int32_t kind) {
        open(m_ui);
        m_host.Take();
        Event(id, kind, 27);
        return m_host.Take();
    }
    void CheckControls(const std::vector<ControlCase>& cases) {
        for (const ControlCase& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(Control(c.open, c.id, c.kind), c.calls);
        }
    }

    RecordingUIHost m_host;
};
