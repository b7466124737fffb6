/*
 * Carries out numbered UI commands, each naming a window (0-22, except 19), an element of it, a
 * command and a parameter. OnUICommand dispatches the command to hide, show, light or unlight an
 * indicator, page the window, or select a merchant row. The window number picks the UI calls
 * inside each switch. For screens 6-12 and list windows 13-18, whether a window counts as shown
 * comes from the UI state or from its open flag, and hiding and showing those windows depend on
 * that test. Indicators are looked up in a constant table keyed by window and element range.
 */
#include "client/app/MVL_Game.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>

namespace {

using UI = CMVL_UIEvent;

// These values match the command byte; any other value is ignored.
enum Command : uint8_t { kHide, kShow, kIndicatorOn, kIndicatorOff, kPage, kSelect };

// Window numbers above 22, and window 19, are dropped before any command runs.
constexpr uint8_t kLastWindow = 22;
constexpr uint8_t kNoWindow = 19;
constexpr uint8_t kMerchantWindow = 22;
// The rows per page passed to the list paging calls. The auction list uses its own step.
constexpr int32_t kListStep = 7;
constexpr int32_t kAuctionStep = 6;
constexpr int32_t kLastHotbarPage = 3;
constexpr uint32_t kAuctionSet = 1;
constexpr int32_t kStoryQuestPage = 0, kJournalPage = 1;
constexpr uint16_t kAllStoryQuests = 0xFFFF;

// The objects an indicator lights for elements first-last of a window.
enum class Lights : uint8_t {
    kTogether,       // every listed object, whatever the element
    kOnePerElement,  // element first + i lights objects[0] + i, counting again from objects[0] every `cycle` elements
    kByChatLayout,   // objects[layout] of the chat layout in use
};
// One indicator entry: elements first to last, inclusive, of one window light the objects. Only
// the first count entries of objects are used.
struct IndicatorRow {
    uint8_t window;
    uint8_t first, last;
    Lights lights;
    uint8_t cycle;
    bool offOnly;    // the server may switch it off, but command 2 lights nothing
    uint8_t count;
    uint16_t objects[7];
};

// Copies the objects in order and counts them. offOnly defaults to false, so only the two rows
// that pass true are limited to switching off.
constexpr IndicatorRow Together(uint8_t window, uint8_t first, uint8_t last, std::initializer_list<uint16_t> objects,
                                bool offOnly = false) {
    IndicatorRow row{window, first, last, Lights::kTogether, 0, offOnly, 0, {}};
    for (uint16_t o : objects) row.objects[row.count++] = o;
    return row;
}
constexpr IndicatorRow Element(uint8_t window, uint8_t element, std::initializer_list<uint16_t> objects) {
    return Together(window, element, element, objects);
}
// A single-object row whose object number advances with the element and restarts every cycle
// elements.
constexpr IndicatorRow Span(uint8_t window, uint8_t first, uint8_t last, uint16_t object, uint8_t cycle) {
    return {window, first, last, Lights::kOnePerElement, cycle, false, 1, {object}};
}
// Chat rows always belong to window 3 and hold one object for each of the three chat layouts.
constexpr IndicatorRow Chat(uint8_t element, uint16_t layout0, uint16_t layout1, uint16_t layout2) {
    return {3, element, element, Lights::kByChatLayout, 0, false, 3, {layout0, layout1, layout2}};
}

// FindIndicator takes the first row that matches, so a single-element row must come before any
// wider row covering the same element. Element 13 of window 2 falls under the Span row and lights
// 24 + (13 - 1) % 10 = 26. Inventory elements 1-16 light objects 311-326.
constexpr IndicatorRow kIndicators[] = {
    Together(0, 0, 255, {50, 51, 52, 53}),
    Element(1, 0, {34}),
    Element(2, 0, {6}),
    Span(2, 1, 255, 24, 10),   // the ten action-bar slots
    Chat(0, 71, 1036, 1055),
    Chat(32, 79, 1044, 1063),
    Chat(33, 72, 1043, 1062),
    Chat(34, 73, 1042, 1061),
    Chat(35, 74, 1041, 1060),
    Element(4, 0, {66}),
    Element(5, 0, {0}),
    // Character window.
    Element(6, 0, {249}),
    Element(6, 29, {264}),
    Element(6, 30, {281, 283, 285, 284, 282}),
    // Inventory: the slots, then each equipment slot with its second object.
    Element(7, 0, {286}),
    Span(7, 1, 16, 311, 16),
    Element(7, 17, {293, 292}),
    Element(7, 18, {295, 294}),
    Element(7, 19, {303, 302}),
    Element(7, 20, {299, 298}),
    Element(7, 21, {305, 306}),
    Element(7, 22, {301, 300}),
    Element(7, 23, {307, 304}),
    Element(7, 24, {297, 296}),
    Element(7, 27, {329}),
    Element(7, 28, {331}),
    Element(7, 31, {334}),
    // Power, skill and stance lists: the window, rows 1-7 as (icon, name, level), 29 the points, 30 the raise
    // buttons.
    Element(8, 0, {475}),
    Element(8, 1, {480, 481, 482}),
    Element(8, 2, {488, 485, 486}),
    Element(8, 3, {493, 490, 491}),
    Element(8, 4, {498, 495, 496}),
    Element(8, 5, {503, 500, 501}),
    Element(8, 6, {509, 510, 511}),
    Element(8, 7, {514, 515, 516}),
    Element(8, 29, {504}),
    Element(8, 30, {483, 487, 492, 497, 502, 512, 517}),
    Element(9, 0, {428}),
    Element(9, 1, {431, 432, 433}),
    Element(9, 2, {436, 437, 438}),
    Element(9, 3, {441, 442, 443}),
    Element(9, 4, {446, 447, 448}),
    Element(9, 5, {451, 452, 453}),
    Element(9, 6, {462, 463, 464}),
    Element(9, 7, {467, 468, 469}),
    Element(9, 29, {457}),
    Element(9, 30, {434, 439, 444, 449, 454, 465, 470}),
    Element(10, 0, {381}),
    Element(10, 1, {386, 387, 388}),
    Element(10, 2, {391, 392, 393}),
    Element(10, 3, {396, 397, 398}),
    Element(10, 4, {401, 402, 403}),
    Element(10, 5, {406, 407, 408}),
    Element(10, 6, {415, 416, 417}),
    Element(10, 7, {420, 421, 422}),
    Element(10, 29, {410}),
    Element(10, 30, {389, 394, 399, 404, 409, 418, 423}),
    Together(11, 0, 255, {618}),
    Together(12, 0, 255, {522}),
    Together(13, 0, 255, {643}, true),
    Together(14, 0, 255, {632}),
    Together(15, 0, 255, {654}),
    Together(16, 0, 255, {746}, true),
    Together(17, 0, 255, {695}),
    Element(18, 0, {176}),
    Span(18, 1, 6, 181, 6),
    Together(20, 0, 255, {42}),
    Element(21, 25, {56}),
    Element(21, 26, {57}),
    // Merchant: the window, rows 1-5 as (icon, name, price), 36-39 its buttons.
    Element(22, 0, {339}),
    Element(22, 1, {342, 343, 344}),
    Element(22, 2, {346, 347, 348}),
    Element(22, 3, {350, 351, 352}),
    Element(22, 4, {354, 355, 356}),
    Element(22, 5, {358, 359, 360}),
    Span(22, 36, 39, 361, 4),
};

// A linear search in table order. It returns null when no row covers the pair, for example window
// 3 element 1, and the command then does nothing.
const IndicatorRow* FindIndicator(uint8_t window, uint8_t element) {
    for (const IndicatorRow& row : kIndicators)
        if (row.window == window && element >= row.first && element <= row.last) return &row;
    return nullptr;
}

// The screens of windows 6-12 by the UI state each opens.
constexpr uint32_t kScreenStates[] = {UI::kStateCharacter, UI::kStateInventory, UI::kStatePowers, UI::kStateSkills,
                                      UI::kStateStances,   UI::kStateQuests,    UI::kStateParty};
// Window 6 maps to entry 0 of kScreenStates, so window 9 compares against kStateSkills.
constexpr uint8_t kFirstScreen = 6;

// The open flags of windows 13-18.
constexpr MVL_UIWindow kListWindowFlags[] = {kWinClan643, kWinBrother632, kWinFriend654,
                                            kWinWho746,  kWinAuction695, kWinSidePocket176};
constexpr uint8_t kFirstListWindow = 13;

} // namespace

