#include "tests/client/program/ClientRunFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST_F(ClientRun, ReachesTheTitleScreen) {
    ASSERT_TRUE(client->WaitForLine("ui state 0x1000", kReportBoundMs, seen)) << Joined(seen);
    EXPECT_EQ(seen.back(), "ui state 0x1000 windows 3");
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_EQ(seen.back(), "picture title_screen.bmp");

    Picture picture;
    ASSERT_TRUE(picture.Load(folder.Unix("title_screen.bmp")));
    EXPECT_EQ(picture.width, datagen::kSampleScreenWidth);
    EXPECT_EQ(picture.height, datagen::kSampleScreenHeight);
    // The game's name and the three buttons, each with its caption drawn.
    EXPECT_GT(picture.Ink(layout.CaptionRect(datagen::ThemeText::kGameName)), 200) << "the game's name";
    for (uint32_t id : {5u, 6u, 7u}) EXPECT_GT(picture.Ink(layout.Rect(id)), 20) << "the caption of button " << id;
    EXPECT_EQ(picture.Ink({0, 0, picture.width, layout.CaptionRect(datagen::ThemeText::kGameName).y}), 0)
        << "nothing drawn above the name: the hint line and the boxes are hidden";
}

TEST_F(ClientRun, GoesOnToTheLoginScreenAndLogsIn) {
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(5))));
    ASSERT_TRUE(client->WaitForLine("ui state 0x1001", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    EXPECT_EQ(seen.back(), "picture login_screen.bmp");
    Picture picture;
    ASSERT_TRUE(picture.Load(folder.Unix("login_screen.bmp")));
    for (uint32_t text : {datagen::ThemeText::kLogIn, datagen::ThemeText::kAccount, datagen::ThemeText::kPassword})
        EXPECT_GT(picture.Ink(layout.CaptionRect(text)), 20) << "the login window's title and labels: " << text;
    for (uint32_t id : {18u, 19u}) EXPECT_GT(picture.Ink(layout.Rect(id)), 20) << "the caption of button " << id;
    EXPECT_EQ(picture.Ink(layout.Rect(7)), 0) << "the title's buttons hidden";

    LogIn();
    ASSERT_TRUE(servers->Received().WaitRequests(1, kReportBoundMs));
    const peer::RequestRecord request = servers->Received().Requests().front();
    ASSERT_EQ(request.type, peer::kReqLogin);
    const peer::LoginRequest login = peer::DecodeLoginRequest(request.payload);
    EXPECT_EQ(login.account, kUser);
    EXPECT_EQ(login.passwordHash, Hash(kPassword));
}

// Logged in: the world server's list, its world chosen, and the demo account's characters from the lobby.
TEST_F(ClientRun, GoesFromTheWorldListToTheCharacters) {
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(5))));
    ASSERT_TRUE(client->WaitForLine("ui state 0x1001", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    LogIn();
    ASSERT_TRUE(client->WaitForLine("ui state 0x1002", kReportBoundMs, seen)) << Joined(seen) << Requests();
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    EXPECT_EQ(seen.back(), "picture world_list_screen.bmp");
    Picture picture;
    ASSERT_TRUE(picture.Load(folder.Unix("world_list_screen.bmp")));
    EXPECT_GT(picture.Ink(layout.CaptionRect(datagen::ThemeText::kChooseWorld)), 20) << "the world list's title";
    EXPECT_GT(picture.Ink(layout.Rect(43)), 20) << "the connect button";

    ASSERT_TRUE(ClickAt(Centre(layout.Rect(30))));
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(43))));
    ASSERT_TRUE(client->WaitForLine("ui state 0x1003", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    EXPECT_EQ(seen.back(), "picture character_screen.bmp");
    ASSERT_TRUE(picture.Load(folder.Unix("character_screen.bmp")));
    EXPECT_GT(picture.Ink(layout.CaptionRect(datagen::ThemeText::kCharacters)), 20) << "the character list's title";
    for (uint32_t id : {82u, 83u, 84u}) EXPECT_GT(picture.Ink(layout.Rect(id)), 20) << "the caption of button " << id;
    // The client reached the world server, whose lobby answers its requests.
    bool listed = false;
    for (int i = 0; i < 100 && !listed; ++i) {
        for (const peer::RequestRecord& r : servers->Received().Requests())
            listed = listed || r.server == peer::Server::World;
        std::string line;
        if (!listed && client->ReadLine(line, 100)) seen.push_back(line);
    }
    EXPECT_TRUE(listed) << Joined(seen);
}

// Ann played from the list: the world server's zone answer names the sample world, which the client loads and
// enters, saying hello to the zone server.
TEST_F(ClientRun, PlaysACharacterIntoTheSampleWorld) {
    ToTheCharacterScreen();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(62))));
    // Ann's preview stands on the menu scene's 512-pixel picture in the middle of the screen.
    const GUIRect picture{(datagen::kSampleScreenWidth - 512) / 2, (datagen::kSampleScreenHeight - 512) / 2, 512, 512};
    EXPECT_TRUE(ScreenMarks(picture, 2000)) << "the preview";
    const Point play = Centre(layout.Rect(83));
    ASSERT_TRUE(ClickAt(play));
    ASSERT_TRUE(client->WaitForLine("ui state 0x2000", kReportBoundMs, seen)) << Joined(seen) << Requests();
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_EQ(seen.back(), "picture world_screen.bmp");
    // The pointer rests where it clicked: the world's cursor stands there from the start, not in the corner.
    EXPECT_TRUE(ScreenShows(play.x + kInArrow.x, play.y + kInArrow.y, {kCursorInk}, 5)) << "the cursor at the pointer";
    EXPECT_NE(Requests().find("world 12"), std::string::npos) << "the zone asked of the world server\n" << Requests();
    // The hello, then the zone's own traffic.
    ASSERT_TRUE(servers->Received().WaitDatagrams(2, kReportBoundMs));
    const std::vector<peer::DatagramRecord> datagrams = servers->Received().Datagrams();
    EXPECT_EQ(datagrams.front().port, peer::UdpPort::Hello);
    EXPECT_TRUE(std::any_of(datagrams.begin(), datagrams.end(),
                            [](const peer::DatagramRecord& d) { return d.port == peer::UdpPort::Zone && !d.foreign; }));

    Picture world;
    ASSERT_TRUE(world.Load(folder.Unix("world_screen.bmp")));
    EXPECT_EQ(world.width, datagen::kSampleScreenWidth);
    // The world drawn behind the game's windows: the sample sky over the meadow.
    int sky = 0;
    for (int32_t y = 0; y < world.height; y += 4)
        for (int32_t x = 0; x < world.width; x += 4) {
            const uint32_t p = world.At(x, y);
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            sky += b > r + 60 && b > g + 20;
        }
    EXPECT_GT(sky, world.width * world.height / 16 / 10) << "a tenth of the screen or more is sky";
}

