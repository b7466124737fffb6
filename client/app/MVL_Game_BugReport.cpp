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
    explicit StatWriter(std::FILE* file) : m_file(file) {}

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
        Line("\t%d :\t%.10u:%.8X / %u / %.8X%s", slot, item, item, quantity, flags, tail);
    }
    std::FILE* File() const { return m_file; }

private:
    std::FILE* m_file;
};

const char* QuickSlotKind(uint32_t flags) {
    if (flags & 0x10) return "\t(Weapon)";
    if (flags & 0x08) return "\t(Item)";
    if (flags & 0x40) return "\t(Power)";
    if (flags & 0x20) return "\t(Skill)";
    return "";
}

const CZPH_CharBase* ShownCharacter(const CZPH_RegistryEntry* handle) {
    const bool character = handle && (handle->kind == CZPH_RegistryEntry::kPlayerCharacter ||
                                       handle->kind == CZPH_RegistryEntry::kNonPlayerCharacter);
    const CHandle* shown = character ? static_cast<const CHandle*>(handle->object) : nullptr;
    return shown ? shown->character : nullptr;
}

std::string LocalTime(const char* format, time_t when) {
    tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

} // namespace

void CMVL_Game::DeleteBugReportFiles() {
    for (const char* name : {kScreenshotFile, kMessageFile, kStatFile}) plat::DeleteFileA(name);
}

void CMVL_Game::OpenBugReportWindow() {
    if (m_bugReportMail.IsBusy()) {
        ShowSystemText(kTextMailBusy);
        return;
    }
    const CGUIObject* window = m_uiEvent.FindObject(kBugReportWindow);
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
        const std::vector<uint8_t> frame = renderer ? renderer->CaptureScreen(&width, &height) : std::vector<uint8_t>{};
        int32_t attached = 0;
        if (!frame.empty() && frame.size() >= size_t{width} * height * 4) {
            std::vector<uint8_t> rgb(size_t{width} * height * 3);
            for (size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
                rgb[j] = frame[i + 2];
                rgb[j + 1] = frame[i + 1];
                rgb[j + 2] = frame[i];
            }
            const int32_t level = m_data.m_bugReport.imageQuality;
            const int32_t quality = level >= 0 && level <= 3 ? kJpegQualities[level] : kDefaultJpegQuality;
            attached = JpegWriteRGB(kScreenshotFile, rgb.data(), width, height, 1, quality) == 1 ? 1 : 0;
        }
        SendBugReportMail(attached);
        return 1;
    }

    char16_t units[kAddressUnits + 1];
    const int32_t count = m_uiEvent.GetObjectText(kAddressBox, 0, units, kAddressUnits + 1);
    if (count <= 0 || !IsBugReportAddress(units, static_cast<size_t>(count))) {
        ShowSystemText(kTextBadAddress);
        return 0;
    }
    m_data.m_bugReport.email.assign(units, units + count);
    DeleteBugReportFiles();
    WriteBugMessageFile(kMessageFile);
    WriteBugStatFile(kStatFile);
    const int32_t screenshot = m_uiEvent.GetCheckBox(kScreenshotBox);
    m_uiEvent.ShowBugReportWindow(0, 0);
    // The screenshot waits for a later frame, drawn without the window.
    if (screenshot) m_events.Post(kEventBugReport, 0, 0, 0);
    else SendBugReportMail(0);
    return 1;
}

