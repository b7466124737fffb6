#pragma once
#include <cstdint>
#include <string>

// The demo's play in the sample world: who and what is there, shared by the sample set's tables (items, the
// non-player list, the texts) and the session file the peer plays it from. The demo account's two characters
// enter the meadow beside a second player who walks about, chats and trades, and a horned beast to fight;
// the own character carries healing potions on the action bar.
namespace datagen {

inline constexpr const char* kSampleWorldName = "Morvalen";
inline constexpr const char* kSampleSessionFile = "session.txt";
// The world's status word in the world list: its top bit set, a load level the client shows as light.
inline constexpr uint16_t kSampleWorldStatus = 0x8000 | 12;

inline constexpr uint32_t kSampleHeroId = 0x10000001;       // the character entering the world
inline constexpr uint32_t kSampleFriendId = 0x10000002;     // the second player
inline constexpr uint32_t kSampleBeastId = 0x40000001;      // the monster
inline constexpr const char16_t* kSampleHeroName = u"Aria";
inline constexpr const char16_t* kSampleAltName = u"Tam";
inline constexpr const char16_t* kSampleFriendName = u"Bren";

// Non-player types of "NPCList.txt": the person and the beast figures. The types between the last of them
// and the fallback are empty entries, which load nothing; the fallback is what the client shows a non-player
// as when its own type cannot be loaded.
inline constexpr uint32_t kSamplePersonNpc = 0;
inline constexpr uint32_t kSampleBeastNpc = 1;
inline constexpr uint32_t kSamplePersonAltNpc = 2;
inline constexpr uint32_t kSampleFallbackNpc = 425;

// Items of the item table: the sword the second player trades, the potion the hero drinks.
inline constexpr uint32_t kSampleSwordItem = 1;
inline constexpr uint32_t kSamplePotionItem = 2;
// The hero's power and skill lists: a fire bolt cast at a foe in sight, and sprinting (the skill number the
// client sends its sprint request for).
inline constexpr uint32_t kSampleFireBoltPower = 1;
inline constexpr uint32_t kSampleSprintSkill = 9;

// Texts of the string table the session names.
inline constexpr uint32_t kSampleBeastNameText = 4800;
inline constexpr uint32_t kSampleTemplateText = 4801;
inline constexpr uint32_t kSampleRatingLineText = 4820;    // a line of the clan's rating log

// The groups of the sample world. The hero and the second player are friends and brothers, the hero leading
// the brotherhood; they play as a party, and belong to the first clan and, in it, to a guild the hero leads.
inline constexpr uint32_t kSampleClan = 1;                   // the clan's name is text 55000 + its number
inline constexpr uint32_t kSampleClanText = 55000 + kSampleClan;
inline constexpr uint32_t kSampleGuildId = 2001;
inline constexpr const char16_t* kSampleGuildName = u"Hearthguard";

// The game's texts for the hit lines of the combat feedback: the player hits, misses; a character hits the player.
inline constexpr uint32_t kSampleHitText = 67;
inline constexpr uint32_t kSampleMissText = 65;
inline constexpr uint32_t kSampleHurtText = 64;

// Where the second player and the beast stand when the hero enters, downhill at the right of the start point's
// view: the second player a little off, his middle low enough on the screen for his right-click menu to open
// whole above it, the beast nearer, in reach of a blow from the start; the session puts them on the ground
// there, whatever the height given here.
inline constexpr float kSampleFriendPlace[3] = {-330.0f, 0.0f, 180.0f};
inline constexpr float kSampleBeastPlace[3] = {-110.0f, 0.0f, 185.0f};

// The session file of the demo for the peer: the account (its name and the password hash the peer checks),
// the world, the characters, the zone and the rules of the play.
std::string SampleSessionText(const std::string& account, const std::string& passwordHash);
// Writes it into folder as kSampleSessionFile; false when it cannot be written.
bool WriteSampleSession(const std::string& folder, const std::string& account, const std::string& passwordHash);

} // namespace datagen
