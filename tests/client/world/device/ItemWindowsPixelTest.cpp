// The inventory and trade windows of the generated game project, drawn in the game's own engine frame on an
// 800 x 600 device and filled by the item messages as they arrive. The GUI's stage shader tints every quad
// by its object's colour, so an item's slot shows its icon's cell from the icon table times the slot's
// colour, and an empty slot its colour alone.
#include "client/app/MVL_Game.h"
#include "platform/core/Clock.h"
#include "platform/gfx/StandaloneWindow.h"
#include "tests/client/app/ScriptedMessages.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/EngineDataFolder.h"
#include "tools/datagen/IconListWriters.h"
#include "tools/datagen/LocalizedTableWriter.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"
#include "tools/datagen/UserShaderWriter.h"
#include "tools/peer/PeerItems.h"
#include "tools/peer/PeerOwnMovement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr uint32_t kOwn = 0x10000021, kPartner = 0x10000077;
constexpr uint16_t kIconGroups = 64;   // icon n is group n - 1, which holds cell n - 1
constexpr uint16_t kInventoryMessage = 0xD011, kInventorySize = 164;

struct Item {
    uint32_t id;
    uint32_t icon;
};
constexpr Item kPotion{0x00010005, 33}, kSword{0x000B0001, 44}, kArmour{0x00020003, 12}, kRing{0x00080002, 7},
               kBread{0x00010009, 20}, kGem{0x0001000C, 51}, kScroll{0x00010011, 3}, kShield{0x000C0004, 60};

// A slot and the item it shows, none for an empty slot.
struct SlotShown {
    uint32_t object;
    const Item* item;
};

class ItemWindowPixels : public ::testing::Test {
protected:
    void SetUp() override {
        datagen::EngineSettingIni settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.pixelDepth = 32;
        ASSERT_TRUE(datagen::WriteEngineDataFolder(m_folder.Path(), settings));
        m_folder.Write("Alpha.USH", datagen::UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").ZEnable(false).Text());
        m_folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        m_folder.Write("game.prj", datagen::GameUIProject(kWidth));
        std::vector<std::vector<uint16_t>> groups;
        for (uint16_t i = 0; i < kIconGroups; ++i) groups.push_back({i});
        m_folder.Write("iconlist.dat", datagen::IconListText({"icons0.dds"}));
        m_folder.Write("viconlist.dat", datagen::VIconListText(groups));
        m_folder.Write("icons0.dds", datagen::IconTextureDds(0));
        datagen::ItemTableFile items;
        items.languages = {0};
        for (const Item* item : {&kPotion, &kSword, &kArmour, &kRing, &kBread, &kGem, &kScroll, &kShield})
            items.entries.push_back({item->id, 0, 0, item->icon, 0, {{u"Thing", u""}}, {}});
        m_folder.Write("map.bin", datagen::ItemTableFileBytes(items));

        m_window = std::make_unique<plat::gfx::StandaloneWindow>(kWidth, kHeight, false);
        ASSERT_TRUE(m_window->Ok());
        m_game = std::make_unique<CMVL_Game>();
        CMVL_Game& game = *m_game;
        ASSERT_EQ(game.m_engineObject.Init(m_window->Handle()), 0);
        game.AttachNetLink(&m_net);
        game.m_data.m_own.record.id = kOwn;

        // As start-up and a world entry leave the game: the item table and the icon table loaded, the game
        // project on the engine's renderer with the alpha shader every GUI quad draws with, reset.
        CZPH_Renderer* renderer = game.m_engineObject.Renderer();
        ASSERT_NE(renderer, nullptr);
        game.m_tables.SetFileLocator(&game.m_engineObject.Locator());
        game.m_tables.LoadMap("map.bin", 0);
        game.m_iconTable.SetFileLocator(&game.m_engineObject.Locator());
        ASSERT_EQ(game.m_iconTable.Load(renderer), 1);
        game.m_uiEvent.SetIconTable(&game.m_iconTable);
        game.m_uiEvent.SetOwner(&game);
        CZPH_UserShader* alpha = renderer->UserShaders().Get("Alpha.USH");
        ASSERT_NE(alpha, nullptr);
        game.m_guiProject.SetCharSize(game.m_data.m_interface.FontSize);
        ASSERT_EQ(game.m_guiProject.Load("game.prj", renderer, alpha, 2), 1);
        game.m_uiEvent.AttachProject(&game.m_guiProject);
        game.m_uiEvent.Relayout();
        game.m_uiEvent.ResetGameUI();
        game.m_inWorld = true;
    }
    void TearDown() override {
        // The engine's cache keeps the alpha shader until the renderer goes.
        if (m_game) m_game->m_uiEvent.AttachProject(nullptr);
        m_game.reset();
    }

    void Receive(const std::string& form, const std::map<std::string, uint32_t>& values) {
        const peer::MessageForm* f = peer::FindItemMessageForm(form);
        ASSERT_NE(f, nullptr) << form;
        peer::MessageValues v;
        v.values = values;
        const peer::Bytes payload = peer::EncodeItemMessage(form, v);
        m_game->SetReceived(f->id, payload.data(), static_cast<uint16_t>(payload.size()));
        m_game->ProcessGameMessage();
    }
    // The own inventory as the world entry brings it: its first group and what the player carries.
    void ReceiveInventory(const std::map<std::string, uint32_t>& values) {
        peer::MessageValues v;
        v.values = values;
        const peer::Bytes payload = peer::EncodeOwnMovementMessage("INVENTORY", v, kInventorySize);
        ASSERT_EQ(payload.size(), kInventorySize);
        m_game->SetReceived(kInventoryMessage, payload.data(), static_cast<uint16_t>(payload.size()));
        m_game->ProcessGameMessage();
    }
    void SetItem(const Item* item, uint8_t loc) {
        Receive("SET_ITEM", {{"ITEM", item ? item->id : 0}, {"COUNT", item ? 1 : 0}, {"LOC", loc}, {"FLAGS", 1}});
    }

    // One frame of the engine with the game drawing its interface, kept as a picture beside the test program.
    void DrawFrame(const char* shot) {
        CZPH_Renderer& renderer = m_game->m_engineObject.RendererObject();
        ASSERT_EQ(m_game->m_engineObject.RenderFrame(m_window->Handle(), nullptr), 0);
        m_screen = renderer.CaptureScreen(&m_shotWidth, &m_shotHeight);
        ASSERT_EQ(m_shotWidth, static_cast<uint32_t>(kWidth));
        ASSERT_EQ(m_shotHeight, static_cast<uint32_t>(kHeight));
        const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / shot;
        EXPECT_EQ(renderer.SaveScreenshot(path.string().c_str()), plat::D3D_OK);
    }
    uint32_t Pixel(int32_t x, int32_t y) const {
        const uint8_t* p = &m_screen[(static_cast<size_t>(y) * m_shotWidth + static_cast<size_t>(x)) * 4];
        return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }

    // Each slot's middle pixel: the item's icon cell tinted by the slot's colour, or the slot's colour alone.
    void ExpectSlots(const std::vector<SlotShown>& slots) {
        for (const SlotShown& s : slots) {
            SCOPED_TRACE("object " + std::to_string(s.object));
            MVL_UIRect r{};
            ASSERT_EQ(m_game->m_uiEvent.GetObjectRect(s.object, r), 1);
            const uint32_t colour = datagen::GameUIColour(s.object);
            const uint32_t expected = s.item ? Tinted(datagen::IconCellColour(s.item->icon - 1), colour) : colour & 0xFFFFFF;
            ASSERT_TRUE(!s.item || !Near(expected, colour & 0xFFFFFF)) << "the icon must tell from the empty slot";
            const uint32_t shown = Pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            EXPECT_TRUE(Near(shown, expected)) << std::hex << "shown " << shown << ", expected " << expected;
        }
    }
    static uint32_t Tinted(uint32_t texel, uint32_t colour) {
        uint32_t out = 0;
        for (int shift : {0, 8, 16})
            out |= ((texel >> shift & 0xFF) * (colour >> shift & 0xFF) + 127) / 255 << shift;
        return out;
    }
    // Channels within one step of each other: the device rounds the product its own way.
    static bool Near(uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 1) return false;
        return true;
    }

