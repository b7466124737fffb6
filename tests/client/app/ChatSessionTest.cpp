// Chat lines, macros and logs as the running client meets them: the game with its main window and its own UI
// controller on the sample set's data, entering the world from the zone's OK_TO_PLAY in its own frames
// against the zone server of tools/peer, with lines typed as the keyboard gives them.
#include "InputFixture.h"
#include "SampleSessionRig.h"

#include "platform/core/Profile.h"
#include "tools/datagen/ChatFileWriters.h"
#include "tools/datagen/LocalizedTableWriter.h"
#include "tools/datagen/SampleTexts.h"
#include "tests/client/OwnFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace plat;

namespace {

constexpr int kSubnet = 165;                 // 127.0.165.N: no other test binary uses it
constexpr uint32_t kHero = datagen::kSampleHeroId;
constexpr uint32_t kOther = 0x40000777;      // a character that played on this machine before
constexpr uint32_t kEntryBox = 946;

// The texts these lines show beside the sample set's: the chat prompt, the log and command feedback.
const std::pair<uint32_t, std::u16string> kTexts[] = {{960, u"Talk"}, {143, u"Chat log on"}, {147, u"Unknown command"}};

datagen::MacroRecord Macros(uint32_t id, std::vector<std::u16string> texts) {
    datagen::MacroRecord r;
    r.characterId = id;
    r.count = 10;
    r.macros = std::move(texts);
    return r;
}

std::vector<uint8_t> MacroFile(std::vector<datagen::MacroRecord> records) {
    datagen::MacroFile file;
    file.records = std::move(records);
    return datagen::MacroFileBytes(file);
}

class ChatSession : public SampleSessionRig {
protected:
    ChatSession() : SampleSessionRig(kSubnet) {}

