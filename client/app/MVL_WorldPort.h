#pragma once
#include "client/app/MVL_DataTypes.h"
#include "Engine/core/MathLib.h"

#include <cstdint>

class CZPH_RegistryEntry;

// The in-world side as the rest of the game reaches it: the per-frame update, the render hook and the console
// commands, the received-message handlers and their senders, the input handlers, the login flow and the option
// setters. The in-world processing implements it.
class CMVL_WorldPort {
public:
    virtual ~CMVL_WorldPort() = default;

    // ---- texts, following and targets -------------------------------------------------------------
    // The text as a system line in the message box in the colour; the message window opens when the option asks.
    virtual void ShowSystemString(uint32_t textId, uint32_t colour) = 0;
    // Follows the target (mode 0 follow, 1 to attack, 2 to approach); 1 when following began.
    virtual int32_t FollowTarget(int32_t mode) = 0;
    virtual void AttackTarget(int32_t flag) = 0;
    virtual bool IsFollowing() const = 0;
    virtual void StopFollowing(uint32_t textId) = 0;
    virtual void FaceTarget() = 0;
    // Null selects none.
    virtual void SelectTarget(CZPH_RegistryEntry* entry, int32_t flag) = 0;
    virtual void ReselectLastTarget() = 0;
    // 1 players, 2 non-players, 3 objects, 4 friendly, 5 hostile.
    virtual void CycleTarget(int32_t kind) = 0;
    // Whether the character or object may be attacked.
    virtual bool CanAttack(const MVL_EntityRecord& entity) const = 0;
    // The power's range; false when the power needs no range check.
    virtual bool GetPowerRange(uint32_t power, float& range) const = 0;
    virtual void ResetCursorMode() = 0;

    // ---- the own character, its movement and the camera ---------------------------------------------
    virtual bool IsActiveState() const = 0;
    virtual void ClearActionFlags() = 0;
    // The own model's world position and heading (radians); false while there is no own model.
    virtual bool GetOwnModelPose(MVL_Vec3& position, float& heading) const = 0;
    virtual void StopAutoRun() = 0;
    // Turns the own character about the vertical axis, the camera following it.
    virtual void TurnAvatar(float radians) = 0;

    // ---- windows, the action bar and the chat input --------------------------------------------------
    virtual void RefreshAuctionWindow() = 0;
    // The merchant and clan upgrade windows drawn again from their lists.
    virtual void RefreshMerchantWindow() = 0;
    virtual void RefreshClanUpgradeWindow() = 0;
    // The amount dialog's replies for its current type (3: a bid on the selected auction row).
    virtual void PrepareAmountReplies() = 0;
    virtual uint16_t GetLastStoryQuestIndex() const = 0;
    virtual uint32_t GetSelectedChatTab() const = 0;
    virtual bool IsMessageWindowOptionOn() const = 0;
    virtual void UseActionSlot(int32_t slot) = 0;
    virtual void RefreshActionBar() = 0;
    // The chat box redrawn for the tab.
    virtual void ShowChatTab(int32_t tab) = 0;
    virtual bool IsChatInputActive() const = 0;
    virtual void ActivateChatInput(int32_t on) = 0;
    // True when it typed the tell line.
    virtual bool StartTellToSelectedName() = 0;
    virtual bool IsBroadcastMode() const = 0;
    virtual bool CanTakeAllFromContainer() const = 0;
    virtual void TakeAllFromContainer() = 0;
    virtual void CloseLootWindow() = 0;
    virtual void CancelFilterSettings() = 0;

    // ---- leaving a world: its windows and queues, the player's files and the engine objects it holds ---
    // The filter settings window, the forum and the help windows, when open.
    virtual void CloseWorldWindows() = 0;
    virtual void ClearMovementQueues() = 0;
    // The player-data file and the macro file of the own character.
    virtual void SavePlayerFiles(uint32_t characterId) = 0;
    virtual void ClearChatLog() = 0;
    // The camera out of orbit mode, the target-marker effect released.
    virtual void ReleaseWorldCamera() = 0;
    // ---- what the slash commands ask of the in-world side ----------------------------------------------
    virtual void ToggleForumWindow() = 0;
    // The chain power window shown and its bar refreshed.
    virtual void ShowChainPowers() = 0;
    virtual void ShowAnnouncementHistory() = 0;
    virtual void RefreshTellTargetLabel(int32_t show) = 0;
    // The set item's text into the information window; false when the set is unknown.
    virtual bool ShowSetItemText(uint32_t set) = 0;
    virtual void ToggleEngineStatistics() = 0;
    // Every spawn point marker (game objects of kind 5) out of the world, the target with it.
    virtual void RemoveSpawnPointMarkers() = 0;

    // ---- client events -----------------------------------------------------------------------------
    virtual int32_t RunBugReport(int32_t step) = 0;
    virtual void DeleteBugReportFiles() = 0;

    // ---- the 500 ms, 6000 ms, 5000 ms and every-frame work in the world --------------------------------
    // 1 when the world object's engine model was made.
    virtual int32_t CreateWorldObject(MVL_EntityRecord& record) = 0;
    virtual void UpdateObjectLabels() = 0;
    virtual void UpdateHUDGauges(int32_t flag) = 0;
    virtual void UpdateCooldowns() = 0;

    // ---- overlays of the render hook -----------------------------------------------------------------
    virtual void DrawTargetMarkers() = 0;
    virtual void DrawFloatingTexts() = 0;

