/*
 * Maps SDL key positions to Win32-style virtual keys and PC set-1 scan codes with their extended
 * flag. A table indexed by SDL scancode is built once on first use. KeyFromSdl reads its entry,
 * lets the layout's keycode override letters and punctuation and, with Num Lock off, turns number
 * pad keys into navigation keys. ScanToVirtualKey and VirtualKeyToScan search the table in
 * scancode order and pass each candidate through KeyFromSdl. Once SDL video is up both directions
 * follow the current layout; before that they use key positions alone.
 */
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowObject.h"

#include <array>

namespace plat::detail {
namespace {

// An entry left zero has vk 0, which marks a scancode with no mapping.
struct Entry {
    uint8_t vk = 0;
    uint8_t scan = 0;
    bool extended = false;
};

using Table = std::array<Entry, SDL_NUM_SCANCODES>;

// Virtual keys and PC set-1 scan codes by key position; letters are mapped later by the layout's keycode.
Table BuildTable()
{
    Table t{};
    // The extended flag is kept apart from the byte scan code, so keys such as Enter and the
    // number pad's Enter can share 0x1C.
    auto set = [&](SDL_Scancode sc, int vk, int scan, bool extended = false) {
        t[sc] = Entry{static_cast<uint8_t>(vk), static_cast<uint8_t>(scan), extended};
    };
    // Indexed by letter from A: the scan code of each letter key's position. SDL's letter
    // scancodes run consecutively from A, so i selects both.
    const uint8_t letterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i)
        set(static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), 'A' + i, letterScan[i]);
    // Digits 1 to 9 run consecutively in SDL and in the scan codes from 0x02; 0 comes after 9 in
    // both, so it is set on its own.
    for (int i = 0; i < 9; ++i)
        set(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), '1' + i, 0x02 + i);
    set(SDL_SCANCODE_0, '0', 0x0B);
    set(SDL_SCANCODE_RETURN, VK_RETURN, 0x1C);
    set(SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01);
    set(SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E);
    set(SDL_SCANCODE_TAB, VK_TAB, 0x0F);
    set(SDL_SCANCODE_SPACE, VK_SPACE, 0x39);
    set(SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C);
    set(SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D);
    set(SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A);
    set(SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B);
    set(SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B);
    set(SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27);
    set(SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28);
    set(SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29);
    set(SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33);
    set(SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34);
    set(SDL_SCANCODE_SLASH, VK_OEM_2, 0x35);
    set(SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56);
    set(SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A);
    // F1 to F10 run from 0x3B, while F11 and F12 break that run. Below, Num Lock and Pause share
    // 0x45, and the number pad's divide shares 0x35 with the slash key; only the extended flag
    // tells each pair apart.
    for (int i = 0; i < 10; ++i)
        set(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), VK_F1 + i, 0x3B + i);
    set(SDL_SCANCODE_F11, VK_F11, 0x57);
    set(SDL_SCANCODE_F12, VK_F12, 0x58);
    set(SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true);
    set(SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46);
    set(SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45);
    set(SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true);
    set(SDL_SCANCODE_HOME, VK_HOME, 0x47, true);
    set(SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true);
    set(SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true);
    set(SDL_SCANCODE_END, VK_END, 0x4F, true);
    set(SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true);
    set(SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true);
    set(SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true);
    set(SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true);
    set(SDL_SCANCODE_UP, VK_UP, 0x48, true);
    set(SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true);
    set(SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true);
    set(SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37);
    set(SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A);
    set(SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E);
    set(SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true);
    set(SDL_SCANCODE_KP_1, VK_NUMPAD1, 0x4F);
    set(SDL_SCANCODE_KP_2, VK_NUMPAD2, 0x50);
    set(SDL_SCANCODE_KP_3, VK_NUMPAD3, 0x51);
    set(SDL_SCANCODE_KP_4, VK_NUMPAD4, 0x4B);
    set(SDL_SCANCODE_KP_5, VK_NUMPAD5, 0x4C);
    set(SDL_SCANCODE_KP_6, VK_NUMPAD6, 0x4D);
    set(SDL_SCANCODE_KP_7, VK_NUMPAD7, 0x47);
    set(SDL_SCANCODE_KP_8, VK_NUMPAD8, 0x48);
    set(SDL_SCANCODE_KP_9, VK_NUMPAD9, 0x49);
    set(SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52);
    set(SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53);
    set(SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true);
    set(SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D);
    set(SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A);
    set(SDL_SCANCODE_LALT, VK_MENU, 0x38);
    set(SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true);
    set(SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true);
    set(SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36);
    set(SDL_SCANCODE_RALT, VK_MENU, 0x38, true);
    set(SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true);
    // Left and right Control and Alt are stored as the generic key and differ only by the extended
    // flag. The two Shifts are both not extended and differ by scan code.
    return t;
}

