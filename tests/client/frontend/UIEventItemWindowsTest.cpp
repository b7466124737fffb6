/*
 * Drives the in-game item, trade, merchant, skill, party and quest windows through the HUD fixture
 * and checks the exact host calls each object event produces. Most cases run through
 * CheckControls. Each row names a setup that opens a window, an object id, an event kind and the
 * expected call list. Right-click coordinates are read back from the project with Place, so the
 * expectations follow the layout. Separate tests cover a button that disables itself after a
 * click, Shift and Alt being read when the event happens through real key events pushed to a test
 * window, and which handler wins when windows, the popup menu and a screen overlap.
 */
#include "client/frontend/UIEvent.h"

#include "gui/GUIObject.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "UIEventGameFixture.h"

#include <gtest/gtest.h>

namespace {

using U = CMVL_UIEvent;

// A modifier key held down for the scope, as the video driver reports it to a window of the client.
class HeldKey {
public:
    // Pushes a key-down event and drains the queue at once, so the modifier is already held when
    // the test's next click is handled; the scancode and keycode are kept for the matching
    // release.
    HeldKey(TestWindow& window, SDL_Scancode code, SDL_Keycode sym) : m_window(window), m_code(code), m_sym(sym) {
        Push({Key(m_window.Id(), true, m_code, m_sym)});
        TestWindow::Drain();
    }
    // Releases the same key and drains again, so leaving the scope puts the input state back to no
    // modifier before the checks that follow.
    ~HeldKey() {
        Push({Key(m_window.Id(), false, m_code, m_sym)});
        TestWindow::Drain();
    }

private:
    // Held by reference: the window must outlive the HeldKey, as it does in the test, where the
    // window is declared first.
    TestWindow& m_window;
    SDL_Scancode m_code;
    SDL_Keycode m_sym;
};

class UIEventItemWindowsTest : public UIEventHudTest {
protected:
    // Where the project put the object.
    std::string Place(uint32_t id) {
        // Zeroed, so a failed lookup still yields "0,0" while the EXPECT names the id.
        MVL_UIRect rect{};
        EXPECT_EQ(m_ui.GetObjectRect(id, rect), 1) << id;
        // Formats as "left,top", the piece the right-click expectations splice between the button
        // field and the modifier field, e.g. "OnItemSlotClick 104,0," + Place(313) + ",0".
        return std::to_string(rect.left) + "," + std::to_string(rect.top);
    }
};

void OpenInventoryOnGroup1(U& u) {
    // The group is stored before the screen opens; with group 1, bag object 313 reports slot 104
    // in the rows below.
    u.State().inventoryGroup = 1;
    u.OpenInventoryScreen(1);
}
void OpenQuestsOnPage(U& u, int32_t page) {
    u.State().questPage = page;
    u.OpenQuestScreen();
}

} // namespace

