/*
 * Shows message boxes through SDL. UseMessageBoxDialogs installs ShowDialog as the presenter that
 * SetMessageBoxPresenter takes. ShowDialog turns the MB_ type bits into up to three SDL buttons,
 * picks the Enter and Escape defaults and the icon, and returns the ID of the chosen button. It
 * returns 0 when the run is headless or SDL cannot show the box.
 */
#include "platform/core/DebugOutput.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/Window.h"
#include "platform/window/WindowObject.h"

#include <cstdlib>
#include <strings.h>

namespace plat::detail {
namespace {

struct Button {
    int id;
    const char* text;
};

// The buttons of a box type, in the order the user reads them.
int ButtonsOf(UINT type, Button* out)
{
    // Only the low four bits choose the button set; any other value gives a single OK.
    switch (type & 0xF) {
    case MB_OKCANCEL: out[0] = {IDOK, "OK"}; out[1] = {IDCANCEL, "Cancel"}; return 2;
    case MB_ABORTRETRYIGNORE: out[0] = {IDABORT, "Abort"}; out[1] = {IDRETRY, "Retry"}; out[2] = {IDIGNORE, "Ignore"}; return 3;
    case MB_YESNOCANCEL: out[0] = {IDYES, "Yes"}; out[1] = {IDNO, "No"}; out[2] = {IDCANCEL, "Cancel"}; return 3;
    case MB_YESNO: out[0] = {IDYES, "Yes"}; out[1] = {IDNO, "No"}; return 2;
    case MB_RETRYCANCEL: out[0] = {IDRETRY, "Retry"}; out[1] = {IDCANCEL, "Cancel"}; return 2;
    default: out[0] = {IDOK, "OK"}; return 1;
    }
}

// A run that declared itself headless never waits for a dialog nobody can see.
bool Headless()
{
    // Once video is up the driver in use decides; before that the SDL_VIDEODRIVER variable does.
    // Both are compared without regard to case.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && (strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0);
}

int ShowDialog(HWND owner, const char* text, const char* caption, UINT type)
{
    if (Headless())
        return 0;
    Button buttons[3];
    const int count = ButtonsOf(type, buttons);
    SDL_MessageBoxButtonData data[3] = {};
    for (int i = 0; i < count; ++i) {
        data[i].buttonid = buttons[i].id;
        data[i].text = buttons[i].text;
    }
    // Enter defaults to the second button only for MB_DEFBUTTON2 with two or more buttons,
    // otherwise to the first. Escape takes the last button: Cancel in MB_YESNOCANCEL, No in
    // MB_YESNO.
    data[(type & MB_DEFMASK) == MB_DEFBUTTON2 && count > 1 ? 1 : 0].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    data[count - 1].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    // Only the icon bits under 0xF0 are compared; any other icon shows as information.
    if ((type & 0xF0) == MB_ICONERROR)
        flags = SDL_MESSAGEBOX_ERROR;
    else if ((type & 0xF0) == MB_ICONWARNING)
        flags = SDL_MESSAGEBOX_WARNING;
    const SDL_MessageBoxData box = {flags, SdlWindowOf(owner), caption != nullptr ? caption : "Error",
                                    text != nullptr ? text : "", count, data, nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return 0;
    // A box closed by its frame gives what Escape gives.
    return pressed > 0 ? pressed : buttons[count - 1].id;
}

} // namespace

void InstallMessageBoxDialog()
{
    SetMessageBoxPresenter(ShowDialog);
}

} // namespace plat::detail

namespace plat {

void UseMessageBoxDialogs()
{
    detail::InstallMessageBoxDialog();
}

} // namespace plat
