#pragma once
#include "client/app/MVL_DataTypes.h"
#include "client/app/MovementQueue.h"
#include "Engine/core/IdHashMap.h"
#include "Engine/core/PooledList.h"

#include <cstdint>
#include <string>
#include <vector>

// The client's data object: settings and key bindings, the client data files, the per-character user
// files, and the registries of what the server told the client about the world around the player.
// Game functions return 1 or 0. Files named without a folder are found in the working folder.
class CMVL_Data {
public:
    CMVL_Data();
    virtual ~CMVL_Data();
    CMVL_Data(const CMVL_Data&) = delete;
    CMVL_Data& operator=(const CMVL_Data&) = delete;

    // "MVConfig.ini" (MVL_Data_Settings.cpp)
    void LoadSettings();
    void SaveSettings();
    float GetCameraTurnFactor() const;

    // Client data files (MVL_Data_Files.cpp)
    void LoadSceneMap();
    int32_t GetSceneFileName(uint32_t sceneId, char* out, uint32_t capacity) const;
    uint32_t GetSceneMusic(uint32_t sceneId) const;
    void LoadMapData();
    const MVL_MapInfo* GetMapInfo(uint32_t sceneIndex) const;
    void ClearLandmarks();
    uint32_t LoadLandmarks(uint32_t sceneIndex);
    void LoadCharWindowViews();
    void LoadProgressBar();
    void LoadUIDefinition();
    void LoadPCGenView();
    void LoadClanLogos();
    uint32_t GetClanLogo(uint32_t clanId) const;
    void LoadBugReportSettings();
    void SaveBugReportOptions();
    int32_t LoadMOTDCache(MVL_MOTDRecord& record);
    void SaveMOTDCache(const MVL_MOTDRecord& record);

    // Per-character user files in "userdata" (MVL_Data_UserFiles.cpp)
    int32_t LoadPlayerData(uint32_t characterId, MVL_PlayerSession* session, int32_t clearEmpty);
    void SavePlayerData(uint32_t characterId, const MVL_PlayerSession* session);
    void ResetPlayerData(uint32_t characterId);
    int32_t LoadWindowLayout(uint32_t characterId);
    void SaveWindowLayout(uint32_t characterId);
    void ResetWindowLayout();
    void LoadNameCache();
    void SaveNameCache();
    void MoveDataFiles();
    // The layout slot (1..19) that keeps the position of a game window, 0 for a window not kept.
    static uint32_t GetWindowLayoutSlot(uint32_t windowId);

    // Entity registries (MVL_Data_Registry.cpp)
    MVL_CharacterRecord* FindCharacter(uint32_t id);
    MVL_EntityRecord* FindGameObject(uint32_t id);
    MVL_EntityRecord* FindEntity(uint32_t id);
    void FirstCharacter();
    MVL_CharacterRecord* NextCharacter();
    void FirstGameObject();
    MVL_EntityRecord* NextGameObject();
    // A new record takes an emptied movement queue; without one there is no record.
    MVL_CharacterRecord* CreateCharacter(uint32_t id);
    MVL_EntityRecord* CreateGameObject(uint32_t id);
    void RemoveCharacter(MVL_CharacterRecord* record);
    void RemoveCharacterById(uint32_t id);
    void RemoveGameObject(MVL_EntityRecord* record);
    void RemoveGameObjectById(uint32_t id);
    void ClearEntities(int32_t withIcons);
    // Every character's queue emptied; each record keeps its own.
    void ClearMovementQueues();
    void ResetCharacterState();

    MVL_FloatingText* CreateFloatingText();
    void RewindFloatingTexts();
    MVL_FloatingText* NextFloatingText();
    int32_t CountFloatingTexts(uint32_t id);
    void ScheduleFloatingTexts(uint32_t id);
    void RemoveFloatingText(MVL_FloatingText* text);
    void RemoveFloatingTexts(uint32_t id);
    void DropPendingFloatingTexts(uint32_t id);

    void AddEffectIcons(uint32_t mask1, uint32_t mask2, uint32_t value);
    void RemoveEffectIcons(uint32_t mask1, uint32_t mask2, int32_t all);
    void GetEffectIcons(uint32_t ids[], int32_t n, uint32_t values[], uint32_t counts[]);
    void ClearEffectIcons();

    MVL_NameRecord* FindGuildName(uint32_t id, uint32_t kind);
    MVL_NameRecord* SetGuildName(uint32_t id, uint32_t kind, const char16_t* name, uint32_t length);
    void ClearNameCache(uint32_t kind);
    void CacheEntityName(uint32_t id, const char16_t* name, int32_t length);
    int32_t LookupEntityName(uint32_t id, char16_t* out, int32_t* outLength);
    void ClearWhisperPartners();
    int32_t AddWhisperPartner(const char16_t* name, int32_t length);