TEST_F(UIEventItemWindowsTest, ItemTradeAndPageControls) {
    // Positions are read before any window opens and reused in the rows; a right click passes the
    // object's left and top, a left click passes zeros there.
    const std::string bagSlot3 = Place(313), hotbarObject26 = Place(26), lootSlot2 = Place(170),
                      partnerSlot2 = Place(143);
    auto merchant = [](U& u) { u.ShowMerchantWindow(1, 0); };
    // Each row gives a description, a setup, an object id, an event and the expected calls in
    // order. OnItemSlotClick fields read as slot, 1 for a click or 0 for a right click, left, top,
    // then a modifier value left at 0 here. An empty list means no call at all, not even
    // BlockWorldClick.
    CheckControls({
        {"bag slot 3 of group 1 right-clicked", OpenInventoryOnGroup1, 313, U::kEvRightClick,
         {"OnItemSlotClick 104,0," + bagSlot3 + ",0", "BlockWorldClick"}},
        {"bag slot 3 of group 1 clicked", OpenInventoryOnGroup1, 313, U::kEvClick,
         {"OnItemSlotClick 104,1,0,0,0", "BlockWorldClick"}},
        {"equipment object 297 is slot 5", OpenInventoryOnGroup1, 297, U::kEvClick,
         {"OnItemSlotClick 5,1,0,0,0", "BlockWorldClick"}},
        {"inventory closed", OpenInventoryOnGroup1, 290, U::kEvClick, {"SendInventoryOpen 0,0,1", "BlockWorldClick"}},
        {"inventory group tab right-clicked", OpenInventoryOnGroup1, 337, U::kEvRightClick, {"BlockWorldClick"}},
        {"gold hovered", OpenInventoryOnGroup1, 331, U::kEvHover, {"ShowGoldInfo"}},
        {"object 333 is item slot 0", OpenInventoryOnGroup1, 333, U::kEvClick,
         {"OnItemSlotClick 0,1,0,0,0", "BlockWorldClick"}},
        {"object 333 right-clicked", OpenInventoryOnGroup1, 333, U::kEvRightClick, {}},
        {"attribute button 283 raises attribute 2", [](U& u) { u.OpenCharacterScreen(); }, 283, U::kEvClick,
         {"RequestRaiseAttribute 2", "BlockWorldClick"}},
        {"container slot object 119 is slot 8", [](U& u) { u.ShowStashWindow(1, 0, 0); }, 119, U::kEvClick,
         {"OnContainerSlotClick 8,1,0,0,0", "BlockWorldClick"}},
        {"container group tab", [](U& u) { u.ShowStashWindow(1, 0, 0); }, 135, U::kEvClick,
         {"SelectStashGroup 2", "BlockWorldClick"}},
        {"loot slot 2 right-clicked", [](U& u) { u.ShowLootWindow(1, 0); }, 170, U::kEvRightClick,
         {"OnContainerSlotClick 2,0," + lootSlot2 + ",0", "BlockWorldClick"}},
        {"side pocket object 186 is slot 156", [](U& u) { u.ShowSidePocketWindow(1, 0, 0); }, 186, U::kEvClick,
         {"OnItemSlotClick 156,1,0,0,0", "BlockWorldClick"}},
        {"trade object 161 is slot 156", [](U& u) { u.ShowTradeWindow(1, 0, 0); }, 161, U::kEvClick,
         {"OnItemSlotClick 156,1,0,0,0", "BlockWorldClick"}},
        {"partner's item clicked only blocks", [](U& u) { u.ShowTradeWindow(1, 0, 0); }, 143, U::kEvClick,
         {"BlockWorldClick"}},
        {"partner's item right-clicked", [](U& u) { u.ShowTradeWindow(1, 0, 0); }, 143, U::kEvRightClick,
         {"OnItemSlotClick 164,0," + partnerSlot2 + ",0", "BlockWorldClick"}},
        {"trade agreed unchecked", [](U& u) { u.ShowTradeWindow(1, 0, 0); }, 155, U::kEvClick,
         {"SendTradeAgree 0", "BlockWorldClick"}},
        {"trade ended", [](U& u) { u.ShowTradeWindow(1, 0, 0); }, 140, U::kEvClick,
         {"SendEndTrade", "BlockWorldClick"}},
        {"merchant row 2 without Alt", merchant, 347, U::kEvClick, {"SelectMerchantRow 2,0"}},
        {"merchant row hovered", merchant, 347, U::kEvHover, {}},
        {"merchant scrolled down", merchant, 380, U::kEvClick, {"ScrollMerchantList 0,7", "BlockWorldClick"}},
        {"merchant appraise", merchant, 364, U::kEvClick, {"SendAppraise", "BlockWorldClick"}},
        {"shop buys", [](U& u) { u.ShowShopWindow(1, 0); }, 1030, U::kEvClick, {"BuySelected", "BlockWorldClick"}},
        {"clan upgrade row 7", [](U& u) { u.ShowClanUpgradeWindow(1, 1, 0); }, 1103, U::kEvClick,
         {"SelectClanUpgradeRow 7,0"}},
        {"hotbar page 2 object 26 is slot 50", [](U& u) { u.ShowHotbar(1, 2, 0); }, 26, U::kEvClick,
         {"OnItemSlotClick 50,1," + hotbarObject26 + ",0", "BlockWorldClick"}},
        {"hotbar page button", [](U& u) { u.ShowHotbar(1, 0, 0); }, 11, U::kEvClick,
         {"RefreshActionBar", "BlockWorldClick"}},
        {"skill row 2 used with a right click", [](U& u) { u.OpenSkillScreen(); }, 436, U::kEvRightClick,
         {"OnSkillListClick 2,0,0"}},
        {"skill row 2 raised", [](U& u) { u.OpenSkillScreen(); }, 439, U::kEvClick, {"RaiseSkill 2", "BlockWorldClick"}},
        {"stance hook object", [](U& u) { u.OpenStanceScreen(); }, 387, U::kEvClick, {}},
        {"stance row 7 raised", [](U& u) { u.OpenStanceScreen(); }, 423, U::kEvClick,
         {"RaiseStance 7", "BlockWorldClick"}},
        {"power list paged down", [](U& u) { u.OpenPowerScreen(); }, 521, U::kEvClick, {"PagePowerList 0,7"}},
        {"party left", [](U& u) { u.OpenPartyScreen(); }, 612, U::kEvClick,
         {"RequestLeaveParty", "RequestPartyList", "BlockWorldClick"}},
        {"party screen row 3", [](U& u) { u.OpenPartyScreen(); }, 566, U::kEvClick,
         {"TargetPartyMember 3,0", "BlockWorldClick"}},
        {"small party window row 2", [](U& u) { u.ShowPartyWindow(1, 0, -1); }, 1201, U::kEvClick,
         {"TargetPartyMember 2,1", "BlockWorldClick"}},
        {"story quest line", [](U& u) { OpenQuestsOnPage(u, 0); }, 623, U::kEvTaggedLine,
         {"RequestStoryQuestInfo 27", "BlockWorldClick"}},
        {"journal line neither acts nor blocks", [](U& u) { OpenQuestsOnPage(u, 1); }, 623, U::kEvTaggedLine, {}},
        {"war diary line", [](U& u) { OpenQuestsOnPage(u, 2); }, 623, U::kEvTaggedLine,
         {"ShowQuestStepDetails 27", "BlockWorldClick"}},
        {"quest journal page", [](U& u) { OpenQuestsOnPage(u, 0); }, 624, U::kEvClick,
         {"StoreQuestPage 1", "RefreshJournalWindow", "RequestQuestJournal", "BlockWorldClick"}},
    });
}

