/*
 * Drives one client frame. RunFrame logs any comms error and counts down a pending sound refresh.
 * It then handles at most one client event: a preview step gives immediate feedback and an action
 * step does the work. If that event did not end the frame, it removes queued characters and runs
 * either the world frame or the menu frame. The world frame runs timeouts, message intake, timers
 * and per-entity updates. The menu frame dispatches at most one server reply per frame through a
 * table of handlers. m_frameRendered and the receive record m_received are shared across these
 * steps. Messages that arrive on a frame that was not rendered are copied into a buffer list and
 * replayed, oldest first, on the next rendered frame.
 */
#include "client/app/MVL_Game.h"

#include "Engine/audio/AudioManager.h"
#include "Engine/engine/Engine.h"
#include "platform/core/Clock.h"
#include "platform/core/Threads.h"

#include <cstring>

namespace {

constexpr uint32_t kTextConnectionLost = 58;
constexpr uint32_t kTextTimedOut = 57;
constexpr uint32_t kTextEnteringWorld = 102;
constexpr uint32_t kTextLoading = 61;
constexpr uint32_t kTextConnecting = 60;
constexpr uint32_t kTextPleaseWait = 142;
constexpr uint32_t kTextExitCountdown = 611;
constexpr uint32_t kTextMailConnected = 703;
constexpr uint32_t kTextMailUnreachable = 704;
constexpr uint32_t kTextMailSent = 705;
constexpr uint32_t kTextMailFailed = 706;
constexpr uint32_t kInformationWindow = 665;
constexpr uint32_t kOwnScreenshotFlag = 4;
// kNearlySilent stands in as the other value when the setting itself is kSilent. This way the
// refresh always switches the volume to a level different from the stored one.
constexpr int32_t kSilent = -10000;
constexpr int32_t kNearlySilent = -9900;
// A time-out is only believed while now does not lie shortly before the last receive.
constexpr uint32_t kReceiveAheadLimit = 0x0FFFFFFF;

// The reply handlers of the menu screens, by message id.
struct MenuReply {
    // Compared with the id field of m_received.
    uint16_t id;
    void (CMVL_MenuReplyPort::*handler)();
};
// Searched in order, and the first entry with a matching id wins. 0xA00E and 0xA00F share
// OnCommsError.
constexpr MenuReply kMenuReplies[] = {
    {0x2033, &CMVL_MenuReplyPort::OnNewCharacterData},
    {0x2035, &CMVL_MenuReplyPort::OnTemplateData},
    {0x203A, &CMVL_MenuReplyPort::OnCharacterList},
    {0x203B, &CMVL_MenuReplyPort::OnCharGenOK},
    {0x203C, &CMVL_MenuReplyPort::OnCharGenFail},
    {0x800B, &CMVL_MenuReplyPort::OnGeneralFailure},
    {0xA000, &CMVL_MenuReplyPort::OnLoggedIn},
    {0xA001, &CMVL_MenuReplyPort::OnWorldAccepted},
    {0xA003, &CMVL_MenuReplyPort::OnOkToPlay},
    {0xA005, &CMVL_MenuReplyPort::OnWorldList},
    {0xA009, &CMVL_MenuReplyPort::OnCommsZoneFail},
    {0xA00A, &CMVL_MenuReplyPort::OnDisconnected},
    {0xA00E, &CMVL_MenuReplyPort::OnCommsError},
    {0xA00F, &CMVL_MenuReplyPort::OnCommsError},
    {0xA022, &CMVL_MenuReplyPort::OnCharDisabled},
    {0xA025, &CMVL_MenuReplyPort::OnCommsInUse},
    {0xA026, &CMVL_MenuReplyPort::OnCommsDisabled},
    {0xA029, &CMVL_MenuReplyPort::OnZoneRefused},
    {0xA034, &CMVL_MenuReplyPort::OnNoCredit},
    {0xA035, &CMVL_MenuReplyPort::OnBillingIssue},
};

}  // namespace

