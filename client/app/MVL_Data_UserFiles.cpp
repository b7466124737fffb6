/*
 * Saves and restores per-character client settings as small binary files in the userdata folder
 * under the working directory. There are three kinds: player data (hotbar, chat tab and filter
 * masks, whisper partners, auction set, character flags), a window layout (open flags, values,
 * window positions for two layouts), and a per-world cache of guild and character names. Each file
 * starts with a magic word and a version. The loaders accept older versions and fill in what those
 * lack, while the savers always write the current version. Every file name carries m_worldKey, so
 * nothing is loaded or saved while it is 0, and MoveDataFiles carries such files from the working
 * folder into userdata.
 */
#include "client/app/MVL_Data.h"

#include "Engine/core/TextUtils.h"
#include "platform/core/ByteIO.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/Files.h"

#include <cstdio>
#include <cstring>

namespace {

// Folder, relative to the working directory, that holds every user file; MoveDataFiles also
// compares directory names against it without regard to case.
const char* const kUserFolder = "userdata";
constexpr uint32_t kPlayerDataMagic = 0x54414450u;    // "PDAT"
// Loads accept earlier versions: the chat tab masks are read only from version 4, the auction set
// and character flags only from version 2.
constexpr uint32_t kPlayerDataVersion = 4;
constexpr uint32_t kLayoutMagic = 0x49554350u;        // "PCUI"
// Version 2 adds window slot 19 to each layout's positions.
constexpr uint32_t kLayoutVersion = 2;
constexpr uint32_t kNameCacheMagic = 0x4E47564Du;     // "MVGN"
// Version 3 adds the two header words kept in m_nameCacheVersion and m_nameCacheReserved; version
// 2 adds a kind word to each record.
constexpr uint32_t kNameCacheVersion = 3;

// Six masks copied whole by ResetPlayerData and for player data files older than version 4.
const uint32_t kDefaultChatTabMasks[6] = {0xFFFFFFFFu, 80, 96, 72, 576, 320};

// Saved layout slots in file order; slot 6 is never saved and slot 19 only from version 2.
const uint32_t kSavedSlots[] = {2, 1, 4, 5, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

// Maps the kind byte stored in the file to a slot type; a kind this code does not know leaves the
// slot's current type untouched.
uint8_t FileKindToSlotType(uint8_t kind, uint8_t previous) {
    switch (kind) {
    case 2: return kSlotTypePower;
    case 3: return kSlotTypeSkill;
    case 100: return kSlotTypeChainPower;
    default: return previous;
    }
}

// 0 for a slot that is written as empty.
uint8_t SlotTypeToFileKind(uint8_t type) {
    // Tested in this order, so a type with several bits set is saved by the first that matches:
    // power, then skill, then chain power.
    if (type & kSlotTypePower) return 2;
    if (type & kSlotTypeSkill) return 3;
    if (type & kSlotTypeChainPower) return 100;
    return 0;
}

// Only the name is lowered, so the prefix must be given in lower case; a name shorter than the
// prefix fails at its terminator, e.g. "pda" against "pdat" compares 0 with 't' and returns false.
bool StartsWithNoCase(const char* name, const char* prefix) {
    for (; *prefix; ++name, ++prefix) {
        const char a = (*name >= 'A' && *name <= 'Z') ? static_cast<char>(*name - 'A' + 'a') : *name;
        if (a != *prefix) return false;
    }
    return true;
}

// The extension with its dot: from the last '.' that is not the first character, or "".
const char* Extension(const char* name) {
    // Searching from the second character keeps a leading dot from counting as an extension:
    // "a.b.ui" gives ".ui", ".ui" gives "", and an empty name searches only its own terminator.
    const char* dot = std::strrchr(name + (name[0] ? 1 : 0), '.');
    return dot ? dot : "";
}

// Reads a counted UTF-16 name into a 20-character field; units past the field are skipped.
uint32_t ReadName(plat::ByteReader& r, uint32_t length, char16_t* field) {
    // Example: a 25-unit name keeps 20 units and skips the other 5 units, 10 bytes, so the reader
    // stays aligned on the next field.
    const uint32_t kept = length < kNameFieldChars ? length : kNameFieldChars;
    for (uint32_t c = 0; c < kept; ++c) field[c] = static_cast<char16_t>(r.U16());
    r.Skip((length - kept) * 2u);
    return kept;
}

void WriteUserFile(const std::string& path, const plat::ByteWriter& w) {
    // The existing file's attributes are set to archive alone before it is replaced; the write's
    // result is not checked here, unlike in SaveNameCache.
    plat::SetFileAttributesA(path.c_str(), plat::FILE_ATTRIBUTE_ARCHIVE);
    plat::WriteFileReplacing(path.c_str(), w.Data());
}

} // namespace

std::string CMVL_Data::UserFilePath(const std::string& fileName) const {
    return std::string(".\\") + kUserFolder + "\\" + fileName;
}

// Player data -------------------------------------------------------------------------------------------

int32_t CMVL_Data::LoadPlayerData(uint32_t characterId, MVL_PlayerSession* session, int32_t clearEmpty) {
    // Returns 0 for a zero id or world key, a null session, or a missing or cut-short file; fields
    // read before a failure keep their new values, since each is stored as soon as it is read.
    if (characterId == 0 || m_worldKey == 0 || !session) return 0;
    char name[64];
    std::snprintf(name, sizeof name, "pdat_%u_%u.dat", m_worldKey, characterId);
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(UserFilePath(name).c_str(), bytes)) return 0;
    plat::ByteReader r(bytes.data(), bytes.size());
    if (r.U32() != kPlayerDataMagic) return 0;
    const uint32_t version = r.U32();
    if (!r.Ok()) return 0;

