/*
 * Handles leaving the world and sends a few small requests. Code 255 logs out and quits at once.
 * Any other code is stored in m_noticeParameter, which IsExitCountdownRunning tests, so the exit
 * counts as pending before any countdown starts. A character that is neither dead nor seated is
 * first asked to sit. Otherwise StartExitCountdown records the start tick, starts the step timer,
 * sends the leave request and shows the leaving text with 20 seconds.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/RequestPayloads.h"

#include "platform/core/Clock.h"

namespace {

constexpr uint8_t kQuitAtOnce = 255;
constexpr uint8_t kStateDead = 1;
constexpr uint8_t kStateSeated = 2;
constexpr uint8_t kActionSit = 1;
constexpr uint32_t kTextLeaving = 613;
constexpr uint32_t kFullCountdownSeconds = 20;
constexpr uint16_t kLeaveWorld = 0xA023;
constexpr uint16_t kCancelLeave = 0xA024;
constexpr uint16_t kLoadProgress = 0xA027;
constexpr uint16_t kEcho = 0xA00C;

} // namespace

void CMVL_Game::RequestExit(uint8_t code)
{
    if (code == kQuitAtOnce) {
        Logout(0);
        PostQuit();
        return;
    }
    // Code 0 here would leave IsExitCountdownRunning false even while the exit is pending.
    m_noticeParameter = code;
    const uint8_t state = m_data.m_own.record.state;
    if (state != kStateDead && state != kStateSeated) {
        // The countdown starts when the seated state arrives.
        m_noticeTimer = CMVL_IntervalTimer{};
        RequestAction(kActionSit);
        return;
    }
    StartExitCountdown();
}

void CMVL_Game::StartExitCountdown()
{
    m_noticeStartTick = plat::GetTickCount();
    m_noticeTimer.Start(kExitStepMs);
    // The argument 1 selects the leave request rather than its cancel.
    SendLeaveWorld(1);
    const uint32_t seconds = kFullCountdownSeconds;
    AddSystemText(kTextLeaving, 1, &seconds);
}

bool CMVL_Game::IsExitCountdownRunning() const { return m_noticeParameter != 0; }

void CMVL_Game::CancelExitCountdown()
{
    m_noticeParameter = 0;
    m_noticeStartTick = 0;
    m_noticeTimer = CMVL_IntervalTimer{};
}

int32_t CMVL_Game::SendLeaveWorld(int32_t start)
{
    // Any nonzero start sends the leave request, and zero sends the cancel. Both carry an empty
    // payload.
    return SendRequest(start ? kLeaveWorld : kCancelLeave, request::Writer(), DELIVERY_GUARANTEED);
}

int32_t CMVL_Game::SendLoadProgress(uint8_t percent)
{
    // The percent goes out as a single byte, unchecked, with quick delivery.
    return SendRequest(kLoadProgress, request::Byte(percent), DELIVERY_QUICK);
}

void CMVL_Game::OnOkToPlayInWorld(uint32_t) { OnOkToPlay(); }

int32_t CMVL_Game::SendEcho()
{
    return SendRequest(kEcho, request::Writer(), DELIVERY_GUARANTEED_LOW);
}
