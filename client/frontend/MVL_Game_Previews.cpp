/*
 * Builds and edits the 3D figures shown on the front-end menus. BuildCreationPreview loads a
 * character from a packed appearance word. Both the character-list preview and the creation
 * preview use it. The Cycle editors rewrite one bit field of the creation appearance with
 * WithField, then rebuild the preview from the new word. The line-up loads one figure per place;
 * rotation or a ray picked through a screen point selects one, and TakeLineUpFigure packs its
 * parts into the creation appearance. PlaceMenuCamera sets the menu scene's view from a camera row
 * chosen by character type and screen width.
 */
#include "client/app/MVL_Game.h"

#include "Engine/core/Geometry.h"
#include "Engine/engine/Engine.h"
#include "platform/core/Clock.h"
#include "renderer/RenderMatrices.h"
#include "renderer/Renderer.h"

#include <cstring>

using plat::FAILED;
using Manager = CZPH_CharacterManager;

namespace {

constexpr int32_t kIdleAction = 0, kPickedAction = 3, kLeftAction = 5;
constexpr int32_t kNoStartTime = -1;
// Only a screen exactly this wide takes the second camera column; any other width takes the first.
constexpr int32_t kWideScreen = 1024;
constexpr float kPickLength = 10000.0f;
constexpr float kNoRotation[3] = {0.0f, 0.0f, 0.0f};

// Seconds from the platform tick, used for the creation preview and line-up; the list preview uses
// EngineTime instead.
float Now() { return static_cast<float>(plat::GetTickCount()) / 1000.0f; }

Vector3 ToVector(const MVL_Vec3& v) { return Vector3{v.x, v.y, v.z}; }

// Replaces bits [shift, shift+bits) and cuts value to that width, e.g. WithField(0xFFFFFFFF, 24,
// 3, 2): mask 0x07000000, cleared word 0xF8FFFFFF, result 0xFAFFFFFF.
uint32_t WithField(uint32_t word, uint32_t shift, uint32_t bits, uint32_t value) {
    const uint32_t mask = ((1u << bits) - 1u) << shift;
    return (word & ~mask) | ((value << shift) & mask);
}

// The next or previous of n values, wrapping at both ends.
uint32_t Step(uint32_t value, uint32_t n, int32_t forward) {
    // With n = 4: forward from 3 gives 0, back from 0 gives 3, and back from an out-of-range 5
    // also gives 3; an empty range gives 0.
    if (n == 0) return 0;
    if (forward) return value + 1 >= n ? 0 : value + 1;
    return value == 0 || value > n ? n - 1 : value - 1;
}

// Item n of a type's item list hung on the slot; items outside the list attach nothing.
void AttachItem(CZPH_CharBase& character, const CZPH_ItemTypeList& items, uint32_t n, int32_t slot) {
    // n is one-based, so 0 means an empty slot and item n is entry n-1; an entry with an empty
    // mesh name attaches nothing.
    const ItemType* item = n > 0 ? items.Entry(n - 1) : nullptr;
    if (!item || item->mesh[0] == '\0') return;
    character.AttachMesh(item->mesh, item->attach, slot, item->scale, item->offset, kNoRotation, nullptr);
}

// Both hand slots are detached first so a zero half clears its slot; e.g. 0x00030001 hangs item 1
// low and item 3 high.
void AttachHandItems(CZPH_CharBase& character, const CZPH_ItemTypeList& items, uint32_t handSlots) {
    character.DetachSlot(CMVL_Game::kHandSlotLow);
    character.DetachSlot(CMVL_Game::kHandSlotHigh);
    AttachItem(character, items, handSlots & 0xFFFFu, CMVL_Game::kHandSlotLow);
    AttachItem(character, items, handSlots >> 16, CMVL_Game::kHandSlotHigh);
}

} // namespace

// ---- previews -------------------------------------------------------------------------------------------