    // Hotbar slots come first, each an id word and a kind byte. A nonzero id fills the slot; a
    // zero id clears it only when clearEmpty is set, otherwise the slot keeps what it held.
    for (auto& slot : m_own.hotbar) {
        const uint32_t id = r.U32();
        const uint8_t kind = r.U8();
        if (!r.Ok()) return 0;
        if (id != 0) {
            slot.id = id;
            slot.filled = 1;
            slot.type = FileKindToSlotType(kind, slot.type);
        } else if (clearEmpty) {
            slot = MVL_HotbarSlot{};
        }
    }

    const int32_t group = r.I32();
    if (!r.Ok()) return 0;
    // Clamped to 0..4: a stored -2 gives 0 and 7 gives 4.
    session->slotGroup = static_cast<uint32_t>(group < 0 ? 0 : group > 4 ? 4 : group);
    // Before version 4 no chat tab masks are stored, so the defaults apply and the next word is
    // the chat tab.
    if (version > 3) {
        for (auto& mask : m_chatTabMasks) {
            mask = r.U32();
            if (!r.Ok()) return 0;
        }
    } else {
        std::memcpy(m_chatTabMasks, kDefaultChatTabMasks, sizeof m_chatTabMasks);
    }
    const int32_t tab = r.I32();
    if (!r.Ok()) return 0;
    // Clamped to the six tabs, 0..5.
    session->chatTab = static_cast<uint32_t>(tab < 0 ? 0 : tab > 5 ? 5 : tab);
    for (auto& mask : m_filterMasks) {
        mask = r.U32();
        if (!r.Ok()) return 0;
    }

