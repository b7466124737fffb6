/*
 * Builds popup context menus from static tables of row codes, labels and colours each row, and
 * runs the row the player picks. A row code carries kind bits (command, guild variant, submenu,
 * tell name) and a value. m_contextMenu.codes holds the menu that was last built, and
 * ExecuteMenuAction reads the picked row back from it, so a menu must be built before it is
 * executed. A row that leads to another menu rebuilds the popup in place. A command row runs its
 * entry in kCommands and then hides the popup. Selecting an entity opens menu 1, 2 or 3 through
 * OpenContextMenuFor.
 */
#include "client/app/MVL_Game.h"

#include "client/app/PortCall.h"
#include "Engine/engine/RegistryEntry.h"

#include <algorithm>

namespace {

using Menu = MVL_ContextMenu;

// Marks a row that opens the given menu type instead of running a command.
constexpr uint32_t Sub(uint32_t type) { return Menu::kSubmenu | type; }
// Marks a guild variant: the value is labelled and looked up like the plain code, but clan actions
// switch to their guild counterparts.
constexpr uint32_t G(uint32_t code) { return Menu::kGuildVariant | code; }

constexpr uint32_t kFirstRowBox = 673;       // row i's text box is 673 + 2i
constexpr uint32_t kSubmenuLabel = 557;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlue = 0xFF0000FFu, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;
// Shown in red for any row whose label could not be produced.
constexpr char16_t kInvalidLabel[] = u"Invalid ID";
constexpr int32_t kTellMenu = 24;
constexpr uint32_t kClearTellCommand = 44;
constexpr uint32_t kNoPlayerTargetText = 1105;
constexpr uint32_t kTellSelectedText = 290, kTellClearedText = 291;
constexpr uint32_t kItemSlotQuestion = 131;
constexpr uint16_t kReqClickSlot = 0x7048;
constexpr uint8_t kMenuSlotClick = 2;
constexpr uint32_t kClanMarkBase = 55000;
// Page ids passed to ShowSocialPage for the clan and guild info pages.
constexpr uint32_t kClanInfoPage = 0xF0000001u, kGuildInfoPage = 0xF0000002u;
constexpr int32_t kGuildMemberList = 13;
constexpr uint32_t kPartyScreenFlag = 0x10;
constexpr uint32_t kObjectMenuBlocked = 0x01;   // entity flag: a game object without a menu

// The rows of each menu type, in order.
struct MenuType {
    // Codes left unset are zero, and RowCount stops at the first zero, so shorter menus need no
    // length field.
    int32_t type;
    uint32_t codes[Menu::kRows];
};
// Submenu rows link menus into cycles: 12 and 13 point at each other, and 14, 15 and 16 form a
// ring. Type 24 is absent because BuildContextMenu builds it from the tell partners.
constexpr MenuType kMenuTypes[] = {
    {1, {529, 169, 167, 166, 2198, 168, 165, 590, 638}},
    {2, {529, 164, 169, 590}},
    {3, {170}},
    {5, {170, 169, 669, 171}},
    {6, {48, 49, 50, 51, 52}},
    {7, {167, 504, 505, 863}},
    {8, {506, 507, 785, 508}},
    {9, {503, 509, 510, 512, 513, 514, 515, 516, 517, 936}},
    {11, {518, 519, 520, 523, 873, 870, 885, 796, 937}},
    {12, {525, 584, 526, 527, 585, 529, 530, 531, 601, Sub(13)}},
    {13, {586, 587, 588, 589, 591, Sub(12)}},
    {14, {532, 533, 534, 535, 536, 537, 538, 539, 540, Sub(15)}},
    {15, {541, 542, 543, 544, 545, 546, 547, 648, 649, Sub(16)}},
    {16, {650, 651, 652, 653, 654, Sub(14)}},
    {17, {558, 559, 560, 561, 562}},
    {19, {1251, 1253, 1259, 1269, 669, 165}},
    {20, {594, 551, 555, 592, 593, 595, 155, 556}},
    {21, {594, 552, 554, 553, 551, 555, 596, 556, 508, Sub(22)}},
    {22, {517, 2650, 155, 592, 593, 595, Sub(21)}},
    {23, {548, 550}},
    {25, {874, 875}},
    {26, {39}},
    {27, {18, 19, 20, 21, 22, 140, 46, 938}},
    {28, {23, 24, 936, 2649, 2662}},
    {29, {26, 2467, 126}},
    {30, {174, 47}},
    {31, {301, 302, 303, 304, 305, 306, 310, 311, 312, Sub(32)}},
    {32, {313, 314, 315, 318, 320, 324, 325, Sub(31)}},
    {33, {1963, 856, 2641}},
    {34, {G(510), G(512), G(513), G(514), G(515), G(516), 1998, 1999, 2649, 2650}},
};

// Linear search. An unknown type returns null, and the menu is then left empty.
const MenuType* FindMenuType(int32_t type) {
    for (const MenuType& m : kMenuTypes)
        if (m.type == type) return &m;
    return nullptr;
}

// Counts rows up to the first zero code, capped at Menu::kRows.
int32_t RowCount(const uint32_t* codes) {
    int32_t n = 0;
    while (n < Menu::kRows && codes[n] != 0) ++n;
    return n;
}

// The attack mode each of the codes 48-52 sends.
constexpr uint8_t kAttackModes[] = {4, 5, 3, 2, 1};

} // namespace

