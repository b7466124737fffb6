/*
 * Writes a running line report of the client to a file, printing only what changed since it was
 * last printed. Each OnFrame call does four things in order: it saves any screenshot owed by a
 * state change of the previous call, reports a new UI state, walks the root's windows for
 * position, check box and text changes, and, in the world, reports characters, the target and item
 * slots. The maps of last printed values are what suppress repeats. A state change empties the
 * window, check and text maps so that the next walk prints every shown window and box again. The
 * figures printed with a picture are those measured at the end of the previous call.
 */
#include "client/program/RunReport.h"

#include "client/app/MVL_Game.h"
#include "client/frontend/MenuScene.h"
#include "client/frontend/UIEvent.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/Engine.h"
#include "Engine/engine/RegistryEntry.h"
#include "gui/GUIButton.h"
#include "gui/GUIObject.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// A character's reprint needs a move of at least this many pixels on one axis, or a changed state.
constexpr int32_t kMovedPixels = 3;
// The depth is never taken below this, so a point at the camera plane is not divided by zero.
constexpr float kLeastDepth = 0.001f;

// The text as one report line: ASCII kept, anything else a question mark.
std::string Printable(const std::u16string& text) {
    std::string out;
    // Only 0x20 to 0x7E pass. A tab, a line break or an accented letter each become one '?'.
    for (char16_t c : text) out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    return out;
}

CGUITextBox* TextBoxOf(CGUIObject& object) {
    // A scroll text box is reported through the text box inside it. For any other non-text object
    // the result is null.
    if (auto* list = dynamic_cast<CGUIScrollTextBox*>(&object)) return &list->GetTextBox();
    return dynamic_cast<CGUITextBox*>(&object);
}

// Where the frame's camera draws the point, divided by its true depth: the game's WorldToScreen holds points
// nearer than its near depth still for labels, which would send a pointer beside a character close by. Like
// WorldToScreen, the depth is taken as it stands, so a point behind the camera is mirrored.
void DrawnAt(const CMVL_Game::ScreenView& view, const Vector3& point, int32_t& sx, int32_t& sy) {
    Matrix4 m;
    MatrixMultiply(m, view.view, view.projection);
    // Row-vector convention: the point is multiplied by view times projection, and only the x, y
    // and w columns are needed.
    const float px = point.x * m.m[0][0] + point.y * m.m[1][0] + point.z * m.m[2][0] + m.m[3][0];
    const float py = point.x * m.m[0][1] + point.y * m.m[1][1] + point.z * m.m[2][1] + m.m[3][1];
    const float pw = std::max(std::fabs(point.x * m.m[0][3] + point.y * m.m[1][3] + point.z * m.m[2][3] + m.m[3][3]),
                              kLeastDepth);
    // Maps -1..1 to 0..width. For example, px/pw = 0.5 on an 800-wide buffer gives (1.5)(0.5)(800)
    // = 600.
    sx = static_cast<int32_t>((px / pw + 1.0f) * 0.5f * static_cast<float>(view.backBufferWidth));
    // y is flipped: py/pw = 1 gives row 0, the top, and -1 gives the full height.
    sy = static_cast<int32_t>((0.5f - py / pw * 0.5f) * static_cast<float>(view.backBufferHeight));
}

} // namespace

// Every line is written and flushed to out, which must stay open for the report's life.
MVL_RunReport::MVL_RunReport(CMVL_Game& game, std::FILE* out) : m_game(game), m_out(out) {}

std::string MVL_RunReport::PictureName(uint32_t state) {
    switch (state) {
    case CMVL_UIEvent::kStateTitle: return "title_screen.bmp";
    case CMVL_UIEvent::kStateLogin: return "login_screen.bmp";
    case CMVL_UIEvent::kStateWorldList: return "world_list_screen.bmp";
    case CMVL_UIEvent::kStateCharacterList: return "character_screen.bmp";
    case CMVL_UIEvent::kStateCreation: return "creation_screen.bmp";
    case CMVL_UIEvent::kStateLineup: return "lineup_screen.bmp";
    case CMVL_UIEvent::kStateLooks: return "looks_screen.bmp";
    case CMVL_UIEvent::kStateWorld: return "world_screen.bmp";
    default: break;
    }
    char name[32];
    // States outside the list are named by their hex value. For example, 0x12 gives
    // ui_state_0012.bmp.
    std::snprintf(name, sizeof name, "ui_state_%04x.bmp", state);
    return name;
}