// The parameter means different things by command. For kIndicatorOn it is the lighting time in
// milliseconds. For kPage any nonzero value means back. For kSelect its low byte is a zero-based
// row.
void CMVL_Game::OnUICommand(uint8_t window, uint8_t sub, uint8_t command, uint32_t param)
{
    if (window > kLastWindow || window == kNoWindow) return;
    const int32_t back = param != 0 ? 1 : 0;
    switch (command) {
    case kHide: HideCommandedWindow(window); return;
    case kShow: ShowCommandedWindow(window); return;
    case kIndicatorOn:
        // The window is shown before its element is lit.
        ShowCommandedWindow(window);
        SetCommandedIndicator(window, sub, 1, param);
        return;
    case kIndicatorOff: SetCommandedIndicator(window, sub, 0, 0); return;
    case kPage: PageCommandedWindow(window, back); return;
    case kSelect:
        // The low byte is made one-based: param 0x102 selects row 3. Selecting is ignored for
        // every other window.
        if (window == kMerchantWindow) SelectMerchantRow(static_cast<int32_t>(param & 0xFF) + 1, 0);
        return;
    default: return;
    }
}

bool CMVL_Game::IsCommandedWindowShown(uint8_t window)
{
    const MVL_UIState& state = m_uiEvent.State();
    // For windows below the base, the subtraction wraps to a huge size_t. The explicit >= tests
    // keep such a value from being used as an index.
    const size_t screen = static_cast<size_t>(window - kFirstScreen);
    const size_t list = static_cast<size_t>(window - kFirstListWindow);
    if (window >= kFirstScreen && screen < std::size(kScreenStates)) return state.uiState == kScreenStates[screen];
    if (window >= kFirstListWindow && list < std::size(kListWindowFlags))
        return state.windows[kListWindowFlags[list]] != 0;
    return false;
}

