/*
 * Handles the lobby's replies and the world and character rows of the menu. Login leads to a world
 * list request; its reply fills m_frontEnd.worlds and the parallel address text in m_worldList. An
 * accepted world leads to a character list request, whose reply fills the character rows plus an
 * optional new-character row; OK_TO_PLAY stores the entry point and posts the enter-world event.
 * m_responseCountdown is started while a reply is awaited and disarmed when one arrives. Failure
 * replies mostly restart comms or log out, return to the title and show a text; m_chosenWorld and
 * m_chosenRow mark the rows drawn as selected.
 */
#include "client/app/MVL_Game.h"

#include "platform/core/DebugOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using plat::ByteReader;

namespace {

// Texts for a character's first two info values; see SelectCharacterRow.
constexpr uint32_t kTextInfoFirst = 3, kTextInfoSecond = 4;
constexpr uint32_t kTextDisconnected = 56, kTextTimedOut = 57, kTextConnecting = 60, kTextCommsError = 68;
constexpr uint32_t kTextBadCharacterList = 71, kTextNewCharacter = 99, kTextReconnecting = 141;
constexpr uint32_t kTextWorldRefusedTitle = 153, kTextWorldRefused = 154, kTextCharDisabled = 298;
constexpr uint32_t kTextZoneFail = 790, kTextInUse = 871, kTextCommsDisabled = 872;
constexpr uint32_t kTextBilling = 953, kTextNoCredit = 954;
constexpr uint32_t kTextLoadLow = 957, kTextLoadMiddle = 958, kTextLoadHigh = 959;
// Countdown set for each retry after an in-use reply.
constexpr uint32_t kInUseWaitMs = 30000;
constexpr uint32_t kInfoBox = 81;
constexpr int32_t kOptionRows = 14;
constexpr uint32_t kSelectedColour = 0xFFFF0000, kWhite = 0xFFFFFFFF;
constexpr uint32_t kLoadLowColour = 0xFF00FF00, kLoadMiddleColour = 0xFFFF7F3F, kLoadHighColour = 0xFFFF7F7F;
// Set in a world's status, the low 15 bits are a load level; clear, the whole status is shown as a
// number.
constexpr uint16_t kLoadFlag = 0x8000;
// Exact length of a character list reply: 2 count bytes, then 120 bytes of names, 18 of info, 12
// of appearance, 120 of equipment, 12 of pose and 12 of hand slots.
constexpr uint32_t kCharacterListSize = 296;
constexpr uint32_t kOkToPlayRead = 28;              // the last of its 32 bytes is not read
constexpr uint32_t kCharGenReplySize = 2;
constexpr const char* kListBackground = "Eexui07.dds";
constexpr const char* kBackgroundShader = "alphanoz.ush";
constexpr int32_t kBackgroundSize = 512;

// Name and status boxes of the six world rows, top to bottom.
constexpr uint32_t kWorldRowBoxes[MVL_FrontEnd::kWorldRows][2] = {{30, 31}, {32, 33}, {34, 35},
                                                                   {36, 37}, {40, 41}, {38, 39}};

// Stops and starts m_comms again.
void Restart(CComms& comms) {
    comms.Stop();
    comms.Start();
}

} // namespace

// A net link, when present, is used instead of m_comms.
int CMVL_Game::CommsState() const { return m_netLink ? m_netLink->GetState() : m_comms.GetState(); }

// ---- replies ------------------------------------------------------------------------------------------

void CMVL_Game::OnLoggedIn() {
    // A negative world list request logs out without changing screens; otherwise the world list
    // opens and the countdown waits for its reply.
    m_uiEvent.ShowWaitBox(0, 0, 0, nullptr, 0);
    if (RequestWorldList() < 0) {
        Logout(1);
        return;
    }
    m_uiEvent.OpenWorldListScreen();
    m_uiEvent.ShowMessage(1, kTextConnecting, 0, 0, 0);
    m_responseCountdown.Start(m_data.m_settings.MenuTimeOutValue);
}