    plat::DrivenClock m_clock{1000};
    WorkFolder m_folder;
    std::unique_ptr<plat::gfx::StandaloneWindow> m_window;
    ScriptedMessages m_net;
    std::unique_ptr<CMVL_Game> m_game;
    std::vector<uint8_t> m_screen;
    uint32_t m_shotWidth = 0, m_shotHeight = 0;
};

} // namespace

// Two items wait in the bag before the screen opens, the rest arrive while it is shown; one is taken away
// again and one belongs to the second bag group, which the screen does not show.
TEST_F(ItemWindowPixels, InventorySlotsShowTheirItemsIcons) {
    SetItem(&kPotion, 86);
    SetItem(&kArmour, 2);
    m_game->m_uiEvent.ToggleInventoryScreen(0);
    ASSERT_EQ(m_game->m_uiEvent.State().uiState, CMVL_UIEvent::kStateInventory);
    SetItem(&kRing, 89);
    SetItem(&kBread, 93);
    SetItem(&kScroll, 101);
    SetItem(&kGem, 90);
    SetItem(nullptr, 90);
    SetItem(&kShield, 102);
    SetItem(&kSword, 10);
    DrawFrame("inventory_window.bmp");

    // Bag slot 313 lies under the window's grid of controls in the generated project, so it is not looked at.
    std::vector<SlotShown> slots = {{311, &kPotion}, {314, &kRing}, {318, &kBread}, {326, &kScroll},
                                    {307, &kArmour}, {309, &kSword}};
    for (uint32_t object : {312u, 315u, 316u, 317u, 319u, 320u, 321u, 322u, 323u, 324u, 325u, 293u, 295u, 297u,
                            299u, 301u, 303u, 305u})
        slots.push_back({object, nullptr});
    ExpectSlots(slots);
}

