// Random lines through the slash-command interpreter, with and without the game-master privilege: command
// words, numbers at the limits and non-ASCII units, and the player's macros ("/n" runs one, "/macro n ..."
// changes one); every request it sends is one the peer can read.
#include "client/app/MVL_Game.h"
#include "ClientDataFuzzFolder.h"
#include "FuzzSeeds.h"
#include "tests/client/app/ScriptedMessages.h"
#include "tests/client/protocol/RecordingPorts.h"
#include "tools/peer/RequestDecoder.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char* const kWords[] = {
    "say", "tell", "gm", "guild", "clan", "ignore", "+", "-", "item", "range=all", "xp", "cp", "hp", "50%", "all",
    "2147483647", "-2147483648", "99999999999", "0", "1", "5", "spoint", "attrib", "max", "on", "off", "find",
    "npc", "level>", "pc", "rank", "<self>", "<killer>", "leader", "bug", "macro", "filter", "add", "chn",
    "config", "party", "debug", "script", "65535", "65536", "sshot", "noui", "nettimeout", "auction", "Bob>",
    "whois", "brother", "kick", "sceneigr", "c", "gscene", "nodel", "tap", "warlist", "jump", "x!", "dir",
    "2", "3", "|", "pos", "scene", "target", "br", "broadcast",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto game = [] {
        auto g = std::make_unique<CMVL_Game>();
        return g;
    }();
    static RecordingPorts ports;
    static ScriptedMessages net;
    static bool attached = false;
    if (!attached) {
        game->AttachPorts(&ports);
        game->AttachWorldPort(&ports);
        game->AttachNetLink(&net);
        game->m_data.m_own.record.id = 0x10000021;
        // The macros as a world entry loads them: no file yet, so ten empty ones to fill.
        EnterFuzzFolder();
        if (game->m_macroList.LoadMacroFile(game->m_data.m_own.record.id) != 1) std::abort();
        const std::u16string macros[] = {u"say hi|wave", u"gm xp +5 all | macro 1 tell Bob> x|1", u"macro 2 |"};
        for (int32_t m = 0; m < 3; ++m)
            game->m_macroList.SetMacro(m + 1, macros[m].data(), static_cast<int32_t>(macros[m].size()));
        attached = true;
    }
    if (size == 0) return 0;
    game->m_data.m_own.record.flags = (data[0] & 1) ? CMVL_Game::kGameMasterPrivilege : 0;
    game->m_data.m_tellPartners.replyTarget = (data[0] & 2) ? 0 : -1;
    std::u16string line = u"/";
    for (size_t i = 1; i < size && line.size() < 300; ++i) {
        const uint8_t b = data[i];
        if (b < 80) {
            for (const char* c = kWords[b % (sizeof kWords / sizeof *kWords)]; *c; ++c) line.push_back(static_cast<uint8_t>(*c));
        } else if (b < 128) {
            line.push_back(u' ');
        } else if (b < 160) {
            line.push_back(static_cast<char16_t>(0x0100 + b));     // units an 8-bit word cuts
        } else {
            line.push_back(static_cast<char16_t>(b - 128));
        }
    }
    game->PreprocessChatLine(line.data(), static_cast<int32_t>(line.size()));
    for (const ScriptedMessages::Sent& s : net.sent) {
        // Only requests the client knows: a line must never make up a message id but through debug script.
        if (s.id < 0x100) continue;
        const peer::DecodedRequest d = peer::DecodeZoneRequest(s.id, s.payload);
        if (d.check == peer::RequestCheck::UnknownId && s.payload.empty()) continue;
        if (d.check != peer::RequestCheck::Ok) std::abort();
    }
    net.sent.clear();
    ports.calls.clear();
    ports.messageLines.clear();
    ports.messageColours.clear();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    return {{1, 2, 100, 14, 100, 15, 100, 17},    // gm item range=all ...
            {0, 0, 100, 129, 130},                // say and wide units
            {3, 49, 100, 0},                      // Bob> say
            {0, 19},                              // the macro in slot 1
            {1, 35, 100, 19, 100, 0, 100, 64}};   // macro 1 say |
}
