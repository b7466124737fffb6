#pragma once
#include "gui/GUIObject.h"
#include "gui/GUIProjectFile.h"

#include <cstdint>

// What buttons, check boxes and radio buttons report besides the base kinds, before the base event of the
// same press or release.
enum GUIButtonEventKind : int32_t {
    kGUIEventClicked = 6,
    kGUIEventReleasedOutside = 9,
    kGUIEventPressed = 10,
};

// A push button (type 1): shows its pressed coordinates while the left button is held on it and reports the
// press, then the click or the release outside. Also the arrows of scroll bars.
class CGUIButton : public CGUIObject {
public:
    static constexpr int32_t kTypeButton = 1;
    static constexpr int32_t kStateIdle = 9;       // also released outside
    static constexpr int32_t kStatePressed = 10;
    static constexpr int32_t kStateClicked = 6;
    static constexpr int32_t kForcedRelease = -1;  // an x of -1 releases as a click wherever the pointer is

    explicit CGUIButton(int32_t type = kTypeButton) : CGUIObject(type) {}
    CGUIButton(CZPH_Renderer* renderer, const GUIQuad& vertices, int32_t type = kTypeButton)
        : CGUIObject(type, renderer, vertices) {}

    void OnPreLeftUp(int32_t x, int32_t y) override;
    void OnPreLeftDown(int32_t x, int32_t y) override;

    // Eight f32 in file corner order; the normal ones go on the quad at once.
    void SetNormalCoords(const float* uv);
    void SetPressedCoords(const float* uv);
    void ResetState() { m_state = kStateIdle; }
    int32_t GetState() const { return m_state; }
    // Shows the pressed coordinates while the look asks for them, else the normal ones.
    void Draw(CZPH_UserShader* shader) override;

protected:
    void Press();
    void Release(int32_t x, int32_t y);
    // The button is pressed; a check box shows what a click would give, or its checked state.
    virtual bool ShowsPressedLook() const { return m_state == kStatePressed; }

    GUIQuadCoords m_normal{};
    GUIQuadCoords m_pressed{};
    int32_t m_state = kStateIdle;
};

// A check box (type 2): the normal coordinates are the unchecked look, the pressed ones the checked look.
// While pressed it already shows the look a click would give.
class CGUICheckBox : public CGUIButton {
public:
    static constexpr int32_t kTypeCheckBox = 2;

    explicit CGUICheckBox(int32_t type = kTypeCheckBox) : CGUIButton(type) {}
    CGUICheckBox(CZPH_Renderer* renderer, const GUIQuad& vertices, int32_t type = kTypeCheckBox)
        : CGUIButton(renderer, vertices, type) {}

    void OnPreLeftUp(int32_t x, int32_t y) override;
    void OnPreLeftDown(int32_t x, int32_t y) override;

    virtual void SetChecked(int32_t flag);
    int32_t IsChecked() const { return m_checked; }
    int32_t GetShownState() const { return m_shownState; }
    virtual void ClearChecked();

protected:
    bool ShowsPressedLook() const override { return m_shownState == 1; }

    int32_t m_checked = 0;
    int32_t m_shownState = 0;
};

// A radio button (type 3): selecting it clears the other radio buttons under the same parent; a release
// outside gives the selection back to the one that had it.
class CGUIRadioButton : public CGUICheckBox {
public:
    static constexpr int32_t kTypeRadioButton = 3;

    CGUIRadioButton() : CGUICheckBox(kTypeRadioButton) {}
    CGUIRadioButton(CZPH_Renderer* renderer, const GUIQuad& vertices)
        : CGUICheckBox(renderer, vertices, kTypeRadioButton) {}

    void OnPreLeftUp(int32_t x, int32_t y) override;
    void OnPreLeftDown(int32_t x, int32_t y) override;
    void SetChecked(int32_t flag) override;
    void ClearChecked() override;

private:
    // Calls f on every other radio button under the same parent.
    template <class F>
    void ForEachSibling(F&& f);

    CGUIRadioButton* m_previous = nullptr;
};