// Fills m_contextMenu.codes for the type and shows it, at the last mouse position or at -1,-1 when
// atMouse is 0. The codes are zeroed first so a shorter menu leaves no rows from the one before.
// An unknown type shows nothing, and the type is returned in every case.
int32_t CMVL_Game::BuildContextMenu(int32_t type, int32_t atMouse) {
    const int32_t x = atMouse ? m_input.lastX : -1;
    const int32_t y = atMouse ? m_input.lastY : -1;
    uint32_t* codes = m_contextMenu.codes;
    std::fill(codes, codes + Menu::kRows, 0u);
    int32_t count = 0;
    if (type == kTellMenu) {
        const MVL_TellPartners& tell = m_data.m_tellPartners;
        // One row per tell slot that has a name, with the slot number in the low bits, followed by
        // the clear-target command.
        for (uint32_t slot = 0; slot < kTellPartnerSlots; ++slot)
            if (tell.lengths[slot] > 0) codes[count++] = Menu::kTellName | slot;
        codes[count++] = kClearTellCommand;
    } else if (const MenuType* menu = FindMenuType(type)) {
        std::copy(menu->codes, menu->codes + Menu::kRows, codes);
        count = RowCount(codes);
    }
    // With no rows, no popup call is made and whatever was shown stays.
    if (count > 0) ShowPopupMenu(codes, count, x, y);
    return type;
}

void CMVL_Game::ShowPopupMenu(const uint32_t* codes, int32_t count, int32_t x, int32_t y) {
    if (!m_ui) return;
    // The count is clamped so a wrong count cannot run past the row boxes or the codes.
    const int32_t rows = std::clamp(count, 0, Menu::kRows);
    m_ui->ShowPopupMenu(1, rows, x, y);
    const MVL_TellPartners& tell = m_data.m_tellPartners;
    // Example: a stored attack mode of 3 becomes 4, which is kAttackModes[0], so the row for code
    // 48 is drawn in blue.
    const uint8_t attackMode = static_cast<uint8_t>(m_data.m_own.data.attackMode + 1);   // as the server reported it
    for (int32_t i = 0; i < rows; ++i) {
        const uint32_t code = codes[i];
        const uint32_t kind = code & Menu::kKindMask;
        char16_t text[CMVL_TextTable::kTextCapacity];
        int32_t length = 0;
        if (kind == Menu::kTellName) {
            // A tell row's slot is stored in the low 16 bits. A slot out of range gives no text,
            // so the row shows as invalid.
            const uint32_t slot = code & 0xFFFF;
            if (slot < kTellPartnerSlots) {
                length = static_cast<int32_t>(std::min(tell.lengths[slot], kNameFieldChars));
                std::copy(tell.names[slot], tell.names[slot] + length, text);
            }
        } else {
            uint32_t label = 0;
            // Every submenu row gets the same label. A guild variant is labelled with its plain
            // code, and a command with its code as it stands. Other kinds get no label and show as
            // invalid.
            if (kind == Menu::kSubmenu) label = kSubmenuLabel;
            else if (kind == Menu::kGuildVariant) label = code & Menu::kValueMask;
            else if (kind == Menu::kCommand) label = code;
            if (label != 0) length = m_textTable.Format(label, text, CMVL_TextTable::kTextCapacity, 0);
        }
        uint32_t colour = kWhite;
        // Blue marks the current state: the reply target's row, the clear row when no target is
        // set, the active attack mode, and the two popup options when they are on.
        if (length < 1) {
            length = static_cast<int32_t>(std::size(kInvalidLabel)) - 1;
            std::copy(kInvalidLabel, kInvalidLabel + length, text);
            colour = kRed;
        } else if (kind == Menu::kTellName) {
            if (static_cast<int32_t>(code & 0xFFFF) == tell.replyTarget) colour = kBlue;
        } else if (code == kClearTellCommand) {
            if (tell.replyTarget == -1) colour = kBlue;
        } else if (code >= 48 && code <= 52) {
            if (attackMode == kAttackModes[code - 48]) colour = kBlue;
        } else if ((code == 796 && m_commandSettings.popupBroadcasts) || (code == 937 && m_commandSettings.lootPopups)) {
            colour = kBlue;
        }
        // Row i writes into box 673 + 2i; for example, row 3 uses box 679.
        m_ui->SetObjectText(kFirstRowBox + 2 * static_cast<uint32_t>(i), 0, text, length, colour, 1, 0, 0);
    }
}

