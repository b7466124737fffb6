/*
 * Implements the host side of the UI controller. Controller calls become reads and writes of the
 * game's layout, input and dialog state, or are forwarded to its log, chat, login and reply
 * helpers. AttachUIController wires the controller, the world port, the shell and input ports and
 * the engine link to this object.
 */
#include "client/app/LoginTexts.h"
#include "client/app/MVL_Game.h"
#include "platform/window/MessageQueue.h"

namespace {

constexpr uint32_t kDialogHiddenRule = 0x80;

} // namespace

// Registers this object as the controller's host, front-end host and world host, then hands the
// controller and links to the port attach calls. This must run before the controller calls back
// into the game.
void CMVL_Game::AttachUIController() {
    m_uiEvent.SetHost(this);
    m_uiEvent.SetFrontEndHost(this);
    m_uiEvent.SetWorldHost(this);
    AttachWorldPort(this);
    AttachPorts(&m_uiEvent);
    AttachShellPorts(&m_uiEvent);
    AttachInputPorts(&m_uiLink);
    AttachEngine(&m_engineLink);
}

void CMVL_Game::GetWindowMargins(int32_t& x, int32_t& y) const {
    x = m_data.m_windowLayout.marginX;
    y = m_data.m_windowLayout.marginY;
}

void CMVL_Game::GetLastMousePos(int32_t& x, int32_t& y) const {
    x = m_input.lastX;
    y = m_input.lastY;
}

int32_t CMVL_Game::IsLeftButtonHeld() const { return m_input.leftHeld; }

void CMVL_Game::PostQuit() { plat::PostQuitMessage(0); }

// Clears only the 0x80 bit of the answer rules. Every other rule bit keeps its value.
void CMVL_Game::ClearDialogReplyPending() { m_dialogReplies.m_answerRules &= ~kDialogHiddenRule; }

void CMVL_Game::StoreQuestPage(int32_t page) { m_data.m_windowLayout.questPage = page; }

void CMVL_Game::WriteMessageLogLine(const char16_t* text, int32_t length) {
    // A zero or negative length is dropped here, so it never reaches the unsigned cast as a huge
    // count.
    if (length > 0) m_messageLog.WriteLine(text, static_cast<uint32_t>(length));
}

void CMVL_Game::WriteChatLogLine(const char16_t* text, int32_t length) {
    if (length > 0) m_chatLog.WriteLine(text, static_cast<uint32_t>(length));
}

int32_t CMVL_Game::SendChat(const char16_t* text, int32_t length, uint32_t type) {
    // The short form sends with both extra arguments set to 0.
    return SendChat(text, length, type, 0, 0);
}

// Delegates to the global IsValidName and turns its integer result into a bool.
bool CMVL_Game::IsValidName(const char* userName, const char* password) {
    return ::IsValidName(userName, password) != 0;
}

int32_t CMVL_Game::Login(const char* userName, const char* password) { return Login(userName, password, 0); }

// True when the chosen row is the row reserved for making a new character.
bool CMVL_Game::IsNewCharacterRowSelected() const { return m_chosenRow == m_newCharacterRow; }

void CMVL_Game::AcceptDialog() { m_dialogReplies.Accept(); }
void CMVL_Game::DeclineDialog() { m_dialogReplies.Decline(); }
void CMVL_Game::SendFirstAmountReply() { m_goldEntryReplies.SendFirst(); }
void CMVL_Game::SendSecondAmountReply() { m_goldEntryReplies.SendSecond(); }
void CMVL_Game::SendThirdAmountReply() { m_goldEntryReplies.SendThird(); }
void CMVL_Game::SendSelectedAmountReply() { m_goldEntryReplies.SendSelected(); }
