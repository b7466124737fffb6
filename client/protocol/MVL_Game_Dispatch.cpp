/*
 * Takes each received message into a copy, routes it by its top four bits to the message rows, and
 * holds the shared helpers the handlers use for size checks and tracing. SetReceived must run
 * before ProcessGameMessage, since the handlers read m_received and the copied buffer.
 * ProcessGameMessage returns 1 when the message was handled or ignored, and 0 for an unknown id or
 * a listed comms status. Tracing goes through PrintV to the attached console and is gated by the
 * receive log level and the id filter.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/MessageTable.h"

#include "Engine/core/ColorArgb.h"
#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint16_t kTutorialZoneIn = 0xC074;

// A comms status that ends the session: its debug line, and the text both shown and sent with the
// leave-world event.
struct CommsStatus {
    uint16_t id;
    const char* debugLine;
    uint32_t textId;
};
constexpr CommsStatus kCommsStatus[] = {
    {0xA009, "\n ************ Comms Zone Fail!!! \n\n", 790},
    {0xA00A, "\n ************ Comms Disconnected!!! \n\n", 56},
    {0xA00E, "\n ************ Comms Failed!!! \n\n", 68},
    {0xA00F, "\n ************ Comms Error!!! \n\n", 68},
    {0xA022, "\n ************ Char Disabled!!! \n\n", 298},
};

// Most messages are a few dozen bytes: copied as two overlapping blocks, since the string instruction the
// compiler makes of a bounded copy takes longer to start than such a copy takes.
void CopyPayload(uint8_t* to, const uint8_t* from, uint16_t length)
{
    // Example: 20 bytes copy bytes 0 to 15 and then 4 to 19, writing the overlap twice with the
    // same bytes; a length of 0, as with null data, goes to the byte loop and reads nothing.
    if (length > 32) {
        std::memcpy(to, from, length);
    } else if (length >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + length - 16, from + length - 16, 16);
    } else if (length >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + length - 8, from + length - 8, 8);
    } else {
        for (uint16_t i = 0; i < length; ++i)
            to[i] = from[i];
    }
}

} // namespace

void CMVL_Game::AttachLogs(CZPH_Console* console, CZPH_LogWriter* engineLog)
{
    m_console = console;
    m_engineLog = engineLog;
}

void CMVL_Game::AttachPorts(CMVL_UIPort* ui) { m_ui = ui; }

void CMVL_Game::SetReceived(uint16_t id, const uint8_t* data, uint16_t length)
{
    SetReceived(id, data, length, plat::GetTickCount());
}

void CMVL_Game::SetReceived(uint16_t id, const uint8_t* data, uint16_t length, uint32_t tick)
{
    m_receivedTick = tick;
    // Null data is taken as empty, and longer payloads are cut to kMaxMessagePayload before the
    // copy.
    if (!data)
        length = 0;
    if (length > kMaxMessagePayload)
        length = kMaxMessagePayload;
    m_received.id = id;
    m_received.length = length;
    CopyPayload(m_receiveBuffer, data, length);
}

int32_t CMVL_Game::ProcessGameMessage()
{
    const uint16_t id = m_received.id;
    // The group is the top nibble: 0x2014 goes to group 0x2000.
    switch (id & 0xF000) {
    case 0x1000: return HandleMsgGroup1000(id) ? 1 : 0;
    case 0x2000: return HandleMsgGroup2000(id) ? 1 : 0;
    case 0x4000: return HandleMsgGroup4000(id) ? 1 : 0;
    case 0x5000: return HandleMsgGroup5000(id) ? 1 : 0;
    case 0x6000: return HandleMsgGroup6000(id) ? 1 : 0;
    case 0x7000: return HandleMsgGroup7000(id) ? 1 : 0;
    case 0x8000: return HandleMsgGroup8000(id) ? 1 : 0;
    case 0x9000: return HandleMsgGroup9000(id) ? 1 : 0;
    case 0xA000: return HandleCommsStatus(id) ? 1 : 0;
    case 0xD000: return HandleMsgGroupD000(id) ? 1 : 0;
    case 0xE000: return HandleMsgGroupE000(id) ? 1 : 0;
    case 0xC000:
        // Requests share this group; the one message the server sends in it is the tutorial zone-in.
        return id == kTutorialZoneIn ? RunMessageRow(id) : UnknownMessage(id);
    default:
        return 1;                                  // groups that carry nothing to the client
    }
}

int32_t CMVL_Game::HandleMsgGroup1000(uint16_t id) { return RunMessageRow(id); }
int32_t CMVL_Game::HandleMsgGroup2000(uint16_t id) { return RunMessageRow(id); }
int32_t CMVL_Game::HandleMsgGroup4000(uint16_t id) { return RunMessageRow(id); }
int32_t CMVL_Game::HandleMsgGroup5000(uint16_t id) { return RunMessageRow(id); }
int32_t CMVL_Game::HandleMsgGroup6000(uint16_t id) { return RunMessageRow(id); }
int32_t CMVL_Game::HandleMsgGroup7000(uint16_t id) { return RunMessageRow(id); }
int32_t CMVL_Game::HandleMsgGroup8000(uint16_t id) { return RunMessageRow(id); }
int32_t CMVL_Game::HandleMsgGroup9000(uint16_t id) { return RunMessageRow(id); }
int32_t CMVL_Game::HandleMsgGroupD000(uint16_t id) { return RunMessageRow(id); }
int32_t CMVL_Game::HandleMsgGroupE000(uint16_t id) { return RunMessageRow(id); }

int32_t CMVL_Game::HandleCommsStatus(uint16_t id)
{
    // The listed statuses are shown and return 0; other 0xA000 ids go to the rows like any other
    // group.
    for (const CommsStatus& status : kCommsStatus) {
        if (status.id == id) {
            ShowCommsStatus(id);
            return 0;
        }
    }
    return RunMessageRow(id);
}

int32_t CMVL_Game::RunMessageRow(uint16_t id)
{
    const MVL_MessageRow* row = FindMessageRow(id);
    if (!row)
        return UnknownMessage(id);
    // A row without a handler still counts as handled.
    if (row->handler)
        (this->*row->handler)(row->argument == kArgumentIsId ? id : row->argument);
    return 1;
}

int32_t CMVL_Game::UnknownMessage(uint16_t id)
{
    // The rest of the frame's messages wait for the next frame; say which id cost them.
    if (m_recvLogLevel != 0)
        ConsoleLine("CLIENT:: Unknown message 0x%.4X, LEN=%u\n", id, m_received.length);
    return 0;
}

void CMVL_Game::ShowCommsStatus(uint16_t id)
{
    for (const CommsStatus& status : kCommsStatus) {
        if (status.id != id)
            continue;
        plat::OutputDebugStringA(status.debugLine);
        AddSystemText(status.textId);
        // Each listed status posts the leave-world event with its text id.
        m_events.Post(kEventLeaveWorld, status.textId, 0, 0);
    }
}

void CMVL_Game::AddSystemText(uint32_t textId, uint8_t count, const uint32_t* values)
{
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = m_textTable.FormatText(textId, text, CMVL_TextTable::kTextCapacity, count, values);
    // A text that formats to nothing, or a missing UI port, drops the line; the message window
    // opens only when the world's option is on.
    if (length <= 0 || !m_ui)
        return;
    m_ui->AddMessageLine(text, length, ColorArgb().Set(1.0f, 1.0f, 0.0f, 1.0f).value, 1);
    if (m_world && m_world->IsMessageWindowOptionOn())
        m_ui->ShowMessageWindow(1, 1, 1);
}

// ---- the trace settings ---------------------------------------------------------------------------

void CMVL_Game::SetRecvLogLevel(uint32_t level)
{
    // Levels run from 0 to 2; a larger value is rejected and the old level kept.
    if (level > 2) {
        ConsoleLine("Invalid parameter!\n");
        return;
    }
    m_recvLogLevel = level;
    ConsoleLine("CLIENT:: RECV LOG output set to %u\n", level);
}

void CMVL_Game::SetSendLogLevel(uint32_t level)
{
    if (level > 2) {
        ConsoleLine("Invalid parameter!\n");
        return;
    }
    m_sendLogLevel = level;
    ConsoleLine("CLIENT:: SEND LOG output set to %u\n", level);
}

void CMVL_Game::SetIdFilter(uint32_t id)
{
    // 0 turns the filter off, as TraceReceivedFor treats it.
    m_idFilter = id;
    ConsoleLine("CLIENT:: ID filter set to %u\n", id);
}

// ---- handler conventions --------------------------------------------------------------------------

bool CMVL_Game::CheckSize(const char* name, uint32_t size)
{
    return CheckSizes(name, size, size);
}

// Accepts either of two exact lengths; a mismatch is logged only with a nonzero receive level and
// an attached engine log.
bool CMVL_Game::CheckSizes(const char* name, uint32_t size, uint32_t otherSize)
{
    if (m_received.length == size || m_received.length == otherSize)
        return true;
    if (m_recvLogLevel != 0 && m_engineLog)
        m_engineLog->WriteLine("CLIENT:: Msg for %s invalid or corrupt!\n", name);
    return false;
}


// TraceReceived checks only the log level, TraceReceivedFor also checks the id filter, and
// ConsoleLine prints regardless of both.
void CMVL_Game::TraceReceived(const char* format, ...)
{
    if (m_recvLogLevel == 0)
        return;
    va_list args;
    va_start(args, format);
    PrintV(format, args);
    va_end(args);
}

void CMVL_Game::TraceReceivedFor(uint32_t entity, const char* format, ...)
{
    if (m_recvLogLevel == 0 || (m_idFilter != 0 && m_idFilter != entity))
        return;
    va_list args;
    va_start(args, format);
    PrintV(format, args);
    va_end(args);
}

void CMVL_Game::TraceMovement(uint32_t entity, const char* format, ...)
{
    if (!TracesMovement(entity))
        return;
    va_list args;
    va_start(args, format);
    PrintV(format, args);
    va_end(args);
}

void CMVL_Game::ConsoleLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintV(format, args);
    va_end(args);
}

void CMVL_Game::PrintV(const char* format, va_list args)
{
    if (!m_console)
        return;
    char line[1024];
    // Longer lines are cut to 1023 characters plus the terminator.
    std::vsnprintf(line, sizeof line, format, args);
    m_console->Print(line);
}
