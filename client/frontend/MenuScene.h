#pragma once
#include "Engine/core/MathLib.h"
#include "platform/core/Result.h"
#include "renderer/BitmapFont.h"

#include <cstdint>

class CGUIEventHandler;
class CMVL_Game;
class CZPH_ConsoleView;
class CZPH_Renderer;

// What the menu scene asks of the application that owns it: the engine's device objects released before
// and made again after a device reset, and the console view while the console is open.
class CMVL_MenuSceneOwner {
public:
    virtual ~CMVL_MenuSceneOwner() = default;
    virtual void OnDeviceLost() = 0;
    virtual void OnDeviceRestored() = 0;
    // Null while the console is closed.
    virtual CZPH_ConsoleView* OpenConsoleView() = 0;
};

// The front end's own frame while no world is loaded: a cleared back buffer, the GUI and the console, at
// most one frame per 21 ms unless a redraw is forced; resets the device after a loss. Also measures text
// in its small bitmap font.
class CMVL_MenuScene {
public:
    static constexpr uint32_t kFrameInterval = 21;   // ms between frames drawn at their own pace

    CMVL_MenuScene() = default;
    virtual ~CMVL_MenuScene();                       // gives the font's page and shader back
    CMVL_MenuScene(const CMVL_MenuScene&) = delete;
    CMVL_MenuScene& operator=(const CMVL_MenuScene&) = delete;

    void SetOwner(CMVL_MenuSceneOwner* owner) { m_owner = owner; }
    void SetRenderer(CZPH_Renderer* renderer) { m_renderer = renderer; }
    void SetGUI(CGUIEventHandler* gui) { m_gui = gui; }
    // The front end whose pictures, previews and line-up the menu screens draw under the GUI.
    void SetGame(CMVL_Game* game) { m_game = game; }
    void SetViewMatrix(const Matrix4& view) { m_view = view; }

    // "iarial.fnt" with the page "iarial.tga" and the user shader "TEXT.USH", through the renderer.
    plat::HRESULT LoadFont();
    // The sum of the glyph advances of the text's bytes and the font's line height; 0 for a null text.
    int32_t GetTextWidth(const char* text, int32_t* width, int32_t* height) const;

    // Called by the main loop on every pass while not in a world: a frame once the owner is set.
    void Update();
    // One front-end frame, when its time has come.
    void Render();
    // The six line-up places from the first shown figure: the selected one opaque, the others at half, each
    // turned to the face point; on the current layer after the line-up's background picture.
    void DrawLineUp(int32_t& layer);
    // The next frame is drawn whatever the time.
    void ForceRedraw() { m_redrawCount = 1; }
    uint8_t RedrawCount() const { return m_redrawCount; }
    const Matrix4& ViewMatrix() const { return m_view; }

private:
    // The screens' pictures and 3D figures on layers from 0; the layers used.
    int32_t DrawLayers();

    CMVL_MenuSceneOwner* m_owner = nullptr;
    CZPH_Renderer* m_renderer = nullptr;
    CZPH_Font m_font;
    CGUIEventHandler* m_gui = nullptr;
    CMVL_Game* m_game = nullptr;
    Matrix4 m_view{true};
    uint32_t m_lastDrawTime = 0;                     // timeGetTime of the last drawn frame
    uint8_t m_redrawCount = 0;
};