std::unique_ptr<CZPH_CharWithAttachments> CMVL_Game::BuildCreationPreview(uint32_t appearance) {
    // Returns null without an engine, for an unknown type, or when the body, head, animation set,
    // setup data or action list fails to load. The unique_ptr then frees the half-built character.
    CZPH_Engine* engine = Engine();
    if (!engine) return nullptr;
    Manager& manager = engine->Characters();
    const uint32_t type = Manager::Type(appearance);
    const PCType* files = manager.Entry(type);
    if (!files) return nullptr;
    auto pc = std::make_unique<CZPH_CharWithAttachments>();
    pc->SetServices(engine, engine->MeshManager(), engine->VFXManager(), engine->EventReceiver());
    // The body index picks both the body mesh and its setup file.
    const uint32_t body = Manager::BodyIndex(appearance);
    const char* bodyFile = manager.GetBodyFile(type, body);
    const char* headFile = manager.GetHeadFile(type, Manager::HeadIndex(appearance));
    const char* hairFile = manager.GetHairFile(type, Manager::HairIndex(appearance));
    const char* setupFile = manager.GetSetupFile(type, body);
    if (!bodyFile || FAILED(pc->LoadModel(bodyFile))) return nullptr;
    if (!headFile || FAILED(pc->LoadHead(headFile))) return nullptr;
    // A hair that does not load leaves the preview bald.
    if (hairFile && !FAILED(pc->LoadHair(hairFile)) && pc->Hair)
        pc->Hair->SelectSkin(static_cast<int32_t>(Manager::HairSkin(appearance)));
    if (FAILED(pc->LoadAnimSet(files->animation))) return nullptr;
    if (!setupFile || FAILED(pc->LoadAnimData(setupFile))) return nullptr;
    if (FAILED(pc->LoadActionList(files->actionList, files->animList))) return nullptr;
    // Skins are chosen only after every part has loaded; the head is optional here.
    if (pc->Head) pc->Head->SelectSkin(static_cast<int32_t>(Manager::HeadSkin(appearance)));
    pc->Model->SelectSkin(static_cast<int32_t>(Manager::BodySkin(appearance)));
    pc->SetWorldMatrix(Matrix4(true));
    return pc;
}

void CMVL_Game::ReleaseCharacterPreview() {
    m_listPreview.reset();
    m_listPreviewAppearance = 0;
}

void CMVL_Game::BuildCharacterPreview() {
    // Compared as signed against rowCount. An out-of-range row or the new-character row returns
    // before the release, so the old preview stays.
    if (static_cast<int32_t>(m_chosenRow) >= m_frontEnd.rowCount || m_chosenRow == m_newCharacterRow) return;
    ReleaseCharacterPreview();
    const MVL_CharacterRow& row = m_frontEnd.rows[m_chosenRow];
    m_listPreview = BuildCreationPreview(row.appearance);
    // On failure the appearance stays 0, which PlaceMenuCamera treats as no preview.
    if (!m_listPreview) return;
    CZPH_CharWithAttachments& pc = *m_listPreview;
    pc.SetMode(static_cast<int32_t>(row.pose), kNoStartTime);
    const CZPH_ItemTypeList& items = Engine()->Characters().ItemList(Manager::Type(row.appearance));
    AttachHandItems(pc, items, row.handSlots);
    // Equipment slots are one-based, stored at slot-1. The hand slots come from handSlots instead,
    // and a zero entry leaves its slot untouched.
    for (uint32_t slot = 1; slot <= MVL_CharacterRow::kEquipmentSlots; ++slot) {
        if (slot == kHandSlotLow || slot == kHandSlotHigh) continue;
        const uint32_t item = row.equipment[slot - 1];
        if (item == 0) continue;
        pc.DetachSlot(static_cast<int32_t>(slot));
        AttachItem(pc, items, item, static_cast<int32_t>(slot));
    }
    m_listPreviewAppearance = row.appearance;
    // Posed once here so the first draw shows the idle action rather than the bind pose.
    const float now = EngineTime();
    pc.PlayAction(kIdleAction, now, 0);
    pc.Update(now, 1);
}

void CMVL_Game::RebuildCreationPreview() {
    if (!m_creation) return;
    // The old preview is freed before the new one loads, so two are never alive at once.
    m_creation->preview.reset();
    // May leave the preview null; RefreshPreviewPose then returns and nothing is drawn.
    m_creation->preview = BuildCreationPreview(m_creation->appearance);
    RefreshPreviewPose();
}

void CMVL_Game::RefreshPreviewPose() {
    // Rehangs the hand items from the creation record, sets the pose, starts the idle action and
    // updates once.
    if (!m_creation || !m_creation->preview) return;
    CZPH_CharWithAttachments& pc = *m_creation->preview;
    const float now = Now();
    AttachHandItems(pc, Engine()->Characters().ItemList(Manager::Type(m_creation->appearance)), m_creation->handSlots);
    pc.SetMode(static_cast<int32_t>(m_creation->pose), kNoStartTime);
    pc.PlayAction(kIdleAction, now, 0);
    pc.Update(now, 1);
}