    // The reply target survives the clear only when it still indexes a partner the file holds.
    const int32_t rememberedTarget = m_tellPartners.replyTarget;
    ClearWhisperPartners();
    const uint32_t partners = r.U32();
    if (!r.Ok()) return 0;
    if (rememberedTarget >= 0 && static_cast<uint32_t>(rememberedTarget) < partners)
        m_tellPartners.replyTarget = rememberedTarget;
    // The client keeps five partners: any further ones in the file are read past.
    const uint32_t kept = partners < kTellPartnerSlots ? partners : kTellPartnerSlots;
    // Every partner in the file is read so the reader stays aligned; those past the kept five go
    // into a scratch field and are dropped.
    for (uint32_t i = 0; i < partners; ++i) {
        const uint8_t length = r.U8();
        char16_t discard[kNameFieldChars];
        char16_t* field = i < kept ? m_tellPartners.names[i] : discard;
        const uint32_t stored = ReadName(r, length, field);
        const uint32_t tick = r.U32();
        if (!r.Ok()) return 0;
        if (i < kept) {
            m_tellPartners.lengths[i] = stored;
            m_tellPartners.ticks[i] = tick;
        }
    }
    // Ticks are rebased so the oldest kept partner is at 0 while their order is kept: ticks 500,
    // 300, 800 become 200, 0, 500.
    if (kept > 0) {
        uint32_t oldest = m_tellPartners.ticks[0];
        for (uint32_t i = 1; i < kept; ++i)
            if (m_tellPartners.ticks[i] < oldest) oldest = m_tellPartners.ticks[i];
        for (uint32_t i = 0; i < kept; ++i) m_tellPartners.ticks[i] -= oldest;
    }

    // Version 1 files end after the partners; the auction set defaults to 1 and the character
    // flags stay as they were.
    if (version < 2) {
        session->auctionSet = 1;
        return 1;
    }
    const uint32_t auctionSet = r.U32();
    if (!r.Ok()) return 0;
    session->auctionSet = auctionSet;
    if (version < 3) m_own.characterFlags = 0;
    const uint32_t flags = r.U32();
    if (!r.Ok()) return 0;
    m_own.characterFlags = flags;
    return 1;
}

void CMVL_Data::SavePlayerData(uint32_t characterId, const MVL_PlayerSession* session) {
    // Always writes the current version, in the order LoadPlayerData reads it.
    if (characterId == 0 || m_worldKey == 0 || !session) return;
    plat::ByteWriter w;
    w.U32(kPlayerDataMagic);
    w.U32(kPlayerDataVersion);
    for (const auto& slot : m_own.hotbar) {
        // A slot whose type maps to no file kind is saved as id 0 and kind 0, which LoadPlayerData
        // treats as an empty slot.
        const uint8_t kind = SlotTypeToFileKind(slot.type);
        w.U32(kind ? slot.id : 0);
        w.U8(kind);
    }
    w.U32(session->slotGroup);
    for (uint32_t mask : m_chatTabMasks) w.U32(mask);
    w.U32(session->chatTab);
    for (uint32_t mask : m_filterMasks) w.U32(mask);
    // Only partners with a nonzero length are counted and written, so gaps between them close up
    // and a reloaded list is packed from index 0.
    uint32_t partners = 0;
    for (uint32_t length : m_tellPartners.lengths)
        if (length > 0) ++partners;
    w.U32(partners);
    for (uint32_t i = 0; i < kTellPartnerSlots; ++i) {
        const uint32_t length = m_tellPartners.lengths[i];
        if (length == 0) continue;
        // Names longer than the field are cut to kNameFieldChars units, and the length goes out as
        // one byte.
        const uint32_t kept = length < kNameFieldChars ? length : kNameFieldChars;
        w.U8(static_cast<uint8_t>(kept));
        for (uint32_t c = 0; c < kept; ++c) w.U16(m_tellPartners.names[i][c]);
        w.U32(m_tellPartners.ticks[i]);
    }
    w.U32(session->auctionSet);
    w.U32(m_own.characterFlags);
    char name[64];
    std::snprintf(name, sizeof name, "pdat_%u_%u.dat", m_worldKey, characterId);
    WriteUserFile(UserFilePath(name), w);
}

