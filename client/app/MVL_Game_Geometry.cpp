/*
 * Converts between world and screen space and answers position, distance and visibility questions
 * about registry entries. SetScreenView stores the camera's view and projection, builds their
 * product for WorldToScreen and refreshes the frustum used by IsEntityInView, so those two give
 * current answers only after it runs. TakeScreenSize fills the sizes from the renderer's back
 * buffer. An entry is read either as a character (player or non-player kind) or as a placed game
 * object; entries of other kinds leave the output values as they were.
 */
#include "client/app/GeometryMath.h"
#include "client/app/MVL_Game.h"

#include "Engine/character/CharHandle.h"
#include "Engine/engine/RegistryEntry.h"
#include "Engine/world/GameObjects.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>

namespace {

// The character a handle of kind 2 or 3 shows; null for other kinds.
CZPH_CharBase* CharacterOf(const CZPH_RegistryEntry& handle) {
    if (handle.kind != CZPH_RegistryEntry::kPlayerCharacter && handle.kind != CZPH_RegistryEntry::kNonPlayerCharacter)
        return nullptr;
    // The entry's object is taken as a character handle; a null object yields null.
    const auto* character = static_cast<const CHandle*>(handle.object);
    return character ? character->character : nullptr;
}

// The placed model of a game object's handle (kind 0); null for other kinds.
const CZPH_ModelEntity* GameObjectOf(const CZPH_RegistryEntry& handle) {
    if (handle.kind != CZPH_RegistryEntry::kGameObject || !handle.gameObject) return nullptr;
    return handle.gameObject->object;
}

// Matrices keep their translation in the fourth row, matching the row-vector products below.
Vector3 TranslationOf(const Matrix4& m) { return Vector3(m.m[3][0], m.m[3][1], m.m[3][2]); }

} // namespace

float GetHeadingFromMatrix(const Matrix4& m) {
    // When m[1][1] is negative, both third-row terms are negated before atan2, which turns the
    // result by half a turn; a third row of (0, y, 1) with positive m[1][1] gives 0.
    const float sign = m.m[1][1] < 0.0f ? -1.0f : 1.0f;
    return std::atan2(-(sign * m.m[2][0]), sign * m.m[2][2]);
}

// Examples: 7.0 gives 0.7168; -1.0 stays -1.0 after fmod and then becomes 5.2832. Exactly 2π is
// returned as it is, because only larger values are reduced. NaN or infinity gives 0.
float WrapAngle(float radians) {
    constexpr float kTwoPi = 6.2831855f;
    if (!std::isfinite(radians)) return 0.0f;
    if (radians > kTwoPi) return std::fmod(radians, kTwoPi);
    if (radians < 0.0f) {
        radians = std::fmod(radians, kTwoPi);
        if (radians < 0.0f) radians += kTwoPi;
    }
    return radians;
}

void CMVL_Game::WorldToScreen(const Vector3& point, int32_t& sx, int32_t& sy) const {
    // The position transform written out (no w division): this runs for every label and text each frame.
    const float (&m)[4][4] = m_viewProjection.m;
    const float px = point.x * m[0][0] + point.y * m[1][0] + point.z * m[2][0] + m[3][0];
    const float py = point.x * m[0][1] + point.y * m[1][1] + point.z * m[2][1] + m[3][1];
    // The absolute depth, floored at kNearScreenDepth, keeps the divisions finite; a point behind
    // the camera projects as if mirrored in front of it.
    const float pz = std::fabs(point.x * m[0][2] + point.y * m[1][2] + point.z * m[2][2] + m[3][2]);
    const float depth = pz < kNearScreenDepth ? kNearScreenDepth : pz;
    const float x = px / depth;
    const float y = py / depth;
    // Maps -1..1 onto 0..width and flips Y so that +1 is the top row; for example, x = 0 lands at
    // width / 2.
    sx = static_cast<int32_t>((x + 1.0f) * 0.5f * static_cast<float>(m_screenView.backBufferWidth));
    sy = static_cast<int32_t>((0.5f - y * 0.5f) * static_cast<float>(m_screenView.backBufferHeight));
}

void CMVL_Game::ScreenToWorldRay(int32_t x, int32_t y, Vector3& origin, Vector3& direction) const {
    const Matrix4& p = m_screenView.projection;
    Matrix4 inverse;
    m_screenView.view.Inverse(inverse);
    // The pixel is taken to -1..1 and divided by the projection's X and Y scale, giving a
    // view-space direction at depth 1; Y is negated because screen rows grow downwards. Example:
    // the centre pixel gives (0, 0, 1).
    const Vector3 d((2.0f * static_cast<float>(x) / static_cast<float>(m_screenView.screenWidth) - 1.0f) / p.m[0][0],
                    -((2.0f * static_cast<float>(y) / static_cast<float>(m_screenView.screenHeight) - 1.0f) / p.m[1][1]),
                    1.0f);
    // The inverse view's fourth row is the camera position; clearing that row afterwards lets the
    // same matrix rotate the direction without moving it.
    origin = Vector3(inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]);
    inverse.m[3][0] = inverse.m[3][1] = inverse.m[3][2] = 0.0f;
    Vector3TransformPoint(direction, inverse, d);
    direction.Normalize();
}