void MVL_RunReport::OnFrame() {
    if (m_pictureDue) {
        m_pictureDue = false;
        const std::string name = PictureName(m_reported);
        CZPH_Renderer* renderer = m_game.m_engineObject.Renderer();
        // A null renderer or a negative result from SaveScreenshot both count as not written. The
        // report line is printed either way.
        const bool written = renderer && renderer->SaveScreenshot(name.c_str()) >= 0;
        Print("picture " + name + (written ? "" : " not written"));
        // Figures are listed only in the world, since m_drawnNext is empty outside it.
        if (m_game.m_inWorld) {
            Print("figures " + std::to_string(m_drawnNext.size()));
            char line[64];
            for (const Figure& f : m_drawnNext) {
                std::snprintf(line, sizeof line, "figure 0x%08X %d %d", f.id, f.at.x, f.at.y);
                Print(line);
            }
        }
    }
    const uint32_t state = m_game.m_uiEvent.State().uiState;
    // State 0 is never reported, and a state equal to the last reported one prints nothing.
    if (state != m_reported && state != 0) ReportState(state);
    ReportWindows();
    if (m_game.m_inWorld) ReportWorld();
    // Measured now and printed with the next call's picture.
    m_drawnNext = m_game.m_inWorld ? FiguresInView() : std::vector<Figure>{};
}

void MVL_RunReport::ReportState(uint32_t state) {
    m_reported = state;
    std::string windows;
    if (CGUIObject* root = m_game.m_uiEvent.GetRoot()) {
        // Only the root's direct children that are shown are listed on the state line.
        root->GetChildList().ForEach([&](const CGUIObject* window) {
            if (window->IsShown()) windows += " " + std::to_string(window->GetEventId());
        });
    }
    char line[32];
    std::snprintf(line, sizeof line, "ui state 0x%04X windows", state);
    Print(line + windows);
    // Emptying these makes the walk that follows print every shown window, check box and text
    // afresh under the new state.
    m_windows.clear();
    m_checks.clear();
    m_texts.clear();
    // The menus draw at their own pace: the next frame is drawn whatever the time, so it shows this state.
    m_game.m_menuScene.ForceRedraw();
    // Taken on the next call, after the forced redraw has drawn this state.
    m_pictureDue = true;
}

void MVL_RunReport::ReportWindows() {
    CGUIObject* root = m_game.m_uiEvent.GetRoot();
    if (!root) return;
    root->GetChildList().ForEach([&](CGUIObject* window) {
        const uint32_t id = window->GetEventId();
        const auto seen = m_windows.find(id);
        // A hidden window is printed once, when it disappears, and only if it had been printed as
        // shown.
        if (!window->IsShown()) {
            if (seen == m_windows.end()) return;
            m_windows.erase(seen);
            Print("window " + std::to_string(id) + " hidden");
            return;
        }
        const GUIRect r = window->GetRect();
        // A window is printed when it first appears or when its place moves. A size change alone
        // prints nothing.
        if (seen == m_windows.end() || seen->second.x != r.x || seen->second.y != r.y) {
            m_windows[id] = {r.x, r.y};
            Print("window " + std::to_string(id) + " at " + std::to_string(r.x) + " " + std::to_string(r.y));
        }
        // The boxes of every shown window are checked on every call, not only when the window
        // moves.
        ReportBoxes(*window);
    });
}

void MVL_RunReport::ReportBoxes(CGUIObject& object) {
    const uint32_t id = object.GetEventId();
    if (const auto* box = dynamic_cast<const CGUICheckBox*>(&object)) {
        const auto seen = m_checks.find(id);
        // A check box prints when first seen and then only when its state flips.
        if (seen == m_checks.end() || seen->second != box->IsChecked()) {
            m_checks[id] = box->IsChecked();
            Print("checked " + std::to_string(id) + " " + std::to_string(box->IsChecked()));
        }
    } else if (CGUITextBox* box = TextBoxOf(object)) {
        // The drawn text, so that a password box shows its stars.
        const std::u16string text = box->CopyText();
        // The first visit finds an empty string here, so any text the box already holds counts as
        // grown and is printed whole.
        std::u16string& seen = m_texts[id];
        if (text != seen) {
            // Grown means the old text is a prefix of the new. For example, "ab\r\ncd" after
            // "ab\r\n" prints only "cd". Any other change reprints every line.
            const bool grown = text.compare(0, seen.size(), seen) == 0;
            size_t from = grown ? seen.size() : 0;
            // Lines are split at CRLF and empty lines are skipped. from jumps past the two
            // separator characters, and at the end it passes the size, which ends the loop.
            while (from < text.size()) {
                size_t end = text.find(u"\r\n", from);
                if (end == std::u16string::npos) end = text.size();
                if (end > from) Print("text " + std::to_string(id) + " " + Printable(text.substr(from, end - from)));
                from = end + 2;
            }
            seen = text;
        }
    }
    // Hidden children are skipped together with everything under them.
    object.GetChildList().ForEach([&](CGUIObject* child) {
        if (child->IsShown()) ReportBoxes(*child);
    });
}

