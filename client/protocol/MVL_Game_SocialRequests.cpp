/*
 * Builds and sends the client's social requests: ignore, friend, brother, who, party, clan, guild,
 * mail and message-of-the-day. Each public method traces what it sends, packs a payload with a
 * ByteWriter or a request:: helper, and passes it with an opcode and a delivery class to
 * SendRequest, returning that call's result. The list requests send first. When refresh is nonzero
 * they then call PrepareListWindow, which clears the shared list data in m_data and calls window
 * show methods with 0 as the first argument. Only after that do they show their own window with 1.
 * Text goes into fixed-width, zero-padded fields through CharsToSend and WriteText, so each
 * payload's size never depends on the text.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/RequestPayloads.h"

#include <algorithm>

using plat::ByteWriter;

namespace {

// Width in 16-bit units of the create-guild name field; the payload always carries exactly this
// many, as text followed by zeros.
constexpr uint32_t kMaxGuildNameChars = 20;
// Width of the mail text field; SendMail writes all 80 units and then the count it actually used.
constexpr uint32_t kMaxMailChars = 80;
// Bit in the own record's flags that turns on RequestWarDiary's console line; that method does not
// use TraceSent.
constexpr uint32_t kOwnFlagWarDiaryTrace = 0x8000;

// Social-list kinds the answers of some list requests fill.
constexpr int32_t kNoListKind = -1;
// PrepareListWindow stores these kinds in m_data.m_listKind on a refresh; kNoListKind leaves the
// stored kind as it was.
constexpr int32_t kListHallMembers = 9;
constexpr int32_t kListClanOfficers = 10;
// Never stored as a list kind; RequestGuildList passes it only as the third argument of
// ShowGuildInfoWindow.
constexpr int32_t kListGuilds = 12;
constexpr int32_t kListGuildMembers = 13;
constexpr int32_t kListGuildOfficers = 14;

// Up to max characters of a text whose length may be negative or whose pointer may be null.
uint32_t CharsToSend(const char16_t* text, int32_t length, uint32_t max)
{
    // A null pointer or a length of zero or less sends no characters, so the field is written as
    // all zeros. Example: length -3 gives 0, length 25 with max 20 gives 20, length 7 gives 7.
    if (!text || length <= 0)
        return 0;
    return std::min<uint32_t>(static_cast<uint32_t>(length), max);
}

// Writes exactly field units whatever count is: the first count come from text and the rest are
// zero. count must not exceed field or the real text length, which CharsToSend ensures. When count
// is 0 the text pointer is never read, so a null text is not dereferenced.
void WriteText(ByteWriter& w, const char16_t* text, uint32_t count, uint32_t field)
{
    for (uint32_t i = 0; i < field; ++i)
        w.U16(i < count ? static_cast<uint16_t>(text[i]) : 0);
}

} // namespace

// Does nothing unless refresh is nonzero. It clears the list window data and records listKind
// unless it is kNoListKind. It then calls the given window's show method with (0, 1), or, when no
// method is given, five clan, hall and guild show methods. Callers then show their own window with
// (1, 1), so this call must come between SendRequest and that show call.
void CMVL_Game::PrepareListWindow(int32_t refresh, int32_t listKind, SocialPage hidden)
{
    if (!refresh)
        return;
    m_data.ClearListWindow();
    if (listKind != kNoListKind)
        m_data.m_listKind = listKind;
    // hidden is a pointer to a CMVL_UIPort member and is invoked on m_ui, which must be non-null
    // because it is not checked here.
    if (hidden) {
        (m_ui->*hidden)(0, 1);
        return;
    }
    // Used by every list request that passes nullptr, so the clan, hall, clan info, clan officer
    // and guild info windows all receive the 0 call together.
    m_ui->ShowClanWindow(0, 1);
    m_ui->ShowHallListWindow(0, 1);
    m_ui->ShowClanInfoWindow(0, 1);
    m_ui->ShowClanOfficerWindow(0, 1);
    m_ui->ShowGuildInfoWindow(0, 1, 0);
}

int32_t CMVL_Game::RequestIgnoreChat(uint32_t hash)
{
    TraceSent("CLIENT:: Sent request for ignore chat Hash =%u\n", hash);
    return SendRequest(0xC01E, request::Words({hash}), DELIVERY_GUARANTEED_LOW);
}

// The index is packed by request::Half as the only field. refresh decides whether the list data is
// cleared before the window is shown.
int32_t CMVL_Game::RequestIgnoreList(uint16_t index, int32_t refresh)
{
    TraceSent("CLIENT:: Sent request for ignore list\n");
    const int32_t result = SendRequest(0xC01F, request::Half(index), DELIVERY_GUARANTEED_LOW);
    // Runs after the send, so the value returned is the send's result. It also runs before
    // ShowIgnoreWindow(1, 1), so the 0 call to the same window comes first.
    PrepareListWindow(refresh, kNoListKind, &CMVL_UIPort::ShowIgnoreWindow);
    m_ui->ShowIgnoreWindow(1, 1);
    return result;
}

int32_t CMVL_Game::RequestModifyFriend(uint32_t hash)
{
    TraceSent("CLIENT:: Sent request for modify friend Hash =%u\n", hash);
    return SendRequest(0xC022, request::Words({hash}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestFriendList(uint16_t index, int32_t refresh)
{
    TraceSent("CLIENT:: Sent request for friend list, IDX=%u\n", index);
    const int32_t result = SendRequest(0xC023, request::Half(index), DELIVERY_GUARANTEED_LOW);
    PrepareListWindow(refresh, kNoListKind, &CMVL_UIPort::ShowFriendWindow);
    m_ui->ShowFriendWindow(1, 1);
    return result;
}

int32_t CMVL_Game::RequestBrotherList(uint16_t index, int32_t refresh)
{
    TraceSent("CLIENT:: Sent request for brother list\n");
    const int32_t result = SendRequest(0xC012, request::Half(index), DELIVERY_GUARANTEED_LOW);
    PrepareListWindow(refresh, kNoListKind, &CMVL_UIPort::ShowBrotherWindow);
    m_ui->ShowBrotherWindow(1, 1);
    return result;
}

int32_t CMVL_Game::RequestWho(uint16_t index, int32_t refresh)
{
    TraceSent("CLIENT:: Sent request who, IDX=%u\n", index);
    const int32_t result = SendRequest(0xC025, request::Half(index), DELIVERY_GUARANTEED_LOW);
    PrepareListWindow(refresh, kNoListKind, &CMVL_UIPort::ShowWhoWindow);
    m_ui->ShowWhoWindow(1, 1);
    return result;
}

// Unlike the other list requests, this one has no refresh and touches no window.
int32_t CMVL_Game::RequestGMList(uint16_t index)
{
    TraceSent("CLIENT:: Sending GM List Request, IDX=%u\n", index);
    return SendRequest(0xC02C, request::Half(index), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestPartyFinderList(uint16_t index)
{
    TraceSent("CLIENT:: Sending Party Finder List Request, IDX=%u\n", index);
    const int32_t result = SendRequest(0xC02B, request::Half(index), DELIVERY_GUARANTEED_LOW);
    // Shows the who window only when it is closed and never clears list data, so an open who list
    // keeps its rows.
    if (!m_ui->IsWhoWindowOpen())
        m_ui->ShowWhoWindow(1, 1);
    return result;
}

int32_t CMVL_Game::RequestCharName(uint32_t id)
{
    TraceSent("CLIENT:: Sending request for char name, ID=%u\n", id);
    // Uses DELIVERY_GUARANTEED, while most requests here use DELIVERY_GUARANTEED_LOW; the two MOTD
    // key requests do the same.
    return SendRequest(0xC060, request::Words({id}), DELIVERY_GUARANTEED);
}

int32_t CMVL_Game::RequestGuildName(uint32_t id)
{
    TraceSent("CLIENT:: Sending req for guild name, ID=%u\n", id);
    return SendRequest(0xC05B, request::Words({id}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestWhois(uint32_t target)
{
    TraceSent("CLIENT:: Sent whois, TARGET=%u\n", target);
    return SendRequest(0xC06A, request::Words({target}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestPartyList()
{
    TraceSent("CLIENT:: Sent request for party list\n");
    // The payload is empty: a fresh writer with nothing written.
    return SendRequest(0xC011, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestPartyMemberUpdates()
{
    const MVL_PartyRecord& party = m_data.m_own.party;
    // A party of zero or one member sends nothing and returns 0, so the caller cannot tell this
    // from a send result of 0.
    if (party.memberCount <= 1)
        return 0;
    // The request holds ten ids; a larger count from the server is cut there rather than read past them.
    const uint8_t count = static_cast<uint8_t>(std::min<uint32_t>(party.memberCount, kPartyMembers));
    TraceSent("CLIENT:: Sent request for party member updates\n");
    ByteWriter w = request::Writer();
    // Always writes kPartyMembers ids, with zeros past count, then the count byte and three zero
    // bytes, so the size is fixed. Example: memberCount 3 writes the three member ids, zeros for
    // the other slots, and the byte 3.
    for (uint32_t i = 0; i < kPartyMembers; ++i)
        w.U32(i < count ? party.members[i].id : 0);
    w.U8(count);
    w.Zeros(3);
    // The only request in this set sent with DELIVERY_QUICK_LOW.
    return SendRequest(0xC015, w, DELIVERY_QUICK_LOW);
}

// Shared by the three join offers. With no selected target (0) nothing is sent and 0 is returned.
// The payload is own id, target id, a zero word and four zero bytes; group appears only in the
// trace.
int32_t CMVL_Game::OfferToTarget(uint16_t id, const char* group)
{
    const uint32_t target = SelectedTarget();
    if (target == 0)
        return 0;
    TraceSent("CLIENT:: Sent offer to join %s, TARGET=%u\n", group, target);
    ByteWriter w = request::Writer();
    w.U32(OwnId());
    w.U32(target);
    w.U32(0);
    w.Zeros(4);
    return SendRequest(id, w, DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::OfferJoinParty() { return OfferToTarget(0xE000, "party"); }
int32_t CMVL_Game::OfferJoinBrotherhood() { return OfferToTarget(0xE004, "brotherhood"); }
// 0xE008 is also RequestClanInvite's opcode, but that method sends a type, rank and data payload
// instead of the own/target layout.
int32_t CMVL_Game::OfferJoinClan() { return OfferToTarget(0xE008, "clan"); }

int32_t CMVL_Game::RequestLeaveParty()
{
    // The leave requests trace after SendRequest, and the line is written whatever the send
    // returns.
    const int32_t result = SendRequest(0xE003, request::Writer(), DELIVERY_GUARANTEED_LOW);
    TraceSent("CLIENT:: Sent request to leave party\n");
    return result;
}

int32_t CMVL_Game::RequestLeaveBrotherhood()
{
    const int32_t result = SendRequest(0xE007, request::Writer(), DELIVERY_GUARANTEED_LOW);
    TraceSent("CLIENT:: Sent request to leave brotherhood\n");
    return result;
}

int32_t CMVL_Game::RequestLeaveClan()
{
    const int32_t result = SendRequest(0xE00B, request::Writer(), DELIVERY_GUARANTEED_LOW);
    TraceSent("CLIENT:: Sent request to leave clan\n");
    return result;
}

int32_t CMVL_Game::RequestKickBrother(uint32_t id, uint8_t type)
{
    TraceSent("CLIENT:: Sending kick brother, ID=%u TYPE=%u\n", id, type);
    return SendRequest(0xE020, request::WordAndByte(id, type), DELIVERY_GUARANTEED_LOW);
}

// The clan and guild management calls all use request::TypeRankData. Only the two set-rank calls
// pass a real rank; the rest pass 0.
int32_t CMVL_Game::RequestClanInvite(uint8_t type, uint32_t data)
{
    TraceSent("CLIENT:: Sent clan invite, TYPE=%u DATA=%u\n", type, data);
    return SendRequest(0xE008, request::TypeRankData(type, 0, data), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestClanBar(uint8_t type, uint32_t data)
{
    TraceSent("CLIENT:: Sent clan bar, TYPE=%u DATA=%u\n", type, data);
    return SendRequest(0xE01B, request::TypeRankData(type, 0, data), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestClanUnban(uint8_t type, uint32_t data)
{
    TraceSent("CLIENT:: Sent clan unban, TYPE=%u DATA=%u\n", type, data);
    return SendRequest(0xE013, request::TypeRankData(type, 0, data), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestClanStepDown(uint8_t type, uint32_t data)
{
    TraceSent("CLIENT:: Sent clan stepdown, TYPE=%u DATA=%u\n", type, data);
    return SendRequest(0xE019, request::TypeRankData(type, 0, data), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestClanSetRank(uint8_t type, uint8_t rank, uint32_t data)
{
    TraceSent("CLIENT:: Sent clan set rank, TYPE=%u RANK=%u DATA=%u\n", type, rank, data);
    return SendRequest(0xE01A, request::TypeRankData(type, rank, data), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestClanMemberList(uint16_t index, int32_t refresh)
{
    TraceSent("CLIENT:: Sent request clan memberlist, IDX=%u\n", index);
    const int32_t result = SendRequest(0xC018, request::Half(index), DELIVERY_GUARANTEED_LOW);
    PrepareListWindow(refresh, kNoListKind, &CMVL_UIPort::ShowClanWindow);
    m_ui->ShowClanWindow(1, 1);
    return result;
}

int32_t CMVL_Game::RequestClanBanList(uint16_t index, int32_t refresh)
{
    TraceSent("CLIENT:: Sent request clan banlist, IDX=%u\n", index);
    const int32_t result = SendRequest(0xC027, request::Half(index), DELIVERY_GUARANTEED_LOW);
    PrepareListWindow(refresh, kNoListKind, &CMVL_UIPort::ShowClanBanWindow);
    m_ui->ShowClanBanWindow(1, 1);
    return result;
}

int32_t CMVL_Game::RequestClanOfficerList(uint16_t index, int32_t refresh)
{
    TraceSent("CLIENT:: Sent request clan officer list, IDX=%u\n", index);
    const int32_t result = SendRequest(0xC05C, request::Half(index), DELIVERY_GUARANTEED_LOW);
    // Stores kListClanOfficers on a refresh. With no method given, all five clan and guild windows
    // get the 0 call before the officer window is shown.
    PrepareListWindow(refresh, kListClanOfficers, nullptr);
    m_ui->ShowClanOfficerWindow(1, 1);
    return result;
}

int32_t CMVL_Game::RequestClanInfo(uint16_t id)
{
    TraceSent("CLIENT:: Sending request for clan info, ID=%u\n", id);
    return SendRequest(0xC061, request::Half(id), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestClanHallList(uint16_t index, int32_t refresh)
{
    TraceSent("CLIENT:: Sent request clan hall list, IDX=%u\n", index);
    const int32_t result = SendRequest(0xC06D, request::Half(index), DELIVERY_GUARANTEED_LOW);
    PrepareListWindow(refresh, kNoListKind, nullptr);
    m_ui->ShowHallListWindow(1, 1);
    return result;
}

// Payload: id, index, two zero bytes. A refresh stores kListHallMembers, and the window shown is
// the clan window, not the hall list window.
int32_t CMVL_Game::RequestHallMemberList(uint32_t id, uint16_t index, int32_t refresh)
{
    TraceSent("CLIENT:: Sent request clan hall member list, ID=%u IDX=%u\n", id, index);
    ByteWriter w = request::Writer();
    w.U32(id);
    w.U16(index);
    w.Zeros(2);
    const int32_t result = SendRequest(0xC06C, w, DELIVERY_GUARANTEED_LOW);
    PrepareListWindow(refresh, kListHallMembers, nullptr);
    m_ui->ShowClanWindow(1, 1);
    return result;
}

// Sends type, loc and id in that order, although the trace prints id first.
int32_t CMVL_Game::RequestUpgradeClan(uint32_t type, uint32_t loc, uint32_t id)
{
    TraceSent("CLIENT:: Sending request upgrade clan, ID=%u TYPE=%u LOC=%u\n", id, type, loc);
    return SendRequest(0x7052, request::Words({type, loc, id}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestClanRating()
{
    TraceSent("CLIENT:: Sent request for clan rating\n");
    return SendRequest(0xE049, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestWarDiary()
{
    // Traces through ConsoleLine, and only when kOwnFlagWarDiaryTrace is set in the own record's
    // flags.
    if (m_data.m_own.record.flags & kOwnFlagWarDiaryTrace)
        ConsoleLine("CLIENT:: Sending request war war dairy\n");
    return SendRequest(0xC05E, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestPKList()
{
    TraceSent("CLIENT:: Sent request for PK list\n");
    return SendRequest(0xC070, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestCreateGuild(const char16_t* name, int32_t length)
{
    // The name field holds 20 characters; a longer length is cut there rather than written past it.
    const uint32_t count = CharsToSend(name, length, kMaxGuildNameChars);
    // Example: a 5-character name traces LEN=5 and sends 5 units of text and 15 zeros. A null name
    // or non-positive length sends 20 zeros.
    TraceSent("CLIENT:: Sending request to create guild, LEN=%u\n", count);
    ByteWriter w = request::Writer();
    WriteText(w, name, count, kMaxGuildNameChars);
    return SendRequest(0xE027, w, DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestGuildList(uint16_t index, int32_t refresh)
{
    TraceSent("CLIENT:: Sent request guild/ally list, IDX=%u\n", index);
    const int32_t result = SendRequest(0xC06B, request::Half(index), DELIVERY_GUARANTEED_LOW);
    PrepareListWindow(refresh, kNoListKind, nullptr);
    // kNoListKind leaves m_listKind unchanged; kListGuilds reaches only the guild info window.
    m_ui->ShowGuildInfoWindow(1, 1, kListGuilds);
    return result;
}

int32_t CMVL_Game::RequestGuildMemberList(uint32_t id, uint16_t index, int32_t refresh)
{
    TraceSent("CLIENT:: Sent request guild member list, ID=%u IDX=%u\n", id, index);
    ByteWriter w = request::Writer();
    w.U32(id);
    w.U16(index);
    w.Zeros(2);
    const int32_t result = SendRequest(0xC05A, w, DELIVERY_GUARANTEED_LOW);
    // Unlike the guild list, this stores kListGuildMembers and also passes it to
    // ShowGuildInfoWindow.
    PrepareListWindow(refresh, kListGuildMembers, nullptr);
    m_ui->ShowGuildInfoWindow(1, 1, kListGuildMembers);
    return result;
}

int32_t CMVL_Game::RequestGuildOfficerList(uint16_t index, int32_t refresh)
{
    TraceSent("CLIENT:: Sent request guild officer list, IDX=%u\n", index);
    const int32_t result = SendRequest(0xC06E, request::Half(index), DELIVERY_GUARANTEED_LOW);
    PrepareListWindow(refresh, kListGuildOfficers, nullptr);
    m_ui->ShowGuildInfoWindow(1, 1, kListGuildOfficers);
    return result;
}

int32_t CMVL_Game::RequestGuildInfo()
{
    TraceSent("CLIENT:: Sent request for guild info\n");
    return SendRequest(0xC06F, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendGuildInvite(uint8_t type, uint32_t data)
{
    TraceSent("CLIENT:: Sent guild invite, TYPE=%u DATA=%u\n", type, data);
    // Guild invite, step-down and ally pass rank 0; only SendGuildSetRank passes a rank.
    return SendRequest(0xE042, request::TypeRankData(type, 0, data), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendGuildStepDown(uint8_t type, uint32_t data)
{
    TraceSent("CLIENT:: Sent guild stepdown, TYPE=%u DATA=%u\n", type, data);
    return SendRequest(0xE046, request::TypeRankData(type, 0, data), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendGuildSetRank(uint8_t type, uint8_t rank, uint32_t data)
{
    TraceSent("CLIENT:: Sent guild set rank, TYPE=%u RANK=%u DATA=%u\n", type, rank, data);
    return SendRequest(0xE047, request::TypeRankData(type, rank, data), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendGuildAlly(uint8_t type, uint32_t data)
{
    TraceSent("CLIENT:: Sent guild ally, TYPE=%u DATA=%u\n", type, data);
    return SendRequest(0xE028, request::TypeRankData(type, 0, data), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestLeaveGuild()
{
    const int32_t result = SendRequest(0xE045, request::Writer(), DELIVERY_GUARANTEED_LOW);
    TraceSent("CLIENT:: Sent request to leave guild\n");
    return result;
}

int32_t CMVL_Game::RequestBreakAllegiance()
{
    TraceSent("CLIENT:: Sent request to break allegience\n");
    return SendRequest(0xE048, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

// Payload: hash, 80 text units zero-padded, the clipped count as 16 bits, two zero bytes. Example:
// length 100 sends 80 characters and the count 80. Length -1 sends 80 zeros and the count 0.
int32_t CMVL_Game::SendMail(uint32_t hash, const char16_t* text, int32_t length)
{
    const uint32_t count = CharsToSend(text, length, kMaxMailChars);
    TraceSent("CLIENT:: send message with hash %u Message len %d\n", hash, static_cast<int32_t>(count));
    ByteWriter w = request::Writer();
    w.U32(hash);
    WriteText(w, text, count, kMaxMailChars);
    w.U16(static_cast<uint16_t>(count));
    w.Zeros(2);
    return SendRequest(0x6017, w, DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestMail()
{
    // m_mailWaiting appears only in the trace; the payload is empty.
    TraceSent("CLIENT:: Sent request for mail, REM=%u\n", m_data.m_mailWaiting);
    return SendRequest(0xA018, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestMOTDList()
{
    TraceSent("CLIENT:: Sent request for MOTD list\n");
    return SendRequest(0xA019, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestMOTDVersion()
{
    TraceSent("CLIENT:: Sending request for MOTD list (new system)\n");
    // The single byte sent is m_motdHeldKey.
    return SendRequest(0xA031, request::Byte(m_motdHeldKey), DELIVERY_GUARANTEED);
}

// Sends the key byte, then the index byte, so both MOTD key requests carry the same held key.
int32_t CMVL_Game::RequestMOTDLine(uint8_t index)
{
    TraceSent("CLIENT:: Sending request for MOTD messages, IDX=%u\n", index);
    ByteWriter w = request::Writer();
    w.U8(m_motdHeldKey);
    w.U8(index);
    return SendRequest(0xA032, w, DELIVERY_GUARANTEED);
}
