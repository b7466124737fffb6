#pragma once
#include "client/app/MVL_DataTypes.h"

#include <cstdint>

// What the protocol code of CMVL_Game asks of the UI controller: message, chat and information lines and windows, the
// pages of the social window and two open-window tests. The UI controller implements it.
class CMVL_UIPort {
public:
    virtual ~CMVL_UIPort() = default;

    virtual void AddMessageLine(const char16_t* text, int32_t length, uint32_t colour, int32_t newLine) = 0;
    virtual void AddChatLine(const char16_t* text, int32_t length, uint32_t colour, int32_t newLine, int32_t log) = 0;
    virtual void AddInfoLine(const char16_t* text, int32_t length, uint32_t colour, int32_t tag, int32_t clear,
                             int32_t newLine) = 0;
    virtual void ShowMessageWindow(int32_t show, int32_t save, int32_t raise) = 0;
    virtual void ShowInfoWindow(int32_t show, int32_t keepPosition, int32_t raise) = 0;

    // Pages of the social window: show 1 shows, 0 hides.
    virtual void ShowIgnoreWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowFriendWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowBrotherWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowWhoWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowClanWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowClanBanWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowHallListWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowClanInfoWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowClanOfficerWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowGuildInfoWindow(int32_t show, int32_t keepPosition, uint32_t subPage) = 0;

    // Tab 1-4; closing ignores it.
    virtual void ShowClanUpgradeWindow(int32_t show, int32_t tab, int32_t save) = 0;

    virtual bool IsWhoWindowOpen() const = 0;
    virtual bool IsAuctionWindowOpen() const = 0;
};

// What the protocol code asks of the in-world side: system texts, following, the auction window, the
// player's action flags and exit countdown, the own model and the chat and message-window choices.
class CMVL_WorldPort {
public:
    virtual ~CMVL_WorldPort() = default;

    virtual void ShowSystemString(uint32_t textId) = 0;
    virtual bool IsFollowing() const = 0;
    virtual void StopFollowing(uint32_t textId) = 0;
    virtual void RefreshAuctionWindow() = 0;
    virtual void ClearActionFlags() = 0;
    virtual bool IsExitCountdownRunning() const = 0;
    virtual void CancelExitCountdown() = 0;
    // The own model's world position and heading (radians); false while there is no own model.
    virtual bool GetOwnModelPose(MVL_Vec3& position, float& heading) const = 0;
    virtual uint16_t GetLastStoryQuestIndex() const = 0;
    virtual uint32_t GetSelectedChatTab() const = 0;
    virtual bool IsMessageWindowOptionOn() const = 0;
    // The merchant and clan upgrade windows drawn again from their lists.
    virtual void RefreshMerchantWindow() = 0;
    virtual void RefreshClanUpgradeWindow() = 0;
};
