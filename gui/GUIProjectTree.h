#pragma once
#include "gui/GUIObject.h"
#include "gui/GUIProjectFile.h"
#include "platform/text/Gdi.h"

#include <array>
#include <memory>
#include <vector>

class CGUIMask;
class CZPH_LogWriter;
class CZPH_Renderer;
class CZPH_UserShader;
struct CZPH_Texture;

// The textures an object record may name, by texture kind.
struct GUITextureTables {
    std::array<CZPH_Texture*, GUIProjectFile::kMaxTextures> textures{};
    std::array<CGUIMask*, GUIProjectFile::kMaxTextures> masks{};
    std::array<CZPH_Texture*, GUIProjectFile::kMaxSecondary> secondary{};
    std::array<CZPH_Texture*, 7> charSpaces{};

    // Kind 0: project texture and its mask; 2: secondary texture; 3: character space. Any other kind, and an
    // index outside its table, gives no texture.
    void Resolve(int32_t kind, uint32_t index, CZPH_Texture*& texture, CGUIMask*& mask) const;
};

// What loaded text boxes draw with: the project's handle fields, which the boxes keep so that they follow
// later loads, and the line height of the project's main font.
struct GUITextDrawing {
    plat::HDC* dc = nullptr;
    uint32_t* dibBits = nullptr;
    plat::HFONT* mainFont = nullptr;
    plat::HFONT* smallFont = nullptr;   // 12 pixels, for boxes whose flags ask for it
    plat::HFONT* miniFont = nullptr;    // 10 pixels, for icon-slot counts
    int32_t charSize = 14;
};

// The objects of one project file: the root (a base container) and the objects read while no parent was
// current, which belong to no tree but live as long as it.
struct GUIProjectTree {
    std::unique_ptr<CGUIObject> root;
    std::vector<std::unique_ptr<CGUIObject>> orphans;
};

// Objects nest at most this deep below the root (or below an object of no tree): every walk of a tree is
// recursive, so a deeper file could overflow the stack.
inline constexpr uint32_t kGUIMaxDepth = 256;

// Builds the objects of a read file under a new root, following its pushes and pops. Records of unknown
// types are logged and read nothing. A push of an object at the deepest level keeps the current
// parent (logged once), so the objects below it join that level. The whole tree gets the user shader and
// the logger.
GUIProjectTree BuildGUIProjectTree(const GUIProjectFile& file, CZPH_Renderer* renderer, const GUITextureTables& textures,
                                   CZPH_UserShader* userShader, CZPH_LogWriter* log, const GUITextDrawing& drawing = {});
