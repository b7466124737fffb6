/*
 * Builds and sends the administrator requests. Each method traces its fields and lays them out in
 * a payload from request::Writer or a request helper. It then sends the payload under a fixed
 * message id with guaranteed low delivery and returns SendRequest's result. Most hand-built
 * payloads are padded with zero bytes to a multiple of four, but SendAdminTap's is two bytes.
 * Position and SetPoints hold layouts shared by several requests. SendAdminClanList also resets
 * the list window and opens the clan windows, and SendAdminDelInv sends nothing for an unknown
 * type.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/ListWindowRows.h"
#include "client/protocol/RequestPayloads.h"

using plat::ByteWriter;

namespace {

// Writes three 32-bit floats, x then y then z, 12 bytes in all. Spawn and Clone copy exactly 12
// bytes of its data for that reason.
ByteWriter Position(const MVL_Vec3& p)
{
    ByteWriter w = request::Writer();
    w.F32(p.x);
    w.F32(p.y);
    w.F32(p.z);
    return w;
}

// Shared by SET HP and SET CP: id, callerValue, value, the percent and absolute flags, then two
// zero bytes, 16 bytes in all.
ByteWriter SetPoints(uint32_t id, uint32_t callerValue, int32_t value, uint8_t percent, uint8_t absolute)
{
    ByteWriter w = request::Writer();
    w.U32(id);
    w.U32(callerValue);
    w.I32(value);
    w.U8(percent);
    w.U8(absolute);
    w.Zeros(2);
    return w;
}

} // namespace

// The payload is empty; the message id alone carries the request, as for KILL, GET FLAGS, SERVER
// SPAWN INFO and REMOVE.
int32_t CMVL_Game::SendAdminPurge()
{
    TraceSent("CLIENT:: Sent ADMIN PURGE\n");
    return SendRequest(0x8A00, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendAdminKill()
{
    TraceSent("CLIENT:: Sent ADMIN KILL\n");
    return SendRequest(0x8A01, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

// 16 bytes: id, quantity, value, location, flag and two zero bytes. Value is sent but not traced.
int32_t CMVL_Game::SendAdminItem(uint32_t id, uint32_t quantity, uint32_t value, uint8_t loc, uint8_t flag)
{
    TraceSent("CLIENT:: Sent ADMIN ITEM, ID=%u QTTY=%u LOC=%u FLAG=%u\n", id, quantity, loc, flag);
    ByteWriter w = request::Writer();
    w.U32(id);
    w.U32(quantity);
    w.U32(value);
    w.U8(loc);
    w.U8(flag);
    w.Zeros(2);
    return SendRequest(0x8A02, w, DELIVERY_GUARANTEED_LOW);
}

// 12 bytes: signed value, callerValue, type and three zero bytes.
int32_t CMVL_Game::SendAdminXp(int32_t value, uint32_t callerValue, uint8_t type)
{
    TraceSent("CLIENT:: Sent ADMIN XP, VAL=%d (%u), TYPE=%u\n", value, callerValue, type);
    ByteWriter w = request::Writer();
    w.I32(value);
    w.U32(callerValue);
    w.U8(type);
    w.Zeros(3);
    return SendRequest(0x8A03, w, DELIVERY_GUARANTEED_LOW);
}

// Eight bytes with clan and rank at offsets 5 and 6; the first five bytes and the last are zero.
int32_t CMVL_Game::SendAdminClan(uint8_t clan, uint8_t rank)
{
    TraceSent("CLIENT:: Sent ADMIN CLAN, ID=%u RANK=%u\n", clan, rank);
    ByteWriter w = request::Writer();
    w.Zeros(5);
    w.U8(clan);
    w.U8(rank);
    w.Zeros(1);
    return SendRequest(0x8A04, w, DELIVERY_GUARANTEED_LOW);
}

// 20 bytes: id, the 12 position bytes, a 16-bit value, then tag and count.
int32_t CMVL_Game::SendAdminSpawn(uint32_t id, const MVL_Vec3& position, uint16_t value, uint8_t tag, uint8_t count)
{
    TraceSent("CLIENT:: Sent ADMIN SPAWN, ID=%u POS=(%5.2f, %5.2f, %5.2f) COUNT=%u TAG=%u\n", id, position.x,
              position.y, position.z, count, tag);
    ByteWriter w = request::Writer();
    w.U32(id);
    w.Bytes(Position(position).Data().data(), 12);
    w.U16(value);
    w.U8(tag);
    w.U8(count);
    return SendRequest(0x8A05, w, DELIVERY_GUARANTEED_LOW);
}

// The type byte is padded to four bytes so both parameters start on word boundaries, 12 bytes in
// all.
int32_t CMVL_Game::SendAdminNPCCommand(uint8_t type, uint32_t param1, uint32_t param2)
{
    TraceSent("CLIENT:: Sent ADMIN NPC COMMAND, TYPE=%u PARAM1=%u PARAM2=%u\n", type, param1, param2);
    ByteWriter w = request::Writer();
    w.U8(type);
    w.Zeros(3);
    w.U32(param1);
    w.U32(param2);
    return SendRequest(0x8A06, w, DELIVERY_GUARANTEED_LOW);
}

// FIND, GOTO, BRING, OBJSTAT and RES share the WordAndByte payload of an id and one byte,
// differing only in message id.
int32_t CMVL_Game::SendAdminFind(uint32_t id, uint8_t type)
{
    TraceSent("CLIENT:: Sent ADMIN FIND, ID=%u TYPE=%u\n", id, type);
    return SendRequest(0x8A07, request::WordAndByte(id, type), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendAdminGoto(uint32_t id, uint8_t type)
{
    TraceSent("CLIENT:: Sent ADMIN GOTO, ID=%u TYPE=%u\n", id, type);
    return SendRequest(0x8A08, request::WordAndByte(id, type), DELIVERY_GUARANTEED_LOW);
}

// Eight bytes: id, 16-bit time, type and one zero byte. The trace lists type before time, but the
// payload puts time first.
int32_t CMVL_Game::SendAdminKick(uint32_t id, uint16_t time, uint8_t type)
{
    TraceSent("CLIENT:: Sent ADMIN KICK, ID=%u TYPE=%u TIME=%u\n", id, type, time);
    ByteWriter w = request::Writer();
    w.U32(id);
    w.U16(time);
    w.U8(type);
    w.Zeros(1);
    return SendRequest(0x8A09, w, DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendAdminBring(uint32_t id, uint8_t type)
{
    TraceSent("CLIENT:: Sent ADMIN BRING, ID=%u TYPE=%u\n", id, type);
    return SendRequest(0x8A0A, request::WordAndByte(id, type), DELIVERY_GUARANTEED_LOW);
}

// VISIBLE and COMBAT FLAG each send a single flag byte through request::Byte.
int32_t CMVL_Game::SendAdminVisible(uint8_t flag)
{
    TraceSent("CLIENT:: Sent ADMIN VISIBLE, FLAG=%u\n", flag);
    return SendRequest(0x8A0B, request::Byte(flag), DELIVERY_GUARANTEED_LOW);
}

// Shares the GOTO trace name with SendAdminGoto but sends 0x8A0C, with id, type, nominate and two
// zero bytes.
int32_t CMVL_Game::SendAdminGotoNominate(uint32_t id, uint8_t type, uint8_t nominate)
{
    TraceSent("CLIENT:: Sent ADMIN GOTO, ID=%u TYPE=%u NOMINATE=%u\n", id, type, nominate);
    ByteWriter w = request::Writer();
    w.U32(id);
    w.U8(type);
    w.U8(nominate);
    w.Zeros(2);
    return SendRequest(0x8A0C, w, DELIVERY_GUARANTEED_LOW);
}

// Starts from the id and stat pair of WordAndByte and appends three 32-bit values. Only id and
// stat are traced.
int32_t CMVL_Game::SendAdminSpawnStat(uint32_t id, uint8_t stat, uint32_t value1, uint32_t value2, uint32_t value3)
{
    TraceSent("CLIENT:: Sent ADMIN SPAWNSTAT, ID=%u STAT=%u\n", id, stat);
    ByteWriter w = request::WordAndByte(id, stat);
    w.U32(value1);
    w.U32(value2);
    w.U32(value3);
    return SendRequest(0x8A0D, w, DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendAdminObjStat(uint32_t id, uint8_t stat)
{
    TraceSent("CLIENT:: Sent ADMIN OBJSTAT, ID=%u STAT=%u\n", id, stat);
    return SendRequest(0x8A0E, request::WordAndByte(id, stat), DELIVERY_GUARANTEED_LOW);
}

// Eight bytes: id, type, stat and two zero bytes.
int32_t CMVL_Game::SendAdminGMStat(uint32_t id, uint8_t type, uint8_t stat)
{
    TraceSent("CLIENT:: Sent ADMIN GMSTAT, ID=%u TYPE=%u STAT=%u\n", id, type, stat);
    ByteWriter w = request::Writer();
    w.U32(id);
    w.U8(type);
    w.U8(stat);
    w.Zeros(2);
    return SendRequest(0x8A11, w, DELIVERY_GUARANTEED_LOW);
}

// The payload is the 12 position bytes alone; GET SPAWN POINTS uses the same layout under 0x8A15.
int32_t CMVL_Game::SendAdminTeleport(const MVL_Vec3& position)
{
    TraceSent("CLIENT:: Sent ADMIN TELEPORT, POS=(%5.2f, %5.2f, %5.2f)\n", position.x, position.y, position.z);
    return SendRequest(0x8A12, Position(position), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendAdminCombatFlag(uint8_t flag)
{
    TraceSent("CLIENT:: Sent ADMIN COMBAT FLAG, FLAG=%u\n", flag);
    return SendRequest(0x8A13, request::Byte(flag), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendAdminGetFlags()
{
    TraceSent("CLIENT:: Sent ADMIN GET FLAGS\n");
    return SendRequest(0x8A14, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendAdminGetSpawnPoints(const MVL_Vec3& position)
{
    TraceSent("CLIENT:: Sent ADMIN GET SPAWN POINTS, POS=(%5.2f, %5.2f, %5.2f)\n", position.x, position.y,
              position.z);
    return SendRequest(0x8A15, Position(position), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendAdminSpawnDetail(uint32_t id)
{
    TraceSent("CLIENT:: Sent ADMIN SPAWN DETAIL, ID=%u\n", id);
    return SendRequest(0x8A17, request::Words({id}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendAdminServerSpawnInfo()
{
    TraceSent("CLIENT:: Sent ADMIN SERVER SPAWN INFO\n");
    return SendRequest(0x8A19, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

// 16 bytes: id, then the 12 position bytes.
int32_t CMVL_Game::SendAdminClone(uint32_t id, const MVL_Vec3& position)
{
    TraceSent("CLIENT:: Sent ADMIN CLONE, ID=%u POS=(%5.2f, %5.2f, %5.2f)\n", id, position.x, position.y, position.z);
    ByteWriter w = request::Writer();
    w.U32(id);
    w.Bytes(Position(position).Data().data(), 12);
    return SendRequest(0x8A1A, w, DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendAdminRemove()
{
    TraceSent("CLIENT:: Sent ADMIN REMOVE\n");
    return SendRequest(0x8A1C, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

// SET HP and SET CP differ only in message id. callerValue is sent in both but not traced.
int32_t CMVL_Game::SendAdminSetHp(uint32_t id, uint32_t callerValue, int32_t value, uint8_t percent, uint8_t absolute)
{
    TraceSent("CLIENT:: Sent ADMIN SET HP, ID=%u VAL=%d PERC=%u ABS=%u\n", id, value, percent, absolute);
    return SendRequest(0x8A1D, SetPoints(id, callerValue, value, percent, absolute), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendAdminSetCp(uint32_t id, uint32_t callerValue, int32_t value, uint8_t percent, uint8_t absolute)
{
    TraceSent("CLIENT:: Sent ADMIN SET CP, ID=%u VAL=%d PERC=%u ABS=%u\n", id, value, percent, absolute);
    return SendRequest(0x8A1E, SetPoints(id, callerValue, value, percent, absolute), DELIVERY_GUARANTEED_LOW);
}

// Eight bytes: id, min, max and two zero bytes.
int32_t CMVL_Game::SendAdminCheckInv(uint32_t id, uint8_t min, uint8_t max)
{
    TraceSent("CLIENT:: Sent ADMIN CHECK INV, ID=%u MIN=%u MAX=%u\n", id, min, max);
    ByteWriter w = request::Writer();
    w.U32(id);
    w.U8(min);
    w.U8(max);
    w.Zeros(2);
    return SendRequest(0x8A1F, w, DELIVERY_GUARANTEED_LOW);
}

// The layout depends on type, and both layouts are 12 bytes. Type 0 sends id, the whole data word,
// type and three zeros. Type 1 sends id, four zero bytes, type, then the low byte of data and its
// third byte, so data 0x00050003 sends 3 and 5. Any other type returns 0.
int32_t CMVL_Game::SendAdminDelInv(uint32_t id, uint8_t type, uint32_t data)
{
    ByteWriter w = request::Writer();
    w.U32(id);
    if (type == 0) {
        w.U32(data);
        w.U8(type);
        w.Zeros(3);
    } else if (type == 1) {
        w.Zeros(4);
        w.U8(type);
        w.U8(static_cast<uint8_t>(data));
        w.U8(static_cast<uint8_t>(data >> 16));
        w.Zeros(1);
    } else {
        return 0;
    }
    // Traced only after a known type was written, so a rejected type leaves no trace line.
    TraceSent("CLIENT:: Sent ADMIN DEL INV, ID=%u TYPE=%u DATA=%.8X\n", id, type, data);
    return SendRequest(0x8A20, w, DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendAdminRes(uint32_t id, uint8_t type)
{
    TraceSent("CLIENT:: Sent ADMIN RES, ID=%u TYPE=%u\n", id, type);
    return SendRequest(0x8A21, request::WordAndByte(id, type), DELIVERY_GUARANTEED_LOW);
}

// Eight bytes: id, 16-bit scene and two zero bytes.
int32_t CMVL_Game::SendAdminScene(uint32_t id, uint16_t scene)
{
    TraceSent("CLIENT:: Sent ADMIN SCENE, ID=%u SCENE=%u\n", id, scene);
    ByteWriter w = request::Writer();
    w.U32(id);
    w.U16(scene);
    w.Zeros(2);
    return SendRequest(0x8A27, w, DELIVERY_GUARANTEED_LOW);
}

// Only two bytes, type then id, with no padding.
int32_t CMVL_Game::SendAdminTap(uint8_t type, uint8_t id)
{
    TraceSent("CLIENT:: Sent ADMIN TAP, TYPE=%u ID=%u\n", type, id);
    ByteWriter w = request::Writer();
    w.U8(type);
    w.U8(id);
    return SendRequest(0x8A29, w, DELIVERY_GUARANTEED_LOW);
}

// 16 bytes: id, radius, callerValue, flag and three zero bytes. callerValue is not traced.
int32_t CMVL_Game::SendAdminMute(uint32_t id, uint32_t radius, uint32_t callerValue, uint8_t flag)
{
    TraceSent("CLIENT:: Sent ADMIN MUTE, ID=%u RADIUS=%u FLAG=%u\n", id, radius, flag);
    ByteWriter w = request::Writer();
    w.U32(id);
    w.U32(radius);
    w.U32(callerValue);
    w.U8(flag);
    w.Zeros(3);
    return SendRequest(0x8A2A, w, DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendAdminFindPlayer(uint32_t id)
{
    TraceSent("CLIENT:: Sent ADMIN FIND PLAYER, ID=%u\n", id);
    return SendRequest(0x8A2B, request::Words({id}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendAdminFindNPC(uint32_t id, uint32_t type)
{
    TraceSent("CLIENT:: Sent ADMIN FIND NPC, ID=%u TYPE=%u\n", id, type);
    return SendRequest(0x8A2C, request::Words({id, type}), DELIVERY_GUARANTEED_LOW);
}

// Eight bytes with no padding needed: id, 16-bit scene, type and team.
int32_t CMVL_Game::SendAdminSceneParty(uint32_t id, uint16_t scene, uint8_t type, uint8_t team)
{
    TraceSent("CLIENT:: Sent ADMIN SCENEPARTY, ID=%u SCENE=%u TYPE=%u TEAM=%u\n", id, scene, type, team);
    ByteWriter w = request::Writer();
    w.U32(id);
    w.U16(scene);
    w.U8(type);
    w.U8(team);
    return SendRequest(0x8A30, w, DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendAdminGroupScene(uint32_t scene, uint32_t radius, uint32_t flags)
{
    TraceSent("CLIENT:: Sent ADMIN GROUPSCENE, SCENE=%u RADIUS=%u FLAGS=%.8X\n", scene, radius, flags);
    return SendRequest(0x8A31, request::Words({scene, radius, flags}), DELIVERY_GUARANTEED_LOW);
}

// The 16-bit id is used as the message id itself, so this sends any request whose payload is three
// words.
int32_t CMVL_Game::SendAdminGenData(uint16_t id, uint32_t p1, uint32_t p2, uint32_t p3)
{
    TraceSent("CLIENT:: Sent ADMIN GEN DATA, ID=%.8X P1=%u P2=%u P3=%u\n", id, p1, p2, p3);
    return SendRequest(id, request::Words({p1, p2, p3}), DELIVERY_GUARANTEED_LOW);
}

// Four bytes: the category id, then the page index.
int32_t CMVL_Game::SendAdminClanList(uint16_t id, uint16_t index)
{
    TraceSent("CLIENT:: Sent ADMIN CLAN LIST, ID=%u IDX=%u\n", id, index);
    ByteWriter w = request::Writer();
    w.U16(id);
    w.U16(index);
    // The list window is reset after the send, whatever its result, and the category is kept in
    // the kGroupId counter. m_ui must exist here, since it is used without a null check.
    const int32_t result = SendRequest(0xC059, w, DELIVERY_GUARANTEED_LOW);
    m_data.ClearListWindow();
    listwindow::At(m_data, listwindow::kGroupId) = id;    // the category the list pages through
    // Both clan windows, 0 and 1, are opened for the list that is about to arrive.
    m_ui->ShowClanWindow(0, 1);
    m_ui->ShowClanWindow(1, 1);
    return result;
}

int32_t CMVL_Game::SendAdminWarList(uint16_t id)
{
    TraceSent("CLIENT:: Sent ADMIN WARLIST, ID=%u\n", id);
    // The payload is a single 16-bit id from request::Half.
    return SendRequest(0xC05F, request::Half(id), DELIVERY_GUARANTEED_LOW);
}
