#include "client/app/MVL_Game.h"
#include "client/protocol/MessageTable.h"

#include "Engine/core/ColorArgb.h"
#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t kTutorialZoneIn = 0xC074;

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

// What the dispatcher does with an id, decided once for all 65536: the group an id falls in, then its row.
struct MessageRoute {
    enum Outcome : uint8_t { kHandled, kUnknown, kCommsStatus };
    MVL_MessageHandler handler = nullptr;    // with kHandled; null: accepted and nothing done
    uint32_t argument = 0;
    Outcome outcome = kUnknown;
};

bool IsCommsStatus(uint16_t id)
{
    for (const CommsStatus& status : kCommsStatus)
        if (status.id == id)
            return true;
    return false;
}

MessageRoute RouteFromRow(uint16_t id)
{
    const MVL_MessageRow* row = FindMessageRow(id);
    if (!row)
        return {};
    return {row->handler, row->argument == kArgumentIsId ? id : row->argument, MessageRoute::kHandled};
}

MessageRoute DecideRoute(uint16_t id)
{
    switch (id & 0xF000) {
    case 0x1000: case 0x2000: case 0x4000: case 0x5000: case 0x6000:
    case 0x7000: case 0x8000: case 0x9000: case 0xD000: case 0xE000:
        return RouteFromRow(id);
    case 0xA000:
        return IsCommsStatus(id) ? MessageRoute{nullptr, 0, MessageRoute::kCommsStatus} : RouteFromRow(id);
    case 0xC000:
        // Requests share this group; the one message the server sends in it is the tutorial zone-in.
        return id == kTutorialZoneIn ? RouteFromRow(id) : MessageRoute{};
    default:
        return {nullptr, 0, MessageRoute::kHandled};   // groups that carry nothing to the client
    }
}

// Every message comes through here, so an id's route is two loads away: its index, then the route, one
// for each handler, argument and outcome that some id has.
struct Routes {
    std::vector<MessageRoute> routes;
    std::unique_ptr<uint16_t[]> indexOf = std::make_unique<uint16_t[]>(0x10000);
};

// Out of line, so the dispatcher that looks routes up stays small.
[[gnu::noinline]] Routes BuildRoutes()
{
    Routes t;
    for (uint32_t id = 0; id <= 0xFFFF; ++id) {
        const MessageRoute route = DecideRoute(static_cast<uint16_t>(id));
        const auto same = [&](const MessageRoute& r) {
            return r.handler == route.handler && r.argument == route.argument && r.outcome == route.outcome;
        };
        auto it = std::find_if(t.routes.begin(), t.routes.end(), same);
        if (it == t.routes.end())
            it = t.routes.insert(t.routes.end(), route);
        t.indexOf[id] = static_cast<uint16_t>(it - t.routes.begin());
    }
    return t;
}

const MessageRoute& RouteOf(uint16_t id)
{
    static const Routes table = BuildRoutes();
    return table.routes[table.indexOf[id]];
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
    const MessageRoute& route = RouteOf(id);
    switch (route.outcome) {
    case MessageRoute::kHandled:
        if (route.handler)
            (this->*route.handler)(route.argument);
        return 1;
    case MessageRoute::kCommsStatus:
        ShowCommsStatus(id);
        return 0;
    default:
        return UnknownMessage(id);
    }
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
        m_events.Post(kEventLeaveWorld, status.textId, 0, 0);
    }
}

void CMVL_Game::AddSystemText(uint32_t textId, uint8_t count, const uint32_t* values)
{
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = m_textTable.FormatText(textId, text, CMVL_TextTable::kTextCapacity, count, values);
    if (length <= 0 || !m_ui)
        return;
    m_ui->AddMessageLine(text, length, ColorArgb().Set(1.0f, 1.0f, 0.0f, 1.0f).value, 1);
    if (m_world && m_world->IsMessageWindowOptionOn())
        m_ui->ShowMessageWindow(1, 1, 1);
}

// ---- the trace settings ---------------------------------------------------------------------------

void CMVL_Game::SetRecvLogLevel(uint32_t level)
{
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
    m_idFilter = id;
    ConsoleLine("CLIENT:: ID filter set to %u\n", id);
}

// ---- handler conventions --------------------------------------------------------------------------

bool CMVL_Game::CheckSize(const char* name, uint32_t size)
{
    return CheckSizes(name, size, size);
}

bool CMVL_Game::CheckSizes(const char* name, uint32_t size, uint32_t otherSize)
{
    if (m_received.length == size || m_received.length == otherSize)
        return true;
    if (m_recvLogLevel != 0 && m_engineLog)
        m_engineLog->WriteLine("CLIENT:: Msg for %s invalid or corrupt!\n", name);
    return false;
}

bool CMVL_Game::CheckListSize(const char* name, uint32_t header, uint32_t count, uint32_t recordSize)
{
    // Counted in 64 bits, so no count can wrap the product onto the received length.
    const uint64_t expected = header + static_cast<uint64_t>(count) * recordSize;
    if (expected == m_received.length)
        return true;
    if (m_recvLogLevel != 0 && m_engineLog)
        m_engineLog->WriteLine("CLIENT:: Msg for %s invalid or corrupt!\n", name);
    return false;
}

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
    std::vsnprintf(line, sizeof line, format, args);
    m_console->Print(line);
}
