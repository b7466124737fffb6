/*
 * Builds and mails a player bug report. OpenBugReportWindow shows the report window with the
 * stored address. RunBugReport checks the address, writes a message file and a character stat
 * file, and either sends at once or, when the screenshot box is checked, hides the window and
 * posts kEventBugReport. With step 1 it captures the screen, saves it as JPEG and sends.
 * SendBugReportMail attaches the files and logs and starts the mail; while a mail is busy the
 * window does not open.
 */
#include "client/app/MVL_Game.h"

#include "client/app/BugReportAddress.h"
#include "diag/JpegWriter.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/RegistryEntry.h"
#include "platform/core/Files.h"
#include "renderer/Renderer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr uint32_t kBugReportWindow = 816;
constexpr uint32_t kAddressBox = 821;
constexpr uint32_t kReportTextBox = 824;
constexpr uint32_t kScreenshotBox = 830;

constexpr uint32_t kTextBadAddress = 789;
constexpr uint32_t kTextMailBusy = 1040;
constexpr uint32_t kTextMailStarted = 702;
constexpr uint32_t kTextMailNotStarted = 706;

constexpr const char* kScreenshotFile = "bugscr.jpg";
constexpr const char* kMessageFile = "bugmsg.txt";
constexpr const char* kStatFile = "bugstat.txt";
constexpr const char* kLogFiles[] = {"ZPHLog.txt", "ZPHEngineLog.txt", "NetLog.txt"};
constexpr const char* kClientSender = "MVL Client";

constexpr int32_t kAddressUnits = 255;
constexpr int32_t kEnglishTextBytes = 2047;
constexpr int32_t kWideTextUnits = 1023;
constexpr int32_t kJpegQualities[] = {35, 50, 65, 80};
constexpr int32_t kDefaultJpegQuality = 50;

constexpr uint32_t kInventorySlots = 48;
constexpr uint32_t kActionSlots = 6;
constexpr uint32_t kQuickSlots = 40;

// The stat file's lines, each ended by CR LF.
class StatWriter {
public:
    // The writer does not close the file; WriteBugStatFile does.
    explicit StatWriter(std::FILE* file) : m_file(file) {}

    // The format attribute counts this as argument 1, so the compiler checks the arguments against
    // format.
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        std::vfprintf(m_file, format, args);
        va_end(args);
        std::fputs("\r\n", m_file);
    }
    void Blank(int count = 1) {
        for (int i = 0; i < count; ++i) std::fputs("\r\n", m_file);
    }
    // "\t%d :\t%.10u:%.8X / %u / %.8X" and what follows on the line.
    void ItemSlot(int32_t slot, uint32_t item, uint32_t quantity, uint32_t flags, const char* tail = "") {
        // %.10u pads the item to ten digits and %.8X repeats it in hex: item 255 gives
        // "0000000255:000000FF".
        Line("\t%d :\t%.10u:%.8X / %u / %.8X%s", slot, item, item, quantity, flags, tail);
    }
    std::FILE* File() const { return m_file; }

private:
    std::FILE* m_file;
};

const char* QuickSlotKind(uint32_t flags) {
    // The bits are tested in this order and the first match wins, so flags 0x18 give "\t(Weapon)";
    // none of the four bits gives an empty tail.
    if (flags & 0x10) return "\t(Weapon)";
    if (flags & 0x08) return "\t(Item)";
    if (flags & 0x40) return "\t(Power)";
    if (flags & 0x20) return "\t(Skill)";
    return "";
}

const CZPH_CharBase* ShownCharacter(const CZPH_RegistryEntry* handle) {
    // Only player and non-player character entries are read as CHandle; any other entry, a null
    // handle or a null object gives null.
    const bool character = handle && (handle->kind == CZPH_RegistryEntry::kPlayerCharacter ||
                                       handle->kind == CZPH_RegistryEntry::kNonPlayerCharacter);
    const CHandle* shown = character ? static_cast<const CHandle*>(handle->object) : nullptr;
    return shown ? shown->character : nullptr;
}