    // The texts above, both logs asked for in the settings file and a macro file that holds the hero's macros
    // after another character's.
    void WriteTestFiles() override {
        datagen::TextTableFile table = datagen::SampleStringTable();
        for (const auto& [id, text] : kTexts) {
            std::erase_if(table.entries, [id = id](const datagen::TextTableEntry& e) { return e.id == id; });
            table.entries.push_back({id, {text, text}});
        }
        folder.Write("string.bin", datagen::TextTableFileBytes(table));
        const std::string config = folder.Unix("MVConfig.ini");
        ASSERT_TRUE(WritePrivateProfileStringA("System", "ChatLogEnabled", "1", config.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringA("System", "MessageLogEnabled", "1", config.c_str()));
        folder.Write("macro.dat", kMacrosBefore);
    }

    void SetUp() override {
        GameWindowRig::SetUp();
        if (HasFatalFailure()) return;
        ReadStartUpFiles();
        EnterFromOkToPlay();
    }

    // A line as the player enters it: Enter opens the chat line, a click into the entry box takes the prompt
    // away, the line is typed and Enter sends it.
    void TypeLine(const char* line) {
        Key(VK_RETURN);
        Click(kEntryBox);
        Type(line);
        Key(VK_RETURN);
    }
    std::string Entry() { return Narrow(BoxText(kEntryBox)); }

    // "/q": the character sits, the countdown runs out and the game is back on the menus.
    void LeaveForTheMenus() {
        TypeLine("/q");
        ASSERT_TRUE(Until([this] { return !game->m_inWorld; }, 10)) << MessagesShown();
    }
    // The text of the one log file whose name begins so.
    std::string LogFile(const std::string& start) {
        std::vector<std::filesystem::path> found;
        for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
            if (e.path().filename().string().rfind(start, 0) == 0) found.push_back(e.path());
        if (found.size() != 1) return "(" + std::to_string(found.size()) + " files)";
        const std::vector<uint8_t> bytes = folder.Bytes(found[0].filename().string());
        return std::string(bytes.begin(), bytes.end());
    }

    const std::vector<uint8_t> kMacrosBefore =
        MacroFile({Macros(kOther, {u"wave"}), Macros(kHero, {u"", u"say hi there|wave"})});
};

// The entry reads the hero's macros: "/1" runs the file's macro 1, "/macro 4" changes one, and leaving for
// the menus writes the hero's record back with the change, the other character's record as it was.
TEST_F(ChatSession, TheEnteringCharactersMacrosRunAndGoBackToTheFile) {
    size_t from = MessageCount();
    TypeLine("/1");
    peer::DecodedRequest chat, emote;
    ASSERT_TRUE(WaitRequest("REQ_CHAT", from, chat)) << MessagesShown();
    EXPECT_EQ(chat.Value("TYPE"), 1u);
    EXPECT_EQ(chat.Text("TEXT"), u"hi there");
    ASSERT_TRUE(WaitRequest("REQ_EMOTE", from, emote));
    EXPECT_EQ(emote.Value("EMOTE"), 26u) << "wave";

    TypeLine("/macro 4 say again");
    from = MessageCount();
    TypeLine("/4");
    ASSERT_TRUE(WaitRequest("REQ_CHAT", from, chat)) << MessagesShown();
    EXPECT_EQ(chat.Text("TEXT"), u"again");
    EXPECT_EQ(MessagesShown().find("Unknown command"), std::string::npos) << MessagesShown();

    LeaveForTheMenus();
    EXPECT_EQ(folder.Bytes("macro.dat"),
              MacroFile({Macros(kOther, {u"wave"}), Macros(kHero, {u"", u"say hi there|wave", u"", u"", u"say again"})}));
}

// The settings ask for both logs: the entry opens them; chat lines reach the chat log, message lines the
// message log.
TEST_F(ChatSession, EntryOpensTheLogsTheSettingsAskFor) {
    EXPECT_NE(MessagesShown().find("Chat log on"), std::string::npos) << MessagesShown();
    TypeLine("/say hello");
    ASSERT_TRUE(Until([this] { return LogFile("chat").find("Well met!") != std::string::npos; }, 10))
        << LogFile("chat");
    TypeLine("/zap");
    ASSERT_TRUE(Until([this] { return MessagesShown().find("Unknown command") != std::string::npos; }, 10));
    EXPECT_NE(LogFile("message").find("Unknown command"), std::string::npos) << LogFile("message");
}

// A game master's broadcast mode: Enter starts "/gm broadcast " in place of the prompt, the line leaves as a
// broadcast, and the mode ends with the world. "/gm scene" names the player without a target.
TEST_F(ChatSession, BroadcastModeReplacesThePromptAndEndsWithTheWorld) {
    ReceiveOwnFlags(*game, CMVL_Game::kGameMasterPrivilege);
    TypeLine("/gm br 1");
    ASSERT_TRUE(Until([this] { return MessagesShown().find("GM BROADCAST ON") != std::string::npos; }, 10));
    ASSERT_EQ(Entry(), "Talk") << "the prompt is back after the line";
    const size_t from = session.servers->Received().RequestCount();
    Key(VK_RETURN);
    EXPECT_EQ(Entry(), "/gm broadcast ");
    Type("hello");
    EXPECT_EQ(Entry(), "/gm broadcast hello");
    Key(VK_RETURN);
    // A broadcast (chat type 128) leaves over the world server's connection as its group chat request 51:
    // the account's 13-byte name, the parameter, a zero word, then the text's 80 units.
    const auto broadcast = [&]() -> std::u16string {
        constexpr size_t kText = 13 + 8, kEnd = kText + 160;
        const std::vector<peer::RequestRecord> requests = session.servers->Received().Requests();
        for (size_t i = from; i < requests.size(); ++i) {
            const peer::RequestRecord& r = requests[i];
            if (r.server != peer::Server::World || r.type != 51 || !r.complete || r.payload.size() < kEnd) continue;
            std::u16string text;
            for (size_t at = kText; at < kEnd && (r.payload[at] | r.payload[at + 1]) != 0; at += 2)
                text.push_back(static_cast<char16_t>(r.payload[at] | r.payload[at + 1] << 8));
            return text;
        }
        return u"(none)";
    };
    ASSERT_TRUE(Until([&] { return broadcast() == u"hello"; }, 10)) << Narrow(broadcast());

    const struct {
        const char* line;
        uint32_t id;
    } scenes[] = {{"/gm scene 12", kHero}, {"/gm scene 12 target", kHero}};
    // In broadcast mode every line starts with its prefix: the game master takes it away to give a command.
    const auto command = [this](const char* line) {
        Key(VK_RETURN);
        ASSERT_TRUE(Until([this] { return Entry() == "/gm broadcast "; }, 10)) << Entry();
        for (int i = 0; i < 20 && !Entry().empty(); ++i) Type("\b");
        ASSERT_EQ(Entry(), "");
        Type(line);
        Key(VK_RETURN);
    };
    command("/gm br 0");
    for (const auto& s : scenes) {
        SCOPED_TRACE(s.line);
        const size_t sent = MessageCount();
        TypeLine(s.line);
        peer::DecodedRequest scene;
        ASSERT_TRUE(WaitRequest("ADMIN_SCENE", sent, scene));
        EXPECT_EQ(scene.Value("ID"), s.id);
        EXPECT_EQ(scene.Value("SCENE"), 12u);
    }

    TypeLine("/gm br 1");
    command("/q");
    ASSERT_TRUE(Until([this] { return !game->m_inWorld; }, 10)) << MessagesShown();
    EXPECT_FALSE(game->IsBroadcastMode());
}

} // namespace