void CMVL_Game::OnWorldList() {
    m_responseCountdown.SetArmed(false);
    m_uiEvent.ShowMessage(0, 0, 0, 0, 0);
    // Worlds and the address table are cleared before refilling, so no rows from an earlier list
    // remain.
    m_frontEnd.worlds = {};
    m_frontEnd.worldCount = 0;
    m_frontEnd.firstShownWorld = 0;
    std::memset(m_worldList, 0, sizeof m_worldList);
    // Entries are pulled until the source returns null or kMaxWorlds are kept.
    while (m_frontEnd.worldCount < MVL_FrontEnd::kMaxWorlds) {
        const WorldEntry* entry = m_netLink ? m_netLink->GetWorld(2, nullptr) : m_comms.GetWorld(2, nullptr);
        if (!entry) break;
        MVL_WorldRow& world = m_frontEnd.worlds[m_frontEnd.worldCount];
        // No code page applies: each byte becomes the code point of its value.
        const size_t length = strnlen(entry->name, sizeof entry->name);
        for (size_t i = 0; i < length && i < MVL_WorldRow::kNameUnits; ++i)
            world.name[i] = static_cast<char16_t>(static_cast<uint8_t>(entry->name[i]));
        world.nameLength = static_cast<uint32_t>(std::min<size_t>(length, MVL_WorldRow::kNameUnits));
        world.status = entry->status;
        world.spare = 0;
        // Each address slot is kWorldAddressText bytes; copying at most one byte less into the
        // zeroed slot keeps it terminated, and SelectWorldRow treats a zero first byte as no
        // world.
        std::strncpy(reinterpret_cast<char*>(m_worldList + m_frontEnd.worldCount * kWorldAddressText), entry->address,
                     kWorldAddressText - 1);
        ++m_frontEnd.worldCount;
    }
    ShowWorldRows();
}

void CMVL_Game::OnWorldAccepted() {
    ConsoleLine("CLIENT:: Received OK,sending request for character list\n");
    // Resets the creation page to the character list before asking for the list.
    SetCreationPage(0);
    m_uiEvent.ShowMessage(1, kTextConnecting, 0, 0, 0);
    SendCharacterListRequest();
    m_responseCountdown.Start(m_data.m_settings.MenuTimeOutValue);
}