// A new character from the list's new-character row: the line-up, a figure taken, its looks, a template,
// a name, sent; the lobby's answer lists it beside Ann, with the new-character row after it.
TEST_F(ClientRun, MakesANewCharacter) {
    ToTheCharacterScreen();
    if (HasFatalFailure()) return;
    // The pointer out of the list's way: the game's cursor is drawn where it stands.
    const Point away{datagen::kSampleScreenWidth / 2, datagen::kSampleScreenHeight - 40};
    ASSERT_TRUE(MoveTo(away));
    ASSERT_TRUE(ScreenShows(away.x + kInArrow.x, away.y + kInArrow.y, {kCursorInk})) << "the cursor moved away";
    EXPECT_TRUE(ScreenMarks(layout.Rect(66), 20)) << "the new-character row";
    // Inside the next row's box (its edges are the theme's frame): no text.
    const GUIRect below = layout.Rect(67);
    EXPECT_EQ(ScreenMarks({below.x + 3, below.y + 3, below.width - 6, below.height - 6}, 1, 1), false) << "nothing below it";

    ASSERT_TRUE(ClickAt(Centre(layout.Rect(66))));
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(83))));
    ASSERT_TRUE(client->WaitForLine("picture lineup_screen.bmp", kReportBoundMs, seen)) << Joined(seen) << Requests();
    EXPECT_TRUE(LobbyAsked(peer::kMsgNewCharacterRequest));
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(142))));   // the first figure
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(139))));   // taken
    ASSERT_TRUE(client->WaitForLine("picture looks_screen.bmp", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(191))));   // on to the creation pages
    ASSERT_TRUE(client->WaitForLine("picture creation_screen.bmp", kReportBoundMs, seen)) << Joined(seen);
    const std::vector<uint32_t> row = ScreenPixels(layout.Rect(62));
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(62))));    // the template in the first row
    ASSERT_TRUE(LobbyAsked(peer::kMsgTemplateRequest));
    // The chosen template's row is marked; the list's next goes on to the name (a template skips the
    // attributes), which takes the keys.
    ASSERT_TRUE(ScreenChanges(layout.Rect(62), row)) << "the template's row marked";
    ASSERT_TRUE(ClickAt(Centre(layout.Rect(83))));
    ASSERT_TRUE(Xdotool({"type", "--delay", "50", "Bea"}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    ASSERT_TRUE(LobbyAsked(peer::kMsgNewCharData)) << Joined(seen) << Requests();
    const std::vector<peer::GameMessage> sent = LobbyMessages();
    const auto data = std::find_if(sent.begin(), sent.end(), [](const peer::GameMessage& m) { return m.id == peer::kMsgNewCharData; });
    const peer::NewCharacter made = peer::DecodeNewCharacter(data->payload);
    ASSERT_TRUE(made.ok);
    EXPECT_EQ(made.name, u"Bea");
    EXPECT_EQ(made.row, 2) << "the new-character row, counted from 1";
    EXPECT_EQ(made.templateNumber, 1);

    ASSERT_TRUE(client->WaitForLine("picture character_screen.bmp", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_EQ(servers->GetLobby().characters.size(), 2u);
    EXPECT_TRUE(ScreenMarks(layout.Rect(67), 20)) << "the new-character row, one down";
    EXPECT_TRUE(ScreenMarks(layout.Rect(66), 20)) << "Bea";
}

// The pointer moved by the X server over the title's first button and the login boxes: the game's cursor, a
// drawn arrow, is drawn where the pointer is with its tip at the pointer (its ink just below and right of it,
// nothing above and left of it), and leaves the places it was.
TEST_F(ClientRun, TheGamesCursorFollowsThePointer) {
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    const std::vector<uint32_t> cursor = {kCursorInk};
    Picture title;
    ASSERT_TRUE(title.Load(folder.Unix("title_screen.bmp")));
    // Left of the caption, and away from the middle of the X screen where the pointer starts.
    const Point button{layout.Rect(5).x + 20, layout.Rect(5).y + 10};
    const uint32_t buttonColour = title.At(button.x + kInArrow.x, button.y + kInArrow.y);
    const uint32_t aboveLeft = title.At(button.x - 4, button.y - 4);
    ASSERT_TRUE(MoveTo(button));
    EXPECT_TRUE(ScreenShows(button.x + kInArrow.x, button.y + kInArrow.y, cursor)) << "the cursor over button 5";
    EXPECT_TRUE(ScreenShows(button.x - 4, button.y - 4, {aboveLeft})) << "nothing above and left of the tip";
    ASSERT_TRUE(MoveTo({600, 700}));
    EXPECT_TRUE(ScreenShows(600 + kInArrow.x, 700 + kInArrow.y, cursor)) << "the cursor followed the pointer";
    EXPECT_TRUE(ScreenShows(button.x + kInArrow.x, button.y + kInArrow.y, {buttonColour})) << "the button shows again";

    ASSERT_TRUE(ClickAt(button));
    ASSERT_TRUE(client->WaitForLine("ui state 0x1001", kReportBoundMs, seen)) << Joined(seen);
    for (uint32_t id : {15u, 17u}) {
        SCOPED_TRACE(id);
        const Point box = Centre(layout.Rect(id));
        ASSERT_TRUE(MoveTo(box));
        EXPECT_TRUE(ScreenShows(box.x + kInArrow.x, box.y + kInArrow.y, cursor)) << "the cursor over the login box";
    }
}

}  // namespace