// ---- appearance editor ----------------------------------------------------------------------------------

void CMVL_Game::CycleHair(int32_t forward) {
    if (!m_creation || !m_creation->preview) return;
    const uint32_t word = m_creation->appearance;
    const uint32_t type = Manager::Type(word);
    const Manager& manager = Engine()->Characters();
    // Entry is dereferenced unchecked; a preview exists only when BuildCreationPreview found an
    // entry for this type.
    const uint32_t n = static_cast<uint32_t>(manager.Entry(type)->hair.size());
    // E.g. with 3 hairs, index 2 forward gives 0.
    const uint32_t hair = Step(Manager::HairIndex(word), n, forward);
    // The new hair tried on a character of its own first: one that does not load changes nothing.
    CZPH_CharWithAttachments trial;
    trial.SetServices(Engine(), Engine()->MeshManager(), Engine()->VFXManager(), Engine()->EventReceiver());
    const char* file = manager.GetHairFile(type, hair);
    const bool loaded = file && !FAILED(trial.LoadHair(file)) && trial.Hair;
    // Index 0 is taken even when its file does not load; any other index that fails leaves the
    // appearance untouched.
    if (!loaded && hair != 0) return;
    uint32_t colour = Manager::HairSkin(word);
    // The colour drops to 0 when the hair is 0, did not load, or has too few skin sets, e.g.
    // colour 4 on a hair with 3 sets.
    if (hair == 0 || !loaded || static_cast<uint32_t>(trial.Hair->SetCount()) <= colour) colour = 0;
    // Hair index in bits 27-31, hair colour in bits 24-26.
    m_creation->appearance = WithField(WithField(word, 27, 5, hair), 24, 3, colour);
    RebuildCreationPreview();
}

void CMVL_Game::CycleHairColour(int32_t forward) {
    if (!m_creation || !m_creation->preview || !m_creation->preview->Hair) return;
    // The count of colours comes from the hair now on the preview.
    const uint32_t m = static_cast<uint32_t>(m_creation->preview->Hair->SetCount());
    if (m == 0) return;
    m_creation->appearance =
        WithField(m_creation->appearance, 24, 3, Step(Manager::HairSkin(m_creation->appearance), m, forward));
    RebuildCreationPreview();
}

void CMVL_Game::CycleFace(int32_t forward) {
    if (!m_creation || !m_creation->preview || !m_creation->preview->Head) return;
    const uint32_t word = m_creation->appearance;
    const uint32_t type = Manager::Type(word);
    const Manager& manager = Engine()->Characters();
    const uint32_t n = static_cast<uint32_t>(manager.Entry(type)->head.size());
    const uint32_t m = static_cast<uint32_t>(m_creation->preview->Head->SetCount());
    // Forward runs through the current head's skin sets, then moves to the next head at set 0.
    // Backward runs down the sets, then moves to the previous head at its last set.
    uint32_t head = Manager::HeadIndex(word), set = Manager::HeadSkin(word);
    if (forward) {
        if (set + 1 < m) {
            ++set;
        } else {
            set = 0;
            head = Step(head, n, 1);
        }
    } else if (set > 0) {
        --set;
    } else {
        head = Step(head, n, 0);
        // Only the backward move needs the new head loaded, to learn its set count: head 2 set 0
        // backward gives head 1, and 3 sets there gives set 2.
        CZPH_CharWithAttachments trial;
        trial.SetServices(Engine(), Engine()->MeshManager(), Engine()->VFXManager(), Engine()->EventReceiver());
        const char* file = manager.GetHeadFile(type, head);
        // A previous head that fails to load changes nothing.
        if (!file || FAILED(trial.LoadHead(file)) || !trial.Head) return;
        const int32_t sets = trial.Head->SetCount();
        set = sets > 0 ? static_cast<uint32_t>(sets - 1) : 0;
    }
    // Head index in bits 4-8, head skin in bits 9-13.
    m_creation->appearance = WithField(WithField(word, 4, 5, head), 9, 5, set);
    RebuildCreationPreview();
}

void CMVL_Game::CycleBodySkin(int32_t forward) {
    if (!m_creation || !m_creation->preview || !m_creation->preview->Model) return;
    const uint32_t m = static_cast<uint32_t>(m_creation->preview->Model->SetCount());
    if (m == 0) return;
    m_creation->appearance =
        WithField(m_creation->appearance, 19, 5, Step(Manager::BodySkin(m_creation->appearance), m, forward));
    RebuildCreationPreview();
}

