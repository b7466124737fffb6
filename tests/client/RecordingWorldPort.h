/*
 * A test double for the in-world port that turns each action call into a text line in `calls` and
 * answers every question from a public field that a test sets beforehand. A test sets the answer
 * fields, drives the client code, then calls Take to get the recorded lines and empty the list.
 * Per-frame updates reach `calls` only through EveryFrame, so they stay out unless
 * `recordEveryFrame` is set. Draw calls pass through Draw, which adds the renderer's current
 * layer. Some chat hooks run `std::function` members that a test can supply, after the call has
 * been recorded.
 */
#pragma once
#include "client/app/MVL_WorldPort.h"
#include "Engine/engine/RegistryEntry.h"
#include "renderer/Renderer.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The in-world port with every call recorded in order as one line ("Name a,b", floats to four places), the
// questions answered from plain fields a test sets. The recording UI ports derive from it, so a test that
// attaches one object as both sees the UI's and the in-world side's calls in one list.
class RecordingWorldPort : public CMVL_WorldPort {
public:
    // Record, Draw and EveryFrame append to this list in the order the calls arrive, and Take
    // empties it.
    std::vector<std::string> calls;

    // Answers.
    bool following = false;
    // FollowTarget returns 1 when this is set and 0 otherwise, and records the call either way.
    bool followStarts = true;
    bool canAttack = true;
    // This is what GetPowerRange returns. `powerRange` is written to the out parameter even when
    // this is false.
    bool powerRangeCheck = false;
    float powerRange = 0.0f;
    bool activeState = true;
    // When false, GetOwnModelPose returns false and leaves the caller's position and heading
    // untouched.
    bool ownModel = true;
    // With `heading`, this is handed out by GetOwnModelPose while `ownModel` is set.
    MVL_Vec3 position{10.5f, -2.25f, 300.0f};
    float heading = 1.0f;
    uint16_t lastStoryQuest = 0;
    uint32_t chatTab = 0;
    bool messageWindowOption = false;
    bool chatInputActive = false;
    bool tellTyped = false;
    bool broadcast = false;
    bool takeAllAllowed = false;
    bool setItemKnown = true;
    int32_t createdObjects = 0;              // creations that succeed before the rest fail; -1: all succeed
    uint32_t* selectedTarget = nullptr;      // where SelectTarget keeps the target's id, as the in-world side does
    // Calls of the update that run every frame in the world, left out of `calls` unless asked for.
    bool recordEveryFrame = false;
    // With a renderer, each drawing call is recorded with the layer it draws into.
    const CZPH_Renderer* renderer = nullptr;

