/*
 * Answers two engine callbacks. Console commands in the game's event range set log levels, print
 * state, teleport, replace the first login server or pick the local UDP ports. Load-progress
 * reports fill the loading bar and pass a percentage on to SendLoadProgress only when the step has
 * changed and more than three seconds have passed. The load state lives in m_loadStep and
 * m_loadReportTick, which the start and end steps reset.
 */
#include "client/app/MVL_Game.h"

#include "platform/core/Clock.h"

#include <cstring>

namespace {

enum ConsoleCommand : uint32_t {
    kRecvLog = 1024,
    kSendLog = 1025,
    kPosition = 1026,
    kTeleport = 1027,
    kVersion = 1028,
    kIdFilter = 1029,
    kHideInterface = 1030,
    kEcho = 1031,
    kLoginServer = 1033,
    kUdpPorts = 1034,
};

constexpr uint32_t kFirstUdpPortOffset = 8989;
constexpr uint32_t kHighestPort = 65535;
constexpr uint32_t kProgressReportGapMs = 3000;

}  // namespace

void CMVL_Game::OnConsoleCommand(CZPH_EngineEvent* event, float /*mode*/, void* /*object*/)
{
    // The game's commands are typed at the console; key events of effects and animations in the game's
    // range carry words from their files and change nothing here.
    if (event->sender != CZPH_EventSender::Console)
        return;
    // Most commands take one unsigned number from the first argument; teleport reads three floats
    // instead, and the login server reads a string pointer.
    const uint32_t n = event->arg1.U32();
    switch (event->type) {
    case kRecvLog:
        SetRecvLogLevel(n);
        break;
    case kSendLog:
        SetSendLogLevel(n);
        break;
    case kPosition: {
        MVL_Vec3 own;
        float heading = 0.0f;
        if (m_world && m_world->GetOwnModelPose(own, heading))
            ConsoleLine("CLIENT:: X=%5.2f Y=%5.2f Z=%5.2f\n", own.x, own.y, own.z);
        else
            ConsoleLine("CLIENT:: No avatar model currently loaded!\n");
        break;
    }
    case kTeleport:
        DebugTeleport(event->arg1.Float(), event->arg2.Float(), event->arg3.Float());
        break;
    case kVersion:
        ConsoleLine("CLIENT:: %s (%s) %s\n", kProductTitle, " ", m_versionText);
        break;
    case kIdFilter:
        SetIdFilter(n);
        break;
    case kHideInterface:
        m_hideInterface = n != 0;
        ConsoleLine("CLIENT:: Hide interface flag is now %u\n", m_hideInterface ? 1u : 0u);
        break;
    case kEcho:
        ConsoleLine("CLIENT:: Sending echo\n");
        SendEcho();
        break;
    case kLoginServer: {
        const char* name = event->arg1.Ptr<const char>();
        if (!name || name[0] == '\0')
            break;
        // The first list entry is overwritten in place; an empty list gets a new entry pushed to
        // the front, and that entry is freed again if the push fails.
        MVL_ServerName* first = m_loginServers.GetAt(0);
        if (!first) {
            first = new MVL_ServerName;
            if (!m_loginServers.PushFront(first)) {
                delete first;
                break;
            }
        }
        // Zeroing first and then copying at most one byte less than the buffer keeps the name
        // terminated; a longer name is cut short.
        std::memset(first->text, 0, sizeof first->text);
        std::strncpy(first->text, name, sizeof first->text - 1);
        break;
    }
    case kUdpPorts:
        // A zero offset, or any UI state other than the title screen, is refused. Worked limit:
        // 65535 - 8989 - 2 = 56544, so n = 56544 gives a first port of 65533 and a third of 65535,
        // and n = 1 gives 8990.
        if (n == 0 || m_frameUi->GetUIState() != CMVL_UIEvent::kStateTitle)
            ConsoleLine("Warning: can only set UDP ports before login\n");
        else if (n > kHighestPort - kFirstUdpPortOffset - 2)
            ConsoleLine("Invalid parameter!\n");      // the third port would pass 65535
        else
            m_comms.SetLocalPorts(static_cast<uint16_t>(n + kFirstUdpPortOffset));
        break;
    default:
        break;
    }
}

void CMVL_Game::OnLoadProgress(const char* /*text*/, int32_t step, int32_t steps, float percent)
{
    if (!m_loadingScreen.active)
        return;
    const uint32_t now = plat::GetTickCount();
    // Step 0 opens a load: the bar is emptied, 0 is reported and the report clock restarts.
    if (step == 0) {
        m_loadingScreen.progressBar.SetFill(0.0f, 0, 0);
        m_loadStep = 0;
        m_loadReportTick = now;
        SendLoadProgress(0);
        return;
    }
    // Step -1 closes it: the bar is filled and 100 is reported.
    if (step == -1) {
        m_loadingScreen.progressBar.SetFill(1.0f, 0, 0);
        m_loadStep = -1;
        m_loadReportTick = now;
        SendLoadProgress(100);
        return;
    }
    // Step and count as unsigned numbers; no count gives 0 rather than a division by zero.
    const uint32_t count = static_cast<uint32_t>(steps);
    // Example: step 2 of 4 at 50 percent gives (0.5 + 2) / 4 = 0.625, which is reported as 62. Any
    // other negative step becomes a huge unsigned value and clamps to a full bar.
    float fraction = count == 0 ? 0.0f
                                : (percent * 0.01f + static_cast<float>(static_cast<uint32_t>(step))) /
                                      static_cast<float>(count);
    // Written as a negated test so that a NaN fraction also becomes 0.
    if (!(fraction >= 0.0f))
        fraction = 0.0f;
    else if (fraction > 1.0f)
        fraction = 1.0f;
    m_loadingScreen.progressBar.SetFill(fraction, 0, 0);
    // The unsigned tick difference stays correct when the counter wraps; a report needs both a new
    // step and more than 3000 ms since the last report.
    if (step != m_loadStep && now - m_loadReportTick > kProgressReportGapMs) {
        SendLoadProgress(static_cast<uint8_t>(fraction * 100.0f));
        m_loadReportTick = now;
        m_loadStep = step;
    }
}
