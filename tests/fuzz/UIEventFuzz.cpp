// Random operations of the UI controller with random ids, values and texts on the datagen game and menu
// projects, with a project loaded and attached again in between and the resets, screens and toggles run on
// whichever is loaded: nothing reads a deleted tree through the id cache or the highlight slots, and no
// operation writes past its box or buffer.
#include "client/app/MVL_Game.h"
#include "client/frontend/UIEvent.h"
#include "Engine/core/MathLib.h"
#include "gui/GUIObject.h"
#include "gui/GUIProject.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Clock.h"
#include "tests/client/frontend/RecordingUIHost.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "FuzzSeeds.h"

namespace {

// Aborting makes the fuzzer report any broken invariant as a crash; every check in this file goes
// through here.
void Check(bool ok) {
    if (!ok) std::abort();
}

// Every event id of the tree below the object, depth first.
void CollectIds(CGUIObject& object, std::vector<uint32_t>& ids) {
    // Each child's id is pushed before its own subtree is walked, so a parent's id precedes its
    // descendants'. The starting object's own id is not collected.
    object.GetChildList().ForEach([&](CGUIObject* child) {
        ids.push_back(child->GetEventId());
        CollectIds(*child, ids);
    });
}


std::filesystem::path g_folder;

void RemoveDataFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during process exit.
    std::filesystem::remove_all(g_folder, ec);
}

