/*
 * Logs the client in against a list of login servers and sends the menu requests that follow:
 * world list, world choice, character list, class template, character creation, zone info and
 * character deletion. LoginFromCursor hashes the stored password once and tries each server name
 * it is given, stopping at the first non-negative result. Login starts it at the list entry
 * returned for flag 0, and RetryLogin at the one returned for flag 1. Most requests start
 * m_responseCountdown with the menu timeout, and Logout reuses that countdown to bound its wait
 * for a disconnect.
 */
#include "client/app/LoginTexts.h"
#include "client/app/MVL_Game.h"
#include "platform/core/Result.h"
#include "platform/core/Threads.h"

#include <cstring>

using plat::ByteWriter;
using plat::E_FAIL;

namespace {

constexpr uint32_t kTextConnecting = 60;
constexpr uint32_t kRetryWaitMs = 30000;
constexpr uint16_t kReqCharacterList = 0x2039;
constexpr uint16_t kReqTemplate = 0x2034;
constexpr uint16_t kReqNewCharacter = 0x2030;
constexpr uint16_t kReqDeleteCharacter = 0x2031;
constexpr uint32_t kTextDeleteQuestion = 138;
constexpr uint8_t kMenuDeliveryClass = 0;

}  // namespace

void CMVL_Game::AttachShellPorts(CMVL_ShellUIPort* ui) { m_shellUi = ui; }

int32_t CMVL_Game::LoginFromCursor(const char* firstServer) {
    // Zeroed so the hash is terminated. It is wiped again before returning on every path.
    char hash[14] = {};
    HashPassword(m_credentials.Password(), hash);
    int32_t result = E_FAIL;
    // Each later name comes from the list with flag 1. The loop ends on the first login the
    // network client accepts, or when the list yields an empty name, in which case the last
    // failure code is returned.
    for (const char* server = firstServer; server[0] != '\0'; server = GetServerListName(m_loginServers, 1)) {
        char name[sizeof(MVL_ServerName::text)] = {};
        // Copies at most one byte less than the buffer holds, so a long server name is cut but
        // stays terminated.
        std::strncpy(name, server, sizeof name - 1);
        result = m_comms.Login(name, m_credentials.User(), hash);
        if (result >= 0) break;
    }
    explicit_bzero(hash, sizeof hash);
    return result;
}

int32_t CMVL_Game::Login(const char* user, const char* password, int32_t retry) {
    // A pending network error refuses the attempt before the stored credentials are touched.
    if (m_comms.GetError() != 0) return E_FAIL;
    const char* server = GetServerListName(m_loginServers, 0);
    if (server[0] == '\0') return E_FAIL;
    // Only a first attempt (retry 0) stores the arguments. Retries log in with the stored user and
    // password and ignore the ones passed.
    if (retry == 0) m_credentials.Store(user, password);
    m_loginRetry = retry;
    ConsoleLine("CLIENT:: Logging in as %s\n", m_credentials.User());
    const int32_t result = LoginFromCursor(server);
    if (result >= 0 && m_shellUi) {
        // Retry 1 waits a fixed 30000 ms behind a wait box. Other retry values use the menu
        // timeout and a plain message.
        if (retry == 1) {
            m_responseCountdown.Start(kRetryWaitMs);
            m_shellUi->ShowWaitBox(1, kTextConnecting, 0, nullptr, 1);
        } else {
            m_responseCountdown.Start(m_data.m_settings.MenuTimeOutValue);
            m_shellUi->ShowMessage(1, kTextConnecting, 0, 0, 0);
        }
    }
    // The world list is cleared whatever the result, so WorldAddressKey reads zeros until a new
    // list arrives.
    std::memset(m_worldList, 0, sizeof m_worldList);
    return result;
}

int32_t CMVL_Game::RetryLogin() {
    if (m_comms.GetError() != 0) return E_FAIL;
    const char* server = GetServerListName(m_loginServers, 1);
    if (server[0] == '\0' || LoginFromCursor(server) < 0) return E_FAIL;
    m_responseCountdown.Start(m_data.m_settings.MenuTimeOutValue);
    return 0;
}

