// The filter option window over the chat tab, game, friendly and label masks: rows, toggles, pages,
// apply and cancel.
#include "CommandRig.h"

namespace {

using Lines = std::vector<std::string>;

// Adds the labels for the row texts and starting masks. The chat tab 1 mask of 80 is 0x40|0x10,
// the Tell and Clan bits. The game mask of 31 is the five low bits, and the friendly mask of 0x2
// is the "Clan one" row's bit.
struct FilterRig : CommandRig {
    FilterRig() {
        AddTexts({{554, u"Say"}, {553, u"Whisper"}, {552, u"Yell"}, {617, u"Party"}, {618, u"Clan"}, {619, u"Friend"},
                   {551, u"Tell"}, {2609, u"Officer"}, {2610, u"Guild"}, {857, u"G1"}, {55001, u"Clan one"}, {876, u"Neutral"}});
        game->m_data.m_chatTabMasks[1] = 80;
        game->m_data.m_filterMasks[0] = 31;
        game->m_data.m_filterMasks[1] = 0x2;
    }
    // The rows as "label:checked", and the calls before them.
    std::string Rows() {
        std::string out;
        // Joins the rows with single spaces, so an empty list gives an empty string.
        for (size_t i = 0; i < ports.filterRows.size(); ++i) out += (i ? " " : "") + ports.filterRows[i];
        // Clears the recorded rows, so each call sees only the rows written since the previous
        // call.
        ports.filterRows.clear();
        return out;
    }
};

} // namespace

TEST(FilterWindow, AChatTabKeepsItsOwnType) {
    FilterRig rig;
    rig.game->OpenChatTabSettings(1);
    EXPECT_EQ(rig.Results(), (Lines{"ui: ShowFilterWindow 1,1,25,0,0", "ui: SetFilterRow 0,0", "ui: SetFilterRow 1,0",
                                    "ui: SetFilterRow 2,0", "ui: SetFilterRow 3,0", "ui: SetFilterRow 4,1",
                                    "ui: SetFilterRow 5,0", "ui: SetFilterRow 6,1"}));
    EXPECT_EQ(rig.Rows(), "Say:0 Whisper:0 Yell:0 Party:0 Clan:1 Friend:0 Tell:1");
    // Row 5 is the clan bit 0x10. It is already set in tab 1 and does not toggle there, so the
    // mask stays 80.
    rig.game->ToggleFilterOption(5);
    EXPECT_EQ(rig.game->m_data.m_chatTabMasks[1], 80u) << "the clan row stays set in the clan tab";
    // Row 1 adds bit 0x1, so 80 | 1 = 81.
    rig.game->ToggleFilterOption(1);
    EXPECT_EQ(rig.game->m_data.m_chatTabMasks[1], 81u);
    // Drops the output so far, so the next checks see only what paging writes.
    rig.Results();
    rig.Rows();
    // Moves to the second page, whose first two rows are Officer and Guild.
    rig.game->PageFilterOptions(0);
    EXPECT_EQ(rig.Rows(), "Officer:0 Guild:0 :0 :0 :0 :0 :0");
    // On the second page, row 2 is bit 0x100 and row 1 is 0x200.
    rig.game->ToggleFilterOption(2);
    EXPECT_EQ(rig.game->m_data.m_chatTabMasks[1], 81u | 0x100u);
    rig.game->ToggleFilterOption(3);
    EXPECT_EQ(rig.game->m_data.m_chatTabMasks[1], 81u | 0x100u) << "a row without an entry";
    rig.Results();
    // A second page call while already on page two writes nothing.
    rig.game->PageFilterOptions(0);
    EXPECT_EQ(rig.Results(), Lines{}) << "already on the second page";
    // Cancel restores the mask as it was when the window opened (80), dropping both toggles, and
    // hides the window.
    rig.game->CancelFilterSettings();
    EXPECT_EQ(rig.game->m_data.m_chatTabMasks[1], 80u);
    EXPECT_EQ(rig.Results(), Lines{"ui: ShowFilterWindow 0,1,0,0,0"});
    rig.game->ToggleFilterOption(1);
    EXPECT_EQ(rig.game->m_data.m_chatTabMasks[1], 80u) << "a closed window changes nothing";
}