void CMVL_Game::OnCharacterList() {
    m_responseCountdown.SetArmed(false);
    m_uiEvent.ShowMessage(0, 0, 0, 0, 0);
    if (m_received.length != kCharacterListSize) {
        Logout(1);
        m_uiEvent.ReturnToTitle();
        m_uiEvent.ShowMessage(1, kTextBadCharacterList, 0, 0, 1);
        return;
    }
    ByteReader r = ReceivedPayload();
    const uint8_t sent = r.U8();
    const uint8_t allowed = r.U8();
    TraceReceived("CLIENT:: Received character list, COUNT=%u MAXCHAR=%u\n", sent, allowed);
    // The list has three slots: a larger count names characters it does not hold.
    const int32_t count = std::min<int32_t>(sent, MVL_FrontEnd::kListedCharacters);
    m_frontEnd.rows = {};
    m_frontEnd.rowCount = 0;
    // -1 marks that no row is the new-character row.
    m_newCharacterRow = static_cast<uint32_t>(-1);

    constexpr int32_t kSlots = MVL_FrontEnd::kListedCharacters;
    // The reply stores fields column by column: every slot's name, then each info index for all
    // slots, then appearance, equipment, pose and hand slots.
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        MVL_CharacterRow& row = m_frontEnd.rows[slot];
        for (char16_t& unit : row.name) unit = static_cast<char16_t>(r.U16());
    }
    for (int32_t info = 0; info < 3; ++info)
        for (int32_t slot = 0; slot < kSlots; ++slot) m_frontEnd.rows[slot].info[info] = r.U16();
    for (int32_t slot = 0; slot < kSlots; ++slot) m_frontEnd.rows[slot].appearance = r.U32();
    for (int32_t slot = 0; slot < kSlots; ++slot)
        for (uint32_t& word : m_frontEnd.rows[slot].equipment) word = r.U32();
    for (int32_t slot = 0; slot < kSlots; ++slot) m_frontEnd.rows[slot].pose = r.U32();
    for (int32_t slot = 0; slot < kSlots; ++slot) m_frontEnd.rows[slot].handSlots = r.U32();
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        MVL_CharacterRow& row = m_frontEnd.rows[slot];
        // Slots past the count are cleared whole, including the fields just read.
        if (slot >= count) {
            row = {};
            continue;
        }
        row.nameLength = 0;
        while (row.nameLength < MVL_CharacterRow::kNameUnits && row.name[row.nameLength] != 0) ++row.nameLength;
    }
    m_frontEnd.rowCount = count;
    // While the account may hold more characters, the next free slot shows the new-character text,
    // clipped to 20 units. With 2 sent and 3 allowed, slot 2 becomes that row and rowCount is 3;
    // an empty text leaves rowCount at 2.
    if (count < allowed) {
        MVL_CharacterRow& row = m_frontEnd.rows[count];
        char16_t text[CMVL_TextTable::kTextCapacity];
        const int32_t n = m_textTable.Format(kTextNewCharacter, text, CMVL_TextTable::kTextCapacity, 0);
        row.nameLength = static_cast<uint32_t>(std::clamp<int32_t>(n, 0, MVL_CharacterRow::kNameUnits));
        std::copy_n(text, row.nameLength, row.name);
        m_newCharacterRow = static_cast<uint32_t>(count);
        m_frontEnd.rowCount = row.nameLength > 0 ? count + 1 : count;
    }

    int32_t width = 0, height = 0;
    GetScreenSize(width, height);
    m_menuBackground.Load(Engine() ? Engine()->Renderer() : nullptr, kListBackground, kBackgroundShader, 0, 0);
    m_menuBackground.SetRectXYWH((width - kBackgroundSize) / 2, (height - kBackgroundSize) / 2, kBackgroundSize,
                                 kBackgroundSize);
    m_menuBackground.BuildQuad();

    // The old preview is released before row 1 is selected, which builds the preview for that row.
    ReleaseCharacterPreview();
    SelectCharacterRow(1);
    ShowCharacterRows();
    // The message box is closed only if still open on a menu-family screen.
    if (m_uiEvent.State().windows[kWinMenuMessageBox] &&
        CMVL_UIEvent::StateFamily(m_uiEvent.State().uiState) == CMVL_UIEvent::kMenuFamily)
        m_uiEvent.ShowMessage(0, 0, 0, 0, 0);
}

void CMVL_Game::OnCharGenOK() {
    // A 2-byte reply carrying the text id to show; other lengths are ignored.
    if (m_received.length != kCharGenReplySize) return;
    TraceReceived("CLIENT:: Received OK for character generation\n");
    const uint16_t text = ReceivedPayload().U16();
    // The creation record is freed, the list is asked for again so the new character appears, and
    // the server's text is shown.
    FreeCreationData();
    SetCreationPage(0);
    SendCharacterListRequest();
    m_uiEvent.ShowMessage(1, text, 0, 0, 1);
}

void CMVL_Game::OnCharGenFail() {
    if (m_received.length != kCharGenReplySize) return;
    TraceReceived("CLIENT:: Received FAIL for character generation\n");
    m_uiEvent.ShowMessage(1, ReceivedPayload().U16(), 0, 0, 1);
}