void CMVL_Game::AttachFramePorts(CMVL_FrameUIPort* ui, CMVL_MenuReplyPort* replies)
{
    // A null argument falls back to the game's own UI link or to the game itself. After this call
    // m_frameUi is never null, which the frame code relies on when it calls it without a check.
    m_frameUi = ui ? ui : &m_uiLink;
    m_menuReplies = replies ? replies : this;
}

void CMVL_Game::Update(int32_t rendered)
{
    // Gates the steps that need a drawn frame: removals, timeout checks, message processing and
    // the replay of buffered messages.
    m_frameRendered = rendered;
    RunFrame();
    // Every message of the frame passed through the receive record; none is left in it.
    m_received.id = 0;
    m_received.length = 0;
}

bool CMVL_Game::RunFrame()
{
    // The network link, when one is attached, takes the place of m_comms here, in PollMessage and
    // in SendToNetwork. A non-zero error is logged on every frame while it lasts.
    const int error = m_netLink ? m_netLink->GetError() : m_comms.GetError();
    if (error != 0)
        ConsoleLine("COMMS:: Error! Code= %.8X\n", static_cast<uint32_t>(error));
    // The countdown starts in the frame after the one that sets it, because this check runs before
    // the events are handled. A value of 20 therefore triggers the refresh on the 20th following
    // frame.
    if (m_soundRefreshFrames && --*m_soundRefreshFrames == 0) {
        m_soundRefreshFrames.reset();
        RefreshSoundAfterActivation();
    }
    // A true result comes from leaving or entering the world. The rest of the frame, removals
    // included, then waits for the next frame.
    if (RunClientEvents())
        return true;
    RemoveQueuedCharacters();
    if (m_inWorld)
        return RunWorldFrame();
    RunMenuFrame();
    return false;
}

// ---- client events ----------------------------------------------------------------------------------

bool CMVL_Game::RunClientEvents()
{
    ClientEvent event;
    bool blockSeen = false;
    // The preview runs on the queue head before Pop removes it. Its feedback is therefore shown in
    // the same frame, before the action, and blockSeen carries what it saw over to the action.
    if (m_events.Peek(event.kind, event.a, event.b) == 0)
        PreviewClientEvent(event, blockSeen);
    // A non-zero Pop means no event was taken, and the frame goes on as normal.
    if (m_events.Pop(event.kind, event.a, event.b) != 0)
        return false;
    return ActOnClientEvent(event, blockSeen);
}

// Gives immediate feedback only: it stops music, shows texts, or sets the flags a screenshot
// needs. ActOnClientEvent does the work, and for screenshots it undoes these flags afterwards.
void CMVL_Game::PreviewClientEvent(const ClientEvent& event, bool& blockSeen)
{
    switch (event.kind) {
    case kEventLeaveWorld:
        if (m_audio)
            m_audio->StopMusic(EngineTime());
        if (m_inWorld)
            AddSystemText(kTextConnectionLost);
        break;
    case kEventEnterWorld:
        if (m_audio)
            m_audio->StopMusic(EngineTime());
        if (m_inWorld) {
            ShowSystemText(kTextEnteringWorld);
        } else {
            if (m_shellUi)
                m_shellUi->ShowMessage(1, kTextLoading, 0, 0, 0);
            m_menuScene.ForceRedraw();
        }
        break;
    case kEventWorldClickBlock:
        blockSeen = true;
        break;
    case kEventScreenshot:
        ShowSystemText(kTextPleaseWait);
        // Bit 0 hides the interface and bit 1 sets the own-record flag for the capture. Both are
        // cleared again after TakeScreenshot in ActOnClientEvent.
        if (event.a & 1)
            m_hideInterface = true;
        if (event.a & 2)
            m_data.m_own.record.flags |= kOwnScreenshotFlag;
        break;
    case kEventWindowClosed:
        if (event.a == kInformationWindow)
            m_dialogueShown = false;
        break;
    case kEventBugReport:
        ShowSystemText(kTextPleaseWait);
        break;
    default:
        break;
    }
}