TEST_F(UIEventItemWindowsTest, RaisedAttributeButtonIsDisabled) {
    m_ui.OpenCharacterScreen();
    // Discards the calls made while the screen opened, so the next check sees only the click's
    // calls.
    m_host.Take();
    ASSERT_EQ(Object<CGUIObject>(283).IsEnabled(), 1);
    Click(283);
    EXPECT_EQ(m_host.Take(), (Calls{"RequestRaiseAttribute 2", "BlockWorldClick"}));
    EXPECT_EQ(Object<CGUIObject>(283).IsEnabled(), 0) << "until the page is refreshed";
}

TEST_F(UIEventItemWindowsTest, ShiftAndAltReadAtTheEvent) {
    // A real test window is needed because the modifiers come from the platform key state at the
    // moment of the event.
    TestWindow window("ItemWindowsModifiers");
    OpenInventoryOnGroup1(m_ui);
    m_ui.ShowMerchantWindow(1, 0);
    m_host.Take();
    {
        HeldKey shift(window, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
        Click(313);
        // With Shift held the last field of a bag click is 1. The Alt block gives 2, and after
        // release it is 0 again.
        EXPECT_EQ(m_host.Take(), (Calls{"OnItemSlotClick 104,1,0,0,1", "BlockWorldClick"}));
        Event(313, U::kEvRightClick);
        EXPECT_EQ(m_host.Take(), (Calls{"OnItemSlotClick 104,0," + Place(313) + ",0", "BlockWorldClick"}))
            << "a right click on a bag slot passes no modifiers";
        Click(297);
        EXPECT_EQ(m_host.Take(), (Calls{"OnItemSlotClick 5,1,0,0,0", "BlockWorldClick"})) << "nor does equipment";
    }
    {
        HeldKey alt(window, SDL_SCANCODE_LALT, SDLK_LALT);
        // The call selects row 2 like object 347 does in the table above, but with Alt held its
        // second field is 2 instead of 0.
        Click(346);
        EXPECT_EQ(m_host.Take(), Calls{"SelectMerchantRow 2,2"}) << "Alt buys at once";
        Click(313);
        EXPECT_EQ(m_host.Take(), (Calls{"OnItemSlotClick 104,1,0,0,2", "BlockWorldClick"}));
    }
    Click(313);
    EXPECT_EQ(m_host.Take(), (Calls{"OnItemSlotClick 104,1,0,0,0", "BlockWorldClick"})) << "released";
}

TEST_F(UIEventItemWindowsTest, WindowsBeforeThePopupMenuAndTheHudBeforeTheScreen) {
    // The stash opens first and the popup menu over it. The clicks check that the container
    // handles its click before the popup menu sees it.
    m_ui.ShowStashWindow(1, 0, 0);
    m_ui.ShowPopupMenu(1, 3, 10, 10);
    m_host.Take();
    Click(113);
    EXPECT_EQ(m_host.Take(), (Calls{"OnContainerSlotClick 1,1,0,0,0", "BlockWorldClick"}));
    EXPECT_NE(m_ui.State().windows[kWinPopupMenu671], 0) << "the container's click ends before the popup menu";
    Click(500);
    EXPECT_EQ(m_ui.State().windows[kWinPopupMenu671], 0) << "a click on no window closes it";

    m_ui.OpenInventoryScreen(0);
    EXPECT_EQ(m_host.Take(), Calls{"RefreshInventoryWindow"}) << "the bag filled as it opens";
    Click(297);
    EXPECT_EQ(m_host.Take(), (Calls{"OnItemSlotClick 5,1,0,0,0", "BlockWorldClick"})) << "the state's handler";
    // Taking after CloseScreen drops whatever the close reported, so the empty check below covers
    // the click alone.
    m_ui.CloseScreen();
    m_host.Take();
    Click(297);
    EXPECT_TRUE(m_host.Take().empty()) << "the world view has no handler of its own";
}
