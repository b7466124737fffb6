/*
 * Reads the startup text files through the file locator: the version line into a fixed buffer, and
 * the login and forum server lists into name lists. Both list loaders share one tokenizing
 * routine, so they follow the same rules for skipping and ownership.
 */
#include "client/app/MVL_Game.h"

#include "Engine/core/FileLocator.h"
#include "Engine/core/Tokenizer.h"

#include <cstring>

namespace {

// Names of 23 characters or more do not fit an entry and are passed over.
int32_t LoadServerList(CZPH_FileLocator& locator, const char* fileName, MVL_ServerNameList& list) {
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    if (plat::FAILED(locator.LoadFile(fileName, buffer, size, 1))) return 0;
    const char* text = reinterpret_cast<const char*>(buffer);
    size_t offset = 0;
    char token[kTokenBufferSize];
    for (;;) {
        // The token is zeroed each pass so that a NextToken call that writes nothing leaves
        // token[0] at 0 and ends the loop.
        std::memset(token, 0, sizeof token);
        // The remaining length, size - offset, bounds the scan. NextToken returns how many bytes
        // it consumed, and 0 means the text is used up.
        const size_t next = NextToken(text + offset, token, sizeof token, size - offset);
        if (next == 0 || token[0] == 0) break;
        offset += next;
        if (std::strlen(token) >= sizeof(MVL_ServerName::text) - 1) continue;
        MVL_ServerName* entry = new MVL_ServerName;
        std::strcpy(entry->text, token);
        // The list keeps each entry it accepts. An entry it refuses is freed here, so nothing
        // leaks.
        if (!list.PushBack(entry)) delete entry;
    }
    locator.ReleaseBuffer(buffer);
    return 1;
}

} // namespace

void CMVL_Game::ReadVersionText(CZPH_FileLocator& locator) {
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    // When the load fails, m_versionText keeps whatever it held before.
    if (plat::FAILED(locator.LoadFile("version.txt", buffer, size, 0))) return;
    const size_t room = sizeof m_versionText - 1;
    size_t length = 0;
    while (length < size && length < room && buffer[length] != 0) ++length;
    std::memcpy(m_versionText, buffer, length);
    m_versionText[length] = 0;
    locator.ReleaseBuffer(buffer);
}

int32_t CMVL_Game::LoadLoginServerList(CZPH_FileLocator& locator) {
    return LoadServerList(locator, "forumdatas.txt", m_loginServers);
}

int32_t CMVL_Game::LoadForumServerList(CZPH_FileLocator& locator) {
    return LoadServerList(locator, "ForumList.txt", m_forumServers);
}