bool CMVL_Game::ActOnClientEvent(const ClientEvent& event, bool blockSeen)
{
    NetMessage reply;
    switch (event.kind) {
    case kEventLeaveWorld:
        // event.b goes to ReturnToMainMenu. A non-zero event.a is a text id shown on the menu:
        // TimedOut posts kTextTimedOut there, and the notice countdown posts 0.
        ReturnToMainMenu(event.b);
        if (event.a != 0 && m_shellUi)
            m_shellUi->ShowMessage(1, event.a, 0, 0, 1);
        return true;
    case kEventEnterWorld:
        LoadScene(nullptr);
        return true;
    case kEventMusic:
        if (m_audio && !m_holdFlag)
            m_audio->PlayMusic(event.a, EngineTime(), event.b & 1, (event.b >> 1) & 1);
        break;
    case kEventWorldClickBlock:
        if (!blockSeen)
            m_input.worldClickBlock = 0;
        break;
    case kEventGameKeyBlock:
        m_input.keyBlock = static_cast<int32_t>(event.a & 1);
        break;
    case kEventDialogReply:
        // event.a picks the prepared reply and event.b is its delivery class. If no reply is
        // found, nothing is sent, but on the menu screens the connecting message is still shown.
        if (m_dialogReplies.GetReply(static_cast<int32_t>(event.a), reply))
            SendPreparedReply(reply, static_cast<uint8_t>(event.b), "CLIENT:: Sent dialog response, MESSAGE_ID=%X SIZE=%u\n");
        if (!m_inWorld) {
            if (m_shellUi)
                m_shellUi->ShowMessage(1, kTextConnecting, 0, 0, 0);
            m_menuScene.ForceRedraw();
        }
        break;
    case kEventScreenshot:
        if (CZPH_Engine* engine = Engine()) {
            char name[260] = {};
            engine->TakeScreenshot(name, sizeof name);
        }
        if (event.a & 1)
            m_hideInterface = false;
        if (event.a & 2)
            m_data.m_own.record.flags &= ~kOwnScreenshotFlag;
        break;
    case kEventAmountReply:
        if (m_goldEntryReplies.GetReply(static_cast<int32_t>(event.a), reply))
            SendPreparedReply(reply, static_cast<uint8_t>(event.b), "CLIENT:: Sent gold entry response, MESSAGE_ID=%X SIZE=%u\n");
        break;
    case kEventBugReport:
        if (m_world)
            m_world->RunBugReport(1);
        break;
    case kEventActivation:
        // Counted in frames from this one: a re-posted event would wait a second frame for its staging.
        m_soundRefreshFrames = event.a;
        // A zero count skips the countdown and refreshes at once.
        if (event.a == 0) {
            m_soundRefreshFrames.reset();
            RefreshSoundAfterActivation();
        }
        break;
    default:
        break;
    }
    return false;
}

void CMVL_Game::SendPreparedReply(const NetMessage& reply, uint8_t deliveryClass, const char* trace)
{
    // The reply is copied into m_outgoing, sent and logged. The data pointer is then cleared so
    // that m_outgoing does not keep pointing into the reply's buffer after this call.
    m_outgoing = reply;
    SendToNetwork(m_outgoing, deliveryClass);
    if (m_sendLogLevel > 0)
        ConsoleLine(trace, m_outgoing.id, m_outgoing.length);
    m_outgoing.data = nullptr;
}

void CMVL_Game::RefreshSoundAfterActivation()
{
    if (!m_audio)
        return;
    // A change to the volume the streams already have would not reach them.
    const MVL_SystemSettings& settings = m_data.m_settings;
    // Example: with SoundVolume at -2000, the volume goes to kSilent, waits out the pause, then
    // returns to -2000. With SoundVolume at kSilent, it goes to kNearlySilent first.
    m_audio->SetSoundVolume(settings.SoundVolume == kSilent ? kNearlySilent : kSilent);
    m_audio->SetMusicVolume(settings.MusicVolume == kSilent ? kNearlySilent : kSilent);
    // An installed pause hook replaces the platform sleep for the same number of milliseconds.
    if (m_activationPause)
        m_activationPause(kReactivationPauseMs);
    else
        plat::Sleep(kReactivationPauseMs);
    m_audio->SetSoundVolume(settings.SoundVolume);
    m_audio->SetMusicVolume(settings.MusicVolume);
}

