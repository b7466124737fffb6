/*
 * Chooses and loads the GUI project files that match the engine's screen width and the current
 * language. The width picks the 800 or 1024 column and the UI state's family picks the menu or
 * game set. LoadUIProject resets input, loads the texture lists, sets the font and character set,
 * and loads the project. If the project is not the expected kind, the process ends. After a
 * successful load it attaches the project to the UI controller and lays it out.
 */
#include "client/app/MVL_Game.h"

#include "platform/core/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kMenuProjectKind = 1;
constexpr uint32_t kGameProjectKind = 2;
constexpr uint32_t kBig5CharSet = 136;
constexpr uint32_t kGb2312CharSet = 134;
constexpr uint32_t kWebScrollBarPanel0 = 1035;
constexpr uint32_t kWebScrollBarPanel1 = 1034;
constexpr uint32_t kWebScrollBarPanel2 = 1033;

// The column of the UI files: 800 for exactly 800, 1024 for 1024 and wider; none for any other width.
enum class Column { None, Small, Large };

// Examples: 800 gives Small, 1280 gives Large, and 900 or 640 give None.
Column ColumnOf(int32_t width) {
    if (width == 800) return Column::Small;
    return width >= 1024 ? Column::Large : Column::None;
}

// Returns one of the four names passed in, or nullptr for a state that is in neither the menu nor
// the game family. Column::Large selects the 1024 names.
const std::string* PickName(uint32_t state, Column column, const std::string& menu800, const std::string& menu1024,
                            const std::string& game800, const std::string& game1024) {
    const bool small = column == Column::Small;
    switch (CMVL_UIEvent::StateFamily(state)) {
    case CMVL_UIEvent::kMenuFamily: return small ? &menu800 : &menu1024;
    case CMVL_UIEvent::kGameFamily: return small ? &game800 : &game1024;
    default: return nullptr;
    }
}

} // namespace

int32_t CMVL_Game::EngineScreenWidth() const { return m_engineObject.DeviceSettings().width; }

int32_t CMVL_Game::GetUIProjectFile(uint32_t state, char* out, size_t size) {
    const Column column = ColumnOf(EngineScreenWidth());
    // Only an unsupported width raises the message box. A state outside both families, a null
    // output or a zero size returns 0 without one.
    if (column == Column::None) {
        plat::MessageBoxA(MainWindow(), "Unable to find or load UI files for the current screen resolution",
                          "Critical UI Error", plat::MB_ICONWARNING);
        return 0;
    }
    const MVL_UIDefinition& ui = m_data.m_uiDefinition;
    const std::string* name = PickName(state, column, ui.menu800, ui.menu1024, ui.game800, ui.game1024);
    if (!name || !out || size == 0) return 0;
    // snprintf cuts a name that is too long to size - 1 characters and always ends it with a
    // terminator.
    std::snprintf(out, size, "%s", name->c_str());
    return 1;
}

int32_t CMVL_Game::LoadUITextures(uint32_t state) {
    const Column column = ColumnOf(EngineScreenWidth());
    const uint32_t language = m_data.m_settings.Language;
    // A language the definition file has no lists for loads none, rather than a list of another table.
    if (column == Column::None || language >= kUILanguages) return 0;
    const MVL_UITextureLists& lists = m_data.m_uiDefinition.languages[language];
    const std::string* name = PickName(state, column, lists.menu800, lists.menu1024, lists.game800, lists.game1024);
    if (!name) return 0;
    // The return value of LoadTextureLists is ignored, so 1 means only that a list name was found.
    m_guiProject.LoadTextureLists(m_engineObject.Renderer(), name->c_str(), nullptr);
    return 1;
}

int32_t CMVL_Game::LoadUIProject(const char* file, uint32_t state) {
    m_uiEvent.ResetInput();
    // The textures load before the project, and the result of LoadUITextures is not checked. A
    // width or language with no lists still goes on to load the project.
    LoadUITextures(state);
    m_guiProject.SetCharSize(m_data.m_interface.FontSize);
    const uint32_t language = m_data.m_settings.Language;
    // Language 1 selects the Big5 character set and language 2 selects GB2312. Any other language
    // passes 0.
    m_guiProject.SetCharSet(language == 1 ? kBig5CharSet : language == 2 ? kGb2312CharSet : 0);
    m_guiProject.SetLogger(&m_engineObject.EngineLog());

    const bool game = CMVL_UIEvent::StateFamily(state) == CMVL_UIEvent::kGameFamily;
    const uint32_t expected = game ? kGameProjectKind : kMenuProjectKind;
    // The kind expected from the file follows the state family: 2 for a game-family state and 1
    // for any other.
    if (!m_guiProject.Load(file, m_engineObject.Renderer(), m_alphaShader, expected)) {
        char text[512];
        std::snprintf(text, sizeof text, "File \"%s\" is not expected version %u!\n", file, expected);
        plat::MessageBoxA(MainWindow(), text, "UI Project Error", plat::MB_ICONWARNING);
        // A project of the wrong kind ends the program with exit code -1 once the warning has been
        // dismissed.
        std::exit(-1);
    }
    m_uiEvent.AttachProject(&m_guiProject);
    if (game) {
        // Only game-family projects have the three web scroll-bar panels. Their ids are assigned
        // before Relayout so that the layout sees them.
        m_uiEvent.SetWebScrollBar1(kWebScrollBarPanel1);
        m_uiEvent.SetWebScrollBar0(kWebScrollBarPanel0);
        m_uiEvent.SetWebScrollBar2(kWebScrollBarPanel2);
    }
    m_uiEvent.Relayout();
    return 1;
}
