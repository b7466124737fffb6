// The sample set's icons in the running game: started as the program starts, the sample rooms entered, the
// bag, the action bar and the power and skill lists filled by the server's messages, and each slot read back
// from the frames the engine draws: every item, power and skill shows its own symbol, which no other slot
// and no empty slot shows.
#include "FrameScript.h"

#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "Engine/engine/Engine.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleIcons.h"
#include "tools/datagen/SampleSession.h"
#include "tools/peer/PeerOwnMovement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBagSlot0 = 311, kBagSlot1 = 312, kBagSlot4 = 315, kBarSlot0 = 24, kBarSlot1 = 25;
constexpr uint32_t kPowerRow0 = 480, kPowerRow1 = 488, kSkillRow0 = 431, kSkillRow1 = 436;
constexpr uint32_t kSymbolIcons[] = {datagen::kSampleSwordIcon, datagen::kSamplePotionIcon, datagen::kSamplePowerIcon,
                                     datagen::kSampleSkillIcon};
constexpr int32_t kSymbolPixels = 20;   // a symbol covers far more of its 32 by 32 cell

// A slot as it was drawn: its rectangle's pixels, and the icon its item, power or skill names (0: empty).
struct SlotSeen {
    const char* what;
    uint32_t object;
    uint32_t icon;
    std::vector<uint32_t> pixels;   // RGB
};

// Pixels within a small distance of the colour: an A4R4G4B4 copy and the filtering of a stretched cell
// move a texel a little, while the symbols' colours lie far apart.
int32_t PixelsNear(const SlotSeen& slot, uint32_t argb) {
    int32_t n = 0;
    for (uint32_t p : slot.pixels) {
        int32_t distance = 0;
        for (int shift : {0, 8, 16}) distance += std::abs(static_cast<int32_t>(p >> shift & 0xFF) - static_cast<int32_t>(argb >> shift & 0xFF));
        n += distance <= 48;
    }
    return n;
}

using SampleIcons = SampleGameRun;

void Receive(CMVL_Game& game, const std::string& name, const peer::MessageValues& values) {
    for (const peer::MessageForm& form : peer::OwnMovementMessageForms())
        if (form.name == name) {
            const peer::Bytes payload = peer::EncodeOwnMovementMessage(name, values, form.size);
            game.SetReceived(form.id, payload.data(), static_cast<uint16_t>(payload.size()));
            game.ProcessGameMessage();
            return;
        }
    ADD_FAILURE() << "no form " << name;
}

// The slots' pixels in the frame the client drew last, which is kept beside the test program as the picture;
// not the 12 by 12 count box in a slot's bottom-left corner, whose light digit is no part of the symbol.
void Take(CMVL_Game& game, const char* picture, std::vector<SlotSeen>& slots) {
    CZPH_Renderer* renderer = game.Engine()->Renderer();
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> screen = renderer->CaptureScreen(&width, &height);
    renderer->SaveScreenshot((std::filesystem::read_symlink("/proc/self/exe").parent_path() / picture).string().c_str());
    for (SlotSeen& slot : slots) {
        MVL_UIRect r{};
        if (!game.m_uiEvent.GetObjectRect(slot.object, r)) continue;
        for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, static_cast<int32_t>(height)); ++y)
            for (int32_t x = std::max(r.left, 0); x < std::min(r.right, static_cast<int32_t>(width)); ++x) {
                if (x < r.left + 12 && y >= r.bottom - 12) continue;
                const uint8_t* p = &screen[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4];
                slot.pixels.push_back(static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0]);
            }
    }
}

} // namespace

// The potion (two of them) and the sword in the bag, the potion on the action bar, the fire bolt and sprinting
// in their lists.
TEST_F(SampleIcons, EveryItemPowerAndSkillShowsItsOwnSymbol) {
    const MVL_WorldEntryPoint entry = SampleEntry();
    std::vector<SlotSeen> bag = {{"potion in the bag", kBagSlot0, datagen::kSamplePotionIcon, {}},
                                 {"sword in the bag", kBagSlot1, datagen::kSampleSwordIcon, {}},
                                 {"empty bag slot", kBagSlot4, 0, {}},
                                 {"potion on the action bar", kBarSlot0, datagen::kSamplePotionIcon, {}},
                                 {"empty action bar slot", kBarSlot1, 0, {}}};
    std::vector<SlotSeen> powers = {{"fire bolt", kPowerRow0, datagen::kSamplePowerIcon, {}},
                                    {"second power row", kPowerRow1, 0, {}}};
    std::vector<SlotSeen> skills = {{"sprint", kSkillRow0, datagen::kSampleSkillIcon, {}},
                                    {"second skill row", kSkillRow1, 0, {}}};
    const auto list = [](uint32_t id) {
        peer::MessageValues v;
        v.values = {{"COUNT", 1}, {"INDEX", 0}, {"ID[0]", id}, {"LEVEL[0]", 1}};
        return v;
    };

    const std::vector<FrameScript::Step> steps = {
        [&](CMVL_Game& game) {
            game.LoadScene(&entry);
            return true;
        },
        [&](CMVL_Game& game) { return game.m_inWorld && !game.Engine()->Loading() && game.Engine()->ActiveScene(); },
        [&](CMVL_Game& game) {
            peer::MessageValues own;
            own.values = {{"HP", 60}, {"MAX_HP", 100}, {"BAR_ID[0]", datagen::kSamplePotionItem}, {"BAR_KIND[0]", 2}};
            Receive(game, "PC_DATA", own);
            peer::MessageValues bagItems;
            bagItems.values = {{"GROUP", 1},
                               {"ITEM[0]", datagen::kSamplePotionItem}, {"COUNT[0]", 2}, {"IDENTIFIED[0]", 1},
                               {"ITEM[1]", datagen::kSampleSwordItem}, {"COUNT[1]", 1}, {"IDENTIFIED[1]", 1}};
            Receive(game, "INVENTORY", bagItems);
            game.m_uiEvent.ToggleInventoryScreen(0);
            return true;
        },
        [&](CMVL_Game& game) {
            Take(game, "sample_icons_bag.bmp", bag);
            game.m_uiEvent.TogglePowerScreen();
            Receive(game, "POWER_LIST", list(datagen::kSampleFireBoltPower));
            return true;
        },
        [&](CMVL_Game& game) {
            Take(game, "sample_icons_powers.bmp", powers);
            game.m_uiEvent.ToggleSkillScreen();
            Receive(game, "SKILL_LIST", list(datagen::kSampleSprintSkill));
            return true;
        },
        [&](CMVL_Game& game) {
            Take(game, "sample_icons_skills.bmp", skills);
            return true;
        },
    };
    ASSERT_EQ(Run(steps), steps.size());

    for (const std::vector<SlotSeen>* screen : {&bag, &powers, &skills})
        for (const SlotSeen& slot : *screen) {
            SCOPED_TRACE(slot.what);
            ASSERT_GE(slot.pixels.size(), 24u * 24u - 12u * 12u) << "the slot is not on the screen";
            for (uint32_t icon : kSymbolIcons) {
                const int32_t near = PixelsNear(slot, datagen::SampleIconColour(icon));
                if (icon == slot.icon)
                    EXPECT_GE(near, kSymbolPixels) << "its own symbol, icon " << icon;
                else
                    EXPECT_EQ(near, 0) << "another symbol, icon " << icon;
            }
        }
}