// A trade begun by the partner: the side pockets are the own offer, the partner's TRADE_DATA its own; a
// pocket set while the window is open shows at once.
TEST_F(ItemWindowPixels, TradeWindowShowsBothOffers) {
    Receive("BEGIN_TRADE", {{"SRC_CHAR", kPartner}, {"DEST_CHAR", kOwn}});
    ASSERT_TRUE(m_game->m_items.trade.has_value());
    ASSERT_NE(m_game->m_uiEvent.IsTradeWindowOpen(), 0);
    Receive("SIDEPOCKET_DATA", {{"ITEM[0]", kPotion.id}, {"COUNT[0]", 1}, {"ITEM[4]", kRing.id}, {"COUNT[4]", 1}});
    Receive("TRADE_DATA", {{"TRADER", kPartner}, {"ITEM[1]", kSword.id}, {"COUNT[1]", 1}, {"ITEM[5]", kGem.id},
                           {"COUNT[5]", 1}, {"GOLD", 40}});
    SetItem(&kBread, 153);
    DrawFrame("trade_window.bmp");

    ExpectSlots({{157, &kPotion}, {158, nullptr}, {159, &kBread}, {160, nullptr}, {162, &kRing}, {161, nullptr},
                 {142, nullptr}, {143, &kSword}, {144, nullptr}, {145, nullptr}, {146, nullptr}, {147, &kGem}});
}

namespace {

// A window that opens the bag beside it: the messages that open it as the server sends them, after the chat
// lines the player typed first.
struct BesideCase {
    const char* name;
    uint32_t window;
    std::vector<const char*> chatLines;
    std::string message;
    std::map<std::string, uint32_t> values;
};

void PrintTo(const BesideCase& c, std::ostream* out) { *out << c.name; }

class BagBesideWindows : public ItemWindowPixels, public ::testing::WithParamInterface<BesideCase> {};

// The bag was never opened before: what the world entry put in it shows once the window beside it opens it. The
// potions fill the shown group, so that each of its slots the window beside leaves in view shows them.
TEST_P(BagBesideWindows, BagShowsWhatThePlayerCarries) {
    const BesideCase& c = GetParam();
    std::map<std::string, uint32_t> inventory = {{"GROUP", 1}, {"GOLD", 100}, {"WEIGHT", 5}, {"MAX_WEIGHT", 100}};
    for (int k = 0; k < 16; ++k) {
        inventory["ITEM[" + std::to_string(k) + "]"] = kPotion.id;
        inventory["COUNT[" + std::to_string(k) + "]"] = 1;
    }
    ReceiveInventory(inventory);
    ASSERT_NE(m_game->m_uiEvent.State().uiState, CMVL_UIEvent::kStateInventory);
    for (const char* line : c.chatLines) {
        const std::u16string typed(line, line + std::char_traits<char>::length(line));
        m_game->PreprocessChatLine(typed.data(), static_cast<int32_t>(typed.size()));
    }
    Receive(c.message, c.values);
    ASSERT_EQ(m_game->m_uiEvent.State().uiState, CMVL_UIEvent::kStateInventory) << "the bag opened";
    CGUIObject* window = m_game->m_uiEvent.FindObject(c.window);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsShown()) << "the window beside it";
    DrawFrame((std::string("bag_beside_") + c.name + ".bmp").c_str());

    // The bag's slots in view: those the pointer finds at their middle (313 lies under the bag's controls).
    std::vector<SlotShown> inView;
    for (uint32_t object = 311; object <= 326; ++object) {
        MVL_UIRect r{};
        ASSERT_EQ(m_game->m_uiEvent.GetObjectRect(object, r), 1);
        CGUIObject* slot = m_game->m_uiEvent.FindObject(object);
        if (m_game->m_uiEvent.GetRoot()->HitTest((r.left + r.right) / 2, (r.top + r.bottom) / 2) == slot)
            inView.push_back({object, &kPotion});
    }
    EXPECT_GE(inView.size(), 4u);
    ExpectSlots(inView);
}

constexpr uint32_t kMerchant = 0x20000005;

INSTANTIATE_TEST_SUITE_P(
    TradeMerchantStashLoot, BagBesideWindows,
    ::testing::Values(
        BesideCase{"trade", 136, {}, "BEGIN_TRADE", {{"SRC_CHAR", kPartner}, {"DEST_CHAR", kOwn}}},
        BesideCase{"wager", 136, {}, "BEGIN_WAGER", {{"SRC_CHAR", kOwn}, {"DEST_CHAR", kPartner}}},
        BesideCase{"merchant", 339, {}, "MERCHANT_INVENTORY",
                   {{"CHAR", kMerchant}, {"ITEM[0]", kShield.id}, {"PRICE[0]", 40}}},
        BesideCase{"vendor", 339, {}, "VENDOR_LIST", {{"ITEM[0]", kBread.id}, {"PRICE[0]", 2}}},
        BesideCase{"stash", 107, {}, "STASH_DATA", {{"ITEM[0]", kGem.id}, {"COUNT[0]", 1}, {"TAB", 1}}},
        BesideCase{"loot", 163, {"/invlootpopup 1"}, "LOOT_DATA", {{"ITEM[0]", kScroll.id}, {"COUNT[0]", 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