void CMVL_Game::OnOkToPlay() {
    // At least 28 bytes are needed: scene, character and model words, then position and facing
    // floats.
    if (m_received.length < kOkToPlayRead) return;
    ByteReader r = ReceivedPayload();
    MVL_WorldEntryPoint& entry = m_frontEnd.sceneEntry;
    entry.scene = r.U32();
    entry.character = r.U32();
    entry.model = r.U32();
    entry.x = r.F32();
    entry.y = r.F32();
    entry.z = r.F32();
    entry.facing = r.F32();
    TraceReceived("CLIENT:: Received OK to play, ID=%u MODEL=%u SCENE=%u LOC=(%5.2f, %5.2f, %5.2f) FACING=%5.2f\n",
                  entry.character, entry.model, entry.scene, static_cast<double>(entry.x), static_cast<double>(entry.y),
                  static_cast<double>(entry.z), static_cast<double>(entry.facing));
    m_events.Post(kEventEnterWorld, 0, 0, 0);
    m_worldReady = false;
}

void CMVL_Game::OnGeneralFailure() {
    plat::OutputDebugStringA("General failure error\n");
    m_responseCountdown.SetArmed(false);
    const int state = CommsState();
    // The message depends on the link state: authorized or lobby returns to the world list,
    // running to the title, and other states only disarm the countdown.
    if (state == STAT_AUTHORIZED || state == STAT_LOBBY) {
        m_uiEvent.OpenWorldListScreen();
        m_uiEvent.ShowMessage(1, kTextWorldRefused, 0, 0, 1);
    } else if (state == STAT_RUNNING) {
        m_uiEvent.ReturnToTitle();
        m_uiEvent.ShowMessage(1, kTextWorldRefusedTitle, 0, 0, 1);
    }
}

void CMVL_Game::OnCommsZoneFail() {
    plat::OutputDebugStringA("Comms zone fail\n");
    m_responseCountdown.SetArmed(false);
    Restart(m_comms);
    m_uiEvent.ReturnToTitle();
    m_uiEvent.ShowMessage(1, kTextZoneFail, 0, 0, 1);
}

void CMVL_Game::OnDisconnected() {
    plat::OutputDebugStringA("Disconnected\n");
    Logout(1);
    // On the login screen a zero RetryLogin result keeps the player there with the reconnecting
    // text.
    if (m_uiEvent.State().uiState == CMVL_UIEvent::kStateLogin && RetryLogin() == 0) {
        m_uiEvent.ShowMessage(1, kTextReconnecting, 0, 0, 0);
        return;
    }
    m_uiEvent.ReturnToTitle();
    m_uiEvent.ShowMessage(1, kTextDisconnected, 0, 0, 1);
}

void CMVL_Game::OnCommsError() {
    plat::OutputDebugStringA("Comms error\n");
    m_responseCountdown.SetArmed(false);
    Restart(m_comms);
    m_uiEvent.ReturnToTitle();
    m_uiEvent.ShowMessage(1, kTextCommsError, 0, 0, 1);
}

void CMVL_Game::OnCharDisabled() {
    plat::OutputDebugStringA("Char Disabled\n");
    Logout(1);
    m_uiEvent.ReturnToTitle();
    m_uiEvent.ShowMessage(1, kTextCharDisabled, 0, 0, 1);
}

void CMVL_Game::OnCommsInUse() {
    plat::OutputDebugStringA("Comms in use\n");
    // Up to kInUseRetries times the countdown restarts for 30 seconds behind a wait box; after
    // that comms restart and the title returns with the in-use text.
    if (m_loginRetry < static_cast<int32_t>(kInUseRetries)) {
        ++m_loginRetry;
        m_responseCountdown.Start(kInUseWaitMs);
        m_uiEvent.ShowMessage(0, 0, 0, 0, 0);
        m_uiEvent.ShowWaitBox(1, kTextConnecting, 0, nullptr, 1);
        return;
    }
    m_responseCountdown.SetArmed(false);
    Restart(m_comms);
    m_uiEvent.ShowWaitBox(0, 0, 0, nullptr, 0);
    m_uiEvent.ReturnToTitle();
    m_uiEvent.ShowMessage(1, kTextInUse, 0, 0, 1);
}