    // ---- what the account, social, text and party messages ask of the in-world side -------------------
    // 1 when the text table's last formatting met a name that is not cached: the message in the receive
    // record is then held and the name asked for.
    virtual int32_t RequestMissingName() = 0;
    // The messages held for the character (kind 1) or guild (kind 0) dispatched again.
    virtual void ReplayBufferedMessages(uint32_t id, uint32_t kind) = 0;
    static constexpr int32_t kSenderChars = 256;
    // The chat line's sender prefix into buffer (kSenderChars units, never more); its length, or negative
    // while the speaker's name is not cached.
    virtual int32_t FormatChatSender(uint32_t speaker, char16_t* buffer, uint32_t type, uint32_t rank,
                                     uint32_t level) = 0;
    virtual void RecordAnnouncement(const char16_t* text, int32_t length, uint32_t colour) = 0;
    virtual void AddChatLogLine(const char16_t* text, int32_t length, uint32_t type, const char16_t* prefix,
                                int32_t prefixLength, uint32_t colour) = 0;
    // The chat filter's words masked in place.
    virtual void FilterChatLine(char16_t* text, int32_t length) = 0;
    // The social window's list box redrawn from the list rows.
    virtual void FillSocialList(int32_t clear, int32_t firstRow, int32_t rowLimit) = 0;
    virtual bool IsChatWindowOptionOn() const = 0;
    virtual bool IsBroadcastPopupOn() const = 0;
    virtual void RefreshPartyWindow() = 0;
    virtual void RefreshJournalWindow() = 0;
    virtual void RefreshCharacterWindow() = 0;
    virtual void UpdateCharacterLabel(MVL_CharacterRecord& character, int32_t show) = 0;
    virtual void RefreshTargetWindow(int32_t full) = 0;
    // The trade window in its server-driven form: open with its slots emptied when clear, or closed.
    virtual void OpenTradeWindow(int32_t open, int32_t clear) = 0;

    // ---- what the own character data and movement messages ask of the in-world side -------------------
    virtual void SetWeather(uint32_t weather) = 0;
    virtual bool IsActionBarShown() const = 0;
    virtual void RefreshInventoryIfShown() = 0;
    virtual void RefreshInventoryWindow() = 0;
    virtual void RefreshSkillList() = 0;
    virtual void RefreshPowerList() = 0;
    virtual void RefreshStanceList() = 0;
    virtual void RefreshChainPowerBar() = 0;
    // The container and trade windows open on a game screen.
    virtual bool IsContainerWindowOpen() const = 0;
    virtual bool IsTradeWindowOpen() const = 0;
    virtual void RefreshContainerWindow() = 0;
    virtual void RefreshTradeWindow() = 0;
    virtual void SetEntityAnimationRate(uint32_t id, float rate) = 0;
    virtual void SetAvatarRunSpeed(float speed) = 0;
    // A game object's world matrix.
    virtual void PlaceWorldObject(CZPH_RegistryEntry* handle, const Matrix4& world) = 0;
    virtual void RefreshTrackedEntity() = 0;
    // The camera follows the own character's new placement at once.
    virtual void FollowAvatar(const Matrix4& placement) = 0;

    // ---- what the item, trade, container and world-state messages ask of the in-world side -------------
    virtual void RefreshSidePockets() = 0;
    virtual void RefreshEffectIcons() = 0;
    // An item, skill or power icon and its tooltip into a slot object.
    virtual void SetSlotIcon(uint32_t id, uint32_t kind, uint32_t value, uint32_t object, int32_t tooltip,
                             int32_t first, int32_t second) = 0;
    // The item's name and description lines into the text box.
    virtual void ShowItemDescription(uint32_t box, uint32_t item, uint32_t type, int32_t identified, uint8_t comp,
                                     const uint32_t* values, int32_t flags) = 0;
    // The server's window command: window 0-22 (with its sub-window), command 0-4 and its parameter.
    virtual void OnUICommand(uint8_t window, uint8_t sub, uint8_t command, uint32_t param) = 0;

    // ---- what the entity presence, combat, stance and stat messages ask of the in-world side ----------------
    // The character posed for its state: dead (1) and resting (2) hold their last modes, any other state
    // plays action 0. After a stance change the busy state, jump and fall flags are cleared first.
    virtual void PoseCharacter(MVL_CharacterRecord& character, uint8_t state, int32_t afterStance) = 0;
    // A player character re-skinned in its mode, the motion blur switched on again when it was on.
    virtual void ChangeCharacterAppearance(MVL_CharacterRecord& character, uint32_t appearance) = 0;
    // Action 49 on the character's overlay channel.
    virtual void PlayHurtAction(MVL_CharacterRecord& character) = 0;
    // The own character's hurt sound at the listener, when the scene chose one.
    virtual void PlayOwnHurtSound() = 0;
    // A sound at a position relative to the listener.
    virtual void QueueSoundAt(uint32_t sound, const MVL_Vec3& relative) = 0;
    virtual void PlayEffectAt(uint32_t effect, const MVL_Vec3& position) = 0;
    virtual void PlayEffectOn(uint32_t effect, MVL_CharacterRecord& character) = 0;
    // 0 follow, 1 to attack, 2 to approach; meaningful while following.
    virtual int32_t GetFollowMode() const = 0;
    virtual void SetTargetHealthPercent(uint32_t percent) = 0;
    // ---- what the context menus ask of the in-world side ---------------------------------------------------
    // The menu action's command prefix typed into the chat input (the guild form for a guild variant code),
    // with the pending social list name or the player target's name where the prefix takes one.
    virtual void StartChatWithPrefix(uint32_t actionCode) = 0;
};