// Windows 1-5 and the merchant window are hidden without any test. The others are hidden only when
// they are shown, so windows 0, 20 and 21 never hide.
void CMVL_Game::HideCommandedWindow(uint8_t window)
{
    UI& ui = m_uiEvent;
    switch (window) {
    case 1: ui.ShowMiniMapWindow(0); return;
    case 2: ui.ShowHotbar(0, ui.State().hotbarPage, 1); return;
    case 3: ui.ShowChatWindow(0, 1, 0); return;
    case 4: ui.ShowMessageWindow(0, 1, 0); return;
    case 5: ui.ShowPingIndicator(0, 1); return;
    case kMerchantWindow: ui.ShowMerchantWindow(0, 1); return;
    default: break;
    }
    // CloseScreen names no window, so the shown test restricts it to the case where the UI state
    // is the commanded screen. Without the test, hiding window 8 while another screen is open
    // would close that other screen.
    if (!IsCommandedWindowShown(window)) return;
    switch (window) {
    case 7:
        ui.CloseScreen();
        // Closing the inventory also tells the inventory sender that it is closed.
        SendInventoryOpen(0, 0, 1);
        return;
    case 13: ui.ShowClanWindow(0, 1); return;
    case 14: ui.ShowBrotherWindow(0, 1); return;
    case 15: ui.ShowFriendWindow(0, 1); return;
    case 16: ui.ShowWhoWindow(0, 1); return;
    case 17: ui.ShowAuctionWindow(0, 1); return;
    case 18: ui.ShowSidePocketWindow(0, 1, 0); return;
    default: ui.CloseScreen(); return;
    }
}

// Windows 1-7 act every time. Windows 8-18 are opened, and their lists requested, only while they
// are not shown. Window 0, 20, 21 and the merchant window do nothing here.
void CMVL_Game::ShowCommandedWindow(uint8_t window)
{
    UI& ui = m_uiEvent;
    const MVL_UIState& state = ui.State();
    switch (window) {
    case 1: ui.ShowMiniMapWindow(1); return;
    case 2:
        ui.ShowHotbar(1, state.hotbarPage, 1);
        RefreshActionBar();
        return;
    case 3:
        ui.ShowChatWindow(1, 1, 0);
        ShowChatTab(state.chatChannel);
        return;
    case 4: ui.ShowMessageWindow(1, 1, 0); return;
    case 5: ui.ShowPingIndicator(1, 1); return;
    // The character and inventory screens open again even when shown, so their contents are brought up to date.
    case 6:
        ui.OpenCharacterScreen();
        RequestCharAttributes();
        RefreshCharacterWindow();
        return;
    case 7: {
        // The last argument is 1 unless the inventory is already the current screen.
        const uint8_t getAll = state.uiState == UI::kStateInventory ? 0 : 1;
        ui.OpenInventoryScreen(state.inventoryGroup);
        SendInventoryOpen(1, state.inventoryGroup, getAll);
        RefreshInventoryWindow();
        return;
    }
    default: break;
    }
    // After the first switch, only windows 6-21 reach the shown test. Windows 6 and 7 have already
    // returned, and 20 and 21 fall through to the default case.
    if (window < kFirstScreen || window >= kMerchantWindow || IsCommandedWindowShown(window)) return;
    switch (window) {
    case 8:
        ui.OpenPowerScreen();
        RequestPowerList(0);
        return;
    case 9:
        ui.OpenSkillScreen();
        RequestSkillList(0);
        return;
    case 10:
        ui.OpenStanceScreen();
        RequestStanceList(0);
        return;
    case 11: ui.ToggleQuestScreen(); return;
    // The party screen, which the shown test, the hide and the indicator all name.
    case 12: ui.TogglePartyScreen(1); return;
    case 13:
        ui.ShowClanWindow(1, 1);
        RequestGuildList(0, 1);
        return;
    case 14:
        ui.ShowBrotherWindow(1, 1);
        RequestBrotherList(0, 1);
        return;
    case 15:
        ui.ShowFriendWindow(1, 1);
        RequestFriendList(0, 1);
        return;
    case 16:
        ui.ShowWhoWindow(1, 1);
        RequestWho(0, 1);
        return;
    case 17:
        ui.ShowAuctionWindow(1, 1);
        RequestAuctionList(kAuctionSet);
        return;
    case 18:
        ui.ShowSidePocketWindow(1, 1, 0);
        RequestSidePockets();
        return;
    default: return;
    }
}

