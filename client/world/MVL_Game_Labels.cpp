/*
 * Keeps name labels, minimap markers, floating texts, the selected target's markers and the HUD
 * gauges in step with the game's character and object records. UpdateCharacterMarkers sets each
 * character's minimap marker and engine skip flag by target range, then hands labels to
 * UpdateCharacterLabel, which takes UI label slots lazily, fills their text once and places them
 * over the box that GetEntityBox gives; UpdateObjectLabels does the same for game objects. A slot
 * of -1 means none is held, and FreeSlot returns a slot when a record leaves range, view or
 * filter. DrawFloatingTexts, DrawTargetMarkers and UpdateHUDGauges draw or refresh per call. The
 * floating-text font draws only once it has a renderer, which InitTargetMarkers gives it.
 */
#include "client/app/MVL_Game.h"

#include "Engine/character/CharHandle.h"
#include "Engine/core/ColorArgb.h"
#include "Engine/engine/Engine.h"
#include "Engine/engine/RegistryEntry.h"
#include "Engine/scene/ModelEntity.h"
#include "Engine/scene/SceneEntity.h"
#include "Engine/world/GameObjects.h"
#include "platform/core/Clock.h"
#include "renderer/BitmapFont.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cstdio>

namespace {

// Bits of the label filter m_filterMasks[2]: players, non-players, flagged records, same clan as
// the friendly mask, other clan.
constexpr uint32_t kShowPlayers = 0x01, kShowNonPlayers = 0x02, kShowFlagged = 0x04, kShowFriendly = 0x08,
                   kShowHostile = 0x10;
// Bits of a character record's flags; the two marker bits choose the minimap marker variant.
constexpr uint32_t kRecordFlagged = 0x01, kRecordMarkerA = 0x1000, kRecordMarkerB = 0x2000;
constexpr uint32_t kMarkerPlayer = 1, kMarkerNonPlayer = 4, kMarkerA = 0x20, kMarkerB = 0x40;
constexpr uint8_t kKindPlayer = 1;
constexpr float kLabelRaise = 20.0f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// MatchesClanMask maps factions 55001 to 55006 onto mask bits 1 to 6.
constexpr uint32_t kFirstClanMark = 55000, kClanMarks = 6;
constexpr uint16_t kFloatingTextFlags = 6;
constexpr uint8_t kLightKind = 3;
constexpr int32_t kFloatingTextLift = 50;
constexpr float kMarkerGrowth = 1.1f, kMarkerLift = 0.05f;
constexpr uint32_t kHpText = 60, kChiText = 61, kExpText = 62, kHpGauge = 56, kChiGauge = 57, kExpGauge = 58;
constexpr int32_t kLowHealth = 33, kBlinkSpan = 250;

// Only player and non-player character entries hold a CHandle; any other kind, or no entry, gives
// null, so one test covers both "is a character" and "has a handle".
CHandle* HandleOf(const CZPH_RegistryEntry* entry) {
    if (!entry || (entry->kind != CZPH_RegistryEntry::kPlayerCharacter &&
                   entry->kind != CZPH_RegistryEntry::kNonPlayerCharacter))
        return nullptr;
    return static_cast<CHandle*>(entry->object);
}

// The model of a game-object entry, or null for any other kind, a missing entry or a missing game
// object.
CZPH_ModelEntity* ModelOf(const CZPH_RegistryEntry* entry) {
    if (!entry || entry->kind != CZPH_RegistryEntry::kGameObject || !entry->gameObject) return nullptr;
    return entry->gameObject->object;
}

// Squared, so it is compared against the squared ranges without a square root.
float DistanceSq(const Vector3& a, float x, float y, float z) {
    const float dx = x - a.x, dy = y - a.y, dz = z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

// Within label range of the own position and in the view frustum. The distance first: it is cheaper than the
// frustum test and rules out more.
bool ModelInSight(const CZPH_ModelEntity& model, const Vector3& own, const CZPH_Frustum& frustum) {
    // Row 3 of the world matrix is its translation, the model's placed position, as elsewhere in
    // this file.
    const float* place = model.world.m[3];
    return DistanceSq(own, place[0], place[1], place[2]) <= CMVL_Game::kLabelRangeSq &&
           frustum.TestSphere(model.centre, model.radius);
}

// Most records hold no slot: those skip the call.
void FreeSlot(CMVL_UIEvent& ui, int32_t& slot) {
    if (slot >= 0) ui.FreeLabel(slot);
    // Resetting to -1 makes the next label update allocate a fresh slot.
    slot = -1;
}

// Percent of a maximum in 64 bits: values above 42,949,672 would overflow 32; no maximum gives 0.
int32_t Percent(uint64_t value, uint64_t maximum) {
    // Truncates: 150 of 200 gives 15000 / 200 = 75, and 199 of 200 gives 99.
    return maximum == 0 ? 0 : static_cast<int32_t>(value * 100 / maximum);
}

} // namespace

bool CMVL_Game::MatchesClanMask(const MVL_CharacterRecord& record, uint32_t mask) {
    const uint32_t clan = record.faction;
    // Example: faction 55003 reads bit 3 of the mask; 55000 itself, 0 or any faction outside the
    // range reads bit 0.
    if (clan > kFirstClanMark && clan <= kFirstClanMark + kClanMarks) return (mask >> (clan - kFirstClanMark)) & 1;
    return mask & 1;
}

// The box of a character or game object in its own space, the matrix moved to the box's centre.
bool CMVL_Game::GetEntityBox(const CZPH_RegistryEntry* entry, Vector3& half, Matrix4& matrix) const {
    Vector3 position;
    if (const CHandle* handle = HandleOf(entry)) {
        if (!handle->character) return false;
        // Asked afresh: the stored box is only refreshed when the character moves, and one standing still
        // since it was made would keep the empty box of its construction.
        const CZPH_CharBox& box = handle->character->GetBoundingBox();
        GetEntityMatrix(entry, position, matrix);
        half = Vector3(box.size[0], box.size[1], box.size[2]);
        // A character's box centre is added to the translation row as it stands.
        for (int32_t i = 0; i < 3; ++i) matrix.m[3][i] += box.centre[i];
        return true;
    }
    if (CZPH_ModelEntity* model = ModelOf(entry)) {
        Vector3 centre;
        model->GetBoundingBox(centre, half);
        GetEntityMatrix(entry, position, matrix);
        Matrix4 offset(true);
        offset.m[3][0] = centre.x;
        offset.m[3][1] = centre.y;
        offset.m[3][2] = centre.z;
        // A model's centre offset goes in as a translation matrix combined with the entity matrix.
        MatrixMultiply(matrix, offset, matrix);
        return true;
    }
    // Neither a character with a body nor a game object: callers then place nothing.
    return false;
}

// ---- labels and markers ------------------------------------------------------------------------------------

void CMVL_Game::UpdateCharacterMarkers(MVL_CharacterRecord& record, const Vector3& own) {
    // Two ranges: the target range drives the skip flag and minimap marker, and the label range
    // with the view test and filter drives the labels.
    const float d = DistanceSq(own, record.x, record.y, record.z);
    CHandle* handle = HandleOf(record.engineHandle);
    if (d > kTargetRangeSq) {
        if (handle) handle->entity.flags |= kEntitySkip;
        m_miniMap.RemoveMarker(record.id);
    } else {
        if (handle) handle->entity.flags &= ~kEntitySkip;
        uint32_t flags = kMarkerNonPlayer;
        if (record.kind == kKindPlayer) {
            flags = kMarkerPlayer;
            // Marker A wins when both record bits are set.
            if (record.flags & kRecordMarkerA) flags |= kMarkerA;
            else if (record.flags & kRecordMarkerB) flags |= kMarkerB;
        }
        m_miniMap.SetMarker(record.id, MVL_Vec3{record.x, record.y, record.z}, flags);
    }
    // Slot 2 is the label filter and slot 1 the friendly clan mask read below.
    const uint32_t mask = m_data.m_filterMasks[2];
    const bool target = record.id == SelectedTarget();
    // A zero filter hides every label except the selected target's.
    if ((mask != 0 || target) && d <= kLabelRangeSq && IsEntityInView(record.engineHandle)) {
        const uint32_t friendly = m_data.m_filterMasks[1];
        const bool matches = MatchesClanMask(record, friendly);
        int32_t show = 0;
        // Order of choice: the target, or a clan match with its friendly or hostile bit, always
        // shows; flagged records then follow only the flagged bit, so a filter of kShowPlayers
        // alone hides a flagged player; the rest follow the player or non-player bit.
        if (target || (matches && (mask & kShowFriendly)) || (!matches && (mask & kShowHostile)))
            show = 1;
        else if (record.flags & kRecordFlagged)
            show = (mask & kShowFlagged) != 0;
        else
            show = (mask & (record.kind == kKindPlayer ? kShowPlayers : kShowNonPlayers)) != 0;
        UpdateCharacterLabel(record, show);
    } else {
        FreeSlot(m_uiEvent, record.labelSlot);
        FreeSlot(m_uiEvent, record.secondLabelSlot);
    }
}

void CMVL_Game::UpdateCharacterLabel(MVL_CharacterRecord& record, int32_t show) {
    CMVL_UIEvent& ui = m_uiEvent;
    if (!show) {
        FreeSlot(ui, record.labelSlot);
        FreeSlot(ui, record.secondLabelSlot);
        return;
    }
    // If RecordCharacter fails, slots already held are kept but not placed this call.
    if (!RecordCharacter(record)) return;
    const uint32_t colour = RelationColour(record);
    // Text and colour are written only when the slot is allocated, so a later name or relation
    // change shows only after the slot is freed and taken again.
    if (record.labelSlot < 0 && (record.labelSlot = ui.AllocLabel()) >= 0)
        ui.SetLabelText(record.labelSlot, record.displayName, static_cast<int32_t>(record.displayNameLength), colour, 0);
    // The second line is the faction text with its clan logo, else the guild name; while the name
    // is unknown the slot stays -1, so each call asks again.
    if (record.secondLabelSlot < 0) {
        if (record.faction != 0) {
            char16_t text[CMVL_TextTable::kTextCapacity];
            const int32_t n = FormatInto(record.faction, text);
            // An empty formatted text takes no slot.
            if (n > 0 && (record.secondLabelSlot = ui.AllocLabel()) >= 0)
                ui.SetLabelText(record.secondLabelSlot, text, n, colour,
                                static_cast<int32_t>(GetClanLogoFor(record.faction)));
        } else if (record.guildId != 0) {
            if (const MVL_NameRecord* name = m_data.FindGuildName(record.guildId, kGuildName)) {
                if ((record.secondLabelSlot = ui.AllocLabel()) >= 0)
                    ui.SetLabelText(record.secondLabelSlot, name->name, static_cast<int32_t>(name->length), colour, 0);
            } else {
                RequestGuildName(record.guildId);
            }
        }
    }
    Vector3 half;
    Matrix4 matrix(true);
    if (!GetEntityBox(record.engineHandle, half, matrix)) return;
    // With no second line the name sits at kLabelRaise; with one, the second line takes that raise
    // and the name sits below it at 0.
    const bool plain = record.faction == 0 && record.guildId == 0;
    ui.PlaceLabel(record.labelSlot, 1, half, matrix, plain ? kLabelRaise : 0.0f);
    ui.PlaceLabel(record.secondLabelSlot, 1, half, matrix, kLabelRaise);
}

void CMVL_Game::UpdateObjectLabels() {
    // Objects follow only the flagged bit of the filter; the selected target is checked whatever
    // the filter.
    const bool shown = (m_data.m_filterMasks[2] & kShowFlagged) != 0;
    const uint32_t target = SelectedTarget();
    Vector3 own;
    GetAvatarPosition(own);
    // Resets the cursor that NextGameObject walks; it must come before the loop.
    m_data.FirstGameObject();
    while (MVL_EntityRecord* r = m_data.NextGameObject()) {
        // A record without an engine handle is skipped outright, so a slot it holds is neither
        // placed nor freed.
        if (!r->engineHandle) continue;
        bool show = false;
        if (shown || r->id == target) {
            // The placed model read directly: the own position is the frame's, not looked up per object.
            if (const CZPH_ModelEntity* model = ModelOf(r->engineHandle))
                show = ModelInSight(*model, own, m_viewFrustum);
            else
                show = GetDistanceToEntity(r->engineHandle, 1) <= kLabelRangeSq && IsEntityInView(r->engineHandle);
        }
        UpdateObjectLabel(*r, show ? 1 : 0);
    }
}

void CMVL_Game::UpdateObjectLabel(MVL_EntityRecord& record, int32_t show) {
    CMVL_UIEvent& ui = m_uiEvent;
    if (!show) {
        FreeSlot(ui, record.labelSlot);
        return;
    }
    if (record.labelSlot < 0) {
        record.labelSlot = ui.AllocLabel();
        // No free slot: nothing is placed, and the next call tries again.
        if (record.labelSlot < 0) return;
        // Object labels are always white and, as for characters, written only at allocation.
        ui.SetLabelText(record.labelSlot, record.displayName, static_cast<int32_t>(record.displayNameLength), kWhite, 0);
    }
    Vector3 half;
    Matrix4 matrix(true);
    if (GetEntityBox(record.engineHandle, half, matrix)) ui.PlaceLabel(record.labelSlot, 1, half, matrix, kLabelRaise);
}

// ---- render hook -------------------------------------------------------------------------------------------

void CMVL_Game::DrawFloatingTexts() {
    CZPH_Font& font = m_floatingTextFont;
    const uint32_t now = plat::GetTickCount();
    const MVL_CharacterRecord& own = m_data.m_own.record;
    for (m_data.RewindFloatingTexts(); MVL_FloatingText* entry = m_data.NextFloatingText();) {
        // Elapsed time, so the tick count's wrap does not matter; a text without a lifetime goes at once.
        const uint32_t span = entry->endTick - entry->startTick;
        const int32_t elapsed = static_cast<int32_t>(now - entry->startTick);
        // Example: start 1000, end 3000 gives span 2000; at tick 2500 elapsed 1500 keeps it, at
        // 3001 elapsed 2001 removes it. A span of 2^31 or more reads negative and is removed too.
        if (static_cast<int32_t>(span) <= 0 || (elapsed >= 0 && static_cast<uint32_t>(elapsed) > span)) {
            m_data.RemoveFloatingText(entry);
            continue;
        }
        // A text whose start lies ahead is kept but not drawn yet.
        if (elapsed < 0) continue;
        const MVL_EntityRecord* entity = entry->entity;
        const CZPH_CharBase* body = nullptr;
        if (entity == &own) {
            body = AvatarCharacter();
        } else if (entity) {
            const CHandle* handle = HandleOf(entity->engineHandle);
            const bool fading = entity->recordType == kRecordCharacter &&
                                static_cast<const MVL_CharacterRecord*>(entity)->removing;
            if (!handle || !handle->character || fading) {
                // A character gone or being removed drops all its texts by id, this one included.
                m_data.RemoveFloatingTexts(entity->id);
                continue;
            }
            if (!IsEntityInView(entity->engineHandle)) continue;
            body = handle->character;
        }
        // A text with no entity is not drawn and stays until it expires.
        if (!body) continue;
        const CZPH_CharBox box = body->GetWorldBoundingBox();
        // Anchored above the world box: its centre raised by its y size.
        const Vector3 anchor(box.centre[0], box.centre[1] + box.size[1], box.centre[2]);
        int32_t sx = 0, sy = 0;
        WorldToScreen(anchor, sx, sy);
        // f runs from 1 at the start to 0 at the end: span 2000, elapsed 500 gives 0.75, and the
        // text has risen a quarter of kFloatingTextRise.
        const float f = static_cast<float>(span - static_cast<uint32_t>(elapsed)) / static_cast<float>(span);
        const int32_t x = sx + entry->xOffset;
        const int32_t y = sy - static_cast<int32_t>((1.0f - f) * kFloatingTextRise) - kFloatingTextLift + entry->yOffset;
        // Texts whose point falls outside 0 to the screen width or height are skipped, not
        // clipped.
        if (x < 0 || y < 0 || x > m_screenView.screenWidth || y > m_screenView.screenHeight) continue;
        // f fills the first, alpha, component so texts fade with age; the own character's lean
        // blue, others' red, and kind-3 hits are paler.
        const bool light = entry->hitKind == kLightKind;
        ColorArgb colour;
        if (entity == &own)
            colour.Set(f, light ? 0.5f : 0.0f, light ? 0.75f : 0.5f, 1.0f);
        else
            colour.Set(f, 1.0f, light ? 0.5f : 0.0f, light ? 0.5f : 0.0f);
        if (font.Renderer()) font.DrawText(x, y, entry->text, colour.value, kFloatingTextFlags);
    }
}

void CMVL_Game::DrawTargetMarkers() {
    const MVL_EntityRecord* record = SelectedTarget() ? m_data.FindEntity(SelectedTarget()) : nullptr;
    CZPH_Engine* engine = Engine();
    if (!record || !engine) return;
    Vector3 half;
    Matrix4 matrix(true);
    if (!GetEntityBox(record->engineHandle, half, matrix)) return;
    // The box's height as its size gives it, the same value the floating texts rise by.
    const float height = half.y;
    const float least = m_data.m_interface.MinRecticleSize;
    // Example: half.x 0.4 grows to 0.44, and a MinRecticleSize of 0.5 lifts it to 0.5.
    half = Vector3(std::max(half.x * kMarkerGrowth, least), std::max(half.y * kMarkerGrowth, least),
                   std::max(half.z * kMarkerGrowth, least));
    // The lift uses the ungrown height: half.y 2 raises the marker 0.1.
    matrix.m[3][1] += kMarkerLift * height;
    const Matrix4 view = engine->RendererObject().ViewMatrix();
    m_targetArrow.Place(half, matrix);
    m_targetArrow.Draw(view);
    // The arrow animates only on frames where a target is drawn.
    m_targetArrow.Animate(engine->Timer().Step());
    if (record->recordType != kRecordCharacter) return;
    const auto& character = static_cast<const MVL_CharacterRecord&>(*record);
    // The health bar needs a character record that passes RecordCharacter, is not being removed
    // and is not flagged.
    if (!RecordCharacter(character) || character.removing || (character.flags & kRecordFlagged)) return;
    m_targetHealthBar.Place(half, matrix);
    m_targetHealthBar.Draw(view);
}

// ---- HUD ---------------------------------------------------------------------------------------------------

void CMVL_Game::UpdateHUDGauges(int32_t animate) {
    const MVL_OwnData& own = m_data.m_own.data;
    const int32_t hp = Percent(own.hitPoints, own.maxHitPoints);
    const int32_t chi = Percent(own.chiPoints, own.maxChiPoints);
    // levelGauge is shown as a percent as it stands.
    const int32_t exp = own.levelGauge;
    CMVL_UIEvent& ui = m_uiEvent;
    const struct {
        uint32_t box;
        const char* format;
        int32_t value;
    } texts[] = {{kHpText, "HP: %d%%", hp}, {kChiText, "Chi: %d%%", chi}, {kExpText, "Exp: %d%%", exp}};
    for (const auto& t : texts) {
        char text[32];
        const int32_t n = std::snprintf(text, sizeof text, t.format, t.value);
        ui.SetObjectTextA(t.box, 0, text, n, CMVL_UIEvent::kKeepColour, 1, 0, 1);
    }

    MVL_TargetingState& t = m_targeting;
    const uint32_t now = plat::GetTickCount();
    // At 33% or less the gauge blinks every (hp + 33) * 250 / 66 ticks: 250 at 33%, 125 at 0%, so
    // faster as health falls.
    if (hp <= kLowHealth) {
        if (!t.hpBlinking) {
            t.hpBlinking = true;
            // Blinking starts from the shown state with the timer running.
            t.hpGaugeShown = true;
            t.hpToggleTick = now;
        } else if (now - t.hpToggleTick > static_cast<uint32_t>((hp + kLowHealth) * kBlinkSpan / 66)) {
            t.hpGaugeShown = !t.hpGaugeShown;
            ui.SetObjectShown(kHpGauge, t.hpGaugeShown);
            t.hpToggleTick = now;
        }
    } else if (t.hpBlinking) {
        t.hpBlinking = false;
        t.hpGaugeShown = true;
        // Leaving low health always leaves the gauge visible.
        ui.SetObjectShown(kHpGauge, 1);
    }

    const struct {
        uint32_t id;
        int32_t value;
    } gauges[] = {{kHpGauge, hp}, {kChiGauge, chi}, {kExpGauge, exp}};
    for (const auto& g : gauges) {
        const int32_t current = ui.GetGaugeValue(g.id, 0);
        // A negative read skips that gauge.
        if (current < 0) continue;
        int32_t next = g.value;
        // Animated, each call moves a gauge one point toward its value; otherwise it jumps there.
        if (animate) next = current < g.value ? current + 1 : current > g.value ? current - 1 : current;
        if (next != current) ui.SetGaugeValue(g.id, 0, next);
    }
}

// ---- start-up ----------------------------------------------------------------------------------------------

int32_t CMVL_Game::InitTargetMarkers(CZPH_Renderer* renderer) {
    // Returns 0 only when the health bar fails to load; the arrow's result is not checked. The
    // font is given its renderer after that check, so a failure leaves floating texts undrawn.
    const MVL_SystemSettings& s = m_data.m_settings;
    const MVL_InterfaceSettings& i = m_data.m_interface;
    m_targetArrow.Init(renderer, i.SelectionRecticleTexture.c_str());
    m_targetArrow.SetScaled(s.ScaleRecticle != 0);
    // A size of 0 or less keeps the arrow's own size; the same holds for the bar length below.
    if (s.RecticleSize > 0) m_targetArrow.SetSize(static_cast<float>(s.RecticleSize));
    if (!m_targetHealthBar.Init(renderer, i.HealthBarIndicatorTexture.c_str())) return 0;
    m_floatingTextFont.SetRenderer(renderer);
    m_floatingTextFont.Load("iarial.fnt", "iarial.tga", "Text.ush");
    m_targetHealthBar.SetOrientation(s.IndicatorPosition);
    m_targetHealthBar.SetAlignment(s.IndicatorAlignment);
    if (s.IndicatorLength > 0) m_targetHealthBar.SetLength(static_cast<float>(s.IndicatorLength));
    return 1;
}