void MVL_RunReport::ReportWorld() {
    CMVL_Data& data = m_game.m_data;
    // The data's character walk is restarted here and again in FiguresInView, so the two walks
    // must not be nested.
    data.FirstCharacter();
    while (const MVL_CharacterRecord* record = data.NextCharacter()) {
        const CZPH_RegistryEntry* handle = record->engineHandle;
        // Only player and non-player character entries are cast to a character handle. Any other
        // kind, or a handle without a character, is skipped.
        const bool character = handle && (handle->kind == CZPH_RegistryEntry::kPlayerCharacter ||
                                          handle->kind == CZPH_RegistryEntry::kNonPlayerCharacter);
        const auto* shown = character ? static_cast<const CHandle*>(handle->object) : nullptr;
        if (!shown || !shown->character) continue;
        const CZPH_CharBox box = shown->character->GetWorldBoundingBox();
        Place at;
        DrawnAt(m_game.GetScreenView(), Vector3(box.centre[0], box.centre[1], box.centre[2]), at.x, at.y);
        const auto seen = m_characters.find(record->id);
        // The stored place is the last printed one, so slow movement builds up until it reaches 3
        // pixels. For example, 100 to 102 stays silent and 103 prints.
        if (seen != m_characters.end() && seen->second.state == record->state &&
            std::abs(seen->second.at.x - at.x) < kMovedPixels && std::abs(seen->second.at.y - at.y) < kMovedPixels)
            continue;
        m_characters[record->id] = {record->state, at};
        Print("character " + std::to_string(record->id) + " state " + std::to_string(record->state) + " at " +
              std::to_string(at.x) + " " + std::to_string(at.y));
    }

    const uint32_t target = data.m_stateWords[CMVL_Data::kSelectedTarget];
    // A target of 0 means none is selected. Health reads -1 both then and when the target's record
    // cannot be found.
    const MVL_CharacterRecord* targeted = target ? data.FindCharacter(target) : nullptr;
    const int32_t health = targeted ? targeted->healthPercent : -1;
    if (target != m_target || health != m_targetHealth) {
        m_target = target;
        m_targetHealth = health;
        Print("target " + std::to_string(target) + " health " + std::to_string(health));
    }

    // Locations run from 1 up to kLocations - 1. A location with no slot reads as item 0, count 0.
    for (uint32_t loc = 1; loc < kLocations; ++loc) {
        const std::optional<MVL_SlotRef> slot = m_game.ItemSlot(loc);
        const std::pair<uint32_t, uint32_t> now{slot ? slot->item : 0u, slot ? slot->count : 0u};
        if (now == m_slots[loc]) continue;
        m_slots[loc] = now;
        Print("slot " + std::to_string(loc) + " item " + std::to_string(now.first) + " count " + std::to_string(now.second));
    }
}

void MVL_RunReport::Print(const std::string& line) {
    std::fprintf(m_out, "%s\n", line.c_str());
    // Each line is flushed at once, so the file is complete up to the last event even if the
    // program stops.
    std::fflush(m_out);
}

std::vector<MVL_RunReport::Figure> MVL_RunReport::FiguresInView() {
    std::vector<Figure> figures;
    const auto add = [&](uint32_t id, const CZPH_RegistryEntry* entry) {
        Vector3 half;
        Matrix4 box(true);
        // An entry that is null, out of view or has no box adds no figure. The box's translation
        // row gives the point that is projected.
        if (!entry || !m_game.IsEntityInView(entry) || !m_game.GetEntityBox(entry, half, box)) return;
        Figure f{id, {}};
        DrawnAt(m_game.GetScreenView(), Vector3(box.m[3][0], box.m[3][1], box.m[3][2]), f.at.x, f.at.y);
        figures.push_back(f);
    };
    // The own character is the engine's avatar, not a registry entry: an entry made for it lets the same
    // geometry functions measure it.
    const uint32_t own = m_game.m_data.m_own.record.id;
    if (CHandle* avatar = m_game.m_worldEntry.avatar) {
        // The entry lives on the stack only for the add call. Nothing keeps it afterwards.
        CZPH_RegistryEntry entry;
        entry.kind = CZPH_RegistryEntry::kPlayerCharacter;
        entry.object = avatar;
        add(own, &entry);
    }
    m_game.m_data.FirstCharacter();
    while (const MVL_CharacterRecord* record = m_game.m_data.NextCharacter())
        if (record->id != own) add(record->id, record->engineHandle);
    return figures;
}