// Switching off reaches the same objects as switching on, with a time of 0. Rows marked offOnly
// are skipped only when lighting.
void CMVL_Game::SetCommandedIndicator(uint8_t window, uint8_t element, int32_t on, uint32_t milliseconds)
{
    const IndicatorRow* row = FindIndicator(window, element);
    if (!row || (on && row->offOnly)) return;
    auto light = [&](uint32_t object) { m_uiEvent.HighlightObject(object, on, milliseconds, UI::kHighlightColour); };
    switch (row->lights) {
    case Lights::kTogether:
        for (uint8_t i = 0; i < row->count; ++i) light(row->objects[i]);
        return;
    case Lights::kOnePerElement:
        // Element 5 of the merchant Span (first 36) is outside its range, but element 38 lights
        // 361 + 2 % 4 = 363.
        light(row->objects[0] + static_cast<uint32_t>(element - row->first) % row->cycle);
        return;
    case Lights::kByChatLayout: {
        // A chat layout outside 0 to count-1 lights nothing.
        const int32_t layout = m_uiEvent.State().chatLayout;
        if (layout >= 0 && layout < row->count) light(row->objects[layout]);
        return;
    }
    }
}

void CMVL_Game::PageCommandedWindow(uint8_t window, int32_t back)
{
    switch (window) {
    case 1: ZoomMap(back); return;
    case 2: {
        int32_t page = m_uiEvent.State().hotbarPage;
        // The hotbar page stays within 0-3. Paging past either end re-shows the same page and
        // still refreshes the action bar.
        if (back && page >= 1) --page;
        else if (!back && page < kLastHotbarPage) ++page;
        m_uiEvent.ShowHotbar(1, page, 1);
        RefreshActionBar();
        return;
    }
    case 8:
        // Windows 8-17 are shown first, which does nothing when they are already shown, and then
        // paged.
        ShowCommandedWindow(window);
        PagePowerList(back, kListStep);
        return;
    case 9:
        ShowCommandedWindow(window);
        PageSkillList(back, kListStep);
        return;
    case 10:
        ShowCommandedWindow(window);
        PageStanceList(back, kListStep);
        return;
    case 11: {
        ShowCommandedWindow(window);
        // Going back opens the story quest page and asks for all story quests. Going forward opens
        // the journal. The page is stored before the screen opens.
        const int32_t page = back ? kStoryQuestPage : kJournalPage;
        m_uiEvent.SetQuestPage(page);
        StoreQuestPage(page);
        m_uiEvent.OpenQuestScreen();
        if (back) RequestStoryQuest(kAllStoryQuests);
        else RequestQuestJournal();
        return;
    }
    case 12:
        ShowCommandedWindow(window);
        PagePartyMembers(back);
        return;
    case 13:
        ShowCommandedWindow(window);
        PageClanLists(back);
        return;
    case 14:
        ShowCommandedWindow(window);
        PageBrotherList(back);
        return;
    case 15:
        ShowCommandedWindow(window);
        PageFriendList(back);
        return;
    case 16:
        ShowCommandedWindow(window);
        PageWhoLists(back);
        return;
    case 17:
        ShowCommandedWindow(window);
        OnAuctionPage(back, kAuctionStep);
        return;
    // The merchant list is scrolled without being shown first.
    case kMerchantWindow: ScrollMerchantList(back, kListStep); return;
    default: return;
    }
}
