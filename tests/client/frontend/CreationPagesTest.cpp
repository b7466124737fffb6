// Character creation through the game's own UI controller: NEW_CHARACTER_DATA, the line-up, the pages and
// their checks, TEMPLATE_DATA and the finished character as the peer's lobby codec reads it.
#include "FrontEndFixture.h"

#include "tools/peer/PeerLobby.h"

#include <string>
#include <vector>

namespace {

using U = CMVL_UIEvent;

constexpr uint32_t kTemplateText = 500, kStyleText = 510, kPickText = 520, kOriginText = 530;
constexpr uint32_t kBackgroundText = 540, kDescriptions = 580;

// Two templates, three styles, eight pickable entries (codes 0x1101...), two origins and, when asked, twelve
// backgrounds; two free points over five attributes of 5 (3 to 8).
peer::CreationOptions Options(bool backgrounds) {
    peer::CreationOptions o;
    uint32_t description = kDescriptions;
    for (uint32_t i = 0; i < 2; ++i) {
        o.templateText[i] = kTemplateText + i;
        o.templateDescription[i] = description++;
        o.originText[i] = kOriginText + i;
        o.originDescription[i] = description++;
    }
    for (uint32_t i = 0; i < 3; ++i) {
        o.styleText[i] = kStyleText + i;
        o.styleDescription[i] = description++;
        o.stylePose[i] = i + 1;
    }
    for (uint32_t i = 0; i < 8; ++i) {
        o.pickText[i] = kPickText + i;
        o.pickDescription[i] = description++;
        o.pickCode[i] = static_cast<uint16_t>(0x1101 + i);
    }
    for (uint32_t i = 0; backgrounds && i < 12; ++i) o.backgroundText[i] = kBackgroundText + i;
    o.freePoints = 2;
    for (auto& a : o.attributes) a = {5, 3, 8};
    return o;
}

std::vector<uint8_t> Payload(const peer::Bytes& bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }

class CreationPages : public FrontEndTest {
protected:
    // NEW_CHARACTER_DATA answered, a figure of the line-up taken and the looks left for page 2.
    void StartCreation(bool backgrounds) {
        Ui().OpenCharacterListScreen();
        Reply(0x2033, Payload(peer::EncodeCreationOptions(Options(backgrounds))));
        ASSERT_EQ(Ui().State().uiState, U::kStateLineup);
        Click(142);   // the next figure
        Click(139);   // take it
        ASSERT_EQ(Ui().State().uiState, U::kStateLooks);
        Click(191);   // on to the choices
        ASSERT_EQ(Ui().State().uiState, U::kStateCreation);
        ASSERT_EQ(game->m_creationPage, 2);
    }
    // Template 1 chosen on page 2: its request goes out and its TEMPLATE_DATA is answered.
    void ChooseTemplate(const peer::TemplateData& data) {
        Click(62);
        ASSERT_FALSE(net.sent.empty());
        EXPECT_EQ(net.sent.back().id, 0x2034);
        EXPECT_EQ(net.sent.back().payload, std::vector<uint8_t>{1});
        Reply(0x2035, Payload(peer::EncodeTemplateData(data)));
    }
    void TypeName(const std::u16string& name) {
        Ui().SetObjectText(114, 0, nullptr, 0, U::kKeepColour, 1, 0, 1);
        for (char16_t unit : name) Event(114, U::kEvChar, unit);
    }
    // The rows of the current 14-row list, as shown ("*" marks the chosen).
    std::vector<std::string> OptionRows(int rows) {
        std::vector<std::string> out;
        for (int row = 1; row <= rows; ++row) {
            const uint32_t box = row == 1 ? 62 : 64 + row;
            const std::string shown = Narrow(BoxText(box));
            out.push_back(!shown.empty() && TextColour(box) == 0xFFFF0000u ? "*" + shown : shown);
        }
        return out;
    }
    peer::NewCharacter Sent() {
        EXPECT_FALSE(net.sent.empty());
        EXPECT_EQ(net.sent.back().id, 0x2032);
        return peer::DecodeNewCharacter(peer::Bytes(net.sent.back().payload.begin(), net.sent.back().payload.end()));
    }