// ---- removals -----------------------------------------------------------------------------------------

void CMVL_Game::RemoveQueuedCharacters()
{
    // Removals wait for a rendered frame, so that a character is not released in the middle of the
    // frame that still draws it.
    if (!m_frameRendered || m_removalQueue.Count() == 0)
        return;
    for (m_removalQueue.Rewind(); RemovalEntry* entry = m_removalQueue.Current(); m_removalQueue.Next()) {
        MVL_CharacterRecord* character = m_data.FindCharacter(entry->entityId);
        if (!character)
            continue;
        const uint32_t id = character->id;
        // A removed character that is the current target is deselected in the world view and on
        // the server before its records go.
        if (SelectedTarget() == id) {
            if (m_world)
                m_world->SelectTarget(nullptr, 0);
            RequestTarget(0);
        }
        if (character->engineHandle) {
            if (CZPH_ObjectRegistry* registry = Registry())
                registry->Release(character->engineHandle);
            character->engineHandle = nullptr;
        }
        m_frameUi->FreeLabel(character->labelSlot);
        m_frameUi->FreeLabel(character->secondLabelSlot);
        m_data.RemoveFloatingTexts(id);
        m_data.RemoveCharacter(character);
        RemoveMapMarker(id);
    }
    // The whole queue is emptied, including entries whose character was no longer found.
    m_removalQueue.Clear();
}

// ---- in the world -------------------------------------------------------------------------------------

bool CMVL_Game::RunWorldFrame()
{
    const uint32_t now = plat::GetTickCount();
    // Timeouts are only checked on rendered frames. A true result ends the frame after a
    // leave-world event has been posted.
    if (m_frameRendered && TimedOut(now))
        return true;
    // Buffered messages are replayed before new ones are polled, so messages are processed in the
    // order they arrived.
    if (ReplayLoadingMessages() || ReceiveWorldMessages())
        return true;
    RunNoticeTick();
    if (m_shortTimer.Poll())
        RunShortTick();
    if (m_scanTimer.Poll()) {
        ScanEntities();
        UpdateAreaMusic();
        UpdateAreaName();
    }
    if (m_musicTimer.Poll())
        UpdateMusic(0);
    UpdateEntities();
    CallPort(m_world, &CMVL_WorldPort::UpdateObjectLabels);
    UpdateAvatarMovement();
    CallPort(m_world, &CMVL_WorldPort::UpdateHUDGauges, 1);
    UpdateCompassHeading();
    RotateCompass();
    if (CameraKeysTurn())
        UpdateCameraKeys();
    if (m_worldReady)
        CallPort(m_world, &CMVL_WorldPort::UpdateCooldowns);
    return false;
}

bool CMVL_Game::TimedOut(uint32_t now)
{
    // Elapsed ticks, unsigned: right across the wrap of the tick count, where last receive + time-out
    // wraps to a small number that every later tick passes.
    const uint32_t elapsed = now - m_lastReceiveTick;
    // Example: with a time-out of 30000, last = 1000 and now = 40000, elapsed is 39000. last - now
    // is 2^32 - 39000, which is above the limit, so it counts as timed out. With now = 900, last -
    // now is 100, so the time-out is not believed.
    if (elapsed <= m_data.m_settings.NetTimeOutValue || m_lastReceiveTick - now <= kReceiveAheadLimit)
        return false;
    m_events.Post(kEventLeaveWorld, kTextTimedOut, 0, 0);
    AddSystemText(kTextTimedOut);
    // The receive tick moves forward only once the world is ready. Before that, the next check can
    // fire again.
    if (m_worldReady)
        m_lastReceiveTick = now;
    return true;
}