// ---- line-up ----------------------------------------------------------------------------------------------

void CMVL_Game::BuildLineUp() {
    if (!m_creation) return;
    CZPH_Engine* engine = Engine();
    const float now = Now();
    for (uint32_t place = 0; place < MVL_CreationRecord::kFigures; ++place) {
        std::unique_ptr<CZPH_CharBase>& figure = m_creation->figures[place];
        // Reset first so a failed load leaves the place empty rather than showing the old figure.
        figure.reset();
        const int32_t index = m_data.m_pcGenView.models[place].listId;
        // A figure index past the list leaves the place empty.
        const NPCType* files = engine && index >= 0 ? engine->Characters().NPCTypes().Entry(static_cast<uint32_t>(index))
                                                    : nullptr;
        if (!files) continue;
        auto character = std::make_unique<CZPH_CharBase>();
        character->SetServices(engine, engine->MeshManager(), engine->VFXManager(), engine->EventReceiver());
        if (FAILED(character->LoadModel(files->model)) || FAILED(character->LoadAnimSet(files->animation)) ||
            FAILED(character->LoadAnimData(files->vad)) ||
            FAILED(character->LoadActionList(files->actionList, files->animList)))
            continue;
        character->Reset();
        character->PlayAction(kIdleAction, now, 0);
        figure = std::move(character);
    }
    // No selection, and the shown window starts at the first figure.
    m_creation->selectedFigure = -1;
    m_creation->firstShownFigure = 0;
    ShowMenuBackground(CMVL_UIEvent::kStateLineup);
}

namespace {

void SelectFigure(MVL_CreationRecord& record, int32_t selected) {
    const int32_t before = record.selectedFigure;
    record.selectedFigure = selected;
    // Keeps the selection inside the kLineUpPlaces shown places: with first shown 0, selecting
    // place kLineUpPlaces scrolls first shown to 1.
    if (selected >= record.firstShownFigure + CMVL_Game::kLineUpPlaces)
        record.firstShownFigure = selected - (CMVL_Game::kLineUpPlaces - 1);
    if (selected < record.firstShownFigure) record.firstShownFigure = selected;
    const float now = Now();
    if (CZPH_CharBase* figure = record.figures[selected].get()) figure->PlayAction(kPickedAction, now, 0);
    // The previous figure plays the left action only when the selection really moved.
    if (before >= 0 && before != selected && record.figures[before])
        record.figures[before]->PlayAction(kLeftAction, now, 0);
}

} // namespace

void CMVL_Game::RotateLineUp(int32_t forward) {
    if (!m_creation) return;
    constexpr int32_t kLast = static_cast<int32_t>(MVL_CreationRecord::kFigures) - 1;
    const int32_t s = m_creation->selectedFigure;
    // Forward from no selection or the last figure gives 0; backward from no selection or 0 gives
    // kLast.
    const int32_t next = forward ? (s < 0 || s >= kLast ? 0 : s + 1) : (s <= 0 ? kLast : s - 1);
    SelectFigure(*m_creation, next);
}