int32_t CMVL_Game::Logout(int32_t restart) {
    m_comms.Logout();
    m_responseCountdown.Start(kLogoutWaitMs);
    // Ends on a DISCONNECTED message or when the countdown expires, whichever comes first. Between
    // polls it pauses through m_logoutPause if one is set, otherwise it sleeps.
    for (;;) {
        // Points the message back at the receive buffer before each poll.
        m_received.data = m_receiveBuffer;
        if (m_comms.Poll(m_received) > 0 && m_received.id == netid::DISCONNECTED) break;
        if (m_responseCountdown.IsExpired()) break;
        if (m_logoutPause) m_logoutPause(kLogoutPollGapMs);
        else plat::Sleep(kLogoutPollGapMs);
    }
    // Disarms the countdown so the wait does not read as an expired menu timeout later.
    m_responseCountdown.SetArmed(false);
    m_comms.Stop();
    if (restart != 0) m_comms.Start();
    return 0;
}

int32_t CMVL_Game::RequestWorldList() {
    m_comms.GetWorld(3, nullptr);
    m_responseCountdown.Start(m_data.m_settings.MenuTimeOutValue);
    return 0;
}

int32_t CMVL_Game::SelectWorld() {
    // Worlds are numbered from 1 on the wire: index 0 is sent as world 1.
    const int32_t result = m_comms.SelectWorld(static_cast<uint16_t>(m_chosenWorld + 1));
    if (result < 0) return result;
    m_responseCountdown.Start(m_data.m_settings.MenuTimeOutValue);
    // The key and the name cache change only after the selection is accepted.
    m_data.m_worldKey = WorldAddressKey(m_chosenWorld);
    m_data.LoadNameCache();
    return result;
}

// The chosen index is wider than the 16-bit world number the network client takes, so a world it accepts
// may still lie past the block: only a world whose address text lies whole inside the block is read.
uint32_t CMVL_Game::WorldAddressKey(uint32_t world) const {
    if (world >= kWorldListBlockSize / kWorldAddressText) return 0;
    char address[kWorldAddressText] = {};
    // Copies one byte less than the slot, so the local text stays terminated even when the slot is
    // full.
    std::memcpy(address, m_worldList + world * kWorldAddressText, kWorldAddressText - 1);
    return ParseDottedAddress(address);
}

int32_t CMVL_Game::SendCharacterListRequest() {
    SendRequest(kReqCharacterList, ByteWriter(), kMenuDeliveryClass);
    return 0;
}

int32_t CMVL_Game::RequestClassTemplate(uint8_t classIndex) {
    ByteWriter payload;
    payload.U8(classIndex);
    SendRequest(kReqTemplate, payload, kMenuDeliveryClass);
    return 0;
}

int32_t CMVL_Game::RequestCharacterCreation() {
    ByteWriter payload;
    // Rows are sent 1-based. The second byte is always zero.
    payload.U8(static_cast<uint8_t>(m_chosenRow + 1));
    payload.U8(0);   // nothing fills the second byte
    SendRequest(kReqNewCharacter, payload, kMenuDeliveryClass);
    m_responseCountdown.Start(m_data.m_settings.MenuTimeOutValue);
    return 0;
}

int32_t CMVL_Game::RequestZoneInfo() {
    const int32_t result = m_comms.RequestZone(static_cast<uint8_t>(m_chosenRow + 1));
    if (result >= 0)
        m_responseCountdown.Start(m_data.m_settings.MenuTimeOutValue);
    return result;
}

int32_t CMVL_Game::PrepareCharacterDelete() {
    // The new-character row cannot be deleted: it returns 1 without asking anything.
    if (m_chosenRow == m_newCharacterRow) return 1;
    m_dialogReplies.Reset(kMenuDeliveryClass);
    const uint8_t row = static_cast<uint8_t>(m_chosenRow + 1);
    // The delete request with the 1-based row is stored as the dialog's accept reply before the
    // question is shown.
    m_dialogReplies.SetReply(CMVL_DialogReplies::kAccept, kReqDeleteCharacter, sizeof row, &row);
    m_shellUi->ShowQuestion(1, kTextDeleteQuestion, 0, nullptr);
    return 0;
}

const char* CMVL_Game::GetForumServerName(int32_t flag) { return GetServerListName(m_forumServers, flag); }