// Player characters open menu 1, non-player characters menu 2, and game objects menu 3 unless
// their flags block it. Any other kind opens nothing. The menu always opens at the mouse.
void CMVL_Game::OpenContextMenuFor(uint32_t handleKind, uint32_t flags) {
    switch (handleKind) {
    case CZPH_RegistryEntry::kPlayerCharacter: BuildContextMenu(1, 1); return;
    case CZPH_RegistryEntry::kNonPlayerCharacter: BuildContextMenu(2, 1); return;
    case CZPH_RegistryEntry::kGameObject:
        if (!(flags & kObjectMenuBlocked)) BuildContextMenu(3, 1);
        return;
    default: return;
    }
}

// Needs a selected target whose record has an engine handle. Without one, no menu opens.
void CMVL_Game::OpenTargetContextMenu() {
    const uint32_t target = SelectedTarget();
    if (target == 0) return;
    const MVL_EntityRecord* record = m_data.FindEntity(target);
    if (!record || !record->engineHandle) return;
    OpenContextMenuFor(record->engineHandle->kind, record->flags);
}

// Returns 0 without sending anything when no target is selected.
int32_t CMVL_Game::InviteTargetToClan() {
    const uint32_t target = SelectedTarget();
    return target ? RequestClanInvite(1, target) : 0;
}

int32_t CMVL_Game::InviteTargetToGuild() {
    const uint32_t target = SelectedTarget();
    return target ? SendGuildInvite(1, target) : 0;
}

// Needs an evaluated item. The click request, holding the item's location and kMenuSlotClick, is
// stored as the dialog's accept reply, and then the question is shown.
void CMVL_Game::ConfirmMenuItemSlotClick() {
    if (m_evaluationPick.item == 0) return;
    const uint8_t click[2] = {m_evaluationPick.loc, kMenuSlotClick};
    m_dialogReplies.Reset(DELIVERY_GUARANTEED_LOW);
    m_dialogReplies.SetReply(CMVL_DialogReplies::kAccept, kReqClickSlot, sizeof click, click);
    if (m_ui) m_ui->ShowQuestion(1, kItemSlotQuestion, 0, nullptr);
}

// The "cleared" message appears only when a target was actually set, but the world's tell label is
// refreshed every time.
void CMVL_Game::ClearTellTarget() {
    MVL_TellPartners& tell = m_data.m_tellPartners;
    if (tell.replyTarget != -1) {
        tell.replyTarget = -1;
        ShowSystemString(kTellClearedText, kSystemColour);
    }
    CallPort(m_world, &CMVL_WorldPort::RefreshTellTargetLabel, 0);
}