// Puts back the defaults a new character starts with; the id argument is not used and the window
// layout is left alone.
void CMVL_Data::ResetPlayerData(uint32_t) {
    for (auto& slot : m_own.hotbar) slot = MVL_HotbarSlot{};
    std::memcpy(m_chatTabMasks, kDefaultChatTabMasks, sizeof m_chatTabMasks);
    m_filterMasks[0] = 31;
    m_filterMasks[1] = 0;
    m_filterMasks[2] = 7;
    ClearWhisperPartners();
    m_own.characterFlags = 0;
}

// Window layout -----------------------------------------------------------------------------------------

int32_t CMVL_Data::LoadWindowLayout(uint32_t characterId) {
    // Unlike player data, character id 0 is accepted and names the file "<world>_0.ui".
    if (m_worldKey == 0) return 0;
    char name[64];
    std::snprintf(name, sizeof name, "%u_%u.ui", m_worldKey, characterId);
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(UserFilePath(name).c_str(), bytes)) return 0;
    plat::ByteReader r(bytes.data(), bytes.size());
    MVL_WindowLayout& l = m_windowLayout;
    if (r.U32() != kLayoutMagic) return 0;
    const uint32_t version = r.U32();
    // The five header words are all read before any is stored, so a file cut short inside them
    // changes nothing.
    const uint32_t layoutValue = r.U32();
    const uint32_t flags1 = r.U32();
    const uint32_t flags2 = r.U32();
    if (!r.Ok()) return 0;
    l.layoutValue = layoutValue;
    // The bits of flags1 fill openFlags[0..4] and those of flags2 openFlags[5..6]: flags1 =
    // 0b10010 sets openFlags[1] and openFlags[4]; higher bits are ignored.
    for (uint32_t bit = 0; bit < 5; ++bit) l.openFlags[bit] = (flags1 >> bit) & 1u;
    for (uint32_t bit = 0; bit < 2; ++bit) l.openFlags[5 + bit] = (flags2 >> bit) & 1u;
    const uint32_t first = r.U32();
    if (!r.Ok()) return 0;
    l.firstValue = first;
    for (float& value : l.values) {
        const float v = r.F32();
        if (!r.Ok()) return 0;
        value = v;
    }
    // Two layouts follow, each the listed slots' positions, then slot 19 from version 2, then a
    // chat layout word.
    for (uint32_t layout = 0; layout < 2; ++layout) {
        auto readPair = [&](uint32_t slot) {
            const int32_t x = r.I32();
            const int32_t y = r.I32();
            // Slots are numbered from 1, so slot 19 lands in positions[layout][18]; a pair is
            // stored only when both coordinates were read.
            if (r.Ok()) l.positions[layout][slot - 1] = {x, y};
            return r.Ok();
        };
        for (uint32_t slot : kSavedSlots)
            if (!readPair(slot)) return 0;
        if (version >= 2) {
            if (!readPair(19)) return 0;
        } else {
            // A version 1 file has no slot 19, so its position is reset rather than kept from an
            // earlier load.
            l.positions[layout][18] = MVL_WindowPosition{};
        }
        const uint32_t chatLayout = r.U32();
        if (!r.Ok()) return 0;
        l.chatLayouts[layout] = chatLayout;
    }
    return 1;
}