std::string LocalTime(const char* format, time_t when) {
    tm local{};
    localtime_r(&when, &local);
    // Thirty-two characters hold the two short formats used in SendBugReportMail.
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

} // namespace

void CMVL_Game::DeleteBugReportFiles() {
    // WriteBugMessageFile writes nothing for empty English text, so without this an earlier
    // report's message file would be attached again.
    for (const char* name : {kScreenshotFile, kMessageFile, kStatFile}) plat::DeleteFileA(name);
}

void CMVL_Game::OpenBugReportWindow() {
    if (m_bugReportMail.IsBusy()) {
        ShowSystemText(kTextMailBusy);
        return;
    }
    const CGUIObject* window = m_uiEvent.FindObject(kBugReportWindow);
    // A window already shown is hidden and then shown again.
    if (window && window->IsShown()) m_uiEvent.ShowBugReportWindow(0, 0);
    m_uiEvent.ShowBugReportWindow(1, 0);
    const std::string& address = m_data.m_bugReport.email;
    if (!address.empty())
        m_uiEvent.SetObjectTextA(kAddressBox, 0, address.c_str(), static_cast<int32_t>(address.size()),
                                 CMVL_UIEvent::kKeepColour, 1, 0, 1);
    m_uiEvent.SetFocus(kReportTextBox);
}

int32_t CMVL_Game::RunBugReport(int32_t step) {
    if (step == 1) {
        uint32_t width = 0, height = 0;
        CZPH_Renderer* renderer = Engine() ? Engine()->Renderer() : nullptr;
        // With no engine or renderer the frame is empty, and the mail still goes out without a
        // screenshot.
        const std::vector<uint8_t> frame = renderer ? renderer->CaptureScreen(&width, &height) : std::vector<uint8_t>{};
        int32_t attached = 0;
        // The frame must hold at least four bytes for each pixel.
        if (!frame.empty() && frame.size() >= size_t{width} * height * 4) {
            std::vector<uint8_t> rgb(size_t{width} * height * 3);
            // Each four-byte pixel becomes three bytes with the first three reversed: bytes 10,
            // 20, 30, 255 become 30, 20, 10.
            for (size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
                rgb[j] = frame[i + 2];
                rgb[j + 1] = frame[i + 1];
                rgb[j + 2] = frame[i];
            }
            const int32_t level = m_data.m_bugReport.imageQuality;
            // imageQuality 2 gives 65; a value outside 0-3, such as 7, gives 50.
            const int32_t quality = level >= 0 && level <= 3 ? kJpegQualities[level] : kDefaultJpegQuality;
            attached = JpegWriteRGB(kScreenshotFile, rgb.data(), width, height, 1, quality) == 1 ? 1 : 0;
        }
        SendBugReportMail(attached);
        // Step 1 returns 1 whether or not the screenshot was written.
        return 1;
    }

    char16_t units[kAddressUnits + 1];
    const int32_t count = m_uiEvent.GetObjectText(kAddressBox, 0, units, kAddressUnits + 1);
    // An empty or rejected address shows the bad-address text and returns 0 with the window still
    // open.
    if (count <= 0 || !IsBugReportAddress(units, static_cast<size_t>(count))) {
        ShowSystemText(kTextBadAddress);
        return 0;
    }
    // The accepted address is stored and becomes the mail's sender address in SendBugReportMail.
    m_data.m_bugReport.email.assign(units, units + count);
    DeleteBugReportFiles();
    WriteBugMessageFile(kMessageFile);
    WriteBugStatFile(kStatFile);
    // The box is read before the window is hidden.
    const int32_t screenshot = m_uiEvent.GetCheckBox(kScreenshotBox);
    m_uiEvent.ShowBugReportWindow(0, 0);
    // The screenshot waits for a later frame, drawn without the window.
    if (screenshot) m_events.Post(kEventBugReport, 0, 0, 0);
    else SendBugReportMail(0);
    return 1;
}