    const peer::TemplateData kTemplate{{6, 7, 6, 7, 6}, {0, 3, 0, 0, 5, 0}, 2, 1};
};

struct NameCase {
    const char* what;
    std::u16string name;
    std::string refusal;      // "sent" when it passes
};

// The name page with a template and no backgrounds: each name the check refuses shows its text and sends
// nothing; a name that passes sends NEW_CHAR_DATA, whose picks (places 2 and 5) land in bytes 48 and 49.
TEST_F(CreationPages, NamesAreCheckedBeforeTheCharacterIsSent) {
    StartCreation(false);
    EXPECT_EQ(OptionRows(3), (std::vector<std::string>{"t500", "t501", "*t2285"}));
    ChooseTemplate(kTemplate);
    EXPECT_EQ(OptionRows(3), (std::vector<std::string>{"*t500", "t501", "t2285"}));
    Click(83);
    ASSERT_EQ(game->m_creationPage, 8) << "a template and no backgrounds go straight to the name";
    const NameCase cases[] = {
        {"empty", u"", "t98 [OK]"},
        {"two letters", u"Ab", "t1356 [OK]"},
        {"digits only", u"123", "t1348 [OK]"},
        {"a blank", u"Ann Lee", "t1346 [OK]"},
        {"0xE9", u"Ren\u00E9", "t1348 [OK]"},
        {"punctuation", u"Ann!", "t1348 [OK]"},
        {"two units of another script", u"\u4E2D\u6587", "sent"},
        {"letters and digits", u"Ann7", "sent"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        net.sent.clear();
        if (MessageBox() != "none") Click(kMessageOk);
        TypeName(c.name);
        Click(126);   // next
        if (c.refusal != "sent") {
            EXPECT_EQ(MessageBox(), c.refusal);
            EXPECT_TRUE(net.sent.empty());
            continue;
        }
        EXPECT_EQ(MessageBox(), "t60");
        const peer::NewCharacter sent = Sent();
        ASSERT_TRUE(sent.ok);
        EXPECT_EQ(sent.name, c.name);
        EXPECT_EQ(sent.row, game->m_chosenRow + 1);
        EXPECT_EQ(sent.pickCodes, (std::array<uint8_t, 6>{0x03, 0x05, 0, 0, 0, 0}));
        EXPECT_EQ(net.sent.back().payload[48], 0x03);
        EXPECT_EQ(net.sent.back().payload[49], 0x05);
        EXPECT_EQ(sent.style, 2);
        EXPECT_EQ(sent.origin, 1);
        EXPECT_EQ(sent.templateNumber, 1);
        EXPECT_EQ(sent.attributes, (std::array<uint8_t, 5>{6, 7, 6, 7, 6}));
    }
}

// TEMPLATE_DATA past the lists the options hold: style 11, pick 25 and origin 9 are taken as none.
TEST_F(CreationPages, TemplateChoicesPastTheListsAreNone) {
    StartCreation(false);
    ChooseTemplate({{5, 5, 5, 5, 5}, {25, 9, 0, 0, 0, 21}, 11, 9});
    Click(83);
    TypeName(u"Ann");
    Click(126);
    const peer::NewCharacter sent = Sent();
    ASSERT_TRUE(sent.ok);
    EXPECT_EQ(sent.pickCodes, (std::array<uint8_t, 6>{}));
    EXPECT_EQ(sent.style, 0);
    EXPECT_EQ(sent.origin, 0);
}

// With a template the attributes, styles and picks are the template's: their clicks do nothing, while the
// origin still toggles.
TEST_F(CreationPages, ATemplateHoldsAttributesStylesAndPicks) {
    StartCreation(true);
    ChooseTemplate(kTemplate);
    game->SetCreationPage(3);
    Click(91);   // attribute 1 up
    EXPECT_EQ(Narrow(BoxText(111)), "0") << "no free points";
    game->SetCreationPage(4);
    EXPECT_EQ(OptionRows(3), (std::vector<std::string>{"t510", "*t511", "t512"}));
    Click(62);
    EXPECT_EQ(OptionRows(3), (std::vector<std::string>{"t510", "*t511", "t512"}));
    game->SetCreationPage(5);
    Click(66);
    EXPECT_EQ(OptionRows(6), (std::vector<std::string>{"t520", "t521", "*t522", "t523", "*t524", "t525"}));
    game->SetCreationPage(6);
    Click(66);
    EXPECT_EQ(OptionRows(2), (std::vector<std::string>{"t530", "*t531"}));
    Click(66);
    EXPECT_EQ(OptionRows(2), (std::vector<std::string>{"t530", "t531"})) << "clicked again, cleared";
}

// Without a template: two points must be spent, a style chosen and three entries picked (a fourth is not
// taken, a picked one is given back) before each page lets the player on.
TEST_F(CreationPages, EachPageChecksItsChoiceBeforeGoingOn) {
    StartCreation(true);
    Click(83);
    ASSERT_EQ(game->m_creationPage, 3);
    Click(83);
    EXPECT_EQ(MessageBox(), "t2287 [OK]");
    Click(kMessageOk);
    Click(91);
    Click(91);
    Click(91);
    EXPECT_EQ(Narrow(BoxText(111)), "0");
    EXPECT_EQ(Narrow(BoxText(92)), "7") << "two points in, the third refused";
    Click(83);
    ASSERT_EQ(game->m_creationPage, 4);
    Click(83);
    EXPECT_EQ(MessageBox(), "t2289 [OK]");
    Click(kMessageOk);
    Click(67);
    Click(83);
    ASSERT_EQ(game->m_creationPage, 5);
    for (uint32_t box : {62u, 66u, 67u, 68u}) Click(box);
    EXPECT_EQ(OptionRows(4), (std::vector<std::string>{"*t520", "*t521", "*t522", "t523"})) << "the fourth not taken";
    Click(66);
    EXPECT_EQ(OptionRows(4), (std::vector<std::string>{"*t520", "t521", "*t522", "t523"}));
    Click(83);
    EXPECT_EQ(MessageBox(), "t2288 [OK]");
    Click(kMessageOk);
    Click(68);
    Click(83);
    ASSERT_EQ(game->m_creationPage, 6);
    Click(62);
    Click(83);
    ASSERT_EQ(game->m_creationPage, 7);
}

// The background list scrolled down by 3: a click on the chosen background's row clears it, a click on
// another row chooses that row's entry.
TEST_F(CreationPages, TheBackgroundListScrolledByThree) {
    StartCreation(true);
    game->SetCreationPage(7);
    for (int i = 0; i < 4; ++i) Click(65);
    EXPECT_EQ(game->m_creationScroll, 4) << "12 entries in 7 rows scroll by at most 5";
    Click(64);
    EXPECT_EQ(Narrow(BoxText(118)), "t543");
    Click(119);
    Ui().ShowMessage(0, 0, 0, 0, 0);
    EXPECT_EQ(game->m_creation->background, 5);
    Click(119);
    EXPECT_EQ(game->m_creation->background, 0);
    Click(121);
    EXPECT_EQ(game->m_creation->background, 7);
    Click(126);
    EXPECT_EQ(game->m_creationPage, 8);
}

// NEW_CHARACTER_DATA of any other size than 660 bytes logs out to the title with text 72.
TEST_F(CreationPages, CreationDataOfTheWrongSizeLogsOut) {
    for (size_t size : {659u, 661u}) {
        SCOPED_TRACE(size);
        Ui().OpenCharacterListScreen();
        logoutPauses = 0;
        peer::Bytes bytes = peer::EncodeCreationOptions(Options(true));
        bytes.resize(size);
        Reply(0x2033, Payload(bytes));
        EXPECT_EQ(Ui().State().uiState, U::kStateTitle);
        EXPECT_EQ(MessageBox(), "t72 [OK]");
        EXPECT_GT(logoutPauses, 0);
        EXPECT_EQ(game->m_creation, nullptr);
    }
}

// CHARGEN_OK ends the creation, asks for the list again and shows the reply's text; CHARGEN_FAIL keeps the
// name page.
TEST_F(CreationPages, TheServersAnswerToTheCharacter) {
    StartCreation(false);
    ChooseTemplate(kTemplate);
    Click(83);
    Reply(0x203C, {0xBC, 0x02});
    EXPECT_EQ(MessageBox(), "t700 [OK]");
    EXPECT_EQ(game->m_creationPage, 8);
    net.sent.clear();
    Reply(0x203B, {0xBD, 0x02});
    EXPECT_EQ(MessageBox(), "t701 [OK]");
    EXPECT_EQ(game->m_creation, nullptr);
    EXPECT_EQ(Ui().State().uiState, U::kStateCharacterList);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].id, 0x2039);
}

} // namespace