// row is 1-based and matches the popup's row boxes. Any value outside 1..kRows just hides the
// popup.
void CMVL_Game::ExecuteMenuAction(int32_t row) {
    if (row < 1 || row > Menu::kRows) {
        if (m_ui) m_ui->ShowPopupMenu(0, 0, 0, 0);
        return;
    }
    uint32_t code = m_contextMenu.codes[row - 1];
    const uint32_t kind = code & Menu::kKindMask;
    // A submenu row replaces the popup at -1,-1 instead of hiding it.
    if (kind == Menu::kSubmenu) {
        BuildContextMenu(static_cast<int32_t>(code & Menu::kValueMask), 0);
        return;
    }
    if (kind == Menu::kTellName) {
        MVL_TellPartners& tell = m_data.m_tellPartners;
        // A slot out of range leaves the previous reply target in place. Whatever target is
        // current afterwards is announced, provided it has a name.
        const uint32_t slot = code & 0xFFFF;
        if (slot < kTellPartnerSlots) tell.replyTarget = static_cast<int32_t>(slot);
        CallPort(m_world, &CMVL_WorldPort::ActivateChatInput, 1);
        if (m_ui) m_ui->ShowPopupMenu(0, 0, 0, 0);
        if (tell.replyTarget != -1 && tell.lengths[tell.replyTarget] > 0) {
            const uint32_t selected = static_cast<uint32_t>(tell.replyTarget);
            // The partner's name is handed to the text table just before the "selected" message is
            // formatted.
            m_textTable.SetBuffer(tell.names[selected],
                                  static_cast<int32_t>(std::min(tell.lengths[selected], kNameFieldChars)));
            ShowSystemString(kTellSelectedText, kSystemColour);
            CallPort(m_world, &CMVL_WorldPort::RefreshTellTargetLabel, 1);
        }
        return;
    }
    const bool guild = kind == Menu::kGuildVariant;
    // Rows of any other kind do nothing and leave the popup open.
    if (kind != Menu::kCommand && !guild) return;
    // The full code keeps the guild bit, so Prefix passes it on to StartChatWithPrefix, which then
    // types the guild command.
    const uint32_t fullCode = code;
    code &= Menu::kValueMask;

    // What a row does. A row with a menu opens that menu in place of this one; every other row hides it.
    struct Action {
        CMVL_Game& game;
        uint32_t fullCode;
        bool guild;
        // True only when the selected target is a player. Several rows fall back to typing a chat
        // command without one.
        bool PlayerTarget() const { return game.IsTargetPlayer() != 0; }
        uint32_t Target() const { return game.SelectedTarget(); }
        void Prefix() const { CallPort(game.m_world, &CMVL_WorldPort::StartChatWithPrefix, fullCode); }
        // A window's toggle through the input side's port: shown windows hide, hidden ones show.
        void Toggle(CMVL_InputUIPort::Window window) const {
            if (game.m_inputUi) game.m_inputUi->ShowWindow(window, game.m_inputUi->IsWindowOpen(window) ? 0 : 1);
        }
        bool Shown(CMVL_InputUIPort::Window window) const {
            return game.m_inputUi && game.m_inputUi->IsWindowOpen(window);
        }
        void Hide(CMVL_InputUIPort::Window window) const {
            if (game.m_inputUi) game.m_inputUi->ShowWindow(window, 0);
        }
    };
    using W = CMVL_InputUIPort;
    using Run = void (*)(const Action& a, uint32_t value);
    // A row with a non-zero menu opens that menu at the mouse and ignores run and value. Otherwise
    // run is called with value, which carries a screen, window, mode, emote, auction set or rank.
    struct Command {
        uint32_t code;
        int32_t menu;                        // 0: the row runs its function
        Run run;
        uint32_t value;
    };
    // The lambdas capture nothing, so they convert to plain function pointers that many rows
    // share.
    static const Run kScreen = [](const Action& a, uint32_t screen) {
        if (a.game.m_inputUi) a.game.m_inputUi->ToggleScreen(static_cast<W::Screen>(screen));
    };
    static const Run kWindow = [](const Action& a, uint32_t window) { a.Toggle(static_cast<W::Window>(window)); };
    // A shown brother window is hidden. Otherwise the list is requested.
    static const Run kBrothers = [](const Action& a, uint32_t) {
        if (a.Shown(W::kBrotherWindow)) a.Hide(W::kBrotherWindow);
        else a.game.RequestBrotherList(0, 1);
    };
    static const Run kParty = [](const Action& a, uint32_t) {
        if (a.game.m_inputUi)
            a.game.m_inputUi->TogglePartyScreen((a.game.m_data.m_own.characterFlags & kPartyScreenFlag) ? 1 : 0);
    };
    static const Run kAttackMode = [](const Action& a, uint32_t mode) { a.game.SendAttackMode(static_cast<uint8_t>(mode)); };
    static const Run kPrefixOr = [](const Action& a, uint32_t) { a.Prefix(); };
    static const Run kEmote = [](const Action& a, uint32_t emote) { a.game.SendEmote(static_cast<uint16_t>(emote)); };
    static const Run kAuction = [](const Action& a, uint32_t set) {
        a.game.RequestAuctionList(set);
        if (a.game.m_ui) a.game.m_ui->ShowAuctionWindow(1, 0);
        CallPort(a.game.m_world, &CMVL_WorldPort::RefreshAuctionWindow);
    };
    static const Run kSetRank = [](const Action& a, uint32_t rank) {
        // Without a player target, the row types the rank command so a name can be entered
        // instead. Example: G(513) with a player selected sends SendGuildSetRank(1, 5, target),
        // while plain 513 sends the clan request.
        if (!a.PlayerTarget()) return a.Prefix();
        if (a.guild) a.game.SendGuildSetRank(1, static_cast<uint8_t>(rank), a.Target());
        else a.game.RequestClanSetRank(1, static_cast<uint8_t>(rank), a.Target());
    };
    static const Run kOptionsPage = [](const Action& a, uint32_t page) {
        if (a.game.m_ui) a.game.m_ui->ShowOptionsWindow(1, static_cast<int32_t>(page), 0);
    };
    static const Run kAction = [](const Action& a, uint32_t action) { a.game.RequestAction(static_cast<uint8_t>(action)); };
    static const Run kMoveMode = [](const Action& a, uint32_t mode) {
        // A mode equal to the current movement mode is not sent again.
        if (a.game.m_data.m_own.movementMode != mode) a.game.SendMoveMode(static_cast<uint8_t>(mode));
    };
    static const Run kCycle = [](const Action& a, uint32_t kind) {
        CallPort(a.game.m_world, &CMVL_WorldPort::CycleTarget, static_cast<int32_t>(kind));
    };
    static const Run kExit = [](const Action& a, uint32_t exitKind) { a.game.RequestExit(static_cast<uint8_t>(exitKind)); };
    static const Run kDuel = [](const Action& a, uint32_t challenge) {
        a.game.SendDuelChallenge(static_cast<uint8_t>(challenge));
    };
    static const Run kTargetFilter = [](const Action& a, uint32_t view) {
        a.game.OpenTargetFilterSettings(static_cast<int32_t>(view));
    };
    // Searched in order; the first entry with the picked code is used.
    static const Command kCommands[] = {
        {18, 0, kScreen, W::kCharacterScreen},
        {19, 0, kScreen, W::kInventoryScreen},
        {20, 0, kScreen, W::kSkillScreen},
        {21, 0, kScreen, W::kPowerScreen},
        {22, 0, kScreen, W::kStanceScreen},
        {23, 0, kBrothers, 0},
        {508, 0, kBrothers, 0},
        {24, 0, kParty, 0},
        {505, 0, kParty, 0},
        {936, 0, [](const Action& a, uint32_t) {
             // The clan page is always shown. Clan info is requested only when the faction value
             // is at least kClanMarkBase, and the difference is sent; for example, 55012 requests
             // clan 12.
             if (a.game.m_ui) a.game.m_ui->ShowSocialPage(kClanInfoPage);
             const uint32_t mark = a.game.m_data.m_own.record.faction;
             if (mark >= kClanMarkBase) a.game.RequestClanInfo(static_cast<uint16_t>(mark - kClanMarkBase));
         }, 0},
        {26, 11, nullptr, 0},
        {39, 0, [](const Action& a, uint32_t) {
             if (a.PlayerTarget()) a.game.RequestClanUnban(1, a.Target());
             else a.Prefix();
         }, 0},
        {44, 0, [](const Action& a, uint32_t) { a.game.ClearTellTarget(); }, 0},
        {46, 6, nullptr, 0},
        {47, 12, nullptr, 0},
        {48, 0, kAttackMode, 4},
        {49, 0, kAttackMode, 5},
        {50, 0, kAttackMode, 3},
        {51, 0, kAttackMode, 2},
        {52, 0, kAttackMode, 1},
        {126, 23, nullptr, 0},
        {140, 0, kScreen, W::kQuestScreen},
        {155, 0, [](const Action& a, uint32_t) { a.game.RequestIgnoreList(0, 1); }, 0},
        {164, 0, [](const Action& a, uint32_t) { a.game.RequestTalk(); }, 0},
        {165, 0, [](const Action& a, uint32_t) {
             if (a.PlayerTarget()) a.game.RequestTrade();
             else a.game.ShowSystemString(kNoPlayerTargetText, kGreen);
         }, 0},
        {166, 0, [](const Action& a, uint32_t) {
             if (a.PlayerTarget()) a.game.InviteTargetToClan();
             else a.Prefix();
         }, 0},
        {167, 0, [](const Action& a, uint32_t) {
             if (a.PlayerTarget()) a.game.OfferJoinParty();
             else a.Prefix();
         }, 0},
        {168, 0, [](const Action& a, uint32_t) {
             if (a.PlayerTarget()) a.game.OfferJoinBrotherhood();
             else a.Prefix();
         }, 0},
        {506, 0, [](const Action& a, uint32_t) {
             if (a.PlayerTarget()) a.game.OfferJoinBrotherhood();
             else a.Prefix();
         }, 0},
        {169, 0, [](const Action& a, uint32_t) { a.game.RequestEvaluate(0); }, 0},
        {170, 0, [](const Action& a, uint32_t) { a.game.RequestUseEntity(0); }, 0},
        {171, 0, [](const Action& a, uint32_t) { a.game.ConfirmMenuItemSlotClick(); }, 0},
        {174, 14, nullptr, 0},
        {301, 0, kAuction, 1}, {302, 0, kAuction, 2}, {303, 0, kAuction, 3}, {304, 0, kAuction, 4},
        {305, 0, kAuction, 5}, {306, 0, kAuction, 6}, {310, 0, kAuction, 10}, {311, 0, kAuction, 11},
        {312, 0, kAuction, 12}, {313, 0, kAuction, 13}, {314, 0, kAuction, 14}, {315, 0, kAuction, 15},
        {318, 0, kAuction, 18}, {320, 0, kAuction, 20}, {324, 0, kAuction, 24}, {325, 0, kAuction, 25},
        {503, 0, [](const Action& a, uint32_t) {
             if (a.PlayerTarget()) a.game.RequestClanInvite(1, a.Target());
             else a.Prefix();
         }, 0},
        {504, 0, [](const Action& a, uint32_t) { a.game.RequestLeaveParty(); }, 0},
        {507, 0, [](const Action& a, uint32_t) { a.game.RequestLeaveBrotherhood(); }, 0},
        {509, 0, [](const Action& a, uint32_t) { a.game.RequestLeaveClan(); }, 0},
        {510, 0, [](const Action& a, uint32_t) {
             // A player target gives type 1 with the target's id, and no player target gives type
             // 4 with 0. The guild bit picks the guild request over the clan one.
             const bool player = a.PlayerTarget();
             const uint8_t type = player ? 1 : 4;
             const uint32_t data = player ? a.Target() : 0;
             if (a.guild) a.game.SendGuildStepDown(type, data);
             else a.game.RequestClanStepDown(type, data);
         }, 0},
        {512, 0, kSetRank, 0}, {513, 0, kSetRank, 5}, {514, 0, kSetRank, 4}, {515, 0, kSetRank, 3},
        {516, 0, kSetRank, 2},
        {517, 0, [](const Action& a, uint32_t) { a.game.RequestClanHallList(0, 1); }, 0},
        {518, 0, kOptionsPage, 0}, {519, 0, kOptionsPage, 1}, {520, 0, kOptionsPage, 2},
        {523, 0, [](const Action& a, uint32_t) { a.game.OpenBugReportWindow(); }, 0},
        {525, 0, kAction, 1}, {584, 0, kAction, 2},
        {526, 0, kMoveMode, 1}, {527, 0, kMoveMode, 2},
        {529, 0, [](const Action& a, uint32_t) {
             // An attack is requested only if following the target succeeded.
             if (a.game.m_world && a.game.m_world->FollowTarget(1)) a.game.RequestAttack(1);
         }, 0},
        {530, 0, [](const Action& a, uint32_t) {
             if (a.Shown(W::kSidePocket)) a.Hide(W::kSidePocket);
             else a.game.RequestSidePockets();
         }, 0},
        {531, 31, nullptr, 0},
        {532, 0, kEmote, 7}, {533, 0, kEmote, 3}, {534, 0, kEmote, 1}, {535, 0, kEmote, 4},
        {536, 0, kEmote, 2}, {537, 0, kEmote, 6}, {538, 0, kEmote, 10}, {539, 0, kEmote, 11},
        {540, 0, kEmote, 12}, {541, 0, kEmote, 13}, {542, 0, kEmote, 14}, {543, 0, kEmote, 15},
        {544, 0, kEmote, 16}, {545, 0, kEmote, 5}, {546, 0, kEmote, 8}, {547, 0, kEmote, 9},
        {648, 0, kEmote, 17}, {649, 0, kEmote, 18}, {650, 0, kEmote, 19}, {651, 0, kEmote, 20},
        {652, 0, kEmote, 21}, {653, 0, kEmote, 22}, {654, 0, kEmote, 23},
        {548, 0, kExit, 1}, {550, 0, kExit, 3},
        {551, 0, kPrefixOr, 0}, {552, 0, kPrefixOr, 0}, {553, 0, kPrefixOr, 0}, {554, 0, kPrefixOr, 0},
        {555, 0, kPrefixOr, 0}, {592, 0, kPrefixOr, 0}, {593, 0, kPrefixOr, 0}, {594, 0, kPrefixOr, 0},
        {595, 0, kPrefixOr, 0},
        {556, 0, [](const Action& a, uint32_t) {
             if (a.Shown(W::kFriendWindow)) a.Hide(W::kFriendWindow);
             else a.game.RequestFriendList(0, 1);
         }, 0},
        {558, 0, [](const Action& a, uint32_t) {
             // A shown hotbar is hidden. A hidden one is shown and the world refreshes the action
             // bar.
             if (a.Shown(W::kHotbar)) return a.Hide(W::kHotbar);
             if (a.game.m_inputUi) a.game.m_inputUi->ShowWindow(W::kHotbar, 1);
             CallPort(a.game.m_world, &CMVL_WorldPort::RefreshActionBar);
         }, 0},
        {559, 0, kWindow, W::kMiniMap}, {560, 0, kWindow, W::kPingIndicator},
        {561, 0, kWindow, W::kChatWindow}, {562, 0, kWindow, W::kMessageWindow},
        {585, 0, [](const Action& a, uint32_t) { a.game.ToggleAutoRun(); }, 0},
        {586, 0, kCycle, 2}, {587, 0, kCycle, 1}, {589, 0, kCycle, 3},
        {588, 0, [](const Action& a, uint32_t) { CallPort(a.game.m_world, &CMVL_WorldPort::ReselectLastTarget); }, 0},
        {590, 0, [](const Action& a, uint32_t) { CallPort(a.game.m_world, &CMVL_WorldPort::FollowTarget, 0); }, 0},
        {591, 0, [](const Action& a, uint32_t) { a.game.ShowGameClock(); }, 0},
        {596, 0, [](const Action& a, uint32_t) { a.game.RequestWho(0, 1); }, 0},
        {601, 0, [](const Action& a, uint32_t) { a.game.RequestRespawn(); }, 0},
        {638, 33, nullptr, 0},
        {669, 0, [](const Action& a, uint32_t) {
             const CMVL_Game::EvaluationPick& item = a.game.m_evaluationPick;
             // The evaluated item's location is used when there is one, otherwise 0.
             a.game.RequestRepair(item.item != 0 ? item.loc : 0);
         }, 0},
        {785, 0, [](const Action& a, uint32_t) {
             if (a.PlayerTarget()) a.game.RequestKickBrother(a.Target(), 0);
             else a.Prefix();
         }, 0},
        {796, 0, [](const Action& a, uint32_t) {
             // Flipping this option also changes whether the row is drawn in blue the next time
             // the menu is shown.
             a.game.m_commandSettings.popupBroadcasts = a.game.m_commandSettings.popupBroadcasts ? 0 : 1;
         }, 0},
        {856, 0, kDuel, 1}, {1963, 0, kDuel, 0},
        {863, 0, [](const Action& a, uint32_t) { a.game.RequestPartyFinderList(0); }, 0},
        {870, 0, [](const Action& a, uint32_t) { a.game.OpenGameFilterSettings(); }, 0},
        {874, 0, kTargetFilter, 0}, {875, 0, kTargetFilter, 1},
        {885, 0, [](const Action& a, uint32_t) { a.game.OpenLabelFilterSettings(); }, 0},
        {873, 25, nullptr, 0},
        {937, 0, [](const Action& a, uint32_t) {
             a.game.m_commandSettings.lootPopups = a.game.m_commandSettings.lootPopups ? 0 : 1;
         }, 0},
        {938, 0, [](const Action& a, uint32_t) {
             // When shown, the bar is refreshed first and then the chain powers are requested.
             if (a.Shown(W::kChainPower)) return a.Hide(W::kChainPower);
             if (a.game.m_inputUi) a.game.m_inputUi->ShowWindow(W::kChainPower, 1);
             CallPort(a.game.m_world, &CMVL_WorldPort::RefreshChainPowerBar);
             a.game.RequestChainPowers();
         }, 0},
        {1251, 0, [](const Action& a, uint32_t) { a.game.RequestSkillCraftMedicine(); }, 0},
        {1253, 0, [](const Action& a, uint32_t) { a.game.RequestSkillCraftWeapon(); }, 0},
        {1259, 0, [](const Action& a, uint32_t) { a.game.RequestSkillCraftJewelry(); }, 0},
        {1269, 0, [](const Action& a, uint32_t) { a.game.RequestSkillCraftWearable(); }, 0},
        {1998, 0, [](const Action& a, uint32_t) {
             if (a.PlayerTarget()) a.game.SendGuildAlly(1, a.Target());
             else a.game.ShowSystemString(kNoPlayerTargetText, kGreen);
         }, 0},
        {1999, 0, [](const Action& a, uint32_t) { a.game.RequestBreakAllegiance(); }, 0},
        {2198, 0, [](const Action& a, uint32_t) {
             if (a.PlayerTarget()) a.game.InviteTargetToGuild();
             else a.Prefix();
         }, 0},
        {2467, 0, [](const Action& a, uint32_t) { a.game.ToggleHelpWindow(a.game.m_uiEvent.IsHelpShown() ? 0 : 1); }, 0},
        {2641, 0, [](const Action& a, uint32_t) { a.game.SendTeamChallenge(0); }, 0},
        {2649, 0, [](const Action& a, uint32_t) {
             if (a.game.m_ui) a.game.m_ui->ShowSocialPage(kGuildInfoPage);
             a.game.RequestGuildInfo();
         }, 0},
        {2650, 0, [](const Action& a, uint32_t) {
             // The list window is cleared and its kind set before the page is shown. Members are
             // requested only when the own record has a guild id.
             a.game.m_data.ClearListWindow();
             a.game.m_data.m_listKind = kGuildMemberList;
             if (a.game.m_ui) a.game.m_ui->ShowSocialPage(kGuildMemberList);
             const uint32_t guild = a.game.m_data.m_own.record.guildId;
             if (guild != 0) a.game.RequestGuildMemberList(guild, 0, 0);
         }, 0},
        {2662, 0, [](const Action& a, uint32_t) { a.game.RequestClanRating(); }, 0},
    };

    // A row leading to a menu returns without hiding, because the new popup replaces the old one.
    // A command row falls through to the hide below, and so does a code with no entry.
    for (const Command& c : kCommands) {
        if (c.code != code) continue;
        if (c.menu != 0) {
            BuildContextMenu(c.menu, 1);
            return;
        }
        // The Action is built for each call so every row sees this game, the full code and the
        // guild flag.
        c.run(Action{*this, fullCode, guild}, c.value);
        break;
    }
    if (m_ui) m_ui->ShowPopupMenu(0, 0, 0, 0);
}