void CMVL_Game::WriteBugMessageFile(const char* name) {
    std::vector<uint8_t> bytes;
    // English-only reports store the narrow text as it is and write no file when it is empty.
    if (m_data.m_bugReport.englishOnly) {
        char text[kEnglishTextBytes + 1] = {};
        m_uiEvent.GetObjectTextA(kReportTextBox, 0, text, sizeof text);
        const size_t length = std::strlen(text);
        if (length == 0) return;
        bytes.assign(text, text + length);
    } else {
        char16_t text[kWideTextUnits];
        const int32_t count = m_uiEvent.GetObjectText(kReportTextBox, 0, text, kWideTextUnits);
        // Otherwise the text is written as little-endian UTF-16 with the FF FE mark and a two-byte
        // zero at the end, so empty text still gives four bytes.
        bytes = {0xFF, 0xFE};
        for (int32_t i = 0; i < count; ++i) {
            bytes.push_back(static_cast<uint8_t>(text[i] & 0xFF));
            bytes.push_back(static_cast<uint8_t>(text[i] >> 8));
        }
        bytes.insert(bytes.end(), {0, 0});
    }
    // If the file cannot be opened, no message file is written.
    if (std::FILE* file = std::fopen(name, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

void CMVL_Game::WriteBugStatFile(const char* name) {
    std::FILE* file = std::fopen(name, "wb");
    if (!file) return;
    StatWriter out(file);
    const MVL_OwnCharacter& ownCharacter = m_data.m_own;
    const MVL_CharacterRecord& own = ownCharacter.record;
    const MVL_OwnData& d = ownCharacter.data;
    const MVL_OwnAttributes& a = d.attributes;
    out.Line("CHAR STAT FILE FOR BUG REPORT, CHARID= %u (%X)", own.id, own.id);
    out.Blank();
    out.Line("Level :\t%u", a.level);
    // A negative XP is printed as 0.
    out.Line("XP :\t%u", a.xp < 0 ? 0u : static_cast<uint32_t>(a.xp));   // none until the first value
    out.Line("Faction String :\t%u", a.faction);
    out.Line("Status String :\t%u", a.status);
    out.Line("HP :\t%u / %u", d.hitPoints, d.maxHitPoints);
    out.Line("CP :\t%u / %u", d.chiPoints, d.maxChiPoints);
    out.Line("AR/DR :\t%u / %u", a.ar, a.dr);
    const char* const damageKinds[kDamageKinds] = {"Physical", "Fire", "Cold", "Poison", "Lightning"};
    for (uint32_t k = 0; k < kDamageKinds; ++k)
        out.Line("%s Damage :\t%u / %u", damageKinds[k], a.damage[k][0], a.damage[k][1]);
    out.Line("Current Stance/WeaponSlot :\t%u / %u", m_worldEntry.stance, d.weaponSlot);
    out.Line("Resistances (F/C/Po/L/Py) :\t%d / %d / %d / %d / %d", a.resistances[0], a.resistances[1],
             a.resistances[2], a.resistances[3], a.resistances[4]);
    // The attributes are held as strength, perception, agility, mind, constitution.
    const struct {
        const char* label;
        uint32_t slot;
    } attributes[] = {{"Strength", 0}, {"Agility", 2}, {"Constitution", 4}, {"Mind", 3}, {"Perception", 1}};
    for (const auto& attribute : attributes)
        out.Line("%s :\t%u / %u", attribute.label, a.current[attribute.slot], a.base[attribute.slot]);
    out.Line("Attribute Points :\t%u", a.attributePoints);
    out.Blank(2);

    out.Line("CHAR INV [format SLOT / ITEM DEC:HEX / QUANTITY / FLAGS]");
    out.Blank();
    out.Line("Gold/Stash :\t%u / %u", d.carriedGold, d.stashedGold);
    out.Line("Weight :\t%u / %u", d.weight, d.maxWeight);
    out.Line("Mouse :\t%.10u:%.8X / %u / %.8X", m_mouseSlot.item, m_mouseSlot.item, m_mouseSlot.count,
             m_mouseSlot.identified);
    out.Line("Inventory :");
    for (uint32_t slot = 0; slot < kInventorySlots; ++slot) {
        // Slot numbers 0-47 are split into a group, slot / kOwnInventorySlots, and a place within
        // it, slot % kOwnInventorySlots.
        const MVL_ItemEntry& e = d.inventory[slot / kOwnInventorySlots][slot % kOwnInventorySlots];
        out.ItemSlot(static_cast<int32_t>(slot + 1), e.item, e.count, e.identified);
    }
    // The equipment entries are held as armour, amulet, shoulder pads, bracer, footwear, mask, ring 1,
    // ring 2, weapon (1 to 9).
    for (int32_t ring = 1; ring <= 2; ++ring) {
        // Rings 1 and 2 are entries 7 and 8.
        const uint32_t item = d.equipment[6 + ring].item;
        out.Line("Ring %d :\t%.10u:%.8X", ring, item, item);
    }
    const struct {
        const char* label;
        uint32_t entry;
    } worn[] = {{"Bracer", 4}, {"Footwear", 5}, {"Amulet", 2}, {"Shoulder Pads", 3},
                {"Armour", 1}, {"Mask", 6},     {"Weapon", 9}};
    for (const auto& w : worn) out.Line("%s :\t%.10u:%.8X", w.label, d.equipment[w.entry].item, d.equipment[w.entry].item);
    out.Line("Action Slots :");
    for (uint32_t slot = 0; slot < kActionSlots; ++slot) {
        const MVL_ItemPlace& pocket = m_items.sidePockets[slot];
        out.ItemSlot(static_cast<int32_t>(slot + 1), pocket.item, pocket.count, pocket.identified);
    }
    out.Line("Quick Slots :");
    for (uint32_t slot = 0; slot < kQuickSlots; ++slot) {
        const MVL_HotbarSlot& bar = ownCharacter.hotbar[slot];
        // For quick slots the quantity column shows filled and the flags column shows type,
        // followed by the kind from QuickSlotKind.
        out.ItemSlot(static_cast<int32_t>(slot + 1), bar.id, bar.filled, bar.type, QuickSlotKind(bar.type));
    }
    out.Blank(2);

    const auto abilities = [&](const char* list, const char* entry, const MVL_AbilityEntry* entries, uint32_t capacity,
                               uint32_t points) {
        out.Line("CHAR %s", list);
        out.Blank();
        // The list ends at capacity or at the first entry whose id is 0.
        for (uint32_t i = 0; i < capacity && entries[i].id != 0; ++i)
            out.Line("%s ID %d :\tRank %u", entry, static_cast<int32_t>(entries[i].id), entries[i].level);
        out.Line("%s Points :\t%u", entry, points);
        out.Blank(2);
    };
    abilities("STANCES", "Stance", d.stances.entries, d.stances.kCapacity, d.stances.points);
    abilities("SKILLS", "Skill", d.skills.entries, d.skills.kCapacity, d.skills.points);
    abilities("POWERS", "Power", d.powers.entries, d.powers.kCapacity, d.powers.points);

    out.Line("CHAR PARTY");
    out.Blank();
    for (const MVL_PartyMember& member : ownCharacter.party.members) {
        // The party list ends at the first member whose id is 0.
        if (member.id == 0) break;
        out.Line("Char ID :\t%u (%.8X)", member.id, member.id);
        out.Line("\tHP / CP :\t%u%% / %u%%", member.hpGauge, member.chiGauge);
        out.Line("Effect Flags :\t%.8X %.8X", member.effectBits[0], member.effectBits[1]);
    }
    out.Blank(2);

    out.Line("SURROUNDING ENVIRONMENT");
    out.Blank();
    out.Line("SceneID :\t%u", m_sceneId);
    out.Line("ModelID :\t%u (%.8X)", m_worldEntry.appearance, m_worldEntry.appearance);
    out.Line("Position :\tx=%5.2f y=%5.2f z=%5.2f", own.x, own.y, own.z);
    const auto entity = [&](const MVL_EntityRecord& record, const char* title, bool dump) {
        out.Line("%s :\t%u (%.8X)", title, record.id, record.id);
        const bool loaded = record.engineHandle != nullptr;
        out.Line("\tModelID :\t%u (%.8X)%s", record.appearance, record.appearance,
                 loaded ? "\t(model is loaded)" : "\t(model is not loaded)");
        out.Line("\tLabel :\t%u", record.label);
        // Position and the character dump need a loaded engine handle; the dump is written only
        // for character records of kind 1 or 2.
        if (loaded) {
            Vector3 position(0.0f, 0.0f, 0.0f);
            GetEntityPosition(position, record.engineHandle);
            out.Line("\tPosition :\tx=%5.2f y=%5.2f z=%5.2f", position.x, position.y, position.z);
            const CZPH_CharBase* character = ShownCharacter(record.engineHandle);
            if (dump && character && (record.kind == 1 || record.kind == 2)) character->DumpDebugInfo(out.File());
        }
        out.Blank();
    };
    // FirstCharacter restarts the walk, and NextCharacter returns null after the last record.
    m_data.FirstCharacter();
    while (const MVL_CharacterRecord* character = m_data.NextCharacter()) entity(*character, "PC or NPC ID", true);
    m_data.FirstGameObject();
    while (const MVL_EntityRecord* object = m_data.NextGameObject()) entity(*object, "Game Object ID", false);
    std::fclose(file);
}

void CMVL_Game::SendBugReportMail(int32_t attached) {
    const uint32_t id = OwnId();
    const time_t now = std::time(nullptr);
    // The time is cut to 32 bits and used both in the subject and in RequestBugReport, so the two
    // carry the same pair.
    const uint32_t seconds = static_cast<uint32_t>(now);
    char subject[320];
    std::snprintf(subject, sizeof subject, "Bug Report Session ID %.8X %.8X , Client V. %s", id, seconds, m_versionText);
    const MVL_BugReportSettings& settings = m_data.m_bugReport;
    // With a stored address the mail is sent from it; otherwise it comes from settings.sendFrom
    // under the name kClientSender.
    const bool ownAddress = !settings.email.empty();
    m_bugReportMail.SetAddresses(ownAddress ? settings.email.c_str() : settings.sendFrom.c_str(),
                                 settings.sendTo.c_str(), subject);
    if (!ownAddress) m_bugReportMail.SetSenderName(kClientSender);

    char line[512];
    m_bugReportMail.AppendBodyLine("Player-initiated bug report", 1);
    m_bugReportMail.AppendBodyLine("===", 1);
    std::snprintf(line, sizeof line, "Reported on: %s", LocalTime("%m/%d/%y", now).c_str());
    m_bugReportMail.AppendBodyLine(line, 1);
    std::snprintf(line, sizeof line, "Time: %s", LocalTime("%H:%M:%S", now).c_str());
    m_bugReportMail.AppendBodyLine(line, 1);
    std::snprintf(line, sizeof line, "User ID: %s", m_credentials.User());
    m_bugReportMail.AppendBodyLine(line, 1);
    std::snprintf(line, sizeof line, "Character ID: %u (%.8X)", id, id);
    m_bugReportMail.AppendBodyLine(line, 1);
    m_bugReportMail.AppendBodyLine(attached ? "Screenshot is attached." : "User did not attach screenshot.", 1);
    std::snprintf(line, sizeof line, "This is an automated message generated by MVL Client Version %s", m_versionText);
    m_bugReportMail.AppendBodyLine(line, 1);
    m_bugReportMail.AppendBodyLine("===", 1);

    // The screenshot is attached only when it was written; the message file, the stat file and the
    // three logs are always added.
    if (attached) m_bugReportMail.AddAttachment(kScreenshotFile);
    m_bugReportMail.AddAttachment(kMessageFile);
    m_bugReportMail.AddAttachment(kStatFile);
    for (const char* log : kLogFiles) m_bugReportMail.AddAttachment(log);

    // Only a return of 1 counts as started; then the report is also requested with the same id and
    // seconds, and otherwise the mail is reset.
    if (m_bugReportMail.Send(1) == 1) {
        ShowSystemText(kTextMailStarted);
        RequestBugReport(id, seconds);
    } else {
        ShowSystemText(kTextMailNotStarted);
        m_bugReportMail.Reset();
    }
}