    uint32_t GetServerTime() const;
    // The server clock at a tick count the caller has already read.
    uint32_t ServerTimeAt(uint32_t tick) const { return tick + m_stateWords[kServerTimeOffset]; }
    void SetServerTime(uint32_t serverTime, uint32_t correction);

    void ClearListWindow();
    void AddListWindowEntry(const MVL_ListRow& row, int32_t listKind);
    void RewindListWindow();
    MVL_ListRow* NextListWindowEntry();
    int32_t GetListWindowText(uint32_t id, int32_t column, char16_t* out, int32_t max);

    // Settings and key bindings
    MVL_KeyBindings m_keys;
    MVL_SystemSettings m_settings;
    MVL_ResolutionSettings m_resolution800{800, 600, 800, 600};
    MVL_ResolutionSettings m_resolution1024{1024, 768, 1024, 768};
    int32_t m_iconMap[kIconMapEntries] = {};  // effect id of mask bit n-1 (n <= 32) or of bit n-33 of mask 2
    MVL_InterfaceSettings m_interface;
    MVL_LanguageSettings m_languageSettings;
    std::string m_missText;                  // the floating words of a miss and an avoided attack
    std::string m_avoidText;

    // Client data files
    MVL_UIDefinition m_uiDefinition;
    std::vector<MVL_SceneEntry> m_scenes;
    std::string m_avatarNodeTexture = "radarblp.dds";
    std::string m_nodeTexture = "radarblp.dds";
    MVL_MapInfo m_maps[kMapScenes + 1];      // index 1..512
    MVL_CharWindowViews m_charWindowViews;
    MVL_ProgressBar m_progressBar;
    MVL_PCGenView m_pcGenView;
    MVL_BugReportSettings m_bugReport;
    MVL_Landmarks m_landmarks;
    MVL_ClanLogo m_clanLogos[kClanLogos];

    // Per-character data
    MVL_OwnCharacter m_own;
    MVL_WindowLayout m_windowLayout;
    uint32_t m_filterMasks[3] = {};
    uint32_t m_chatTabMasks[6] = {};
    MVL_TellPartners m_tellPartners;
    uint32_t m_worldKey = 0;                 // the chosen world's address; 0 before a world is chosen
    uint32_t m_nameCacheReserved = 0;
    uint32_t m_nameCacheVersion = 0;
    uint32_t m_nameCacheChanged = 0;

    // In-world state words: selected target, server clock offset, ...
    static constexpr int32_t kSelectedTarget = 0;
    static constexpr int32_t kServerTimeOffset = 1;
    uint32_t m_stateWords[8] = {0, 0, 1, 0, 0, 0, 0, 0};

    MVL_AuctionList m_auction;
    uint8_t m_mailWaiting = 0;               // mail the server holds for the player, as it last said

    // The list window: the kind of list shown (-1 for none) and the list handlers' counters.
    int32_t m_listKind = -1;
    uint32_t m_listCounters[6] = {};

private:
    std::string DataPath(const char* fileName) const;     // the working folder, '\\', the name
    std::string UserFilePath(const std::string& fileName) const;
    static void ReadText(const char* section, const char* key, const char* def, std::string& out,
                         const std::string& path);
    void ReadBugReportServers(const std::string& path, const std::string& defaultsPath);
    MVL_EffectIcon* FindEffectIcon(uint32_t effectId);
    void ApplyEffectMask(uint32_t mask, uint32_t firstEntry, uint32_t value);
    void RemoveEffectMask(uint32_t mask, uint32_t firstEntry, int32_t all);
    template <class Drop>
    void RemoveFloatingTextsWhere(Drop drop);
    void ResetOwnCharacter();
    void GiveBackQueue(MVL_CharacterRecord* record);

    std::string m_settingsPath;
    std::string m_iconMapPath;
    std::string m_bugReportOptionsPath;
    std::string m_mapDataPath;

    CIdHashMap<MVL_CharacterRecord> m_characters;
    CIdHashMap<MVL_EntityRecord> m_gameObjects;
    CIdHashMap<MVL_NameRecord> m_nameMaps[2];            // [kGuildName], [kCharacterName]
    CPooledList<MVL_FloatingText> m_floatingTexts;
    CPooledList<MVL_EffectIcon> m_effectIcons;
    MVL_EntityRecord* m_lookupCache = nullptr;           // the last record found, of either map
    MVL_NameCacheWay m_nameCache[128][16];
    CPooledList<MVL_ListRow> m_listRows;
    CPooledList<CMVL_MovementQueue> m_movementQueues;
};
