#pragma once
#include "tests/client/app/FrameRig.h"
#include "tests/client/frontend/RecordingUIHost.h"
#include "gui/GUIIconSlot.h"
#include "gui/GUIObject.h"
#include "gui/GUIScrollTextBox.h"
#include "platform/core/Clock.h"
#include "tools/datagen/IconListWriters.h"
#include "tools/datagen/LocalizedTableWriter.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"
#include "tools/peer/PeerEntities.h"
#include "tools/peer/RequestDecoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

// One line of a scrolling text box as the player reads it: its text, and the colour and tag of its first glyph.
// An empty line reads " ".
struct BoxLine {
    std::string text;
    uint32_t colour;
    int32_t tag;
    bool operator==(const BoxLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const BoxLine& l)
{
    return out << '"' << l.text << "\" " << std::hex << l.colour << std::dec << " tag " << l.tag;
}

inline std::vector<BoxLine> BoxLines(CMVL_UIEvent& ui, uint32_t box)
{
    std::vector<BoxLine> lines;
    CGUIObject* o = ui.FindObject(box);
    if (!o || o->GetType() != CGUIObject::kTypeScrollTextBox) return lines;
    const GUITextLayout& layout = static_cast<CGUIScrollTextBox*>(o)->GetTextBox().Layout();
    int32_t y = -1;
    for (int32_t i = 0; i < layout.Count(); ++i) {
        const GUIGlyph& g = layout.At(i);
        if (g.y != y) {
            lines.push_back({"", g.colour, g.tag});
            y = g.y;
        }
        lines.back().text.push_back(static_cast<char>(g.source));
    }
    for (BoxLine& l : lines)
        while (!l.text.empty() && l.text.back() == ' ' && l.text != " ") l.text.pop_back();
    return lines;
}

// The UI controller's calls into the in-world side that the action bar, the chain grid, the journal and the
// amount dialog answer reach the game, as the running client routes them; the rest is recorded.
class BarWorldHost : public RecordingUIHost {
public:
    explicit BarWorldHost(CMVL_Game& g) : m_game(g) { game = &g; }
    void RefreshActionBar() override { m_game.RefreshActionBar(); }
    void ScrollChainPowerBar(int32_t next) override { m_game.ScrollChainPowerBar(next); }
    void OnChainPowerSlot(int32_t slot, int32_t left, int32_t keys) override { m_game.OnChainPowerSlot(slot, left, keys); }
    void OnChainPowerGridClick(int32_t row, int32_t cell, int32_t left) override {
        m_game.OnChainPowerGridClick(row, cell, left);
    }
    void PrepareAmountReplies() override { m_game.PrepareAmountReplies(); }
    void SendFirstAmountReply() override { m_game.SendFirstAmountReply(); }
    void SendSecondAmountReply() override { m_game.SendSecondAmountReply(); }
    void RefreshJournalWindow() override { m_game.RefreshJournalWindow(); }
    void PageStoryQuests(int32_t next) override { m_game.PageStoryQuests(next); }

private:
    CMVL_Game& m_game;
};

// The game on the datagen game project after a world entry, with an icon table of 120 one-cell groups, an
// item table and the texts given; requests are decoded as the peer decodes them. The clock is driven.
struct BarRig : FrameRig {
    static constexpr int32_t kIconGroups = 120;

    explicit BarRig(const std::vector<std::pair<uint32_t, std::u16string>>& texts = {},
                    const std::vector<datagen::ItemTableEntry>& items = {}) {
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        folder.Write("game.prj", datagen::GameUIProject(800));
        std::vector<std::vector<uint16_t>> groups;
        for (int32_t i = 0; i < kIconGroups; ++i) groups.push_back({static_cast<uint16_t>(i)});
        folder.Write("viconlist.dat", datagen::VIconListText(groups));
        datagen::ItemTableFile table;
        table.languages = {0};
        table.entries = items;
        folder.Write("map.bin", datagen::ItemTableFileBytes(table));
        LoadTexts(*game, folder, texts);
        game->m_tables.LoadMap("map.bin", 0);
        EXPECT_EQ(game->m_iconTable.Load(nullptr), 1);
        Ui().SetIconTable(&game->m_iconTable);
        EXPECT_EQ(game->LoadUIProject("game.prj", CMVL_UIEvent::kStateWorld), 1);
        host.AttachTo(Ui());
        Ui().ResetGameUI();
    }
    ~BarRig() {
        Ui().AttachProject(nullptr);
        Ui().SetIconTable(nullptr);
    }