void CMVL_Game::WriteBugMessageFile(const char* name) {
    std::vector<uint8_t> bytes;
    if (m_data.m_bugReport.englishOnly) {
        char text[kEnglishTextBytes + 1] = {};
        m_uiEvent.GetObjectTextA(kReportTextBox, 0, text, sizeof text);
        const size_t length = std::strlen(text);
        if (length == 0) return;
        bytes.assign(text, text + length);
    } else {
        char16_t text[kWideTextUnits];
        const int32_t count = m_uiEvent.GetObjectText(kReportTextBox, 0, text, kWideTextUnits);
        bytes = {0xFF, 0xFE};
        for (int32_t i = 0; i < count; ++i) {
            bytes.push_back(static_cast<uint8_t>(text[i] & 0xFF));
            bytes.push_back(static_cast<uint8_t>(text[i] >> 8));
        }
        bytes.insert(bytes.end(), {0, 0});
    }
    if (std::FILE* file = std::fopen(name, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

// The own character's statistics, inventory, equipment, slots, stances, skills, powers, scene and model
// come with the entity messages; until the client holds them their lines show 0 and the lists are empty.
void CMVL_Game::WriteBugStatFile(const char* name) {
    std::FILE* file = std::fopen(name, "wb");
    if (!file) return;
    StatWriter out(file);
    const MVL_CharacterRecord& own = m_data.m_own.record;
    out.Line("CHAR STAT FILE FOR BUG REPORT, CHARID= %u (%X)", own.id, own.id);
    out.Blank();
    for (const char* label : {"Level", "XP", "Faction String", "Status String"}) out.Line("%s :\t%u", label, 0u);
    for (const char* label : {"HP", "CP", "AR/DR", "Physical Damage", "Fire Damage", "Cold Damage", "Poison Damage",
                              "Lightning Damage", "Current Stance/WeaponSlot"})
        out.Line("%s :\t%u / %u", label, 0u, 0u);
    out.Line("Resistances (F/C/Po/L/Py) :\t%d / %d / %d / %d / %d", 0, 0, 0, 0, 0);
    for (const char* label : {"Strength", "Agility", "Constitution", "Mind", "Perception"})
        out.Line("%s :\t%u / %u", label, 0u, 0u);
    out.Line("Attribute Points :\t%u", 0u);
    out.Blank(2);

    out.Line("CHAR INV [format SLOT / ITEM DEC:HEX / QUANTITY / FLAGS]");
    out.Blank();
    out.Line("Gold/Stash :\t%u / %u", 0u, 0u);
    out.Line("Weight :\t%u / %u", 0u, 0u);
    out.Line("Mouse :\t%.10u:%.8X / %u / %.8X", 0u, 0u, 0u, 0u);
    out.Line("Inventory :");
    for (uint32_t slot = 1; slot <= kInventorySlots; ++slot) out.ItemSlot(static_cast<int32_t>(slot), 0, 0, 0);
    for (int32_t ring = 1; ring <= 2; ++ring) out.Line("Ring %d :\t%.10u:%.8X", ring, 0u, 0u);
    for (const char* label : {"Bracer", "Footwear", "Amulet", "Shoulder Pads", "Armour", "Mask", "Weapon"})
        out.Line("%s :\t%.10u:%.8X", label, 0u, 0u);
    out.Line("Action Slots :");
    for (uint32_t slot = 1; slot <= kActionSlots; ++slot) out.ItemSlot(static_cast<int32_t>(slot), 0, 0, 0);
    out.Line("Quick Slots :");
    for (uint32_t slot = 1; slot <= kQuickSlots; ++slot)
        out.ItemSlot(static_cast<int32_t>(slot), 0, 0, 0, QuickSlotKind(0));
    out.Blank(2);

    for (const char* list : {"STANCES", "SKILLS", "POWERS"}) {
        out.Line("CHAR %s", list);
        out.Blank();
        const char* points = list[1] == 'T' ? "Stance" : list[1] == 'K' ? "Skill" : "Power";
        out.Line("%s Points :\t%u", points, 0u);
        out.Blank(2);
    }

    out.Line("CHAR PARTY");
    out.Blank();
    for (const MVL_PartyMember& member : m_data.m_own.party.members) {
        if (member.id == 0) break;
        out.Line("Char ID :\t%u (%.8X)", member.id, member.id);
        out.Line("\tHP / CP :\t%u%% / %u%%", member.hpGauge, member.chiGauge);
        out.Line("Effect Flags :\t%.8X %.8X", member.effectBits[0], member.effectBits[1]);
    }
    out.Blank(2);

    out.Line("SURROUNDING ENVIRONMENT");
    out.Blank();
    out.Line("SceneID :\t%u", 0u);
    out.Line("ModelID :\t%u (%.8X)", 0u, 0u);
    out.Line("Position :\tx=%5.2f y=%5.2f z=%5.2f", own.x, own.y, own.z);
    const auto entity = [&](const MVL_EntityRecord& record, const char* title, bool dump) {
        out.Line("%s :\t%u (%.8X)", title, record.id, record.id);
        const bool loaded = record.engineHandle != nullptr;
        out.Line("\tModelID :\t%u (%.8X)%s", 0u, 0u, loaded ? "\t(model is loaded)" : "\t(model is not loaded)");
        out.Line("\tLabel :\t%u", record.label);
        if (loaded) {
            Vector3 position(0.0f, 0.0f, 0.0f);
            GetEntityPosition(position, record.engineHandle);
            out.Line("\tPosition :\tx=%5.2f y=%5.2f z=%5.2f", position.x, position.y, position.z);
            const CZPH_CharBase* character = ShownCharacter(record.engineHandle);
            if (dump && character && (record.kind == 1 || record.kind == 2)) character->DumpDebugInfo(out.File());
        }
        out.Blank();
    };
    m_data.FirstCharacter();
    while (const MVL_CharacterRecord* character = m_data.NextCharacter()) entity(*character, "PC or NPC ID", true);
    m_data.FirstGameObject();
    while (const MVL_EntityRecord* object = m_data.NextGameObject()) entity(*object, "Game Object ID", false);
    std::fclose(file);
}

void CMVL_Game::SendBugReportMail(int32_t attached) {
    const uint32_t id = OwnId();
    const time_t now = std::time(nullptr);
    const uint32_t seconds = static_cast<uint32_t>(now);
    char subject[320];
    std::snprintf(subject, sizeof subject, "Bug Report Session ID %.8X %.8X , Client V. %s", id, seconds, m_versionText);
    const MVL_BugReportSettings& settings = m_data.m_bugReport;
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

    if (attached) m_bugReportMail.AddAttachment(kScreenshotFile);
    m_bugReportMail.AddAttachment(kMessageFile);
    m_bugReportMail.AddAttachment(kStatFile);
    for (const char* log : kLogFiles) m_bugReportMail.AddAttachment(log);

    if (m_bugReportMail.Send(1) == 1) {
        ShowSystemText(kTextMailStarted);
        RequestBugReport(id, seconds);
    } else {
        ShowSystemText(kTextMailNotStarted);
        m_bugReportMail.Reset();
    }
}
