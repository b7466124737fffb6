// Any bytes as "forumdatas.txt", "ForumList.txt" and "version.txt": the readers stay inside the file, each
// list holds exactly the words shorter than 23 characters up to the first empty one, in file order, and
// the version text is the file's first 255 bytes up to a zero, terminated.
#include "client/app/MVL_Game.h"
#include "Engine/core/Tokenizer.h"
#include "tests/renderer/MemoryFileLocator.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "FuzzSeeds.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The words a list keeps, found without copying them.
std::vector<std::string> KeptWords(const char* text, size_t size) {
    std::vector<std::string> words;
    size_t offset = 0;
    for (;;) {
        size_t start = 0, shown = 0;
        const size_t next = FindToken(text + offset, size - offset, &start, &shown);
        if (next == 0 || shown == 0) break;
        if (shown < 23) words.emplace_back(text + offset + start, shown);
        offset += next;
    }
    return words;
}

void CheckList(MVL_ServerNameList& list, const std::vector<std::string>& expected) {
    Check(list.GetCount() == static_cast<int32_t>(expected.size()));
    size_t i = 0;
    for (const char* name = GetServerListName(list, 0); i < expected.size(); name = GetServerListName(list, 1), ++i)
        Check(name == expected[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static WorkFolder folder;                // where the game writes its settings back at exit
    static auto game = std::make_unique<CMVL_Game>();
    static MemoryFileLocator locator;
    locator.Use(data, size);
    game->m_loginServers.Clear();
    game->m_forumServers.Clear();
    std::memset(game->m_versionText, 0, sizeof game->m_versionText);

    const int32_t loaded = size ? 1 : 0;
    Check(game->LoadLoginServerList(locator) == loaded);
    Check(game->LoadForumServerList(locator) == loaded);
    game->ReadVersionText(locator);

    const char* text = reinterpret_cast<const char*>(data);
    const std::vector<std::string> kept = KeptWords(text, size);
    CheckList(game->m_loginServers, kept);
    CheckList(game->m_forumServers, kept);
    Check(game->m_versionText[255] == 0);
    Check(std::string(game->m_versionText) == std::string(text, strnlen(text, std::min<size_t>(size, 255))));
    return 0;
}

// A list of short and long names with comments, a list whose second word is empty, and a version text.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const std::string texts[] = {
        "login.example // main\r\nbackup\r\n" + std::string(30, 'n') + "\r\nx\r\n",
        std::string("first \0second third", 19),
        "1.4.2 build 311\r\n",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& t : texts) seeds.emplace_back(t.begin(), t.end());
    return seeds;
}