// With Num Lock off the number pad types navigation keys, as the same keys without the extended flag.
int NumPadNavigation(SDL_Scancode sc)
{
    // Number pad 5 has no navigation meaning and gives VK_CLEAR; any other key gives 0, so the
    // caller keeps its value.
    switch (sc) {
    case SDL_SCANCODE_KP_0: return VK_INSERT;
    case SDL_SCANCODE_KP_1: return VK_END;
    case SDL_SCANCODE_KP_2: return VK_DOWN;
    case SDL_SCANCODE_KP_3: return VK_NEXT;
    case SDL_SCANCODE_KP_4: return VK_LEFT;
    case SDL_SCANCODE_KP_5: return VK_CLEAR;
    case SDL_SCANCODE_KP_6: return VK_RIGHT;
    case SDL_SCANCODE_KP_7: return VK_HOME;
    case SDL_SCANCODE_KP_8: return VK_UP;
    case SDL_SCANCODE_KP_9: return VK_PRIOR;
    case SDL_SCANCODE_KP_PERIOD: return VK_DELETE;
    default: return 0;
    }
}

int PunctuationKey(SDL_Keycode sym)
{
    // '=' and '+' both give VK_OEM_PLUS, so either keycode a layout reports for that key lands on
    // the same virtual key; 0 keeps the positional value.
    switch (sym) {
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: case SDLK_PLUS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

const Table& KeyTable()
{
    // Built once on first use and then shared; a static local is initialised once even with
    // several threads.
    static const Table table = BuildTable();
    return table;
}

} // namespace

// Returns the first scancode whose entry has this scan code and flag. Example: 0x1C not extended
// is the main Enter and 0x1C extended the number pad Enter, and both give VK_RETURN.
int ScanToVirtualKey(int scan, bool extended)
{
    const Table& table = KeyTable();
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const Entry& e = table[sc];
        if (e.vk == 0 || e.scan != scan || e.extended != extended)
            continue;
        SDL_Keysym key{};
        key.scancode = static_cast<SDL_Scancode>(sc);
        // Before SDL video is up no keycode is available, so only the positional value is used.
        key.sym = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetKeyFromScancode(key.scancode) : SDLK_UNKNOWN;
        key.mod = 0;                   // as the system does: the number pad as navigation keys
        // Example: 0x47 without the extended flag is number pad 7, which with mod 0 comes back as
        // VK_HOME rather than VK_NUMPAD7.
        return KeyFromSdl(key).vk;
    }
    return 0;
}

// Num Lock is set, so number pad keys answer for VK_NUMPAD0 to 9 and not for navigation keys. Only
// the scan code is returned, without its flag: VK_HOME gives 0x47, the same as number pad 7.
int VirtualKeyToScan(int vk)
{
    const Table& table = KeyTable();
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        SDL_Keysym key{};
        key.scancode = static_cast<SDL_Scancode>(sc);
        key.sym = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetKeyFromScancode(key.scancode) : SDLK_UNKNOWN;
        key.mod = KMOD_NUM;
        // Unmapped scancodes are skipped even though KeyFromSdl could still make a letter from
        // their keycode.
        if (table[sc].vk != 0 && KeyFromSdl(key).vk == vk)
            return table[sc].scan;
    }
    return 0;
}

KeyInfo KeyFromSdl(const SDL_Keysym& key)
{
    const Table& table = KeyTable();
    // A scancode outside the table gives an all-zero KeyInfo.
    if (key.scancode < 0 || key.scancode >= SDL_NUM_SCANCODES)
        return {};
    const Entry& e = table[key.scancode];
    KeyInfo info{e.vk, e.scan, e.extended};
    // Letters and punctuation follow the layout (an AZERTY 'A' key is 'A', wherever it sits).
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        info.vk = 'A' + (key.sym - SDLK_a);
    else if (int oem = PunctuationKey(key.sym))
        info.vk = oem;
    // Applied last, so with Num Lock off the navigation value wins. Example: number pad 4 gives
    // VK_LEFT with mod 0 and VK_NUMPAD4 with KMOD_NUM, and scan 0x4B either way.
    if ((key.mod & KMOD_NUM) == 0) {
        if (int nav = NumPadNavigation(key.scancode))
            info.vk = nav;
    }
    return info;
}

} // namespace plat::detail