    CMVL_UIEvent& Ui() { return game->m_uiEvent; }
    CGUIIconSlot* Slot(uint32_t id) {
        CGUIObject* o = Ui().FindObject(id);
        return o && o->GetType() == CGUIObject::kTypeIconSlot ? static_cast<CGUIIconSlot*>(o) : nullptr;
    }
    // The slot's icon number (1-based), 0 for none, -1 without the slot.
    int32_t Icon(uint32_t id) {
        CGUIIconSlot* slot = Slot(id);
        if (!slot) return -1;
        const GUIIconGroup* group = slot->GetIcon();
        for (int32_t i = 0; group && i < kIconGroups; ++i)
            if (game->m_iconTable.GetGroup(i) == group) return i + 1;
        return 0;
    }
    // The slot's alpha as the top byte of its colour.
    uint32_t Alpha(uint32_t id) {
        CGUIIconSlot* slot = Slot(id);
        return slot ? slot->GetColour() >> 24 : 0xFFFFFFFFu;
    }
    void Event(uint32_t id, int32_t kind) {
        int32_t data[2] = {0, 0};
        Ui().OnEvent(id, kind, data, nullptr);
    }
    void Receive(uint16_t id, const std::vector<uint8_t>& payload) {
        game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
        game->ProcessGameMessage();
    }
    // The server's STANCE for the own character, weapon none: powers are used only in a stance.
    void OwnStance(uint32_t stance) {
        peer::MessageValues values;
        values.values = {{"CHAR", kOwnId}, {"STANCE", stance}};
        Receive(peer::EntityMessageId("STANCE"), peer::EncodeEntityMessage("STANCE", values));
    }
    void Cooldown(uint16_t messageId, uint16_t id, uint32_t seconds) {
        Receive(messageId, {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 0, 0, static_cast<uint8_t>(seconds),
                            static_cast<uint8_t>(seconds >> 8), static_cast<uint8_t>(seconds >> 16),
                            static_cast<uint8_t>(seconds >> 24)});
    }
    // The requests sent since the last call, as the peer decodes them.
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (const ScriptedMessages::Sent& s : net.sent) out.push_back(Decode(s.id, s.payload));
        net.sent.clear();
        return out;
    }
    static std::string Decode(uint16_t id, const std::vector<uint8_t>& payload) {
        const peer::DecodedRequest d = peer::DecodeZoneRequest(id, payload);
        if (d.check != peer::RequestCheck::Ok) {
            char line[48];
            std::snprintf(line, sizeof line, "undecoded %.4X %s", id, peer::RequestCheckName(d.check));
            return line;
        }
        std::string line = d.form->name;
        for (const auto& [name, value] : d.values) line += " " + name + "=" + std::to_string(value);
        return line;
    }

    BarWorldHost host{*game};
};

// The abilities and the potion the bar tests put on the bar: their item-table entries and flags.
namespace barsample {
constexpr uint32_t kPower = 7, kWard = 21, kSkill = 9, kPowerIcon = 12, kWardIcon = 15, kSkillIcon = 13;
constexpr uint32_t kItem = 0x20005, kItemIcon = 14;
constexpr uint8_t kItemFlag = 0x08, kWeaponFlag = 0x10, kSkillFlag = 0x20, kPowerFlag = 0x40, kChainFlag = 0x80;

inline const std::vector<datagen::ItemTableEntry> kItems = {
    {kPower, 2, 0, kPowerIcon, 0, {{u"Bolt", u"A bolt of light"}}, {}},
    {kWard, 2, 0, kWardIcon, 0, {{u"Ward", u"Wards off blows"}}, {}},
    {kSkill, 3, 0, kSkillIcon, 0, {{u"Sprint", u"Run fast"}}, {}},
    {kItem, 0, 0, kItemIcon, 0, {{u"Potion", u"Heals"}}, {}},
};

// The bar's first page as the player dragged it together: the power, the skill, chain 3 and four potions.
inline void FillFirstSlots(MVL_HotbarSlot* bar) {
    bar[0] = {kPower, 0, kPowerFlag};
    bar[1] = {kSkill, 0, kSkillFlag};
    bar[2] = {3, 0, kChainFlag};
    bar[3] = {kItem, 4, kItemFlag};
}
} // namespace barsample