bool CMVL_Game::ReplayLoadingMessages()
{
    if (!m_frameRendered)
        return false;
    // Oldest first; a refused message is already out of the list, the rest wait for the next frame.
    while (m_bufferedMessages.Count() > 0) {
        m_bufferedMessages.Rewind();
        BufferedMessage* held = m_bufferedMessages.Current();
        m_received.id = held->id;
        m_received.length = held->length;
        m_receivedTick = plat::GetTickCount();
        std::memcpy(m_receiveBuffer, held->payload, held->length);
        m_bufferedMessages.Remove(held);
        // A result of 0 ends the frame. Messages not yet replayed stay in the list, with this one
        // already removed.
        if (ProcessGameMessage() == 0)
            return true;
    }
    return false;
}

bool CMVL_Game::ReceiveWorldMessages()
{
    while (PollMessage() != 0) {
        m_receivedTick = plat::GetTickCount();
        // Every polled message is stamped, but only messages that arrive once the world is ready
        // push the time-out back.
        if (m_worldReady)
            m_lastReceiveTick = m_receivedTick;
        if (m_frameRendered) {
            if (ProcessGameMessage() == 0)
                return true;
        } else if (BufferedMessage* held = m_bufferedMessages.PushBack()) {
            // Without a record the message is lost.
            held->id = m_received.id;
            held->length = m_received.length;
            std::memcpy(held->payload, m_receiveBuffer, m_received.length);
        }
        // A message that took the game out of the world ends intake for this frame.
        if (!m_inWorld)
            return true;
    }
    return false;
}

void CMVL_Game::RunNoticeTick()
{
    if (!m_noticeTimer.Poll())
        return;
    const uint32_t elapsed = plat::GetTickCount() - m_noticeStartTick;
    // Once the span has run out, a leave-world event is posted with the stored parameter as its b
    // value, and the countdown state is reset so it fires once.
    if (elapsed > kNoticeSpanMs) {
        m_events.Post(kEventLeaveWorld, 0, m_noticeParameter, 0);
        m_noticeTimer = CMVL_IntervalTimer{};
        m_noticeStartTick = 0;
        m_noticeParameter = 0;
        return;
    }
    const uint32_t remaining = kNoticeSpanMs - elapsed;
    // Rounds to the nearest second. A remaining 2400 ms shows 2 and 2600 ms shows 3.
    const uint32_t seconds = remaining / 1000 + (remaining % 1000 >= 500 ? 1 : 0);
    AddSystemText(kTextExitCountdown, 1, &seconds);
}

void CMVL_Game::RunShortTick()
{
    SendPositionUpdate();
    UpdatePingIndicator();
    UpdateClockText();
    CreateQueuedWorldObjects();
    DropDistantTarget();
    m_frameUi->UpdateHighlights();
    ShowMailProgress();
}

void CMVL_Game::CreateQueuedWorldObjects()
{
    if (!m_world)
        return;
    // A crowded area fills in over several ticks; a failed creation is dropped all the same.
    uint32_t created = 0;
    // Only successful creations count toward the per-tick limit. A run of failures can therefore
    // remove more than kWorldObjectsPerTick records in one tick.
    while (created < kWorldObjectsPerTick && m_objectModelQueue.Count() > 0) {
        m_objectModelQueue.Rewind();
        MVL_EntityRecord* record = m_objectModelQueue.Current();
        if (m_world->CreateWorldObject(*record))
            ++created;
        m_objectModelQueue.Remove(record);
    }
}