void CMVL_Game::OnCommsDisabled() {
    plat::OutputDebugStringA("Comms disabled\n");
    m_responseCountdown.SetArmed(false);
    Restart(m_comms);
    m_uiEvent.ReturnToTitle();
    m_uiEvent.ShowMessage(1, kTextCommsDisabled, 0, 0, 1);
}

// Unlike the other failures, comms are not restarted and the screen stays.
void CMVL_Game::OnZoneRefused() {
    m_responseCountdown.SetArmed(false);
    m_uiEvent.ShowMessage(1, kTextZoneFail, 0, 0, 1);
}

void CMVL_Game::OnNoCredit() {
    plat::OutputDebugStringA("No credit\n");
    m_responseCountdown.SetArmed(false);
    Restart(m_comms);
    m_uiEvent.ReturnToTitle();
    m_uiEvent.ShowMessage(1, kTextNoCredit, 0, 0, 1);
}

void CMVL_Game::OnBillingIssue() {
    plat::OutputDebugStringA("Billing issue\n");
    m_responseCountdown.SetArmed(false);
    Restart(m_comms);
    m_uiEvent.ReturnToTitle();
    m_uiEvent.ShowMessage(1, kTextBilling, 0, 0, 1);
}

void CMVL_Game::OnResponseTimeout() {
    plat::OutputDebugStringA("Timed out\n");
    Logout(1);
    if (m_uiEvent.State().uiState == CMVL_UIEvent::kStateLogin && RetryLogin() == 0) {
        m_uiEvent.ShowMessage(1, kTextReconnecting, 0, 0, 0);
        return;
    }
    m_uiEvent.ReturnToTitle();
    m_uiEvent.ShowMessage(1, kTextTimedOut, 0, 0, 1);
}

void CMVL_Game::AbortConnect() {
    // Only a connect in progress on the login screen, outside the world, is aborted.
    if (m_inWorld || m_uiEvent.State().uiState != CMVL_UIEvent::kStateLogin) return;
    m_responseCountdown.SetArmed(false);
    Restart(m_comms);
    m_uiEvent.ReturnToTitle();
}

// ---- world rows ---------------------------------------------------------------------------------------

void CMVL_Game::ShowWorldRows() {
    // Draws six rows starting at firstShownWorld; both boxes of each row are cleared first, so
    // rows past the list stay empty.
    for (int32_t i = 0; i < MVL_FrontEnd::kWorldRows; ++i) {
        const uint32_t nameBox = kWorldRowBoxes[i][0], statusBox = kWorldRowBoxes[i][1];
        const int32_t w = m_frontEnd.firstShownWorld + i;
        m_uiEvent.SetObjectText(nameBox, 0, nullptr, 0, CMVL_UIEvent::kKeepColour, 1, 0, 1);
        m_uiEvent.SetObjectText(statusBox, 0, nullptr, 0, CMVL_UIEvent::kKeepColour, 1, 0, 1);
        if (w < 0 || w >= m_frontEnd.worldCount) continue;
        const MVL_WorldRow& world = m_frontEnd.worlds[w];
        const bool selected = static_cast<uint32_t>(w) == m_chosenWorld;
        const uint32_t nameColour = selected ? kSelectedColour : kWhite;
        m_uiEvent.SetObjectText(nameBox, 0, world.name, static_cast<int32_t>(world.nameLength), nameColour, 1, 0, 1);
        if (world.status & kLoadFlag) {
            const uint32_t load = world.status & 0x7FFFu;
            // Loads up to 20 are low, 21 to 90 middle, above 90 high: status 0x8032 gives load 50,
            // the middle text and colour.
            const uint32_t textId = load <= 20 ? kTextLoadLow : load <= 90 ? kTextLoadMiddle : kTextLoadHigh;
            const uint32_t colour = load <= 20 ? kLoadLowColour : load <= 90 ? kLoadMiddleColour : kLoadHighColour;
            char16_t text[CMVL_TextTable::kTextCapacity];
            const int32_t n = m_textTable.Format(textId, text, CMVL_TextTable::kTextCapacity, 0);
            // If the text lookup fails the status box stays empty.
            if (n > 0) m_uiEvent.SetObjectText(statusBox, 0, text, n, colour, 1, 0, 1);
        } else {
            char digits[8];
            // Eight bytes hold any 16-bit status in decimal, at most 5 digits.
            const int n = std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(world.status));
            m_uiEvent.SetObjectTextA(statusBox, 0, digits, n, nameColour, 1, 0, 1);
        }
    }
}