void CMVL_Game::TakeScreenSize() {
    CZPH_Renderer& renderer = m_engineObject.RendererObject();
    // Without a device, the sizes keep their last values.
    if (!renderer.Device()) return;
    const plat::D3DSURFACE_DESC& backBuffer = renderer.BackBufferDesc();
    // The screen size and the back-buffer size are set equal here.
    m_screenView.backBufferWidth = m_screenView.screenWidth = static_cast<int32_t>(backBuffer.Width);
    m_screenView.backBufferHeight = m_screenView.screenHeight = static_cast<int32_t>(backBuffer.Height);
}

void CMVL_Game::OnDeviceReset() { TakeScreenSize(); }

void CMVL_Game::FollowWindowSize(int32_t width, int32_t height) {
    CZPH_Renderer& renderer = m_engineObject.RendererObject();
    // A full-screen device keeps its mode; a minimised window (no area) keeps the last size.
    if (!m_running || !renderer.Device() || !renderer.Settings().windowed || width <= 0 || height <= 0) return;
    // Only a size that differs from the stored one leads to a resize.
    if (width == m_screenView.screenWidth && height == m_screenView.screenHeight) return;
    m_engineObject.Resize(width, height);
}

void CMVL_Game::SetScreenView(const ScreenView& view) {
    m_screenView = view;
    MatrixMultiply(m_viewProjection, view.view, view.projection);
    m_viewFrustum.Update(view.view, view.projection);
}

Vector3& CMVL_Game::GetAvatarPosition(Vector3& out) const {
    // Read from the game's own character record, not from the scene's model.
    const MVL_CharacterRecord& own = m_data.m_own.record;
    out = Vector3(own.x, own.y, own.z);
    return out;
}

Vector3& CMVL_Game::GetEntityPosition(Vector3& out, const CZPH_RegistryEntry* handle) const {
    // A null entry gives the origin; an entry of neither character nor game-object kind leaves out
    // as the caller set it.
    if (!handle) {
        out = Vector3(0.0f, 0.0f, 0.0f);
    } else if (const CZPH_CharBase* character = CharacterOf(*handle)) {
        out = character->Position;
    } else if (const CZPH_ModelEntity* object = GameObjectOf(*handle)) {
        out = TranslationOf(object->world);
    }
    return out;
}

void CMVL_Game::GetEntityMatrix(const CZPH_RegistryEntry* handle, Vector3& position, Matrix4& matrix) const {
    if (!handle) return;
    if (const CZPH_ModelEntity* object = GameObjectOf(*handle)) {
        matrix = object->world;
        position = TranslationOf(matrix);
        return;
    }
    const CZPH_CharBase* character = CharacterOf(*handle);
    if (!character) return;
    // The character's matrix already carries its position: the translation is set, not added a second time.
    matrix = character->Matrix;
    position = character->Position;
    matrix.m[3][0] = position.x;
    matrix.m[3][1] = position.y;
    matrix.m[3][2] = position.z;
}

// Worked: with the avatar at (0, 0, 0) and the entity at (3, 4, 0), squared == 1 gives 25 and any
// other value gives 5. A null entry gives 0, and an entry of another kind is measured to the
// origin.
float CMVL_Game::GetDistanceToEntity(const CZPH_RegistryEntry* handle, int32_t squared) const {
    if (!handle) return 0.0f;
    Vector3 own, entity(0.0f, 0.0f, 0.0f);
    GetAvatarPosition(own);
    GetEntityPosition(entity, handle);
    const float dx = entity.x - own.x, dy = entity.y - own.y, dz = entity.z - own.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    return squared == 1 ? d2 : std::sqrt(d2);
}

int32_t CMVL_Game::IsEntityInView(const CZPH_RegistryEntry* handle) const {
    if (!handle) return 0;
    if (const CZPH_ModelEntity* object = GameObjectOf(*handle))
        return m_viewFrustum.TestSphere(object->centre, object->radius);
    CZPH_CharBase* character = CharacterOf(*handle);
    if (!character) return 0;
    // The box of the current mode, not the one stored when the character last moved.
    character->GetBoundingBox();
    const CZPH_CharBox box = character->GetWorldBoundingBox();
    // The largest of the box's three sizes serves as the sphere radius.
    const float radius = std::max({box.size[0], box.size[1], box.size[2]});
    return m_viewFrustum.TestSphere(Vector3(box.centre[0], box.centre[1], box.centre[2]), radius);
}

void CMVL_Game::GetScreenSize(int32_t& width, int32_t& height) const {
    width = m_screenView.screenWidth;
    height = m_screenView.screenHeight;
}

uint32_t CMVL_Game::GetMountFlags(uint32_t type) {
    // Only the low byte selects the flags: for example, type 0x102 reads as 2 and gives 264, and
    // any low byte outside 1 to 5 gives 0.
    switch (type & 0xFF) {
    case 1: return 64;
    case 2: return 264;
    case 3: return 136;
    case 4: return 272;
    case 5: return 144;
    default: return 0;
    }
}