void CMVL_Game::DropDistantTarget()
{
    const uint32_t selected = SelectedTarget();
    if (selected == 0 || !m_world)
        return;
    const MVL_EntityRecord* target = m_data.FindEntity(selected);
    MVL_Vec3 own;
    float heading = 0.0f;
    if (!target || !m_world->GetOwnModelPose(own, heading))
        return;
    const float dx = target->x - own.x;
    const float dy = target->y - own.y;
    const float dz = target->z - own.z;
    // Compares squared distances, so no square root is needed. kTargetDropDistanceSq has to be the
    // square of the drop distance.
    if (dx * dx + dy * dy + dz * dz <= kTargetDropDistanceSq)
        return;
    if (m_world)
        m_world->SelectTarget(nullptr, 0);
    RequestTarget(0);
}

void CMVL_Game::ShowMailProgress()
{
    if (!m_bugReportMail.IsBusy())
        return;
    const int32_t status = m_bugReportMail.GetStatus();
    const int32_t shown = m_bugReportMail.GetShownStatus();
    // Each status is shown once. Nothing happens until the mail status differs from the last one
    // shown.
    if (status == shown)
        return;
    if (status == CMVL_BugReportMail::kStatusConnected) {
        ShowSystemText(kTextMailConnected);
    } else if (status == CMVL_BugReportMail::kStatusSent || status == CMVL_BugReportMail::kStatusFailed) {
        if (status == CMVL_BugReportMail::kStatusSent)
            ShowSystemText(kTextMailSent);
        else
            ShowSystemText(shown == CMVL_BugReportMail::kStatusSending ? kTextMailUnreachable : kTextMailFailed);
        // A finished mail, sent or failed, is reset and its report files are deleted from the
        // world side.
        m_bugReportMail.Reset();
        if (m_world)
            m_world->DeleteBugReportFiles();
    }
    m_bugReportMail.SetShownStatus(status);
}

// ---- on the menu screens ------------------------------------------------------------------------------

void CMVL_Game::RunMenuFrame()
{
    // Only menu-family states take replies or time out here. On other screens, replies stay in the
    // link.
    const uint32_t state = m_frameUi->GetUIState();
    if (CMVL_UIEvent::StateFamily(state) != CMVL_UIEvent::kMenuFamily)
        return;
    // One reply per frame; an id without a handler is dropped.
    if (PollMessage() != 0) {
        for (const MenuReply& reply : kMenuReplies) {
            if (reply.id == m_received.id) {
                if (m_menuReplies)
                    (m_menuReplies->*reply.handler)();
                break;
            }
        }
        return;
    }
    // A reply received in this frame returns above, so the timeout only runs on a frame with no
    // reply.
    if (!m_responseCountdown.IsExpired())
        return;
    if (state == CMVL_UIEvent::kStateLogin && m_frameUi->IsLoginRetryOn()) {
        // The stored texts are handed over as copies: a first login stores what it is given.
        char user[CMVL_LoginCredentials::kUserSize];
        char password[CMVL_LoginCredentials::kPasswordSize];
        std::memcpy(user, m_credentials.User(), sizeof user);
        std::memcpy(password, m_credentials.Password(), sizeof password);
        Login(user, password, m_loginRetry);
        // The password copy is wiped before the stack buffer goes out of scope. The user copy is
        // left as it is.
        explicit_bzero(password, sizeof password);
    } else if (m_menuReplies) {
        m_menuReplies->OnResponseTimeout();
    }
}

// ---- shared -------------------------------------------------------------------------------------------

void CMVL_Game::ShowSystemText(uint32_t textId)
{
    if (m_world)
        m_world->ShowSystemString(textId, kSystemColour);
}

float CMVL_Game::EngineTime() const
{
    const CZPH_Engine* engine = Engine();
    return engine ? engine->EngineTime() : 0.0f;
}

// Fills m_received and the receive buffer. A non-zero result means a message was taken.
int CMVL_Game::PollMessage()
{
    return m_netLink ? m_netLink->Poll(m_received) : m_comms.Poll(m_received);
}

int CMVL_Game::SendToNetwork(const NetMessage& message, uint8_t deliveryClass)
{
    return m_netLink ? m_netLink->Send(message, deliveryClass) : m_comms.Send(message, deliveryClass);
}