void CMVL_Game::PickLineUpFigure(int32_t x, int32_t y) {
    CZPH_Renderer* renderer = Engine() ? Engine()->Renderer() : nullptr;
    if (!m_creation || !renderer) return;
    CZPH_RenderStateCache& states = renderer->StateCache();
    const Matrix4 p = FromD3D(states.Projection(states.ProjectionLevel()));
    const Matrix4& m = renderer->ViewInverse();
    int32_t width = 0, height = 0;
    GetScreenSize(width, height);
    if (width <= 0 || height <= 0) return;
    // Screen x mapped to -1..1 and divided by the projection's x scale gives the view-space
    // direction at depth 1; the screen centre gives 0.
    const float vx = (2.0f * static_cast<float>(x) / static_cast<float>(width) - 1.0f) / p.m[0][0];
    // Negated because screen y grows downward while view y grows upward.
    const float vy = -(2.0f * static_cast<float>(y) / static_cast<float>(height) - 1.0f) / p.m[1][1];
    Vector3 d;
    // Rows of the inverse view rotate the direction into world space; the translation row gives
    // the ray origin.
    d.x = vx * m.m[0][0] + vy * m.m[1][0] + m.m[2][0];
    d.y = vx * m.m[0][1] + vy * m.m[1][1] + m.m[2][1];
    d.z = vx * m.m[0][2] + vy * m.m[1][2] + m.m[2][2];
    const Vector3 origin{m.m[3][0], m.m[3][1], m.m[3][2]};
    // The ray is cut to a segment kPickLength long for the box test.
    const Vector3 end{origin.x + kPickLength * d.x, origin.y + kPickLength * d.y, origin.z + kPickLength * d.z};
    for (int32_t i = 0; i < kLineUpPlaces; ++i) {
        // Same wrapped window of shown places that DrawLineUp draws.
        const int32_t b = (m_creation->firstShownFigure + i) % static_cast<int32_t>(MVL_CreationRecord::kFigures);
        CZPH_CharBase* figure = m_creation->figures[b].get();
        // The selected figure is skipped, so clicking it changes nothing.
        if (!figure || b == m_creation->selectedFigure) continue;
        const CZPH_CharBox& box = figure->GetBoundingBox();
        const Vector3& at = figure->Position;
        // The box is the figure's centre offset plus or minus its size, moved by the figure's
        // position.
        const Vector3 low{at.x + box.centre[0] - box.size[0], at.y + box.centre[1] - box.size[1],
                          at.z + box.centre[2] - box.size[2]};
        const Vector3 high{at.x + box.centre[0] + box.size[0], at.y + box.centre[1] + box.size[1],
                           at.z + box.centre[2] + box.size[2]};
        Vector3 hit;
        // The first hit in shown order wins, not the nearest.
        if (ClipSegmentToBox(low, high, origin, end, hit)) {
            SelectFigure(*m_creation, b);
            return;
        }
    }
}

uint32_t CMVL_Game::LineUpAppearance(int32_t place) const {
    const MVL_CharWindowViews& parts = m_data.m_charWindowViews;
    const uint32_t type = static_cast<uint32_t>(m_data.m_pcGenView.models[place].actualModelId);
    auto field = [](int32_t value) { return static_cast<uint32_t>(value); };
    // Type in bits 0-3, head model 4-8, head texture 9-13, body model 14-18, body texture 19-23,
    // hair texture 24-26, hair model 27-31; each part is masked to its width.
    return (type & 0xF) | (field(parts.headModel[place]) & 0x1F) << 4 | (field(parts.headTexture[place]) & 0x1F) << 9 |
           (field(parts.bodyModel[place]) & 0x1F) << 14 | (field(parts.bodyTexture[place]) & 0x1F) << 19 |
           (field(parts.hairTexture[place]) & 0x7) << 24 | (field(parts.hairModel[place]) & 0x1F) << 27;
}

void CMVL_Game::TakeLineUpFigure() {
    // Needs a selected figure; it then opens page 1 with the normal camera view and builds the
    // preview.
    if (!m_creation || m_creation->selectedFigure < 0) return;
    m_creation->appearance = LineUpAppearance(m_creation->selectedFigure);
    SetCreationPage(1);
    ShowCreationDescription();
    PlaceMenuCamera(0, 0);
    RebuildCreationPreview();
}

// ---- camera -------------------------------------------------------------------------------------------

void CMVL_Game::PlaceMenuCamera(int32_t toggle, int32_t view) {
    // Toggling flips between views 0 and 1 and ignores view, e.g. a stored 0 becomes 1.
    const int32_t chosen = toggle ? 1 - m_menuCameraView : view;
    const uint32_t state = m_uiEvent.State().uiState;
    uint32_t type = 0;
    // In the creation and looks states the type comes from the creation record, otherwise from the
    // list preview, and with neither it is 0.
    if (state == CMVL_UIEvent::kStateCreation || state == CMVL_UIEvent::kStateLooks)
        type = m_creation ? Manager::Type(m_creation->appearance) : 0;
    else if (m_listPreview)
        type = Manager::Type(m_listPreviewAppearance);
    int32_t width = 0, height = 0;
    GetScreenSize(width, height);
    const MVL_CharWindowCamera& row = m_data.m_charWindowViews.cameras[type][width == kWideScreen ? 1 : 0];
    const Vector3 eye = ToVector(chosen ? row.zoomCameraPos : row.cameraPos);
    const Vector3 target = ToVector(chosen ? row.zoomCameraTarget : row.cameraTarget);
    Matrix4 matrix(true);
    BuildLookAtMatrix(matrix, eye, target, Vector3{0.0f, 1.0f, 0.0f});
    m_menuScene.SetViewMatrix(matrix);
    // Stored so the next toggle flips from this view.
    m_menuCameraView = chosen;
}