void CMVL_Data::SaveWindowLayout(uint32_t characterId) {
    if (m_worldKey == 0) return;
    const MVL_WindowLayout& l = m_windowLayout;
    plat::ByteWriter w;
    w.U32(kLayoutMagic);
    w.U32(kLayoutVersion);
    w.U32(l.layoutValue);
    uint32_t flags1 = 0, flags2 = 0;
    // Packs openFlags back into the two words in the bit order LoadWindowLayout reads; any nonzero
    // flag counts as set.
    for (uint32_t bit = 0; bit < 5; ++bit)
        if (l.openFlags[bit]) flags1 |= 1u << bit;
    for (uint32_t bit = 0; bit < 2; ++bit)
        if (l.openFlags[5 + bit]) flags2 |= 1u << bit;
    w.U32(flags1);
    w.U32(flags2);
    w.U32(l.firstValue);
    for (float value : l.values) w.F32(value);
    for (uint32_t layout = 0; layout < 2; ++layout) {
        for (uint32_t slot : kSavedSlots) {
            w.I32(l.positions[layout][slot - 1].x);
            w.I32(l.positions[layout][slot - 1].y);
        }
        // Slot 19 is always written, since the file is saved as version 2.
        w.I32(l.positions[layout][18].x);
        w.I32(l.positions[layout][18].y);
        w.U32(l.chatLayouts[layout]);
    }
    char name[64];
    std::snprintf(name, sizeof name, "%u_%u.ui", m_worldKey, characterId);
    WriteUserFile(UserFilePath(name), w);
}

void CMVL_Data::ResetWindowLayout() { m_windowLayout = MVL_WindowLayout{}; }

// Maps a window id to its layout slot by searching the table; 0 when the window belongs to none.
// Slot 6 has no entry.
uint32_t CMVL_Data::GetWindowLayoutSlot(uint32_t windowId) {
    struct SlotWindows { uint32_t slot; uint32_t windows[9]; };
    static const SlotWindows kSlots[] = {
        {1, {66}},
        {2, {665}},
        {3, {71, 1036, 1055}},
        {4, {249, 286, 381, 428, 475, 522, 618}},
        {5, {107, 163}},
        {7, {339, 994, 1074}},
        {8, {176}},
        {9, {136}},
        {10, {632, 643, 654, 735, 746, 757, 916, 934, 1230}},
        {11, {695}},
        {12, {189, 211, 233, 1116}},
        {13, {775}},
        {14, {880}},
        {15, {875}},
        {16, {6}},
        {17, {891}},
        {18, {947}},
        {19, {1188}},
    };
    // Unused entries of each windows array are zero, so an id of 0 would match the padding of the
    // first slot without this check.
    if (windowId == 0) return 0;
    for (const auto& s : kSlots)
        for (uint32_t w : s.windows)
            if (w == windowId) return s.slot;
    return 0;
}

// Name cache --------------------------------------------------------------------------------------------

void CMVL_Data::LoadNameCache() {
    // Both maps are cleared before the file is opened, so a missing or bad file leaves only the
    // records read before the failure.
    if (m_worldKey == 0) return;
    m_nameMaps[kGuildName].Clear();
    m_nameMaps[kCharacterName].Clear();
    char name[64];
    std::snprintf(name, sizeof name, "gnames_%u.dat", m_worldKey);
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(UserFilePath(name).c_str(), bytes)) return;
    plat::ByteReader r(bytes.data(), bytes.size());
    if (r.U32() != kNameCacheMagic) return;
    const uint32_t version = r.U32();
    if (!r.Ok()) return;
    // Version 3 and later carry two header words; older files leave m_nameCacheVersion and
    // m_nameCacheReserved as they were.
    if (version >= 3) {
        const uint32_t cacheVersion = r.U32();
        const uint32_t reserved = r.U32();
        if (!r.Ok()) return;
        m_nameCacheVersion = cacheVersion;
        m_nameCacheReserved = reserved;
    }
    const uint32_t count = r.U32();
    if (!r.Ok()) return;
    for (uint32_t i = 0; i < count; ++i) {
        MVL_NameRecord record;
        record.id = r.U32();
        // Records before version 2 carry no kind and are taken as guild names; a kind above
        // kCharacterName ends the load before it is used as a map index.
        record.kind = version >= 2 ? r.U32() : kGuildName;
        if (!r.Ok() || record.kind > kCharacterName) return;
        const uint16_t length = r.U16();
        record.length = ReadName(r, length, record.name);
        if (!r.Ok()) return;
        MVL_NameRecord* stored = m_nameMaps[record.kind].Insert(record.id);
        // A failed insert ends the load; records already stored stay.
        if (!stored) return;
        *stored = record;
    }
    // Reached only when every record was read, so a cut-short file leaves the changed flag as it
    // was.
    m_nameCacheChanged = 0;
}