    // The calls since the last Take.
    std::vector<std::string> Take() {
        // Swapping hands over the old list without copying each string and leaves `calls` empty,
        // so the next Take returns only the lines recorded after this one.
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
    // Joins the name and the values with a fold over the Text overloads. For example,
    // Line("SelectTarget", 7u, 1) gives "SelectTarget 7,1", and a float such as 1.5f gives
    // "TurnAvatar 1.5000".
    template <class... Args>
    static std::string Line(const char* name, Args... args) {
        std::string line = name;
        std::string values;
        ((values += (values.empty() ? "" : ",") + Text(args)), ...);
        // With no values, the line is the bare name with no trailing space.
        if (!values.empty()) line += " " + values;
        return line;
    }

    void ShowSystemString(uint32_t textId, uint32_t colour) override { Record("ShowSystemString", textId, colour); }
    int32_t FollowTarget(int32_t mode) override {
        Record("FollowTarget", mode);
        return followStarts ? 1 : 0;
    }
    void AttackTarget(int32_t flag) override { Record("AttackTarget", flag); }
    bool IsFollowing() const override { return following; }
    void StopFollowing(uint32_t textId) override { Record("StopFollowing", textId); }
    void FaceTarget() override { Record("FaceTarget"); }
    void SelectTarget(CZPH_RegistryEntry* entry, int32_t flag) override {
        // A null entry is recorded as id 0, and 0 is also written through `selectedTarget`.
        const uint32_t id = entry ? entry->id : 0;
        // The pointer is not owned. What it points at must outlive every SelectTarget call made
        // while it is set.
        if (selectedTarget) *selectedTarget = id;
        Record("SelectTarget", id, flag);
    }
    void ReselectLastTarget() override { Record("ReselectLastTarget"); }
    void CycleTarget(int32_t kind) override { Record("CycleTarget", kind); }
    bool CanAttack(const MVL_EntityRecord&) const override { return canAttack; }
    // The range is written before the answer is returned, so a caller that ignores a false result
    // still reads `powerRange`.
    bool GetPowerRange(uint32_t, float& range) const override {
        range = powerRange;
        return powerRangeCheck;
    }
    void ResetCursorMode() override { Record("ResetCursorMode"); }
    bool IsActiveState() const override { return activeState; }
    void ClearActionFlags() override { Record("ClearActionFlags"); }
    bool GetOwnModelPose(MVL_Vec3& p, float& h) const override {
        if (!ownModel) return false;
        p = position;
        h = heading;
        return true;
    }
    void StopAutoRun() override { Record("StopAutoRun"); }
    void TurnAvatar(float radians) override { Record("TurnAvatar", radians); }

    void RefreshAuctionWindow() override { Record("RefreshAuctionWindow"); }
    void RefreshMerchantWindow() override { Record("RefreshMerchantWindow"); }
    void RefreshClanUpgradeWindow() override { Record("RefreshClanUpgradeWindow"); }
    void PrepareAmountReplies() override { Record("PrepareAmountReplies"); }
    uint16_t GetLastStoryQuestIndex() const override { return lastStoryQuest; }
    uint32_t GetSelectedChatTab() const override { return chatTab; }
    bool IsMessageWindowOptionOn() const override { return messageWindowOption; }
    void UseActionSlot(int32_t slot) override { Record("UseActionSlot", slot); }
    void RefreshActionBar() override { Record("RefreshActionBar"); }
    void ShowChatTab(int32_t tab) override { Record("ShowChatTab", tab); }
    bool IsChatInputActive() const override { return chatInputActive; }
    void ActivateChatInput(int32_t on) override { Record("ActivateChatInput", on); }
    bool StartTellToSelectedName() override {
        Record("StartTellToSelectedName");
        return tellTyped;
    }
    bool IsBroadcastMode() const override { return broadcast; }
    bool CanTakeAllFromContainer() const override { return takeAllAllowed; }
    void TakeAllFromContainer() override { Record("TakeAllFromContainer"); }
    void CloseLootWindow() override { Record("CloseLootWindow"); }
    void CancelFilterSettings() override { Record("CancelFilterSettings"); }
    void ToggleForumWindow() override { Record("ToggleForumWindow"); }
    void ShowChainPowers() override { Record("ShowChainPowers"); }
    void ShowAnnouncementHistory() override { Record("ShowAnnouncementHistory"); }
    void RefreshTellTargetLabel(int32_t show) override { Record("RefreshTellTargetLabel", show); }
    bool ShowSetItemText(uint32_t set) override {
        Record("ShowSetItemText", set);
        return setItemKnown;
    }
    void ToggleEngineStatistics() override { Record("ToggleEngineStatistics"); }
    void RemoveSpawnPointMarkers() override { Record("RemoveSpawnPointMarkers"); }

    void CloseWorldWindows() override { Record("CloseWorldWindows"); }
    void ClearMovementQueues() override { Record("ClearMovementQueues"); }
    void SavePlayerFiles(uint32_t id) override { Record("SavePlayerFiles", id); }
    void ClearChatLog() override { Record("ClearChatLog"); }
    void ReleaseWorldCamera() override { Record("ReleaseWorldCamera"); }
    // Always reports 1 for every step, so a caller looping over the bug-report steps never sees a
    // failure.
    int32_t RunBugReport(int32_t step) override {
        Record("RunBugReport", step);
        return 1;
    }
    void DeleteBugReportFiles() override { Record("DeleteBugReportFiles"); }

    // Every attempt is recorded, whatever the result. With createdObjects = 2, the calls return 1,
    // 1, 0, 0 and so on, because the count is spent down to zero. With -1 the count is never
    // touched and every call returns 1.
    int32_t CreateWorldObject(MVL_EntityRecord& record) override {
        Record("CreateWorldObject", record.id);
        if (createdObjects < 0) return 1;
        if (createdObjects == 0) return 0;
        --createdObjects;
        return 1;
    }
    void UpdateObjectLabels() override { EveryFrame("UpdateObjectLabels"); }
    // This builds its own line with std::to_string, so with recording on a flag of 1 appears as
    // "UpdateHUDGauges 1".
    void UpdateHUDGauges(int32_t flag) override { EveryFrame("UpdateHUDGauges " + std::to_string(flag)); }
    void UpdateCooldowns() override { EveryFrame("UpdateCooldowns"); }


    // With a renderer set, the line is the name followed by " @" and the layer number DrawLayer
    // reports at the moment of the call.
    void DrawTargetMarkers() override { Draw("DrawTargetMarkers"); }
    void DrawFloatingTexts() override { Draw("DrawFloatingTexts"); }

    // The held-message side and the chat prefix stand in for the chat issue's: a test hands them the work
    // (missingName, replay, chatSender); unset, no name is missing and every speaker has no prefix.
    std::function<int32_t()> missingName;
    // ReplayBufferedMessages records its own line before running this, so any lines the callback
    // records come after it.
    std::function<void(uint32_t, uint32_t)> replay;
    // Receives the speaker and the caller's buffer. Unset, FormatChatSender returns -1 and the
    // buffer is left as it was.
    std::function<int32_t(uint32_t, char16_t*)> chatSender;
    bool chatWindowOption = false;
    bool broadcastPopup = false;
    std::vector<std::u16string> announcements;
    std::vector<std::u16string> chatLog;

    // A line is recorded only when the answer is nonzero, so with `missingName` unset this call
    // leaves no trace in `calls`.
    int32_t RequestMissingName() override {
        const int32_t missing = missingName ? missingName() : 0;
        if (missing) Record("RequestMissingName");
        return missing;
    }
    void ReplayBufferedMessages(uint32_t id, uint32_t kind) override {
        Record("ReplayBufferedMessages", id, kind);
        if (replay) replay(id, kind);
    }
    // Only the four numbers are recorded. The buffer goes to `chatSender` alone.
    int32_t FormatChatSender(uint32_t speaker, char16_t* buffer, uint32_t type, uint32_t rank, uint32_t level) override {
        Record("FormatChatSender", speaker, type, rank, level);
        return chatSender ? chatSender(speaker, buffer) : -1;
    }
    // The text is copied with the given length, so `length` must be non-negative and `text` must
    // hold at least that many characters. It need not be terminated.
    void RecordAnnouncement(const char16_t* text, int32_t length, uint32_t colour) override {
        announcements.emplace_back(text, static_cast<size_t>(length));
        Record("RecordAnnouncement", length, colour);
    }
    // The prefix text itself is ignored. Only its length is recorded, next to the line's length,
    // type and colour.
    void AddChatLogLine(const char16_t* text, int32_t length, uint32_t type, const char16_t*, int32_t prefixLength,
                        uint32_t colour) override {
        chatLog.emplace_back(text, static_cast<size_t>(length));
        Record("AddChatLogLine", length, type, prefixLength, colour);
    }
    // The buffer is left unchanged, so a filtered line reaches the rest of the code exactly as it
    // was passed in.
    void FilterChatLine(char16_t*, int32_t length) override { Record("FilterChatLine", length); }
    void FillSocialList(int32_t clear, int32_t first, int32_t limit) override { Record("FillSocialList", clear, first, limit); }
    bool IsChatWindowOptionOn() const override { return chatWindowOption; }
    bool IsBroadcastPopupOn() const override { return broadcastPopup; }
    void RefreshPartyWindow() override { Record("RefreshPartyWindow"); }
    void RefreshJournalWindow() override { Record("RefreshJournalWindow"); }
    void RefreshCharacterWindow() override { Record("RefreshCharacterWindow"); }
    void UpdateCharacterLabel(MVL_CharacterRecord& character, int32_t show) override {
        Record("UpdateCharacterLabel", character.id, show);
    }
    void RefreshTargetWindow(int32_t full) override { Record("RefreshTargetWindow", full); }
    void OpenTradeWindow(int32_t open, int32_t clear) override { Record("OpenTradeWindow", open, clear); }

    // Own character data and movement messages.
    bool actionBarShown = false;
    bool containerWindowOpen = false;
    bool tradeWindowOpen = false;

    void SetWeather(uint32_t weather) override { Record("SetWeather", weather); }
    bool IsActionBarShown() const override { return actionBarShown; }
    void RefreshInventoryIfShown() override { Record("RefreshInventoryIfShown"); }
    void RefreshInventoryWindow() override { Record("RefreshInventoryWindow"); }
    void RefreshSkillList() override { Record("RefreshSkillList"); }
    void RefreshPowerList() override { Record("RefreshPowerList"); }
    void RefreshStanceList() override { Record("RefreshStanceList"); }
    void RefreshChainPowerBar() override { Record("RefreshChainPowerBar"); }
    bool IsContainerWindowOpen() const override { return containerWindowOpen; }
    bool IsTradeWindowOpen() const override { return tradeWindowOpen; }
    void RefreshContainerWindow() override { Record("RefreshContainerWindow"); }
    void RefreshTradeWindow() override { Record("RefreshTradeWindow"); }
    void SetEntityAnimationRate(uint32_t id, float rate) override { Record("SetEntityAnimationRate", id, rate); }
    void SetAvatarRunSpeed(float speed) override { Record("SetAvatarRunSpeed", speed); }
    // Only the translation row m[3][0..2] of the matrix is recorded, as floats to four places. A
    // null handle is recorded as id 0.
    void PlaceWorldObject(CZPH_RegistryEntry* handle, const Matrix4& world) override {
        Record("PlaceWorldObject", handle ? handle->id : 0, world.m[3][0], world.m[3][1], world.m[3][2]);
    }
    void RefreshTrackedEntity() override { Record("RefreshTrackedEntity"); }
    void FollowAvatar(const Matrix4& placement) override {
        Record("FollowAvatar", placement.m[3][0], placement.m[3][1], placement.m[3][2]);
    }

    // Item, trade, container and world-state messages
    void RefreshSidePockets() override { Record("RefreshSidePockets"); }
    void RefreshEffectIcons() override { Record("RefreshEffectIcons"); }
    void SetSlotIcon(uint32_t id, uint32_t kind, uint32_t value, uint32_t object, int32_t tooltip, int32_t first,
                     int32_t second) override {
        Record("SetSlotIcon", id, kind, value, object, tooltip, first, second);
    }
    void ShowItemDescription(uint32_t box, uint32_t item, uint32_t type, int32_t identified, uint8_t comp,
                             const uint32_t* values, int32_t flags) override {
        // Reads values[0] and values[4], so the caller's array must have at least five entries.
        Record("ShowItemDescription", box, item, type, identified, comp, values[0], values[4], flags);
    }
    void OnUICommand(uint8_t window, uint8_t sub, uint8_t command, uint32_t param) override {
        Record("OnUICommand", window, sub, command, param);
    }
    // What the context menus ask.
    void StartChatWithPrefix(uint32_t actionCode) override { Record("StartChatWithPrefix", actionCode); }

    // Entity presence, combat, stance and stat messages.
    int32_t followMode = 0;
    // `followMode` above is the answer GetFollowMode gives.
    void PoseCharacter(MVL_CharacterRecord& c, uint8_t state, int32_t afterStance) override {
        Record("PoseCharacter", c.id, state, afterStance);
    }
    void ChangeCharacterAppearance(MVL_CharacterRecord& c, uint32_t appearance) override {
        Record("ChangeCharacterAppearance", c.id, appearance);
    }
    void PlayHurtAction(MVL_CharacterRecord& c) override { Record("PlayHurtAction", c.id); }
    void PlayOwnHurtSound() override { Record("PlayOwnHurtSound"); }
    void QueueSoundAt(uint32_t sound, const MVL_Vec3& at) override { Record("QueueSoundAt", sound, at.x, at.y, at.z); }
    void PlayEffectAt(uint32_t effect, const MVL_Vec3& at) override { Record("PlayEffectAt", effect, at.x, at.y, at.z); }
    void PlayEffectOn(uint32_t effect, MVL_CharacterRecord& c) override { Record("PlayEffectOn", effect, c.id); }
    int32_t GetFollowMode() const override { return followMode; }
    void SetTargetHealthPercent(uint32_t percent) override { Record("SetTargetHealthPercent", percent); }

protected:
    // Protected so the recording UI ports that derive from this class add their lines to the same
    // `calls` list in the same format.
    template <class... Args>
    void Record(const char* name, Args... args) {
        calls.push_back(Line(name, args...));
    }
    // Draw calls are always recorded, unlike the per-frame updates.
    void Draw(const std::string& name) {
        calls.push_back(renderer ? name + " @" + std::to_string(renderer->DrawLayer()) : name);
    }

private:
    // For a float argument, this non-template overload is an exact match and wins over the
    // template. For example, 1.0f becomes "1.0000" and -2.25f becomes "-2.2500". A double falls
    // through to the template instead.
    static std::string Text(float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", v);
        return text;
    }
    // Integers go through std::to_string. A uint8_t is promoted, so it prints as a number rather
    // than a character.
    template <class T>
    static std::string Text(T v) {
        return std::to_string(v);
    }
    // These per-frame lines are dropped unless a test opts in, so that calls run every frame do
    // not crowd out the lines a test checks.
    void EveryFrame(const std::string& line) {
        if (recordEveryFrame) calls.push_back(line);
    }
};