// A working folder with the project and its font list, made once per process and removed at its exit.
void EnterDataFolder() {
    // The lambda runs only on the first call, so the folder, the change of working directory and
    // the atexit hook happen once per process.
    static const bool entered = [] {
        // The process id in the name keeps parallel fuzzing processes out of each other's folders.
        g_folder = std::filesystem::temp_directory_path() / ("mvl-uievent-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(g_folder);
        // The projects and font list are written and loaded by bare relative names, so the working
        // directory must be this folder first.
        std::filesystem::current_path(g_folder);
        std::atexit(RemoveDataFolder);
        for (const char* name : {"game.prj", "menu.prj"}) {
            const std::vector<uint8_t> bytes = name[0] == 'g' ? datagen::GameUIProject(800) : datagen::MenuUIProject(800);
            std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
        }
        std::ofstream("FontList.dat") << datagen::FontListText({{0, "DejaVu Sans"}});
        return true;
    }();
    Check(entered);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterDataFolder();
    // The clock starts 4096 below 2^32, so case 18's advances of up to 65535 per record carry the
    // time past that mark within one input.
    plat::DrivenClock clock(0xFFFFF000u);
    // Loading costs fonts and a drawing context, so one project serves every input; each input starts on a
    // fresh controller, and loads again when it asks.
    // Kept to the process's end: its fonts must not outlive the text library, which ends at exit.
    static CGUIProject& project = *new CGUIProject;
    // If the first load fails, every later input aborts at the check below, not only the first
    // one.
    static const bool loaded = project.Load("game.prj", nullptr, nullptr, 2) == 1;
    Check(loaded);
    // The game project's ids, the menu project's (all below 200) and two neither has.
    static const std::vector<uint32_t> ids = [] {
        // 4000 and 65535 are ids that neither project has, 0 to 199 cover the menu project, and
        // the game tree's ids follow. An index i below 202 therefore maps to id i - 2; for
        // example, index 100 gives id 98.
        std::vector<uint32_t> all = {4000, 65535};
        for (uint32_t id = 0; id < 200; ++id) all.push_back(id);
        // The list is collected once, from the first load; reloads in case 21 never rebuild it.
        CollectIds(*project.GetRoot(), all);
        return all;
    }();
    static CMVL_Game& game = *new CMVL_Game;
    // Saved window positions on the shared game object are cleared for each input, so one input's
    // placements don't carry into the next.
    for (auto& column : game.m_data.m_windowLayout.positions)
        for (MVL_WindowPosition& p : column) p = {};
    RecordingUIHost host;   // screen, margins and pointer set by the input
    CMVL_UIEvent ui;
    ui.SetOwner(&game);
    host.AttachTo(ui);
    ui.AttachProject(&project);
    plat::ByteReader in(data, size);
    constexpr int32_t kTextUnits = 300;
    char16_t text[kTextUnits];
    char narrow[kTextUnits];
    // Each record is at least five bytes (op, 16-bit id index, 16-bit value); its text bytes
    // follow and may be cut short.
    while (in.Remaining() >= 5) {
        const uint8_t op = in.U8();
        const uint32_t id = ids[in.U16() % ids.size()];
        // The value is sign-extended, so it runs from -32768 to 32767 and the shifts below are
        // arithmetic. For example, 0xFE00 gives -512, and -512 >> 8 is -2.
        const int32_t value = static_cast<int16_t>(in.U16());
        // n is the value's low byte, 0 to 255, always below kTextUnits. A negative value still
        // gives 0 to 255: -512 & 0xFF is 0.
        const int32_t n = value & 0xFF;
        // Each text unit takes one input byte, widened; once the input runs out the remaining
        // units are 'a', so the reader is never overrun.
        for (int32_t i = 0; i < n; ++i) text[i] = static_cast<char16_t>(in.Remaining() ? in.U8() : u'a');
        for (int32_t i = 0; i < n; ++i) narrow[i] = static_cast<char>(text[i]);
        // The operation is op modulo 31, and bits 0, 5, 6 and 7 of op are reused as flags, so ops
        // 31 apart reach the same case with different flags. Remainder 23 has no case of its own
        // and goes to default.
        switch (op % 31) {
        // Bit 0x40 picks a fixed colour instead of kKeepColour, and value >> 12 ranges from -8 to
        // 7.
        case 0: ui.SetObjectText(id, op & 0x20, text, n, op & 0x40 ? 0xFFFF0000u : CMVL_UIEvent::kKeepColour, op & 0x80, value >> 12, op & 1); break;
        case 1: ui.SetObjectTextA(id, op & 0x20, narrow, n, CMVL_UIEvent::kKeepColour, op & 0x80, 0, op & 1); break;
        // Whatever the object, the reported length must fit the n units offered.
        case 2: Check(ui.GetObjectText(id, op & 0x20, text, n) <= n); break;
        case 3: ui.GetObjectTextA(id, op & 0x20, narrow, n); break;
        case 4: ui.SetTextBoxPos(id, op & 0x20, value); break;
        case 5: ui.ScrollTextBox(id, value); break;
        case 6: ui.TypeCharacter(id, op & 0x20, text[0], op & 0x80); break;
        case 7: ui.AppendTextIcon(id, op & 0x20, value, op & 0x80, op & 1); break;
        case 8: ui.AddScrollTextLine(id, text, n, 0xFF00FF00u, value >> 10, op & 0x80, op & 1); break;
        case 9: ui.SetScrollBarPos(id, op & 1, value); break;
        case 10: ui.SetGaugeValue(id, op & 1, value); break;
        case 11: ui.SetCheckBox(id, value); break;
        case 12: ui.SetObjectShown(id, value & 1); break;
        case 13: ui.SetObjectTooltip(id, text, n); break;
        case 14: ui.SetSlotCount(id, value); break;
        case 15: ui.SetSlotAlpha(id, static_cast<float>(value) / 100.0f); break;
        case 16: ui.RotateGUIObject(id, static_cast<float>(value) / 1000.0f, op & 1); break;
        // The highlight time is the value's low 12 bits, 0 to 4095.
        case 17: ui.HighlightObject(id, op & 1, static_cast<uint32_t>(value & 0xFFF), 0); break;
        // Advancing up to 65535 ticks before UpdateHighlights lets highlights from case 17 run
        // out, even across the clock's start near 2^32.
        case 18: clock.Advance(static_cast<uint32_t>(value & 0xFFFF)); ui.UpdateHighlights(); break;
        // Allocating and freeing at once leaves the free-label count unchanged. The slot is value
        // % 60, which keeps the sign, so it ranges from -59 to 59; for example, -61 gives -1.
        case 19: ui.FreeLabel(ui.AllocLabel()); ui.SetLabelText(value % 60, text, n, 0, op & 3); break;
        case 20: {
            Matrix4 world(true);
            ui.PlaceLabel(value % 60, op & 1, Vector3(1, 2, 3), world, static_cast<float>(n));
            break;
        }
        case 21: {
            const bool menu = op & 0x20;
            // The load goes into the same static project the controller is attached to. Attaching
            // again and Relayout follow so the controller works on the new tree. Bit 0x20 picks
            // the menu project with load argument 1; otherwise the game project loads with 2.
            Check(project.Load(menu ? "menu.prj" : "game.prj", nullptr, nullptr, menu ? 1 : 2) == 1);
            ui.AttachProject(&project);
            ui.Relayout();
            // With bit 0x40, the reset that matches the project just loaded runs.
            if (op & 0x40) menu ? ui.ResetMenuUI() : ui.ResetGameUI();
            break;
        }
        case 22: ui.SetTooltipsEnabled(op & 1); ui.SetSlotTooltip(id, text, n, 0xFF112233u); break;
        case 24:
            // value serves as the slot argument and cursor icon, value >> 4 as the held icon, and
            // n as the held count.
            ui.ResetSlot(id, value);
            ui.SetCursorIcon(value);
            ui.SetHeldIcon(value >> 4);
            ui.SetHeldIconCount(n);
            break;
        case 25: {
            CGUIObject* window = ui.FindObject(id);
            // The screen is 800 wide, or 1024 plus value's low ten bits (1024 to 2047).
            host.screenWidth = op & 0x20 ? 800 : 1024 + (value & 0x3FF);
            host.marginX = value;
            host.marginY = -value;
            host.mouseX = value * 4099;
            // Moves are large multiples of value, far off any screen: value 100 moves by 6553700
            // and -6553700. FindObject's result is passed on as it is, found or not.
            ui.MoveWindow(window, value * 65537, -value * 65537, op & 0x40);
            ui.SetCanvasPos(window);
            ui.CentreWindow(window);
            ui.DragWindowById(id, -value * 8191, value, op & 0x40, op & 3);
            ui.PlaceBeside(id, ids[static_cast<size_t>(n) % ids.size()]);
            ui.SetWindowOrder(id, op & 3);
            break;
        }
        case 26: {
            // Bit 0 shows or hides and bit 1 is the save flag. Loot, chat and the stub window take
            // show ^ 1, so they open while their neighbours close.
            const int32_t show = op & 1, save = (op >> 1) & 1;
            ui.State().interfaceHidden = (op >> 6) & 1;
            ui.ShowStashWindow(show, value % 4, save);
            ui.ShowLootWindow(show ^ 1, save);
            ui.ShowAmountDialog(show);
            ui.ShowQuantityDialog(show);
            ui.ShowMapWindow(show);
            ui.ShowClanUpgradeWindow(show, value, save);
            ui.ShowPartyWindow(show, save, value);
            ui.ShowGuildInfoWindow(show, save, static_cast<uint32_t>(value));
            ui.ShowTradeWindow(show, save, static_cast<uint32_t>(value));
            ui.ShowFriendWindow(show, save);
            ui.ShowBugReportWindow(show, save);
            ui.ShowPopupMenu(show, value, value * 3, -value);
            ui.ShowOptionsWindow(show, value % 5, 0);
            // The question box is shown under a uiState of 0, 0x1000, 0x2000 or 0x3000, and gets
            // the address of value as its one parameter word.
            ui.State().uiState = static_cast<uint32_t>(value & 0x3000);
            ui.ShowQuestion(show, 1, 1, reinterpret_cast<const uint32_t*>(&value));
            ui.ShowWaitBox(show, 1, 0, nullptr, save);
            ui.ShowMessage(show, 1, 2, 3, save);
            ui.ShowNotice(show, 1, 2, 3);
            // The mask keeps value's top four bits and its low two bits; for example, -1 becomes
            // 0xF0000003.
            ui.ShowSocialPage(static_cast<uint32_t>(value) & 0xF0000003u);
            ui.CloseContainerWindows(save);
            // A game state from 0x2000 to 0x201F and a quest page of value % 4 (-3 to 3) are set
            // before the inventory and quest screens open.
            ui.State().uiState = 0x2000u | static_cast<uint32_t>(value & 0x1F);
            ui.State().questPage = value % 4;
            ui.OpenInventoryScreen(value % 4);
            ui.OpenQuestScreen();
            ui.CloseStateWindow(static_cast<uint32_t>(value));
            // Then a menu state from 0x1000 to 0x100F is set before that state's window and the
            // screen are closed.
            ui.State().uiState = 0x1000u | static_cast<uint32_t>(value & 0xF);
            ui.CloseStateWindow(0x1000);
            ui.CloseScreen();
            break;
        }
        case 27:
            switch (value & 7) {
            case 0: ui.OpenLoginScreen(); break;
            case 1: ui.OpenWorldListScreen(); break;
            case 2: ui.OpenCharacterListScreen(); break;
            case 3: ui.OpenNoticeScreen(); break;
            case 4: ui.OpenCreationScreen(); break;
            case 5: ui.OpenLineupScreen(); break;
            case 6: ui.OpenLooksScreen(); break;
            default: ui.ReturnToTitle(); break;
            }
            ui.SetScreenHint(op & 1 ? text : nullptr, n);
            // A length past the text, but never past the buffer that holds it.
            ui.SetMenuInfoText(text, std::min(n - (value >> 8), kTextUnits));
            break;
        case 28: {
            ui.SetCreationPointsText(value);
            ui.SetCreationStatText(value % 7 - 1, value);
            // A sentinel just past the n units; n is at most 255, so text[n] stays inside the
            // 300-unit array.
            text[n] = u'?';
            ui.GetCreationName(text, n);
            // With n equal to 0 nothing may be written, so the sentinel at text[0] must survive.
            // Otherwise a terminator must lie within the n units, so with n = 6 the name holds at
            // most five units.
            Check(n == 0 ? text[0] == u'?' : std::char_traits<char16_t>::find(text, static_cast<size_t>(n), 0) != nullptr);
            ui.SetCreationOptionText(value % 16, text, n, op & 1);
            // n - 3 is negative for n below 3; an empty text passes -3.
            ui.SetCreationListText((value >> 4) % 9, text, n - 3, op & 2);
            ui.SelectCreationTab(id);
            ui.SelectCreationStep(id);
            break;
        }
        case 29:
            ui.State().interfaceHidden = (op >> 6) & 1;
            // A negative value leaves a negative remainder, so -9 to -1 reach the SetChatLayout
            // default, as 9 does.
            switch (value % 10) {
            case 0: ui.ToggleCharacterScreen(); break;
            case 1: ui.ToggleInventoryScreen(value >> 8); break;
            case 2: ui.ToggleSkillScreen(); break;
            case 3: ui.ToggleStanceScreen(); break;
            case 4: ui.TogglePowerScreen(); break;
            case 5: ui.TogglePartyScreen(op & 1); break;
            case 6: ui.State().questPage = value >> 8; ui.ToggleQuestScreen(); break;
            case 7: ui.State().optionsPage = value >> 8; ui.ToggleOptionsWindow(); break;
            case 8: ui.ToggleSidePocketWindow(); break;
            default: ui.SetChatLayout(value >> 8, op & 1); break;
            }
            ui.SelectChatChannel(value >> 12, op & 2);
            // The length is n - (value >> 8), capped at kTextUnits. Value 0x0104 gives 4 - 1 = 3;
            // value -32768 gives n = 0 and a length of 0 - (-128) = 128.
            ui.AddMessageLine(text, std::min(n - (value >> 8), kTextUnits), 0xFF00FF00u, op & 1);
            break;
        case 30: {
            const int32_t show = op & 1, save = (op >> 1) & 1;
            // Bits 2 and 3 choose the reset: 0 resets the menu UI, 1 the game UI, and 2 or 3
            // toggle the interface with bit 0x10.
            switch ((op >> 2) & 3) {
            case 0: ui.ResetMenuUI(); break;
            case 1: ui.ResetGameUI(); break;
            default: ui.ToggleInterface(op & 0x10); break;
            }
            ui.ShowMessageWindow(show, save, op & 0x20);
            ui.ShowChatWindow(show ^ 1, save, op & 0x20);
            ui.ShowInfoWindow(show, save, 0);
            ui.ShowMiniMapWindow(show);
            ui.ShowStubSavedWindow(show ^ 1, save);
            ui.ShowHotbar(show, value, save);
            ui.ShowPingIndicator(show, save);
            ui.ShowFilterWindow(show, save, static_cast<uint32_t>(value), value, 0);
            break;
        }
        // Reached by remainder 23; IsTextEntryActive must answer no more than 1.
        default: ui.SetObjectEnabled(id, value & 1); Check(ui.IsTextEntryActive(id) <= 1); break;
        }
        // Checked after every record, whatever the case: the highlight and free-label counts stay
        // within their slot tables.
        Check(ui.GetHighlightCount() >= 0 && ui.GetHighlightCount() <= CMVL_UIEvent::kHighlightSlots);
        Check(ui.GetFreeLabelCount() >= 0 && ui.GetFreeLabelCount() <= CMVL_UIEvent::kLabelSlots);
    }
    // The controller lives only for this input while the project outlives it, so the project is
    // detached before the controller goes out of scope.
    ui.AttachProject(nullptr);
    return 0;
}

// Records of (operation, id index (16 bits), value (16 bits), text bytes): texts into boxes, a reload between
// highlights and lookups, scrolling, slots and labels, over indices across the whole tree.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    // Encodes one record the way the fuzzer reads it: op, id index, value, then the text's bytes.
    auto record = [](std::vector<uint8_t>& out, uint8_t op, uint16_t index, uint16_t value, const std::string& text) {
        plat::ByteWriter w;
        w.U8(op);
        w.U16(index);
        // The value's low byte is replaced by the text's length so that n matches the bytes
        // written. For example, 0x0700 with "" stays 0x0700: n is 0 and the case 17 highlight time
        // is 0x700 = 1792.
        w.U16(static_cast<uint16_t>((value & 0xFF00) | text.size()));
        for (char c : text) w.U8(static_cast<uint8_t>(c));
        out.insert(out.end(), w.Data().begin(), w.Data().end());
    };
    std::vector<std::vector<uint8_t>> seeds(4);
    // Indices 100 to 139 map to ids 98 to 137 of the cached list; each gets text set, read back
    // into four units, and a highlight.
    for (uint16_t index = 100; index < 140; ++index) {
        record(seeds[0], 0, index, 0, "abcdefgh");
        record(seeds[0], 2, index, 0, "abcd");
        record(seeds[0], 17, index, 0x0700, "");
    }
    // Op 21 without bit 0x20 reloads the game project between the highlights and the clock
    // advance, so the highlights are updated after their old tree is gone.
    record(seeds[0], 21, 0, 0, "");
    // 0xFF00 is value -256, and the clock advance uses value & 0xFFFF, which is 65280 ticks.
    record(seeds[0], 18, 0, 0xFF00, "");
    for (uint16_t index = 100; index < 300; index += 3) {
        record(seeds[1], 8, index, 0, "xyz");
        // 0xFE00 scrolls by -512. The next three records give a slot count of 1280, an alpha of
        // 81.92 and a rotation of 4.096.
        record(seeds[1], 5, index, 0xFE00, "");
        record(seeds[1], 14, index, 0x0500, "");
        record(seeds[1], 15, index, 0x2000, "");
        record(seeds[1], 16, index, 0x1000, "");
    }
    // Indices 0 to 59 serve both as label slots and as id indices. Op 23, which has no case,
    // disables the object through default.
    for (uint16_t slot = 0; slot < 60; ++slot) {
        record(seeds[2], 19, slot, 0, "name");
        record(seeds[2], 20, slot, 0, "name");
        record(seeds[2], 3, slot, 0, "x");
        record(seeds[2], 23, slot, 0x0100, "");
    }
    // The menu project and its road, then the game project entered and its windows and toggles.
    record(seeds[3], 21 | 0x20 | 0x40, 0, 0, "");
    for (uint16_t screen = 0; screen < 8; ++screen) record(seeds[3], 27, 0, screen, "hint");
    // Value 0x0306 is 774 with n = 6. The stat index is 774 % 7 - 1 = 3, the list index is (774 >>
    // 4) % 9 = 48 % 9 = 3, and index 150 is id 148.
    record(seeds[3], 28, 150, 0x0300, "Rowena");
    record(seeds[3], 21 | 0x40, 0, 0, "");
    for (uint16_t toggle = 0; toggle < 20; ++toggle) record(seeds[3], 29, 0, toggle, "line");
    // Ops 30, 61, 92 and 123 are each 30 modulo 31, so case 30 runs with different show, save and
    // toggle bits.
    for (uint8_t op = 30; op < 30 + 4 * 31; op += 31) record(seeds[3], op, 0, 0x0100, "");
    // The campaign's finding: a message line asked for longer than the text the target holds.
    seeds.push_back({
        0x75, 0x00, 0x00, 0x00, 0x00, 0x1b, 0x00, 0x00, 0x04, 0x00, 0x68, 0x69, 0x6e, 0x74, 0x1b, 0x00,
        0x00, 0x04, 0x00, 0x68, 0x69, 0x6e, 0x00, 0x74, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1b, 0x00, 0x00,
        0x04, 0x00, 0x68, 0x69, 0x6e, 0x74, 0x1b, 0x00, 0x00, 0x04, 0x00, 0x68, 0x69, 0x6e, 0x74, 0x1b,
        0x00, 0x00, 0x04, 0x00, 0x68, 0x69, 0x6e, 0x74, 0x1b, 0x00, 0x00, 0x04, 0x00, 0x68, 0x69, 0x6e,
        0x74, 0x1b, 0x00, 0x00, 0x04, 0x00, 0x68, 0x69, 0x6e, 0x74, 0x1b, 0x02, 0x00, 0x04, 0x00, 0x68,
        0x69, 0x6e, 0x74, 0x1c, 0x96, 0x00, 0x06, 0x03, 0x52, 0x6f, 0x77, 0x65, 0x6e, 0x61, 0x55, 0x00,
        0x00, 0x00, 0x00, 0x1d, 0x00, 0x00, 0x04, 0x00, 0x6c, 0x69, 0x6e, 0x65, 0x1d, 0x00, 0x00, 0x04,
        0x00, 0x6c, 0x69, 0x6e, 0x65, 0x1d, 0x00, 0x00, 0x04, 0x00, 0x6c, 0x69, 0x6e, 0x65, 0x1d, 0x00,
        0x00, 0x04, 0x00, 0x6c, 0x69, 0x6e, 0x65, 0x1d, 0x21, 0x00, 0x04, 0x00, 0x6c, 0x69, 0x6e, 0x65,
        0x1d, 0x00, 0x01, 0x04, 0x00, 0x6c, 0x69, 0x6e, 0x65, 0x1d, 0x00, 0x00, 0x04, 0x00, 0x6c, 0x69,
        0x6e, 0x65, 0x1d, 0x00, 0x00, 0x04, 0x00, 0x6c, 0x69, 0x6e, 0x65, 0x1d, 0x00, 0x00, 0x04, 0x00,
        0x6c, 0x69, 0x6e, 0x65, 0x1d, 0x00, 0x00, 0x04, 0x00, 0x6c, 0x69, 0x6e, 0x65, 0x1d, 0x00, 0x00,
        0x04, 0x00, 0x6c, 0x69, 0x6e, 0x65, 0x1d, 0x00, 0x00, 0x04, 0x00, 0x6c, 0x69, 0x6e, 0x65, 0x1d,
        0x00, 0x00, 0x04, 0x00, 0x6c, 0x69, 0x6e, 0x65, 0x1d, 0x00, 0x00, 0x04, 0x00, 0x6c, 0x69, 0x6e,
        0x65, 0x1d, 0x00, 0x00, 0x04, 0x00, 0x6c, 0x69, 0x6e, 0x65, 0x1d, 0xff, 0xff, 0xff, 0xbf, 0xff,
        0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x04, 0x02, 0x6c, 0x69, 0x6e, 0x65, 0x1d, 0x00, 0x00,
        0x04, 0x00, 0x6c, 0x69, 0x6e, 0x65, 0x1d, 0x00, 0x00, 0x04, 0x00, 0x6c, 0x69, 0x6e, 0x65, 0x1d,
        0x00, 0x00, 0x04, 0x00, 0x6c, 0x69, 0x6e, 0x65, 0x1d, 0x00, 0x00, 0x04, 0x00, 0x6c, 0x69, 0x6e,
        0x65, 0x1e, 0x00, 0x00, 0x00, 0x01, 0x3d, 0x00, 0x00, 0x00, 0x01, 0x5c, 0x00, 0x00, 0x00, 0x01,
        0x7b, 0x00, 0x00, 0x00, 0x01});
    return seeds;
}