void CMVL_Game::SelectWorldRow(int32_t row) {
    // Rows are 1-based; a row whose address slot is empty, beyond the list, is ignored.
    const int32_t world = m_frontEnd.firstShownWorld + row - 1;
    if (world < 0 || world >= MVL_FrontEnd::kMaxWorlds) return;
    if (m_worldList[world * kWorldAddressText] == 0) return;
    m_chosenWorld = static_cast<uint32_t>(world);
    ShowWorldRows();
}

void CMVL_Game::ScrollWorldRows(int32_t up) {
    // Lets firstShownWorld run from 0 to worldCount - 1, so the last world can reach the top row.
    if (up) {
        if (m_frontEnd.firstShownWorld > 0) --m_frontEnd.firstShownWorld;
    } else if (m_frontEnd.firstShownWorld < m_frontEnd.worldCount - 1) {
        ++m_frontEnd.firstShownWorld;
    }
    ShowWorldRows();
}

// ---- character rows -----------------------------------------------------------------------------------

void CMVL_Game::ShowCharacterRows() {
    // Fills all 14 option rows; rows past rowCount or the 8 held rows are blanked. UI rows are
    // 1-based, stored rows 0-based.
    for (int32_t row = 0; row < kOptionRows; ++row) {
        if (row >= m_frontEnd.rowCount || row >= MVL_FrontEnd::kMaxRows) {
            m_uiEvent.SetCreationOptionText(row + 1, nullptr, 0, 0);
            continue;
        }
        const MVL_CharacterRow& r = m_frontEnd.rows[row];
        m_uiEvent.SetCreationOptionText(row + 1, r.name, static_cast<int32_t>(r.nameLength),
                                        static_cast<uint32_t>(row) == m_chosenRow);
    }
}

// Rows are 1-based; a row with no name is ignored. The preview and camera follow the chosen row
// and the info box is cleared. The new-character row shows no info; other rows show info[0]
// through text 3, info[1] through text 4 when non-zero, and info[2], when non-zero, as a text id
// of its own.
void CMVL_Game::SelectCharacterRow(int32_t row) {
    if (row < 1 || row > MVL_FrontEnd::kMaxRows) return;
    const MVL_CharacterRow& chosen = m_frontEnd.rows[row - 1];
    if (chosen.nameLength == 0) return;
    m_chosenRow = static_cast<uint32_t>(row - 1);
    ShowCharacterRows();
    BuildCharacterPreview();
    PlaceMenuCamera(0, 0);
    m_uiEvent.SetMenuInfoText(nullptr, 0);
    if (m_chosenRow == m_newCharacterRow) return;
    char16_t text[CMVL_TextTable::kTextCapacity];
    auto line = [&](uint32_t textId, uint32_t count, uint32_t value) {
        const int32_t n = m_textTable.Format(textId, text, CMVL_TextTable::kTextCapacity, count, value);
        if (n > 0) m_uiEvent.SetObjectText(kInfoBox, 1, text, n, kWhite, 0, 0, 0);
    };
    line(kTextInfoFirst, 1, chosen.info[0]);
    if (chosen.info[1] != 0) line(kTextInfoSecond, 1, chosen.info[1]);
    if (chosen.info[2] != 0) line(chosen.info[2], 0, 0);
}