void CMVL_Data::SaveNameCache() {
    // Nothing is written until a change has been marked.
    if (m_worldKey == 0 || !m_nameCacheChanged) return;
    plat::ByteWriter w;
    w.U32(kNameCacheMagic);
    w.U32(kNameCacheVersion);
    w.U32(m_nameCacheVersion);
    w.U32(m_nameCacheReserved);
    // The count covers the guild and character maps; each record then goes out as id, kind, a
    // 16-bit length and that many UTF-16 units, the layout LoadNameCache reads from version 2.
    w.U32(static_cast<uint32_t>(m_nameMaps[kGuildName].Count() + m_nameMaps[kCharacterName].Count()));
    for (auto& map : m_nameMaps) {
        map.First();
        while (const MVL_NameRecord* record = map.Next(nullptr)) {
            const uint32_t length = record->length < kNameFieldChars ? record->length : kNameFieldChars;
            w.U32(record->id);
            w.U32(record->kind);
            w.U16(static_cast<uint16_t>(length));
            for (uint32_t c = 0; c < length; ++c) w.U16(record->name[c]);
        }
    }
    char name[64];
    std::snprintf(name, sizeof name, "gnames_%u.dat", m_worldKey);
    const std::string path = UserFilePath(name);
    plat::SetFileAttributesA(path.c_str(), plat::FILE_ATTRIBUTE_ARCHIVE);
    // A cache that could not be written stays marked, so the next save tries again.
    if (plat::WriteFileReplacing(path.c_str(), w.Data())) m_nameCacheChanged = 0;
}

// One-time move of the files an older client kept in the working folder -----------------------------------

void CMVL_Data::MoveDataFiles() {
    // Scans the working folder for player data, layout and name cache files and moves them into
    // userdata, creating it first if absent, then marks the move done in the settings.
    bool folderPresent = false;
    std::vector<std::string> taken;
    plat::WIN32_FIND_DATAA found;
    plat::HANDLE search = plat::FindFirstFileA("*.*", &found);
    if (search != plat::INVALID_HANDLE_VALUE) {
        do {
            const char* name = found.cFileName;
            // Entries starting with a dot, such as the . and .. entries, are skipped.
            if (name[0] == '.') continue;
            if (found.dwFileAttributes & plat::FILE_ATTRIBUTE_DIRECTORY) {
                if (CompareNoCase(name, kUserFolder) == 0) folderPresent = true;
                continue;
            }
            const char* ext = Extension(name);
            const bool dat = CompareNoCase(ext, ".dat") == 0;
            // Picks "pdat*.dat", "gnames*.dat" and every "*.ui" file, matched without regard to
            // case.
            if ((StartsWithNoCase(name, "pdat") && dat) || CompareNoCase(ext, ".ui") == 0 ||
                (StartsWithNoCase(name, "gnames") && dat))
                taken.emplace_back(name);
        } while (plat::FindNextFileA(search, &found));
        plat::FindClose(search);
    }
    if (!folderPresent) {
        const std::string folder = std::string(".\\") + kUserFolder;
        // When the folder cannot be made, nothing is moved and MovedDataFiles is left unchanged.
        if (!plat::CreateDirectoryA(folder.c_str(), nullptr)) {
            plat::OutputDebugStringA("CMVL_Data::MoveDataFiles() - Failed to create save dir!");
            return;
        }
    }
    // Each move's result is ignored, so a file that could not be moved stays in the working folder
    // and the move still counts as done.
    for (const auto& name : taken)
        plat::MoveFileA(name.c_str(), (std::string(kUserFolder) + "\\" + name).c_str());
    m_settings.MovedDataFiles = 2;
}
