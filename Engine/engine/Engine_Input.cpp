/*
 * Turns mouse and keyboard events into picking, console toggling and camera turns. In mode 0 the
 * follow camera turns by the cursor's movement since the last event. In mode 1 the free camera
 * turns by the cursor's offset from the client centre, and the cursor is put back there.
 * SetFreeCamera seeds the free camera's matrix and position from the follow camera, so a free mode
 * must be entered through it before TurnFreeCamera's matrix means anything.
 */
#include "Engine/engine/Engine.h"

#include "platform/window/Input.h"
#include "platform/window/Window.h"

namespace {

constexpr float kTurnPerPixel = 0.01f;

// The client area's centre, and the cursor put on it.
plat::POINT CentreCursor(plat::HWND window) {
    plat::RECT client{};
    plat::GetClientRect(window, &client);
    plat::POINT centre{client.right / 2, client.bottom / 2};
    plat::POINT screen = centre;
    plat::ClientToScreen(window, &screen);
    plat::SetCursorPos(screen.x, screen.y);
    return centre;
}

} // namespace

void CZPH_Engine::OnMouseDown(CZPH_InputListener*, uint32_t) {
    CZPH_RegistryEntry* picked = nullptr;
    m_registry.PickAtCursor(picked);
}

// The whole character code decides, so a unit whose low byte is a tilde or grave accent (U+4E60) stays
// text; the console line holds 8-bit characters only.
void CZPH_Engine::OnChar(CZPH_InputListener*, uint32_t character) {
    if (character == '~' || character == '`') {
        // Each tilde or grave steps the mode 2 → 1 → 0 → 2, and only mode 2 feeds typed characters
        // to the console.
        m_consoleMode = m_consoleMode == 0 ? 2 : m_consoleMode - 1;
        return;
    }
    if (m_consoleMode == 2 && character <= 0x7F) m_console.OnChar(static_cast<char>(character), 1);
}

void CZPH_Engine::OnMouseMove(CZPH_InputListener*, int32_t x, int32_t y) {
    if (m_freeCameraMode == 0) {
        // Turns are 0.01 per pixel: moving 50 pixels right turns yaw by -0.5, and moving 20 pixels
        // down pitches by +0.2.
        m_camera.AddPitch(static_cast<float>(y - m_lastMouseY) * kTurnPerPixel);
        m_camera.AddYaw(static_cast<float>(m_lastMouseX - x) * kTurnPerPixel);
        m_lastMouseX = x;
        m_lastMouseY = y;
        return;
    }
    if (m_freeCameraMode != 1) return;
    plat::RECT client{};
    plat::GetClientRect(m_device.window, &client);
    const int32_t cx = client.right / 2, cy = client.bottom / 2;
    m_lastMouseX = cx;
    m_lastMouseY = cy;
    // A move onto the centre, as after recentring, turns nothing.
    if (x == cx && y == cy) return;
    TurnFreeCamera(static_cast<float>(cy - y) * kTurnPerPixel, static_cast<float>(cx - x) * kTurnPerPixel, 0.0f);
    CentreCursor(m_device.window);
}

void CZPH_Engine::TurnFreeCamera(float pitch, float yaw, float roll) {
    // Translation is cleared so the products turn only the orientation. Pitch and roll multiply
    // before the current matrix and yaw after it, and then the stored position is put back.
    m_freeCamera.m[3][0] = m_freeCamera.m[3][1] = m_freeCamera.m[3][2] = 0.0f;
    Matrix4 turn, yawTurn, step;
    turn.RotationEuler(pitch, 0.0f, roll);
    yawTurn.RotationY(yaw);
    MatrixMultiply(step, turn, m_freeCamera);
    MatrixMultiply(m_freeCamera, step, yawTurn);
    m_freeCamera.m[3][0] = m_freeCameraPosition.x;
    m_freeCamera.m[3][1] = m_freeCameraPosition.y;
    m_freeCamera.m[3][2] = m_freeCameraPosition.z;
}

void CZPH_Engine::SetFreeCamera(int32_t mode) {
    if (mode == m_freeCameraMode) return;
    // Any request for another mode while a free mode is on switches back to 0, so going from mode
    // 1 to mode 2 takes two calls.
    if (m_freeCameraMode != 0) {
        m_freeCameraMode = 0;
        return;
    }
    m_freeCamera = m_camera.WorldMatrix();
    m_freeCamera.ToEulerVector(m_freeCameraAngles);
    const Vector3 position{m_freeCamera.m[3][0], m_freeCamera.m[3][1], m_freeCamera.m[3][2]};
    // The matrix is rebuilt from its Euler angles and the position is copied back, so the free
    // camera starts where the follow camera stands.
    m_freeCamera.RotationEuler(m_freeCameraAngles.x, m_freeCameraAngles.y, m_freeCameraAngles.z);
    m_freeCameraPosition = position;
    m_freeCamera.m[3][0] = position.x;
    m_freeCamera.m[3][1] = position.y;
    m_freeCamera.m[3][2] = position.z;
    CentreCursor(m_device.window);
    m_freeCameraMode = mode;
}

void CZPH_Engine::SetCameraOrbitMode(int32_t on) {
    if ((on != 0) != ((m_camera.Flags() & CZPH_Camera::kOrbit) != 0)) m_camera.SetOrbitMode(on);
}
