// The character screens' 3D models on a real device: the listed preview from a CHARACTER_LIST row with its
// items, the appearance editor's four cycles through the looks screen's buttons, and the line-up's pick
// ray from the mouse through the figures drawn by the menu scene.
#include "CharacterScreensFixture.h"

#include "Engine/character/CharWithAttachments.h"
#include "Engine/model/AnimInstance.h"

#include <string>
#include <vector>

namespace {

using U = CMVL_UIEvent;

// The appearance word's fields that the editor changes; type, body and the rest stay 0.
struct Looks {
    uint32_t hair, hairColour, head, headSet, bodySkin;
    bool operator==(const Looks&) const = default;
};

uint32_t Word(const Looks& l) {
    return l.head << 4 | l.headSet << 9 | l.bodySkin << 19 | l.hairColour << 24 | l.hair << 27;
}

Looks FromWord(uint32_t w) {
    return {w >> 27, (w >> 24) & 7, (w >> 4) & 0x1F, (w >> 9) & 0x1F, (w >> 19) & 0x1F};
}

std::string Text(const Looks& l) {
    return "hair " + std::to_string(l.hair) + "/" + std::to_string(l.hairColour) + " head " + std::to_string(l.head) +
           "/" + std::to_string(l.headSet) + " body skin " + std::to_string(l.bodySkin);
}

// The slot ids of what hangs on the character, in the order attached.
std::vector<int32_t> AttachedSlots(CZPH_CharBase& character) {
    std::vector<int32_t> slots;
    CZPH_NodeList<CZPH_Attachment>& list = character.AttachmentList;
    for (list.MoveFirst(); CZPH_Attachment* a = list.GetCursorItem(); list.MoveNext())
        if (a->model) slots.push_back(a->slotId);
    return slots;
}

class CharacterPreviews : public CharacterScreensTest {
protected:
    // CHARACTER_LIST with one character on the character list screen: its row is selected and its preview
    // built.
    void ListOne(const peer::LobbyCharacter& character) {
        Ui().OpenCharacterListScreen();
        Reply(0x203A, peer::EncodeCharacterList({character}, 1, 3));
        ASSERT_EQ(Ui().State().uiState, U::kStateCharacterList);
    }
    // The looks screen with the line-up's first figure taken.
    void OpenLooks() {
        OpenLineUp();
        Click(142);
        Click(139);
        ASSERT_EQ(Ui().State().uiState, U::kStateLooks);
        ASSERT_NE(game->m_creation->preview, nullptr);
    }
};

// Hand-slot items are the low and high halves of the row's word (slots 9 and 10), equipment words are item
// numbers of their own slot except the hand slots; item 0 and items past the type's one-item list attach
// nothing. The row's skins are the preview's.
TEST_F(CharacterPreviews, TheListedPreviewWearsItsRowsItemsAndSkins) {
    struct Case {
        const char* what;
        uint32_t handSlots;
        std::vector<std::pair<size_t, uint32_t>> equipment;   // slot - 1, item
        std::vector<int32_t> attached;
    };
    const Case cases[] = {
        {"nothing held", 0, {}, {}},
        {"the sword in both hands", 1u | 1u << 16, {}, {9, 10}},
        {"item 0 and an item past the list", 2u << 16, {}, {}},
        {"equipment in slot 3, past the list in slot 4, a hand slot's word left alone", 0,
         {{2, 1}, {3, 5}, {8, 1}}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer::LobbyCharacter character;
        character.name = u"Ann";
        character.appearance = Word({1, 2, 1, 2, 1});
        character.handSlots = c.handSlots;
        for (const auto& [slot, item] : c.equipment) character.equipment[slot] = item;
        ListOne(character);
        ASSERT_NE(game->m_listPreview, nullptr);
        CZPH_CharWithAttachments& pc = *game->m_listPreview;
        EXPECT_EQ(AttachedSlots(pc), c.attached);
        ASSERT_TRUE(pc.Hair && pc.Head && pc.Model);
        EXPECT_EQ(pc.Hair->CurrentSet(), 2);
        EXPECT_EQ(pc.Head->CurrentSet(), 2);
        EXPECT_EQ(pc.Model->CurrentSet(), 1);
    }
}

// Each button from a start word: hair 0..3 have 2, 3 and 1 material sets and no file; heads 0 and 1 have 2
// and 3 sets; the body 2.
TEST_F(CharacterPreviews, TheAppearanceEditorCyclesThroughTheTypesFiles) {
    constexpr uint32_t kHairBack = 188, kHairOn = 189, kColourBack = 178, kColourOn = 179;
    constexpr uint32_t kFaceBack = 181, kFaceOn = 182, kSkinBack = 184, kSkinOn = 185;
    struct Case {
        const char* what;
        Looks start;
        uint32_t button;
        Looks result;
    };
    const Case cases[] = {
        {"hair on, the next hair has the colour", {0, 1, 0, 0, 0}, kHairOn, {1, 1, 0, 0, 0}},
        {"hair on, the next hair has fewer sets", {1, 2, 0, 0, 0}, kHairOn, {2, 0, 0, 0, 0}},
        {"hair on to a hair that does not load", {2, 0, 0, 0, 0}, kHairOn, {2, 0, 0, 0, 0}},
        {"hair on from the last hair", {3, 1, 0, 0, 0}, kHairOn, {0, 0, 0, 0, 0}},
        {"hair back from hair 0 to one that does not load", {0, 1, 0, 0, 0}, kHairBack, {0, 1, 0, 0, 0}},
        {"hair back to hair 0", {1, 2, 0, 0, 0}, kHairBack, {0, 0, 0, 0, 0}},
        {"colour on", {1, 0, 0, 0, 0}, kColourOn, {1, 1, 0, 0, 0}},
        {"colour on from the last set", {1, 2, 0, 0, 0}, kColourOn, {1, 0, 0, 0, 0}},
        {"colour back from set 0", {1, 0, 0, 0, 0}, kColourBack, {1, 2, 0, 0, 0}},
        {"colour without a hair", {3, 1, 0, 0, 0}, kColourOn, {3, 1, 0, 0, 0}},
        {"face on", {0, 0, 0, 0, 0}, kFaceOn, {0, 0, 0, 1, 0}},
        {"face on from the head's last set", {0, 0, 0, 1, 0}, kFaceOn, {0, 0, 1, 0, 0}},
        {"face on from the last head's last set", {0, 0, 1, 2, 0}, kFaceOn, {0, 0, 0, 0, 0}},
        {"face back from head 0, set 0", {0, 0, 0, 0, 0}, kFaceBack, {0, 0, 1, 2, 0}},
        {"face back within a head", {0, 0, 1, 1, 0}, kFaceBack, {0, 0, 1, 0, 0}},
        {"face back to the previous head's last set", {0, 0, 1, 0, 0}, kFaceBack, {0, 0, 0, 1, 0}},
        {"body skin on", {0, 0, 0, 0, 0}, kSkinOn, {0, 0, 0, 0, 1}},
        {"body skin on from the last set", {0, 0, 0, 0, 1}, kSkinOn, {0, 0, 0, 0, 0}},
        {"body skin back from set 0", {0, 0, 0, 0, 0}, kSkinBack, {0, 0, 0, 0, 1}},
    };
    OpenLooks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->m_creation->appearance = Word(c.start);
        game->RebuildCreationPreview();
        ASSERT_NE(game->m_creation->preview, nullptr);
        Click(c.button);
        const Looks shown = FromWord(game->m_creation->appearance);
        EXPECT_EQ(shown, c.result) << Text(shown);
        CZPH_CharWithAttachments* pc = game->m_creation->preview.get();
        ASSERT_NE(pc, nullptr);
        EXPECT_EQ(pc->Head->CurrentSet(), static_cast<int32_t>(c.result.headSet));
        EXPECT_EQ(pc->Model->CurrentSet(), static_cast<int32_t>(c.result.bodySkin));
        if (c.result.hair < kHairs - 1) {
            ASSERT_NE(pc->Hair, nullptr);
            EXPECT_EQ(pc->Hair->CurrentSet(), static_cast<int32_t>(c.result.hairColour));
        } else {
            EXPECT_EQ(pc->Hair, nullptr) << "bald";
        }
    }
}

// Clicks on the line-up as the screen's pick area hands them on: the first figure box the mouse's ray meets
// is selected; the selected figure and empty space are no hit.
TEST_F(CharacterPreviews, APickSelectsTheFigureUnderTheMouse) {
    OpenLineUp();
    DrawMenuFrame();
    auto placeOnScreen = [&](int32_t place, int32_t& x, int32_t& y) {
        CZPH_CharBase& figure = *game->m_creation->figures[place];
        const CZPH_CharBox& box = figure.GetBoundingBox();
        ToScreen(Vector3{figure.Position.x + box.centre[0], figure.Position.y + box.centre[1],
                         figure.Position.z + box.centre[2]},
                 x, y);
    };
    struct Step {
        const char* what;
        int32_t place;   // -1: the screen's top-left corner
        int32_t selected;
    };
    const Step steps[] = {
        {"place 2", 2, 2},
        {"the selected figure", 2, 2},
        {"empty space", -1, 2},
        {"place 5", 5, 5},
        {"place 0", 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        int32_t x = 1, y = 1;
        if (s.place >= 0) placeOnScreen(s.place, x, y);
        game->OnMouseMove(nullptr, x, y);
        Click(144);
        EXPECT_EQ(game->m_creation->selectedFigure, s.selected);
        EXPECT_EQ(game->m_creation->firstShownFigure, 0);
    }
}

} // namespace