// Apply sends the tab's filters only while that tab is the selected channel (0 here).
TEST(FilterWindow, ApplySendsForTheSelectedChannelOnly) {
    FilterRig rig;
    // Tab 2 is not the selected channel 0, so applying it only closes the window.
    rig.game->OpenChatTabSettings(2);
    rig.game->ToggleFilterOption(1);
    rig.Results();
    rig.game->ApplyFilterSettings();
    EXPECT_EQ(rig.Results(), Lines{"ui: ShowFilterWindow 0,1,0,0,0"});
    EXPECT_EQ(rig.game->m_data.m_chatTabMasks[2] & 1u, 1u) << "kept locally";
    // Tab 0 is the selected channel, so applying it writes a request line before the close line.
    rig.game->OpenChatTabSettings(0);
    rig.Results();
    rig.game->ApplyFilterSettings();
    const Lines sent = rig.Results();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].rfind("REQ_CHAT_FILTERS", 0), 0u) << sent[0];
    // The game mask is still the rig's 31, unchanged, so the request carries 31.
    rig.game->OpenGameFilterSettings();
    rig.Results();
    rig.game->ApplyFilterSettings();
    EXPECT_EQ(rig.Results().front(), "REQ_GAME_FILTERS GAME_FILTERS=31");
}

TEST(FilterWindow, TheFriendlyFilterShowsItsComplementInViewOne) {
    FilterRig rig;
    rig.game->OpenTargetFilterSettings(0);
    rig.Results();
    EXPECT_EQ(rig.Rows(), "Clan one:1 :0 :0 :0 :0 Neutral:0 :0");
    // Opening view 1 while view 0 is open first cancels it, so index 1 is the new show line. View
    // 1 shows the complement: "Clan one" (0x2 set) reads 0 and "Neutral" (0x1 clear) reads 1.
    rig.game->OpenTargetFilterSettings(1);
    EXPECT_EQ(rig.Results().at(1), "ui: ShowFilterWindow 1,1,875,2,0") << "after the open window is cancelled";
    EXPECT_EQ(rig.Rows(), "Clan one:0 :0 :0 :0 :0 Neutral:1 :0");
    // Row 6 flips bit 0x1 in the stored mask, so 0x2 becomes 0x3 whichever view is shown.
    rig.game->ToggleFilterOption(6);
    EXPECT_EQ(rig.game->m_data.m_filterMasks[1], 0x3u) << "the mask itself flips in both views";
    rig.Results();
    rig.game->OpenTargetFilterSettings(2);
    rig.game->OpenChatTabSettings(6);
    EXPECT_EQ(rig.Results(), Lines{}) << "views and tabs out of range are ignored";
}

// Each row of each window flips its own bit of the mask edited, on both pages of a chat tab; a row without an
// entry flips nothing.
TEST(FilterWindow, EveryRowFlipsItsBit) {
    // The enum order matches the order of the masks array below, so the window value indexes its
    // own mask.
    enum Window { kChatTab, kGame, kFriendly, kLabel };
    struct Case {
        Window window;
        int32_t page;
        // Each entry is the mask after toggling that row alone from zero; 0 marks a row without an
        // entry.
        std::vector<uint32_t> bits;   // rows 1-7
    };
    const Case cases[] = {
        {kChatTab, 0, {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40}},
        {kChatTab, 1, {0x200, 0x100, 0, 0, 0, 0, 0}},
        {kGame, 0, {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x100}},
        {kFriendly, 0, {0x2, 0x4, 0x8, 0x10, 0x20, 0x1, 0}},
        {kLabel, 0, {0x1, 0x2, 0x4, 0x8, 0x10, 0, 0}},
    };
    for (const Case& c : cases) {
        FilterRig rig;
        CMVL_Data& data = rig.game->m_data;
        // Zeroing every edited mask makes each expected value exactly one bit.
        data.m_chatTabMasks[0] = 0;
        data.m_filterMasks[0] = data.m_filterMasks[1] = data.m_filterMasks[2] = 0;
        uint32_t* const masks[] = {&data.m_chatTabMasks[0], &data.m_filterMasks[0], &data.m_filterMasks[1],
                                   &data.m_filterMasks[2]};
        for (int32_t row = 1; row <= 7; ++row) {
            SCOPED_TRACE("window " + std::to_string(c.window) + " page " + std::to_string(c.page) + " row " +
                         std::to_string(row));
            switch (c.window) {
            // Reopens the window for every row, because the cancel at the end of each pass closes
            // it.
            case kChatTab: rig.game->OpenChatTabSettings(0); break;
            case kGame: rig.game->OpenGameFilterSettings(); break;
            case kFriendly: rig.game->OpenTargetFilterSettings(0); break;
            case kLabel: rig.game->OpenLabelFilterSettings(); break;
            }
            if (c.page == 1) rig.game->PageFilterOptions(0);
            rig.game->ToggleFilterOption(row);
            // Rows are numbered from 1, so the expected bit is at index row - 1.
            EXPECT_EQ(*masks[c.window], c.bits[static_cast<size_t>(row - 1)]);
            rig.game->CancelFilterSettings();
            // Cancel must restore the zero mask the window opened with.
            EXPECT_EQ(*masks[c.window], 0u);
        }
    }
}
